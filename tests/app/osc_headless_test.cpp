// The real player binary, headless in real time, driven over OSC on the
// loopback address: liblo's own oscsend sends the cues, a surface of the
// test's own subscribes to the feedback, and the simulated DAC shows what
// the laser got.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/headless_player.h"
#include "support/ilda_bytes.h"
#include "support/log_lines.h"
#include "support/osc_surface.h"
#include "support/player_process.h"
#include "support/riya_trace.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

#ifdef VYR_PLAYER_PATH

bool Lit(const test::RiyaCall& frame) {
    return std::any_of(frame.points.begin(), frame.points.end(),
                       [](const std::array<int, 6>& p) { return p[2] != 0 || p[3] != 0 || p[4] != 0; });
}

class OscHeadless : public test::HeadlessPlayerTest {
protected:
    void SetUp() override {
        HeadlessPlayerTest::SetUp();
        if (IsSkipped()) return;
        if (std::system("command -v oscsend >/dev/null 2>&1") != 0) GTEST_SKIP() << "oscsend (liblo-tools) missing";
        port_ = test::FreeLoopbackPort();
        ASSERT_GT(port_, 0);
    }

    void Launch(const std::string& arguments) {
        std::filesystem::remove(HomeFile(kPlayerLogName));
        ASSERT_TRUE(HeadlessPlayerTest::Launch("--realtime " + arguments));
    }

    // oscsend, liblo's own client, to the player.
    bool OscSend(const std::string& message) {
        const std::string command = "oscsend 127.0.0.1 " + std::to_string(port_) + " " + message;
        return std::system(command.c_str()) == 0;
    }

    test::OscSurface surface_;
    int port_ = 0;
};

TEST_F(OscHeadless, CuesBlackoutFeedbackAndAFloodOfGarbage) {
    WriteCueShow();

    Launch("--osc-port " + std::to_string(port_) + " '" + HomeFile("show.clv") + "'");
    const std::string listening = "OpenShowControl(): OSC server listening on 127.0.0.1:" + std::to_string(port_) + ".";
    ASSERT_TRUE(WaitFor([&] { return test::LineCount(Log(), listening) > 0; }))
        << test::ReadFileBytes(temp_.File("stderr.txt"));

    // The surface subscribes and gets the whole status.
    ASSERT_TRUE(surface_.SendMessage(port_, lo_message_new(), "/vyr/subscribe"));
    std::string path, text;
    std::vector<int> numbers;
    int from = 0;
    std::vector<std::string> got;
    for (int i = 0; i < 4 && surface_.Receive(path, numbers, text, from, 5000); ++i) got.push_back(path);
    ASSERT_EQ(got, (std::vector<std::string>{"/vyr/status/page", "/vyr/status/cue", "/vyr/status/playing",
                                             "/vyr/status/script"}));
    EXPECT_EQ(from, port_);

    // A release does nothing; page and cue from oscsend play the cue's script.
    ASSERT_TRUE(OscSend("/vyr/page f 0.0"));
    ASSERT_TRUE(OscSend("/vyr/page i 2"));
    ASSERT_TRUE(OscSend("/vyr/cue f 3.0"));
    bool sawCue = false;
    for (int i = 0; i < 20 && !sawCue && surface_.Receive(path, numbers, text, from, 5000); ++i) {
        sawCue = path == "/vyr/status/cue" && numbers == std::vector<int>{3} && text == "Three";
    }
    EXPECT_TRUE(sawCue);
    ASSERT_TRUE(WaitFor([&] {
        const auto frames = Frames();
        return std::count_if(frames.begin(), frames.end(), Lit) >= 3;
    }));

    // Blackout: the laser goes dark at once and stays dark while it holds.
    ASSERT_TRUE(OscSend("/vyr/blackout i 1"));
    ASSERT_TRUE(WaitFor([&] { return !Frames().empty() && !Lit(Frames().back()); }));
    const std::size_t darkAt = Frames().size();
    // Five display periods pass (500 ms of the player's 100 ms ticks); nothing more reaches the laser.
    ASSERT_TRUE(OscSend("/vyr/command i 30002"));  // pause,
    ASSERT_TRUE(OscSend("/vyr/command i 30001"));  // play: the transport still answers
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto during = Frames();
    for (std::size_t i = darkAt; i < during.size(); ++i) EXPECT_FALSE(Lit(during[i])) << i;
    ASSERT_TRUE(OscSend("/vyr/blackout f 0.0"));
    ASSERT_TRUE(WaitFor([&] { return Lit(Frames().back()); }));

    // A flood of garbage: the player keeps running and answering, the log stays short.
    const std::string junk = "garbage, not OSC";
    for (int i = 0; i < 10000; ++i) surface_.SendTo(port_, junk.data(), junk.size());
    // The kernel may drop some of a flood; the surface asks again, as it would.
    // Only the answer to a subscription starts with the page: status changes
    // sent before it (the pause and play during the blackout) may still be
    // waiting, and taking one for the answer would end the run before the
    // flood was read.
    bool answered = false;
    for (int i = 0; i < 50 && !answered; ++i) {
        ASSERT_TRUE(surface_.SendMessage(port_, lo_message_new(), "/vyr/subscribe"));
        for (int j = 0; j < 20 && !answered && surface_.Receive(path, numbers, text, from, 200); ++j) {
            answered = path == "/vyr/status/page";
        }
    }
    EXPECT_TRUE(answered);
    EXPECT_TRUE(player_.Running());

    ASSERT_EQ(player_.Stop(), 0) << test::ReadFileBytes(temp_.File("stderr.txt"));
    const auto log = Log();
    const auto malformed = std::count_if(log.begin(), log.end(), [](const std::string& line) {
        return line.rfind("OnOscMessage():", 0) == 0;
    });
    EXPECT_GE(malformed, 1) << ::testing::PrintToString(log);
    EXPECT_LE(malformed, 40);
    EXPECT_EQ(log.back(), "Terminating program VYR_Player...");
    // The port given for the run is saved like any other setting.
    EXPECT_NE(test::ReadFileBytes(HomeFile("VYR_Player.ini")).find("\r\nOSC_PORT=" + std::to_string(port_) + "\r\n"),
              std::string::npos);
}

#endif

}  // namespace
}  // namespace vyr
