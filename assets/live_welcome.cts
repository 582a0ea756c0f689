VYR_PLAYER_SCRIPT
// The welcome line scrolls by in the default font.
CAT
RTF 1 demo.txt 1
STAS 1 1
MFI 1 10 0
JD 150
ES
