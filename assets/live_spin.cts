VYR_PLAYER_SCRIPT
// The animation spins about its Z axis, twice round, with the next turn
// started while the fade-in runs.
CAT
RIF 1 demo.ild 1
STAS 1 1
MFI 1 10 1
MARZ 1 72 10.0 0
ES
