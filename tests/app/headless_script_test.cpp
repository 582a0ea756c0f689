// A show script played by the real player binary, headless, in a temporary
// home, with the simulated DAC recording what it was sent.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/headless_player.h"
#include "support/ilda_bytes.h"
#include "support/log_lines.h"
#include "support/riya_trace.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

#ifdef VYR_PLAYER_PATH

using HeadlessScript = test::HeadlessPlayerTest;

// One letter per frame the DAC received: 'L' lit, 'd' dark.
std::string Shades(const std::vector<test::RiyaCall>& frames) {
    std::string shades;
    for (const test::RiyaCall& frame : frames) {
        bool lit = false;
        for (const auto& p : frame.points) lit = lit || p[2] != 0 || p[3] != 0 || p[4] != 0;
        shades += lit ? 'L' : 'd';
    }
    return shades;
}

TEST_F(HeadlessScript, AScriptLoadsContentAndAlternatesLitAndDarkHolds) {
    ConfigureLaserAndContent(home_ + "/shows/");
    SetConfig("SCRIPT_REPEAT", "0");
    test::WriteFileBytes(home_ + "/shows/square.ild", test::SquareIlda(2));
    const std::string script = home_ + "/show.cts";
    test::WriteFileBytes(script,
                         "VYR_PLAYER_SCRIPT\r\n"
                         "// lit for three ticks, dark for two, lit for one, then the end\r\n"
                         "RIF 1 square.ild 1\r\n"
                         "SCF 1 1.0 JD 2\r\n"
                         "SCF 1 0.0 JD 1\r\n"
                         "SCF 1 1.0 JD 0\r\n"
                         "ES\r\n");
    std::filesystem::remove(riya_->TracePath());
    ASSERT_EQ(RunPlayer("--ticks 9 " + script).status, 0) << test::ReadFileBytes(temp_.File("stderr.txt"));

    const auto frames = Frames();
    // Three dark frames of the start-up, one per drawn tick, the dark point
    // of shutdown: ticks 7 to 9 stood at the end of the script and drew nothing.
    ASSERT_EQ(frames.size(), 3u + 6u + 1u);
    const std::vector<test::RiyaCall> ticks(frames.begin() + 3, frames.end() - 1);
    EXPECT_EQ(Shades(ticks), "LLLddL");
    for (const test::RiyaCall& frame : ticks) EXPECT_GT(frame.points.size(), 2u);
    EXPECT_TRUE(test::ReadFileBytes(temp_.File("stderr.txt")).empty());
}

TEST_F(HeadlessScript, AFailingScriptIsReportedAndTheTracksGoDark) {
    ConfigureLaserAndContent(home_ + "/shows/");
    const std::string script = home_ + "/show.cts";
    test::WriteFileBytes(script, "VYR_PLAYER_SCRIPT RIF 1 missing.ild 1\n");
    // The run fails once the script stopped on an error.
    ASSERT_EQ(RunPlayer("--ticks 3 --print-status " + script).status, 1);
    EXPECT_NE(test::ReadFileBytes(temp_.File("stderr.txt")).find("ReadCtsFile(): Call to DoReadILDAFile() failed."),
              std::string::npos);
    EXPECT_THAT(Log(), test::LogHas("ReadCtsFile(): Call to DoReadILDAFile() failed."));
    EXPECT_NE(test::ReadFileBytes(temp_.File("stdout.txt")).find("pane 1: Okay\n"), std::string::npos);
}

#endif

}  // namespace
}  // namespace vyr
