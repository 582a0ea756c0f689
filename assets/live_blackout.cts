VYR_PLAYER_SCRIPT
// Every track goes; the laser stays dark until the next button.
CAT
JD 10
ES
