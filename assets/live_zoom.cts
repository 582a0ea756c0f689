VYR_PLAYER_SCRIPT
// The pattern comes close and goes away again, three times.
CAT
RAD 1 demo.abs 1
STAS 1 1
MFI 1 10 0
BL 2
MZI 1 25 1000.0 0
MZO 1 25 1000.0 0
EL
ES
