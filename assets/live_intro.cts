VYR_PLAYER_SCRIPT
// The demo animation fades in, plays a while and fades out again.
CAT
RIF 1 demo.ild 1
STAS 1 1
MFI 1 20 0
JD 60
MFO 1 20 0
ES
