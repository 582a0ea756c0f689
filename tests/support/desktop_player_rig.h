#pragma once

// Widget tests only (vyr_qt_tests): the window front end needs Qt.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/config_file.h"
#include "app/main_window.h"
#include "core/settings.h"
#include "desktop/desktop_player.h"
#include "platform/null/midi_service_null.h"
#include "platform/posix/shared_library_dlopen.h"
#include "qt/test_application.h"
#include "support/riya_trace.h"
#include "support/temp_home.h"

namespace vyr::test {

// The desktop player (the main window with the whole application behind it)
// in a temporary home with the simulated DAC and without MIDI, on the
// offscreen platform. The test starts it with StartPlayer; message boxes are
// collected in messages_ instead of being shown.
class DesktopPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        if (!RiyaSimEnvironment::Available()) GTEST_SKIP() << "the simulated DAC library was not built";
        workingDirectory_ = std::filesystem::current_path();
        home_ = std::make_unique<TempHome>();
        sim_ = std::make_unique<RiyaSimEnvironment>(*home_);
        libraries_ = MakePlayerLibraryLoader();
        player_ = std::make_unique<DesktopPlayer>(*libraries_, midi_, home_->Path().string());
        player_->WindowHost().messageBoxOverride = [this](const std::string& text, MessageIcon) {
            messages_.push_back(text);
        };
    }

    void TearDown() override {
        player_.reset();
        QCoreApplication::processEvents();
        // The view works in its home directory; leave it before it goes.
        if (!workingDirectory_.empty()) std::filesystem::current_path(workingDirectory_);
        sim_.reset();
        home_.reset();
    }

    // The configuration file the start reads.
    void WriteSettings(const Settings& settings) {
        ASSERT_TRUE(WriteConfiguration(home_->File(kConfigurationFileName), settings));
    }
    // The application start with `words` as the command line.
    bool StartPlayer(const std::vector<std::string>& words = {}) { return player_->Start(words); }

    CMainFrame& Frame() { return player_->Frame(); }
    QtHost& Host() { return player_->WindowHost(); }
    COrbit3DView& View() { return *player_->View(); }
    const TempHome& Home() const { return *home_; }
    std::vector<std::string> LogLines() const { return home_->LogLines(); }

    std::vector<std::string> messages_;
    // Declared before the player, which holds it until it goes.
    NullMidiService midi_;
    std::unique_ptr<DesktopPlayer> player_;

private:
    std::filesystem::path workingDirectory_;
    std::unique_ptr<TempHome> home_;
    std::unique_ptr<RiyaSimEnvironment> sim_;
    std::unique_ptr<SharedLibraryLoader> libraries_;
};

}  // namespace vyr::test
