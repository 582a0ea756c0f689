#pragma once

#include "core/settings.h"
#include "panels/preferences.h"
#include "playback/main_loop.h"
#include "render/device_setup.h"
#include "support/fake_host.h"

namespace vyr::test {

// A serial port that is never there: it reads back as a closed port does.
struct NoComPort final : ComSettingsControl {
    SerialLineIndices ReadBack() const override { return {}; }
    void Apply(const SerialLineIndices&) override { ++applies; }
    int applies = 0;
};

// A display timer that counts its re-installs and fails them when told to.
struct CountingDisplayTimer final : DisplayTimer {
    bool ReinstallDisplayTimer() override {
        ++reinstalls;
        return !fail;
    }
    int reinstalls = 0;
    bool fail = false;
};

// A preference sheet over plain parts and nothing else: the settings it
// edits, the device slots, a display timer, a host and a port. Tests of a
// page's arithmetic use it instead of starting a whole view.
struct PlainPreferenceSheet {
    explicit PlainPreferenceSheet(const Settings& start = Settings{}) : settings(start) {}

    Settings settings;
    DeviceSlots devices;
    CountingDisplayTimer timer;
    FakeHost host;
    NoComPort port;
    CPreferenceSheet sheet{settings, devices, timer, host, port};
};

}  // namespace vyr::test
