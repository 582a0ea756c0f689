// The real player binary, headless in real time, driven over a serial line
// that a pseudo-terminal stands in for.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/headless_player.h"
#include "support/ilda_bytes.h"
#include "support/log_lines.h"
#include "support/pty_pair.h"
#include "support/riya_trace.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

#ifdef VYR_PLAYER_PATH

// The fixture runs the player binary named by VYR_PLAYER_PATH against a pseudo-terminal. The
// ComPortVariable maps COM1 to the pty's slave path, so a configuration with COM_PORT_INDEX 0
// makes the player open the test's line.
class SerialHeadless : public test::HeadlessPlayerTest {
protected:
    // The base SetUp may already have skipped the test. In that case it returns before the pty is
    // checked, so a single skip reason is reported.
    void SetUp() override {
        HeadlessPlayerTest::SetUp();
        if (IsSkipped()) return;
        if (!pty_.Ok()) GTEST_SKIP() << "no pseudo-terminals";
    }

    // Starts the player in the background; Wait() waits for its end.
    void Launch(const std::string& arguments) {
        // The log of the run before must not be taken for this run's.
        std::filesystem::remove(HomeFile(kPlayerLogName));
        ASSERT_TRUE(HeadlessPlayerTest::Launch(arguments));
    }
    // Gives back the player's exit status, waiting at most 60 seconds. Every test requires 0,
    // meaning a clean shutdown.
    int Wait() { return player_.Wait(std::chrono::seconds(60)); }

    // Waits for the player to log `line`; false if it ends first.
    bool WaitForLine(const std::string& line) {
        // Log() is read again on each poll, so the line is found as soon as the player writes it.
        return WaitFor([&] { return test::LineCount(Log(), line) > 0; });
    }

    // Each key is passed on to the base SetConfig one at a time. A map holds each key only once,
    // so no setting can be written twice in one call.
    void SetConfig(const std::map<std::string, std::string>& changes) {
        for (const auto& [key, value] : changes) HeadlessPlayerTest::SetConfig(key, value);
    }

    // Members are constructed in declaration order. pty_ therefore exists before com1_ asks it for
    // SlavePath(); swapping the two lines would hand com1_ a path from an unbuilt object.
    test::PtyPair pty_;
    test::ComPortVariable com1_{1, pty_.SlavePath()};
};

// A first one-tick run leaves a configuration file in the home for SetConfig to change. The second
// run then starts with the serial line enabled.
TEST_F(SerialHeadless, TheLineIsOpenedUsedAndItsSettingsSaved) {
    Launch("--ticks 1");
    ASSERT_EQ(Wait(), 0);
    SetConfig({{"USE_SERIAL_PORT", "1"},
               {"COM_PORT_INDEX", "0"},
               {"BAUD_RATE_INDEX", "7"},
               {"STOP_BITS_INDEX", "2"},
               {"HAND_SHAKE_INDEX", "1"},
               {"DISPLAY_LASER", "1"}});
    test::WriteFileBytes(HomeFile("show.ild"), test::SquareIlda());

    Launch("--realtime --ticks 30 '" + HomeFile("show.ild") + "'");
    // Commands are written only after the start-up line is logged, so the player has opened the
    // port by the time they arrive.
    ASSERT_TRUE(WaitForLine("Starting program VYR_Player from directory"));
    ASSERT_TRUE(pty_.Write("PAGE=2\r"));
    ASSERT_TRUE(pty_.Write("CUE=3\r"));
    // If the exit status is wrong, the player's stderr is printed alongside the failure.
    ASSERT_EQ(Wait(), 0) << test::ReadFileBytes(temp_.File("stderr.txt"));

    const std::vector<std::string> log = Log();
    // The restore line must be present: it shows the start-up reached the point where saved
    // settings are applied.
    const auto restored = std::find(log.begin(), log.end(), "OnInitialUpdate(): Initial values restored.");
    ASSERT_NE(restored, log.end());
    // Each failure line is checked on its own. The streamed text names the one that appeared.
    for (const char* failure : {"OnInitialUpdate(): Unable to open COM-port.",
                                       "OnInitialUpdate(): COM Setup() failed.",
                                       "OnInitialUpdate(): COM SetupHandshaking() failed.",
                                       "An internal error occurred."}) {
        EXPECT_THAT(Log(), ::testing::Not(test::LogHas(failure))) << failure;
    }
    EXPECT_EQ(test::ReadFileBytes(temp_.File("stderr.txt")), "");
    // Nothing may be logged after the termination line, so the run ended through the normal
    // shutdown path.
    EXPECT_EQ(log.back(), "Terminating program VYR_Player...");

    // The settings written at shutdown must equal those configured. In this run the open port read
    // them back unchanged.
    const auto saved = Config();
    EXPECT_EQ(saved.at("USE_SERIAL_PORT"), "1");
    EXPECT_EQ(saved.at("COM_PORT_INDEX"), "0");
    EXPECT_EQ(saved.at("BAUD_RATE_INDEX"), "7");
    EXPECT_EQ(saved.at("STOP_BITS_INDEX"), "2");
    EXPECT_EQ(saved.at("HAND_SHAKE_INDEX"), "1");

    // The port was released at shutdown: the next start takes it again.
    Launch("--ticks 1");
    ASSERT_EQ(Wait(), 0);
    EXPECT_THAT(Log(), ::testing::Not(test::LogHas("OnInitialUpdate(): Unable to open COM-port.")));
}

