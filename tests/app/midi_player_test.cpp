// The real player, headless in real time, listening on a JACK server of the
// test's own while the test plays a virtual MIDI keyboard into it.

#include <gtest/gtest.h>

#if defined(VYR_PLAYER_PATH) && defined(VYR_HAVE_RTMIDI)

#include <rtmidi/RtMidi.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/jack_server.h"
#include "support/riya_trace.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class MidiPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::RiyaSimEnvironment::Available()) GTEST_SKIP() << "simulated DAC library not built";
        server_ = std::make_unique<test::JackServer>();
        if (!server_->Problem().empty()) GTEST_SKIP() << "no JACK server: " << server_->Problem();
        home_ = temp_.File("home");
        std::filesystem::create_directory(home_);
        riya_ = std::make_unique<test::RiyaSimEnvironment>(temp_);
        keys_ = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "vyr-test-keys");
        keys_->openVirtualPort("keys");
    }
    void TearDown() override {
        if (player_.joinable()) player_.join();
        keys_.reset();
        server_.reset();
    }

    // Starts the player in the background for `ticks` display periods.
    void Launch(const std::string& arguments) {
        const std::string command = "VYR_MIDI_API=jack JACK_DEFAULT_SERVER='" + server_->Name() +
                                    "' VYR_PLAYER_HOME='" + home_ + "' '" + VYR_PLAYER_PATH +
                                    "' --headless --realtime --print-status " + arguments + " >'" +
                                    temp_.File("stdout.txt") + "' 2>'" + temp_.File("stderr.txt") + "'";
        player_ = std::thread([this, command] {
            const int raw = std::system(command.c_str());
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        });
    }

    // Waits until the player's log holds the line (or the player has ended).
    bool WaitForLog(const std::string& line) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Contains(Log(), line)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::vector<std::string> Log() const {
        return test::CrLfLines(test::ReadFileBytes(home_ + "/VYR_Player_log.txt"));
    }

    void Send(std::vector<unsigned char> bytes) { keys_->sendMessage(&bytes); }

    int Finish() {
        player_.join();
        return status_;
    }

    test::TempHome temp_;
    std::string home_;
    std::unique_ptr<test::JackServer> server_;
    std::unique_ptr<test::RiyaSimEnvironment> riya_;
    std::unique_ptr<RtMidiOut> keys_;
    std::thread player_;
    int status_ = -1;
};

TEST_F(MidiPlayer, OpensAndStartsTheKeyboardAndClosesItAtTheEnd) {
    // The notes go out while the player runs its ticks.
    Launch("/d 20 --ticks 100");
    // Start-up is through (and playback started) once this line is written;
    // notes sent before Play would be dropped by it.
    ASSERT_TRUE(WaitForLog(home_)) << test::ReadFileBytes(temp_.File("stderr.txt"));
    for (int note = 36; note < 48; ++note) {
        Send({0x90, static_cast<unsigned char>(note), 100});
        Send({0x80, static_cast<unsigned char>(note), 0});
    }
    Send({0xC0, 2});
    ASSERT_EQ(Finish(), 0) << test::ReadFileBytes(temp_.File("stderr.txt"));

    const std::vector<std::string> log = Log();
    EXPECT_TRUE(Contains(log, "Midi::Midi(): MIDI device 0 successfully opened."));
    EXPECT_TRUE(Contains(log, "Midi::Midi(): MIDI input started for device 0"));
    EXPECT_TRUE(Contains(log, "Midi object successfully created and initialized."));
    EXPECT_EQ(log.back(), "Terminating program VYR_Player...");
    EXPECT_NE(test::ReadFileBytes(temp_.File("stdout.txt")).find("pane 3: MIDI: 1\n"), std::string::npos);
}

}  // namespace
}  // namespace vyr

#endif
