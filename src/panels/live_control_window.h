#pragma once

#include <memory>

namespace vyr {

class CLiveControl;

// The live control panel's window as the engine sees it. The front end
// builds it over the panel's state and sends the operator's clicks straight
// to the panel; the engine asks it to show the state again after every
// change. Destroying it takes the window down.
class LiveControlWindow {
public:
    virtual ~LiveControlWindow() = default;
    // Buttons (enabled, pushed), page buttons, label, the three sliders and
    // their edits, all from the panel's fields.
    virtual void Refresh() = 0;
};

// Implemented by a front end that has windows (the desktop); a run without
// one has the panel's state only.
class LiveControlWindowFactory {
public:
    virtual ~LiveControlWindowFactory() = default;
    // A visible, modeless window over the view, bound to `panel`, which
    // outlives it.
    virtual std::unique_ptr<LiveControlWindow> CreateLiveControlWindow(CLiveControl& panel) = 0;
};

}  // namespace vyr