// The live-control file puts the idle script on page 1 and cue.cts under button 3 of page 2.
// PAGE=2 followed by CUE=3 therefore selects the cue script.
TEST_F(SerialHeadless, PageAndCueFromTheLinePlayTheButtonsScriptAtOnce) {
    Launch("--ticks 1");
    ASSERT_EQ(Wait(), 0);
    // The scripts name their files without a directory. The content directory, given with its
    // trailing slash, is where the shows are placed.
    std::filesystem::create_directory(HomeFile("shows"));
    SetConfig({{"USE_SERIAL_PORT", "1"},
               {"COM_PORT_INDEX", "0"},
               {"DISPLAY_LASER", "1"},
               {"CONTENT_DIRECTORY_NAME", HomeFile("shows/")}});
    test::WriteFileBytes(HomeFile("shows/square.ild"), test::SquareIlda(2));
    test::WriteFileBytes(HomeFile("shows/idle.cts"), "VYR_PLAYER_SCRIPT\r\nES\r\n");
    test::WriteFileBytes(HomeFile("shows/cue.cts"),
                         "VYR_PLAYER_SCRIPT\r\nRIF 1 square.ild 1\r\nSCF 1 1.0 JD 1000\r\n");
    test::WriteFileBytes(HomeFile("show.clv"),
                         "VYR_PLAYER_LIVE_CONTROL\r\nPAGE 1\r\n3 idle.cts Idle\r\nPAGE 2\r\n3 cue.cts Three\r\n");
    // Any earlier trace is removed, so the calls read afterwards come only from this run.
    std::filesystem::remove(riya_->TracePath());

    // --print-status is what makes the player write the "title:" line to stdout, which is checked
    // below.
    Launch("--realtime --ticks 30 --print-status '" + HomeFile("show.clv") + "'");
    ASSERT_TRUE(WaitForLine("Starting program VYR_Player from directory"));
    ASSERT_TRUE(pty_.Write("PAGE=2\r"));
    ASSERT_TRUE(pty_.Write("CUE=3\r"));
    ASSERT_EQ(Wait(), 0) << test::ReadFileBytes(temp_.File("stderr.txt"));

    // The button's script took over: its label is the title, and from the
    // first frame it drew on, every frame the DAC got is the square, lit.
    EXPECT_NE(test::ReadFileBytes(temp_.File("stdout.txt")).find("title: Three\n"), std::string::npos)
        << test::ReadFileBytes(temp_.File("stdout.txt"));
    // Each RiSetShowCadr call in the trace is one frame handed to the DAC.
    const auto frames = test::CallsOf(riya_->Trace(), "RiSetShowCadr");
    // A frame counts as lit when any point has a nonzero value in fields 2 to 4. A frame with no
    // points is never lit.
    auto lit = [](const test::RiyaCall& frame) {
        for (const auto& p : frame.points) {
            if (p[2] != 0 || p[3] != 0 || p[4] != 0) return true;
        }
        return false;
    };
    const auto first = std::find_if(frames.begin(), frames.end(), lit);
    ASSERT_NE(first, frames.end());
    // The last frame is the dark point of shutdown.
    ASSERT_GE(frames.end() - first, 4);
    // The loop stops one frame short of the end, which excludes the dark shutdown frame. Every
    // frame before it must be lit and have as many points as the first lit frame.
    for (auto frame = first; frame + 1 != frames.end(); ++frame) {
        EXPECT_TRUE(lit(*frame));
        EXPECT_EQ(frame->points.size(), first->points.size());
    }
    EXPECT_THAT(Log(), test::LogHas("OnInitialUpdate(): Initial values restored."));
    EXPECT_THAT(Log(), ::testing::Not(test::LogHas("OnInitialUpdate(): Unable to open COM-port.")));
}

// Both pty ends are closed while the player runs, so the line goes away under it. The run must
// still end cleanly, with the hang-up logged exactly once.
TEST_F(SerialHeadless, AControllerThatHangsUpIsLoggedOnceAndThePlayerPlaysOn) {
    Launch("--ticks 1");
    ASSERT_EQ(Wait(), 0);
    SetConfig({{"USE_SERIAL_PORT", "1"}, {"COM_PORT_INDEX", "0"}});
    Launch("--realtime --ticks 15");
    ASSERT_TRUE(WaitForLine("Starting program VYR_Player from directory"));
    pty_.CloseMaster();
    pty_.CloseSlave();
    ASSERT_EQ(Wait(), 0);
    const std::vector<std::string> log = Log();
    // Exactly one line is expected, even though the remaining ticks go on after the hang-up. The
    // log file and stderr are printed if the count differs.
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "OnSerialMessage(): The COM port hung up; it is no longer read until it is opened again."),
              1)
        << test::ReadFileBytes(HomeFile("VYR_Player_log.txt")) << test::ReadFileBytes(temp_.File("stderr.txt"));
    EXPECT_EQ(log.back(), "Terminating program VYR_Player...");
}

#endif

}  // namespace
}  // namespace vyr
