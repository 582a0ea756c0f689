#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/config_file.h"
#include "app/orbit3d_view.h"
#include "core/settings.h"
#include "platform/null/midi_service_null.h"
#include "platform/posix/shared_library_dlopen.h"
#include "support/fake_host.h"
#include "support/riya_trace.h"
#include "support/temp_home.h"

namespace vyr::test {

// The services a test hands the view instead of the defaults: no MIDI
// device, no serial port, no windows, no show control, no network DAC.
// Everything named here must outlive the view.
struct ViewParts {
    MidiService* midi = nullptr;
    SerialPort* serialPort = nullptr;
    LiveControlWindowFactory* liveWindows = nullptr;
    DialogWindowFactory* dialogWindows = nullptr;
    ShowControlServices showControl{};
    DacNetwork* dacNetwork = nullptr;
};

// A player started in a temporary home with the simulated DAC: the view is
// made by the application start, as both front ends make it, on a host that
// writes everything down (`HostType`: a FakeHost, or a PostingHost for tests
// whose work arrives from other threads). Timers only run when the test
// calls OnTimer.
template <class HostType>
class ViewInHomeOn : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RiyaSimEnvironment::Available()) GTEST_SKIP() << "simulated DAC library not built";
        riya_ = std::make_unique<RiyaSimEnvironment>(home_);
        libraries_ = MakePlayerLibraryLoader();
    }
    // The view's shutdown runs while the home, the host and the simulated DAC are still there.
    void TearDown() override { app_.reset(); }

    // The configuration file the next start reads.
    void WriteSettings(const Settings& settings) {
        ASSERT_TRUE(WriteConfiguration(home_.File(kConfigurationFileName), settings));
    }
    // Starts the application with `words` as its command line; the view is
    // then in view_.
    void StartView(const std::vector<std::string>& words = {}, const ViewParts& parts = {}) {
        app_ = std::make_unique<Application>(host_, *libraries_, parts.midi != nullptr ? *parts.midi : noMidi_,
                                             FileDurability{}, home_.Path().string(), parts.liveWindows,
                                             parts.serialPort, parts.showControl, parts.dacNetwork);
        app_->SetDialogWindows(parts.dialogWindows);
        const bool started = app_->Start(words);
        view_ = app_->View();
        ASSERT_TRUE(started);
    }
    // Display ticks, as the display timer would run them.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) view_->OnTimer(DISPLAY_TIMER);
    }
    // The frames the simulated DAC was given so far.
    std::vector<RiyaCall> Frames() const { return CallsOf(riya_->Trace(), "RiSetShowCadr"); }

    TempHome home_;
    std::unique_ptr<RiyaSimEnvironment> riya_;
    std::unique_ptr<SharedLibraryLoader> libraries_;
    HostType host_;
    NullMidiService noMidi_;
    std::unique_ptr<Application> app_;
    COrbit3DView* view_ = nullptr;
};

class ViewInHome : public ViewInHomeOn<FakeHost> {};

}  // namespace vyr::test
