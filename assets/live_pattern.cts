VYR_PLAYER_SCRIPT
// The abstract pattern fades in and turns slowly about its Y axis.
CAT
RAD 1 demo.abs 1
STAS 1 1
MFI 1 15 0
MFRY 1 72 5.0 0
ES
