#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "panels/live_control.h"
#include "remote/midi_control.h"

namespace vyr {

// Where MIDI lands in the view: the live control panel while one is open,
// and the view's own commands for the held zoom and rotation keys.
class ViewMidiTarget final : public MidiTarget {
public:
    // `panel` is the view's slot for the live control panel, empty while none
    // is open; `runCommand` runs a view command (false for one it does not know).
    ViewMidiTarget(const std::unique_ptr<CLiveControl>& panel, std::function<bool(int)> runCommand)
        : panel_(panel), runCommand_(std::move(runCommand)) {}

    bool LivePanelOpen() const override { return panel_ != nullptr; }
    void PressButton(int n) override {
        if (panel_) panel_->PressButton(n);
    }
    void SelectPage(int n) override {
        if (panel_) panel_->SelectPage(n);
    }
    void RunCommand(int command) override { runCommand_(command); }

private:
    const std::unique_ptr<CLiveControl>& panel_;
    std::function<bool(int)> runCommand_;
};

}  // namespace vyr
