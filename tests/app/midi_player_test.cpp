// The real player, headless in real time, listening on a JACK server of the
// test's own while the test plays a virtual MIDI keyboard into it.

#include <gtest/gtest.h>

#if defined(VYR_PLAYER_PATH) && defined(VYR_HAVE_RTMIDI)

#include <rtmidi/RtMidi.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/ilda_bytes.h"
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
        Finish();
        keys_.reset();
        server_.reset();
    }

    // Starts the player in the background; it runs until Finish() asks it to end.
    void Launch(const std::string& arguments) {
        const std::string command = "exec env VYR_MIDI_API=jack JACK_DEFAULT_SERVER='" + server_->Name() +
                                    "' VYR_PLAYER_HOME='" + home_ + "' '" + VYR_PLAYER_PATH +
                                    "' --headless --realtime --print-status " + arguments + " >'" +
                                    temp_.File("stdout.txt") + "' 2>'" + temp_.File("stderr.txt") + "'";
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        if (posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
    }

    // Waits until the player's log holds the line (or the player has ended).
    bool WaitForLog(const std::string& line) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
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

    // Ends the player as a termination request would, and waits for it.
    int Finish() {
        if (pid_ <= 0) return -1;
        ::kill(pid_, SIGTERM);
        int raw = 0;
        ::waitpid(pid_, &raw, 0);
        pid_ = -1;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    test::TempHome temp_;
    std::string home_;
    std::unique_ptr<test::JackServer> server_;
    std::unique_ptr<test::RiyaSimEnvironment> riya_;
    std::unique_ptr<RtMidiOut> keys_;
    pid_t pid_ = -1;
};

TEST_F(MidiPlayer, OpensAndStartsTheKeyboardAndClosesItAtTheEnd) {
    Launch("/d 20");
    // Start-up is through (and playback started) once this line is written;
    // notes sent before Play would be dropped by it.
    ASSERT_TRUE(WaitForLog(home_)) << test::ReadFileBytes(temp_.File("stderr.txt"));
    ASSERT_TRUE(server_->WaitForConnection("vyr-test-keys:keys")) << server_->LogText();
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

// The widest x the DAC was sent in each lit frame, in order, one entry per
// change: which square the running script shows.
std::vector<int> SquaresShown(const std::vector<test::RiyaCall>& frames) {
    std::vector<int> widths;
    for (const test::RiyaCall& frame : frames) {
        int width = 0;
        bool lit = false;
        for (const auto& p : frame.points) {
            lit = lit || p[2] != 0 || p[3] != 0 || p[4] != 0;
            width = std::max(width, p[0]);
        }
        if (lit && (widths.empty() || widths.back() != width)) widths.push_back(width);
    }
    return widths;
}

TEST_F(MidiPlayer, NotesAndAProgramChangeFireTheLiveButtonsScripts) {
    // A first run writes the configuration file; the show's is then set up.
    const std::string first = "cd / && VYR_MIDI_API=none VYR_PLAYER_HOME='" + home_ + "' '" + VYR_PLAYER_PATH +
                              "' --headless --ticks 1 >/dev/null 2>&1";
    ASSERT_EQ(std::system(first.c_str()), 0);
    const std::string ini = home_ + "/VYR_Player.ini";
    std::string config = test::ReadFileBytes(ini);
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"DISPLAY_LASER", "1"},
                                     {"CONTENT_DIRECTORY_NAME", home_ + "/"}}) {
        const std::size_t at = config.find("\r\n" + key + "=");
        ASSERT_NE(at, std::string::npos) << key;
        const std::size_t end = config.find("\r\n", at + 2);
        config.replace(at + 2, end - at - 2, key + "=" + value);
    }
    test::WriteFileBytes(ini, config);
    // Three squares of different sizes, each shown by a script of its own.
    const std::vector<std::pair<std::string, int>> cues = {{"one", 6000}, {"two", 12000}, {"three", 3000}};
    for (const auto& [name, size] : cues) {
        test::WriteFileBytes(home_ + "/" + name + ".ild", test::SquareIlda(1, size));
        test::WriteFileBytes(home_ + "/" + name + ".cts", "VYR_PLAYER_SCRIPT\r\nRIF 1 " + name +
                                                              ".ild 1\r\nSCF 1 1.0\r\nJD 100000\r\nES\r\n");
    }
    test::WriteFileBytes(home_ + "/show.clv", "VYR_PLAYER_LIVE_CONTROL\r\nPAGE 1\r\n1 one.cts One\r\n"
                                              "2 two.cts Two\r\nPAGE 2\r\n1 three.cts Three\r\n");
    std::filesystem::remove(riya_->TracePath());

    Launch("/d 20 " + home_ + "/show.clv");
    ASSERT_TRUE(WaitForLog(home_)) << test::ReadFileBytes(temp_.File("stderr.txt"));
    ASSERT_TRUE(server_->WaitForConnection("vyr-test-keys:keys")) << server_->LogText();
    // Waits until the DAC has been sent `count` different squares.
    auto waitForSquares = [this](std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            if (SquaresShown(test::CallsOf(riya_->Trace(), "RiSetShowCadr")).size() >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    EXPECT_TRUE(SquaresShown(test::CallsOf(riya_->Trace(), "RiSetShowCadr")).empty()) << "nothing before a note";
    Send({0x90, 36, 100});  // button 1
    EXPECT_TRUE(waitForSquares(1));
    Send({0x90, 37, 100});  // button 2, while 36 is still held
    EXPECT_TRUE(waitForSquares(2));
    Send({0xC0, 2});        // page 2
    Send({0x90, 36, 0});    // 36 released: 37 is still held
    Send({0x80, 37, 0});    // all released: button 1 of page 2
    EXPECT_TRUE(waitForSquares(3));
    ASSERT_EQ(Finish(), 0) << test::ReadFileBytes(temp_.File("stderr.txt"));

    const std::vector<int> shown = SquaresShown(test::CallsOf(riya_->Trace(), "RiSetShowCadr"));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_GT(shown[1], shown[0]) << "two's square is the larger";
    EXPECT_LT(shown[2], shown[0]) << "three's square is the smallest";
    const std::vector<std::string> log = Log();
    EXPECT_TRUE(Contains(log, "Midi::Midi(): MIDI device 0 successfully opened."));
    EXPECT_TRUE(Contains(log, "Midi::Midi(): MIDI input started for device 0"));
    EXPECT_NE(test::ReadFileBytes(temp_.File("stdout.txt")).find("title: Three\n"), std::string::npos);
}

}  // namespace
}  // namespace vyr

#endif
