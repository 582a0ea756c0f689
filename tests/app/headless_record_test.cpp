// The real player, headless, recording a show with --record; the result is
// looked at with vyr-ilda.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/headless_player.h"
#include "support/riya_trace.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

#if defined(VYR_PLAYER_PATH) && defined(VYR_ILDA_TOOL_PATH)

using ToolRun = test::PlayerRun;

// Fixture that runs the player, then reads its output with the vyr-ilda tool.
class HeadlessRecord : public test::HeadlessPlayerTest {
protected:
    // Runs the command through the shell, sending stdout and stderr into files in the temporary
    // directory. std::system returns a wait status here, so a run that did not exit normally gets
    // status -1.
    ToolRun Shell(const std::string& command) {
        const std::string out = temp_.File("stdout.txt");
        const std::string err = temp_.File("stderr.txt");
        const int raw = std::system((command + " >'" + out + "' 2>'" + err + "'").c_str());
        ToolRun run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = test::ReadFileBytes(out);
        run.err = test::ReadFileBytes(err);
        return run;
    }
    ToolRun Play(const std::string& arguments, const std::string& workingDirectory) {
        return RunPlayer(arguments, workingDirectory);
    }
    // The tool path is quoted in case it contains spaces.
    ToolRun Ilda(const std::string& arguments) { return Shell(std::string("'") + VYR_ILDA_TOOL_PATH + "' " + arguments); }
};

TEST_F(HeadlessRecord, TheDemoRecordsOneFramePerTickIntoAPlainIldaFile) {
    // Both demo files must give the same result. Each pass starts from a fresh "start" directory.
    for (const std::string demo : {"demo.ild", "demo.abs"}) {
        SCOPED_TRACE(demo);
        const std::string start = temp_.File("start");
        std::filesystem::create_directories(start + "/out");
        const ToolRun run = Play("--ticks 6 --print-status --record out/take.ild '" + std::string(VYR_ASSETS_DIR) + "/" +
                                 demo + "'",
                             start);
        ASSERT_EQ(run.status, 0) << run.err;
        // A relative name is taken from the starting directory.
        const std::string take = start + "/out/take.ild";
        ASSERT_TRUE(std::filesystem::exists(take));
        // The status pane names only the file's base name, not the "out/" it was given.
        EXPECT_NE(run.out.find("pane 0: Recorded 6 frames to take.ild\n"), std::string::npos) << run.out;
        const std::vector<std::string> log = Log();
        // The save is logged exactly once under its full path, showing the relative name was
        // resolved.
        EXPECT_EQ(std::count(log.begin(), log.end(), "Saving ILDA file: " + take), 1);

        const ToolRun info = Ilda("info '" + take + "'");
        ASSERT_EQ(info.status, 0) << info.err;
        // Seven headers for six frames. The extra one is the closing header an ILDA file ends
        // with, and all seven use format 0.
        EXPECT_NE(info.out.find("  headers 7\n"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("  frames  6\n"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("  formats 0 (7)\n"), std::string::npos) << info.out;

        // Every frame has points and starts dark.
        const ToolRun dump = Ilda("dump '" + take + "'");
        ASSERT_EQ(dump.status, 0) << dump.err;
        std::istringstream lines(dump.out);
        std::string line;
        int frames = 0;
        while (std::getline(lines, line)) {
            // Only lines starting with "frame " begin a frame. The line after each one is that
            // frame's first point.
            if (line.rfind("frame ", 0) != 0) continue;
            ++frames;
            EXPECT_EQ(line.find(" points 0 "), std::string::npos) << line;
            std::string first;
            ASSERT_TRUE(std::getline(lines, first));
            std::istringstream p(first);
            int x = 0, y = 0, z = 0;
            unsigned status = 0;
            p >> x >> y >> z >> status;
            // Status bit 0x4000 is the ILDA blanking bit, so each frame begins dark.
            EXPECT_NE(status & 0x4000u, 0u) << first;
        }
        EXPECT_EQ(frames, 6);
        // Removing the directory lets the next demo check for exactly one take and one save line.
        std::filesystem::remove_all(start);
    }
}

TEST_F(HeadlessRecord, AnUnwritableRecordingIsReportedAndThePlayerRunsOn) {
    // Writes to /dev/full fail with ENOSPC. The failure is in the recording, while the show itself
    // is fine.
    const ToolRun run = Play("--ticks 4 --print-status --record /dev/full '" + std::string(VYR_ASSETS_DIR) + "/demo.ild'",
                         "/");
    // The show played to its end, but the take failed: the run did not succeed.
    ASSERT_EQ(run.status, 1) << run.err;
    const std::string text = "Recording: Unable to write ILDA file /dev/full (No space left on device); recording stopped.";
    EXPECT_NE(run.err.find("vyr-player: error: " + text), std::string::npos) << run.err;
    // Four ticks still elapsed on the clock after the recording stopped.
    EXPECT_NE(run.out.find("pane 4:  00:00:00:40 "), std::string::npos) << "the clock ran on: " << run.out;
    const std::vector<std::string> log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), text), 1);
}

TEST_F(HeadlessRecord, CloseTrackListEndsTheTakeAndKeepsTheShow) {
    const std::string demo = std::string(VYR_ASSETS_DIR) + "/demo.ild";
    const std::string take = temp_.File("take.ild");
    // Command 30000 runs before tick 3, so only ticks 1 and 2 are recorded.
    const ToolRun run = Play("--ticks 6 --print-status --at 3:30000 --record '" + take + "' '" + demo + "'", "/");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("pane 0: Recorded 2 frames to take.ild\n"), std::string::npos) << run.out;
    // The title still names the demo: the show was not closed along with the take.
    EXPECT_NE(run.out.find("title: " + demo + "\n"), std::string::npos) << "the tracks stayed: " << run.out;
    const ToolRun info = Ilda("info '" + take + "'");
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("  frames  2\n"), std::string::npos) << info.out;
}

TEST_F(HeadlessRecord, RecordWithoutAFileNameIsRefused) {
    // Both a missing name and an empty quoted name are refused with status 2, and the error points
    // at --record and --help.
    for (const char* words : {"--record", "--record ''"}) {
        const ToolRun run = Play(words, "/");
        EXPECT_EQ(run.status, 2) << words;
        EXPECT_NE(run.err.find("--record"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    }
}

#endif

}  // namespace
}  // namespace vyr
