#pragma once

#include <functional>
#include <memory>

namespace vyr {

class CAbstractControl;
class CPreferenceSheet;
class CSelectPortDialog;

// A modeless window over a panel's state. Destroying it takes the window
// down; the window itself reports its closing through the call it was given.
class DialogWindow {
public:
    virtual ~DialogWindow() = default;
    // Brings the window up (shown, raised).
    virtual void Show() = 0;
};

// Implemented by a front end that has windows (the desktop); a run without
// one has the dialogs' state only. Each window binds its widgets to the state
// it is given (which outlives it) and calls its handlers.
class DialogWindowFactory {
public:
    virtual ~DialogWindowFactory() = default;
    // The "Abstract Control Panel", visible; `onClose` runs when the operator
    // closes it (CLOSE or the close box).
    virtual std::unique_ptr<DialogWindow> CreateAbstractControlWindow(CAbstractControl& panel,
                                                                      std::function<void()> onClose) = 0;
    // A "VYR Player Preferences" sheet, visible, its first page selected;
    // null when the window could not be made. `onClose` as above.
    virtual std::unique_ptr<DialogWindow> CreatePreferencesWindow(CPreferenceSheet& sheet,
                                                                  std::function<void()> onClose) = 0;
    // Runs "Select Base Address" modally.
    virtual void RunSelectPortDialog(CSelectPortDialog& dialog) = 0;
    // Runs the About box modally.
    virtual void RunAboutBox() = 0;
};

}  // namespace vyr
