VYR_PLAYER_SCRIPT
// The animation tumbles about X and Y while its camera moves back.
CAT
RIF 1 demo.ild 1
STAS 1 1
MFI 1 10 0
MBRX 1 36 5.0 1
MBRY 1 36 5.0 1
MFP 1 36 0.0 0.0 1000.0 0
ES
