// The live control panel in the real player binary, headless: a live control
// file from the command line, buttons pressed on two pages with the keys'
// commands, and the simulated DAC showing each press's script from the tick
// after it.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/headless_player.h"
#include "support/ilda_bytes.h"
#include "support/riya_trace.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

#ifdef VYR_PLAYER_PATH

using HeadlessLive = test::HeadlessPlayerTest;

// One letter per frame the DAC received: 'd' a dark frame, 's' the small
// square, 'B' the big one.
std::string Kinds(const std::vector<test::RiyaCall>& frames) {
    std::string kinds;
    for (const test::RiyaCall& frame : frames) {
        bool lit = false;
        int reach = 0;
        for (const auto& p : frame.points) {
            lit = lit || p[2] != 0 || p[3] != 0 || p[4] != 0;
            reach = std::max(reach, std::abs(p[0] - 2048));
        }
        kinds += !lit ? 'd' : reach > 300 ? 'B' : 's';
    }
    return kinds;
}

TEST_F(HeadlessLive, EachPressPlaysItsScriptFromTheNextTick) {
    ConfigureLaserAndContent(home_ + "/shows/");
    test::WriteFileBytes(home_ + "/shows/small.ild", test::SquareIlda(1, 3000));
    test::WriteFileBytes(home_ + "/shows/big.ild", test::SquareIlda(1, 20000));
    test::WriteFileBytes(home_ + "/shows/small.cts", "VYR_PLAYER_SCRIPT\nRIF 1 small.ild 1\nSCF 1 1.0\nJD 1000\nES\n");
    test::WriteFileBytes(home_ + "/shows/big.cts", "VYR_PLAYER_SCRIPT\nRIF 1 big.ild 1\nSCF 1 1.0\nJD 1000\nES\n");
    const std::string clv = home_ + "/show.clv";
    test::WriteFileBytes(clv, "VYR_PLAYER_LIVE_CONTROL\r\n"
                              "PAGE 1\r\n1 small.cts Small\r\n"
                              "PAGE 2\r\n2 big.cts Big\r\n");
    std::filesystem::remove(riya_->TracePath());
    // F1 before tick 3; Tab and F2 (button 2 of page 2) before tick 7.
    ASSERT_EQ(RunPlayer("--ticks 9 --print-status --at 3:1401 --at 7:1460 --at 7:1402 " + clv).status, 0)
        << test::ReadFileBytes(temp_.File("stderr.txt"));

    const auto frames = Frames();
    ASSERT_GE(frames.size(), 4u);
    // After the start-up's three dark frames: ticks 1 and 2 have no track to
    // draw; each press darkens the DAC, and its script draws from the next tick.
    const std::vector<test::RiyaCall> run(frames.begin() + 3, frames.end() - 1);
    EXPECT_EQ(Kinds(run), "dssssdBBB");
    EXPECT_NE(test::ReadFileBytes(temp_.File("stdout.txt")).find("title: Big\n"), std::string::npos);
    EXPECT_TRUE(test::ReadFileBytes(temp_.File("stderr.txt")).empty());
}

#endif

}  // namespace
}  // namespace vyr
