VYR_PLAYER_SCRIPT
// The VYR Player demo show: the bundled animation, pattern and text together.
// One pass takes about 35 seconds at the default display period of 100 ms
// (ten ticks a second); with SCRIPT_REPEAT 1 the show starts over.
// File names are relative to the content directory (CONTENT_DIRECTORY_NAME).

// A clean stage: every slot empty, every device dark.
CAT

// Slot 1 holds the animation, slot 2 the pattern, slot 3 the text.
RIF 1 demo.ild 1
RAD 2 demo.abs 1
RTF 3 demo.txt 1
SCF 1 0.0
SCF 2 0.0
SCF 3 0.0
STSR 3 1500

// The animation fades in, then turns once about the vertical axis.
MFI 1 10 0
MFRY 1 36 10.0 0

// A zoom in and back out while the colours warm up, then back to white.
SCB 1 1.0 0.6 0.3
MZI 1 20 2000.0 0
MZO 1 20 2000.0 0
SCB 1 1.0 1.0 1.0

// A cross fade to the pattern, which then spins about its centre. A track
// runs one timed command at a time, so the spin waits for the fade.
MCF 2 1 15 0
MFRZ 2 40 4.5 0

// The pattern runs through the palettes.
SCP 2 1
JD 10
SCP 2 2
JD 10
SCP 2 3
JD 10
SCP 2 0

// The text fades in over the pattern, its camera moves closer, and it
// scrolls past.
MFI 3 10 0
MFP 3 20 0.0 0.0 -1500.0 0
JD 50
MFO 3 10 0

// Animation and pattern trade places three times.
BL 2
MCF 1 2 8 0
JD 6
MCF 2 1 8 0
JD 6
EL

// The pattern fades out and the show starts over.
MFO 2 15 0
ES
