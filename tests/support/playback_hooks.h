#pragma once

#include <cstdint>
#include <functional>

#include "playback/main_loop.h"

namespace vyr::test {

// The calls a display tick makes beyond drawing, each one a test's function
// (unset: nothing happens, no MIDI event, no new selection). `liveNewSelection`
// stands for an open live control panel's flag.
struct TickHooks final : TickClient {
    void ReadCtsFile() override {
        if (readCtsFile) readCtsFile();
    }
    bool PollMidi() override { return pollMidi && pollMidi(); }
    bool NewLiveSelection() const override { return liveNewSelection != nullptr && *liveNewSelection != 0; }
    void ClearNewLiveSelection() override {
        if (liveNewSelection != nullptr) *liveNewSelection = 0;
    }
    void PreviewRecomputed() override {
        if (previewRecomputed) previewRecomputed();
    }

    std::function<void()> readCtsFile;
    std::function<bool()> pollMidi;
    std::function<void()> previewRecomputed;
    std::int16_t* liveNewSelection = nullptr;
};

// A display timer that is never running: a new period has nothing to install.
struct PausedDisplayTimer final : DisplayTimer {
    bool ReinstallDisplayTimer() override { return true; }
};

}  // namespace vyr::test
