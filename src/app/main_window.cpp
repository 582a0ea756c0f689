/*
 * Static tables for the main window: menu layout, toolbar layout, status bar prompts and the open
 * dialog for each open command. The menus and toolbar are function-local statics, built on first
 * call and returned by reference each time after. Each Menu points into a constexpr entry table,
 * and its count comes from that table's size.
 */
#include "app/main_window.h"

namespace vyr {

namespace {

// The leading separator sits above the five open commands. Two more separators set off Close Track
// List and Exit, so the table has 10 entries, 3 of them separators.
constexpr MenuEntry kFileMenu[] = {
    {0, ""},
    {kCmdOpenIlda, "Open &ILDA File"},
    {kCmdOpenAbs, "Open &ABS File"},
    {kCmdOpenText, "Open &TXT File"},
    {kCmdOpenCts, "Open &CTS File"},
    {kCmdOpenClv, "Open C&LV File"},
    {0, ""},
    {kCmdCloseTrackList, "Close Track List"},
    {0, ""},
    {kCmdExit, "E&xit"},
};
constexpr MenuEntry kViewMenu[] = {
    {kCmdViewToolbar, "&Toolbar"},
    {kCmdViewStatusBar, "&Status Bar"},
};
constexpr MenuEntry kOptionsMenu[] = {
    {kCmdPreferences, "Pre&ferences"},
    {kCmdSelectPort, "Select &Port"},
};
constexpr MenuEntry kHelpMenu[] = {
    {kCmdAbout, "About VYR Player..."},
};

// Count takes N from the array type at compile time, so adding an entry to a table updates its
// Menu's count with no other change.
template <std::size_t N>
constexpr int Count(const MenuEntry (&)[N]) {
    return static_cast<int>(N);
}

}  // namespace

// Menu 0 is File, 1 View, 2 Options and 3 Help; each count is the full table length, separators
// included.
const std::array<Menu, 4>& MainMenu() {
    static const std::array<Menu, 4> menu{{
        {"&File", kFileMenu, Count(kFileMenu)},
        {"&View", kViewMenu, Count(kViewMenu)},
        {"&Options", kOptionsMenu, Count(kOptionsMenu)},
        {"&Help", kHelpMenu, Count(kHelpMenu)},
    }};
    return menu;
}

const std::array<int, 13>& ToolbarCommands() {
    // 11 commands and 2 separators: the five open commands, then the playback group, then About.
    static const std::array<int, 13> buttons{kCmdOpenIlda, kCmdOpenAbs,       kCmdOpenText, kCmdOpenCts, kCmdOpenClv,
                                             0,            kCmdRewindScript,  kCmdCloseTrackList,
                                             kCmdPause,    kCmdPlay,          kCmdRecord,   0,           kCmdAbout};
    return buttons;
}

std::string_view CommandPrompt(int command) {
    switch (command) {
        case kCmdOpenIlda: return "Open an ILDA formatted file.";
        case kCmdOpenClv: return "Open a VYR Player live control file.";
        case kCmdOpenAbs: return "Open a VYR Player abstract definition file.";
        case kCmdOpenCts: return "Open a VYR Player script file.";
        case kCmdOpenText: return "Open a plain text file.";
        case kCmdCloseTrackList: return "Stop the display and close the track list.";
        case kCmdPlay: return "Start playing the tracks.";
        case kCmdPause: return "Pause the track display.";
        case kCmdSelectPort: return "Select the desired laser output port.";
        case kCmdPreferences: return "Set program preference values.";
        case kCmdRewindScript: return "Rewind to beginning of current CTS script.";
        case kCmdRecord: return "Record the display to an ILDA file.";
        // Only Exit and the two View toggles carry a tool tip part after the '\n'.
        case kCmdExit: return "Quit the application; prompts to save documents\nExit";
        case kCmdViewToolbar: return "Show or hide the toolbar\nToggle ToolBar";
        case kCmdViewStatusBar: return "Show or hide the status bar\nToggle StatusBar";
        // The operator keys that have a description of their own.
        case kCmdRotateFromXPlus: return "Do positive rotation about the X axis.";
        // The six rotation commands are taken to be consecutive numbers from kCmdRotateFromXPlus,
        // in the order +X, -X, +Y, -Y, +Z, -Z.
        case kCmdRotateFromXPlus + 1: return "Do negative rotation about the X axis.";
        case kCmdRotateFromXPlus + 2: return "Do positive rotation about the Y axis.";
        case kCmdRotateFromXPlus + 3: return "Do negative rotation about the Y axis.";
        case kCmdRotateFromXPlus + 4: return "Do positive rotation about the Z axis.";
        case kCmdRotateFromXPlus + 5: return "Do negative rotation about the Z axis.";
        case kCmdZoomIn: return "Zoom in.";
        case kCmdZoomOut: return "Zoom out.";
        case kCmdIncreaseDelay: return "Increase the amount of delay between points.";
        case kCmdDecreaseDelay: return "Decrease the amount of delay between points.";
        case kCmdResetCamera: return "Reset image orientation to default value.";
        // Separators (command 0) and every unlisted command get the empty prompt.
        default: return "";
    }
}

FileDialogRequest OpenDialogFor(int command) {
    // Every dialog offers its own filter first and an "All Files" filter second. The extension is
    // given without the dot.
    auto request = [](const char* title, const char* text, const char* pattern, const char* extension) {
        return FileDialogRequest{title, {{text, pattern}, {"All Files *.*", "*.*"}}, extension, true};
    };
    switch (command) {
        case kCmdOpenIlda: return request("Open ILDA File", "ILDA laser display files *.ild", "*.ILD", "ILD");
        case kCmdOpenAbs:
            return request("Open ABS File", "VYR_Player abstract display files *.abs", "*.ABS", "ABS");
        case kCmdOpenText: return request("Open Text File", "TEXT laser display files *.txt", "*.TXT", "TXT");
        case kCmdOpenCts: return request("Open 3D Script File", "3D script files *.cts", "*.CTS", "CTS");
        case kCmdOpenClv: return request("Open 3D Live Control File", "3D live control files *.clv", "*.CLV", "CLV");
        // A non-open command yields a default-constructed request.
        default: return {};
    }
}

}  // namespace vyr
