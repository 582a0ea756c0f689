#pragma once

// Every command number of the player in one place. A number is what a menu
// entry, a toolbar button, a key, a control of the operator form or of the
// live control panel sends to the view, and what `--at TICK:COMMAND` takes;
// the accelerators, the menus and the README name the same numbers.

namespace vyr {

// Command numbers of the menu, the toolbar and the keys; the front ends send
// them to the view unchanged.
enum Command : int {
    kCmdOpenIlda = 11,
    kCmdOpenClv = 12,
    kCmdOpenAbs = 13,
    kCmdOpenCts = 14,
    kCmdOpenText = 15,
    kCmdCloseTrackList = 30000,
    kCmdPlay = 30001,
    kCmdPause = 30002,
    kCmdSelectPort = 30320,
    kCmdPreferences = 32815,
    kCmdRewindScript = 32816,
    kCmdRecord = 32817,
    kCmdAbout = 57664,
    kCmdExit = 57665,
    kCmdViewToolbar = 59392,
    kCmdViewStatusBar = 59393,
};

// Control ids of the operator form. The check boxes, radio buttons and the
// reset button are also the command numbers that reach them from keys and
// from OnCommand.
enum FormControlId : int {
    kIdTrackArm1 = 1001,           // ..1004
    kIdTrackDisplay1 = 1011,       // ..1014
    kIdTrackFocus1 = 1021,         // ..1024
    kIdTrackEffects1 = 1041,       // ..1044
    kIdRotateAboutZero1 = 1051,    // ..1054
    kIdTrackDelaySlider = 1107,
    kIdTrackDelayEdit = 1108,
    kIdFrameRepeatSlider = 1111,
    kIdFrameRepeatEdit = 1112,
    kIdPalettePangolin = 1171,
    kIdPaletteLaserIllusions = 1172,
    kIdPaletteX29 = 1173,
    kIdPaletteIlda = 1174,
    kIdReverse = 1180,
    kIdBeamView = 1181,
    kIdRedSlider = 1183,
    kIdRedEdit = 1184,
    kIdGreenSlider = 1186,
    kIdBlueSlider = 1187,
    kIdGreenEdit = 1190,
    kIdBlueEdit = 1191,
    kIdBlankingDelaySlider = 1300,
    kIdBlankingDelayEdit = 1301,
    kIdTrackScaleSlider = 1311,
    kIdTrackScaleEdit = 1312,
    kIdPointsOnly = 1313,
    kIdCameraAngleSlider = 1314,
    kIdCameraAngleEdit = 1315,
    kIdDisplayCoordinates = 1500,
    kIdFromPointX = 1501,
    kIdFromPointY = 1502,
    kIdFromPointZ = 1504,
    kIdAtPointX = 1505,
    kIdAtPointY = 1507,
    kIdAtPointZ = 1509,
};

// Commands of the focused track that have no control of their own.
enum FormCommand : int {
    kCmdIncreaseDelay = 30310,
    kCmdDecreaseDelay = 30311,
    kCmdResetCamera = 30321,
    kCmdIncreaseFrameRepeat = 30350,
    kCmdDecreaseFrameRepeat = 30351,
    kCmdIncreaseTrackScale = 30390,
    kCmdDecreaseTrackScale = 30391,
    kCmdIncreaseBlankingDelay = 30410,
    kCmdDecreaseBlankingDelay = 30411,
};

// The one-step motion commands of the keys (and of MIDI's held notes) and
// the keys that tune them.
enum MotionCommand : int {
    kCmdRotateFromXPlus = 30100,  // ..30105: from point about the at point, X+, X-, Y+, Y-, Z+, Z-
    kCmdRotateBothXMinus = 30110,  // ..30115: both points, X-, X+, Y+, Y-, Z+, Z-
    kCmdMoveFromXPlus = 30200,     // ..30205: the from point along X+, X-, Y+, Y-, Z+, Z-
    kCmdMoveAtXPlus = 30210,       // ..30215: the at point, likewise
    kCmdZoomIn = 30300,
    kCmdZoomOut = 30301,
    kCmdMoveIncrementUp = 30360,
    kCmdMoveIncrementDown = 30361,
    kCmdZoomIncrementUp = 30370,
    kCmdZoomIncrementDown = 30371,
    kCmdRotateIncrementUp = 30380,
    kCmdRotateIncrementDown = 30381,
    kCmdLaserScaleUp = 30400,
    kCmdLaserScaleDown = 30401,
    kCmdMoveForward = 30420,
    kCmdMoveBackward = 30421,
};

// Commands of the live control panel's keys and its close button.
inline constexpr int kCmdLiveButtonFirst = 1401;  // F1 .. Alt+F12: buttons 1..48
inline constexpr int kCmdLiveButtonLast = 1448;
inline constexpr int kCmdLiveClose = 1450;
inline constexpr int kCmdLiveNextPage = 1460;      // Tab
inline constexpr int kCmdLivePreviousPage = 1461;  // Shift+Tab

}  // namespace vyr
