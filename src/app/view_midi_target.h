#pragma once

#include <functional>
#include <utility>

#include "panels/live_control.h"
#include "panels/live_control_commands.h"
#include "remote/midi_control.h"

namespace vyr {

// Where MIDI lands in the view: the live control panel while one is open,
// and the view's own commands for the held zoom and rotation keys.
class ViewMidiTarget final : public MidiTarget {
public:
    // `live` holds the live control panel while one is open; `runCommand`
    // runs a view command (false for one it does not know).
    ViewMidiTarget(const LiveControlCommands& live, std::function<bool(int)> runCommand)
        : live_(live), runCommand_(std::move(runCommand)) {}

    bool LivePanelOpen() const override { return live_.Panel() != nullptr; }
    void PressButton(int n) override {
        if (CLiveControl* panel = live_.Panel()) panel->PressButton(n);
    }
    void SelectPage(int n) override {
        if (CLiveControl* panel = live_.Panel()) panel->SelectPage(n);
    }
    void RunCommand(int command) override { runCommand_(command); }

private:
    const LiveControlCommands& live_;
    std::function<bool(int)> runCommand_;
};

}  // namespace vyr
