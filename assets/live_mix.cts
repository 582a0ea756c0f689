VYR_PLAYER_SCRIPT
// Animation and pattern together, cross-fading from one to the other.
CAT
RIF 1 demo.ild 1
RAD 2 demo.abs 1
STAS 1 1
STAS 2 1
MFI 1 15 0
JD 40
MCF 2 1 30 0
JD 40
MCF 1 2 30 0
ES
