#pragma once

#include <functional>
#include <utility>

#include "remote/midi_control.h"

namespace vyr {

// Where MIDI lands in the view: the live control panel while one is open,
// and the view's own commands for the held zoom and rotation keys.
class ViewMidiTarget final : public MidiTarget {
public:
    // `runCommand` runs a view command (false for one the view does not know).
    explicit ViewMidiTarget(std::function<bool(int)> runCommand) : runCommand_(std::move(runCommand)) {}

    // LIVE PANEL: no live control panel exists yet; once the view holds one,
    // these three forward to it (PressButton, SelectPage).
    bool LivePanelOpen() const override { return false; }
    void PressButton(int) override {}
    void SelectPage(int) override {}

    void RunCommand(int command) override { runCommand_(command); }

private:
    std::function<bool(int)> runCommand_;
};

}  // namespace vyr
