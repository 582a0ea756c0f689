// The real player binary, run headless in a temporary home directory.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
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

using test::PlayerRun;

// Fixture for running the player binary headless. RunPlayer, HomeFile, Log, Config, SetConfig,
// riya_ and temp_ come from test::HeadlessPlayerTest. Play starts in "/" unless a directory is
// given, so relative names on a command line resolve from there.
class HeadlessPlayer : public test::HeadlessPlayerTest {
protected:
    test::PlayerRun Play(const std::string& arguments, const std::string& workingDirectory = "/") {
        return RunPlayer(arguments, workingDirectory);
    }

    // Writes the bytes into the home directory and returns the full path, ready to append to a
    // command line.
    std::string WriteShow(const std::string& name, const std::string& bytes) {
        test::WriteFileBytes(HomeFile(name), bytes);
        return HomeFile(name);
    }
};

TEST_F(HeadlessPlayer, LogsStartUpInOrderAndWritesTheConfigurationAtShutdown) {
    const PlayerRun run = Play("--ticks 3");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> log = Log();
    // The four lines checked below must all be present before any index is used.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "Device_RIYA::RiyaInit() - Device count = 1");
    // LineIndex gives a negative value when the line is absent. The ASSERT_GT chain then checks
    // both that each line is present and that they appear in this order.
    const std::ptrdiff_t midi = test::LineIndex(log, "No MIDI devices opened.");
    const std::ptrdiff_t missing =
        test::LineIndex(log, "OnInitialUpdate(): Unable to open VYR_Player.ini, using defaults.");
    const std::ptrdiff_t starting = test::LineIndex(log, "Starting program VYR_Player from directory");
    ASSERT_GE(midi, 0);
    ASSERT_GT(missing, midi);
    ASSERT_GT(starting, missing);
    // The line after "Starting program" holds the directory the player started from, which must be
    // the temporary home.
    EXPECT_EQ(log[static_cast<std::size_t>(starting) + 1], home_);
    EXPECT_EQ(log.back(), "Terminating program VYR_Player...");
    EXPECT_GT(test::LineIndex(log, "Writing the following values to VYR_Player.ini:"), starting);

    const std::string ini = test::ReadFileBytes(HomeFile("VYR_Player.ini"));
    const std::vector<std::string> lines = test::CrLfLines(ini);
    // 58 lines, each ending in CR LF. The counts of '\n' and '\r' are both 58, so no line ends in
    // a bare LF and no text follows the last CR LF.
    ASSERT_EQ(lines.size(), 58u);
    EXPECT_EQ(lines[0], "VYR_Player Configuration Data File, Version 1.1.6");
    EXPECT_EQ(std::count(ini.begin(), ini.end(), '\n'), 58);
    EXPECT_EQ(std::count(ini.begin(), ini.end(), '\r'), 58);
    // Fifty is the value written when no configuration file was read.
    EXPECT_EQ(Config().at("LASER_SCALE"), "50");

    // The next start reads it back, and a closed serial port refuses its line settings.
    SetConfig("LASER_SCALE", "77");
    // The second start finds the file edited to 77. It must log that the values were restored, and
    // its own shutdown writes 77 back.
    ASSERT_EQ(Play("--ticks 1").status, 0);
    const std::vector<std::string> again = Log();
    EXPECT_THAT(again, test::LogHas("OnInitialUpdate(): Initial values restored."));
    EXPECT_THAT(again, test::LogHas("OnInitialUpdate(): COM Setup() failed."));
    EXPECT_THAT(again, test::LogHas("OnInitialUpdate(): COM SetupHandshaking() failed."));
    EXPECT_EQ(Config().at("LASER_SCALE"), "77");
}

// The first run exists only to produce a complete VYR_Player.ini to damage.
TEST_F(HeadlessPlayer, AConfigurationWithALineMissingGivesAllDefaults) {
    ASSERT_EQ(Play("--ticks 1").status, 0);
    SetConfig("LASER_SCALE", "77");
    std::string text = test::ReadFileBytes(HomeFile("VYR_Player.ini"));
    // Truncates the file at the last occurrence of USE_SERIAL_PORT. That line and everything after
    // it are lost, so the file no longer has every line.
    text.erase(text.rfind("USE_SERIAL_PORT"));
    test::WriteFileBytes(HomeFile("VYR_Player.ini"), text);
    ASSERT_EQ(Play("--ticks 1").status, 0);
    // The truncated file is refused as a whole, not read in part. The 77 set above is therefore
    // lost as well.
    EXPECT_THAT(Log(), ::testing::Not(test::LogHas("OnInitialUpdate(): Initial values restored.")));
    EXPECT_EQ(Config().at("LASER_SCALE"), "50");
    // The shutdown write restores the missing key exactly once.
    EXPECT_EQ(Config().count("USE_SERIAL_PORT"), 1u);
}

TEST_F(HeadlessPlayer, CommandLineOverridesAreLoggedAndSaved) {
    const std::string show = WriteShow("show.ild", test::SquareIlda());
    struct Case {
        std::string words;
        std::vector<std::string> lines;
        std::map<std::string, std::string> config;
    };
    // Each case gives the command-line words, log lines that must appear, and saved values that
    // must result. Scan rates 1000 and 50000 are kept, while 999 and 50001 fall back to 12000. A
    // rate of 70000 is logged as 4464, which is 70000 − 65536, and 4464 is then saved. Frame delay
    // 1001 falls back to 100. Blanking shifts of -10 and 51 become 0. The unknown "/x 5" still
    // lets the file name through.
    const std::vector<Case> cases = {
        {"/s 20000 /d 25 /b 5 /r " + show,
         {"Command Line: Input File Name is [" + show + "]", "Command Line: Input File Name Extension is [ILD]",
          "Command Line: Scan Rate is 20000", "Command Line: Frame Delay is 25", "Command Line: Blanking Shift is 5",
          "Command Line: Invert Blanking"},
         {{"OUTPUT_PPS", "20000"}, {"FRAME_DISPLAY_TIMER_VALUE", "25"}, {"BLANKING_SHIFT", "5"}, {"INVERT_BLANKING", "1"}}},
        {"/b -10 " + show, {"Command Line: Blanking Shift is 0"}, {{"BLANKING_SHIFT", "0"}}},
        {"/x 5 " + show, {"Command Line: Input File Name is [" + show + "]"}, {}},
        {"/s 999", {"Command Line: Scan Rate is 999"}, {{"OUTPUT_PPS", "12000"}}},
        {"/s 1000", {"Command Line: Scan Rate is 1000"}, {{"OUTPUT_PPS", "1000"}}},
        {"/s 50000", {"Command Line: Scan Rate is 50000"}, {{"OUTPUT_PPS", "50000"}}},
        {"/s 50001", {"Command Line: Scan Rate is 50001"}, {{"OUTPUT_PPS", "12000"}}},
        {"/s 70000", {"Command Line: Scan Rate is 4464"}, {{"OUTPUT_PPS", "4464"}}},
        {"/d 1001 /b 51", {"Command Line: Frame Delay is 1001", "Command Line: Blanking Shift is 51"},
         {{"FRAME_DISPLAY_TIMER_VALUE", "100"}, {"BLANKING_SHIFT", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        // Without this, each case would start from the values saved by the one before, and the
        // defaults expected in later cases would not hold.
        std::filesystem::remove(HomeFile("VYR_Player.ini"));
        const PlayerRun run = Play("--ticks 2 " + c.words);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> log = Log();
        for (const std::string& line : c.lines) EXPECT_THAT(log, test::LogHas(line)) << line;
        // Only the keys a case lists are checked. An empty map checks nothing beyond a clean exit.
        const auto config = Config();
        for (const auto& [key, value] : c.config) EXPECT_EQ(config.at(key), value) << key;
    }
    // "/b -10 show.ild" took the file name as the shift's value, so nothing was opened.
    EXPECT_THAT(Log(), ::testing::Not(test::LogHas("Command Line: Input File Name is [" + show + "]")));
}

// After ten ticks of a two-frame square, --print-status prints each status pane and then the
// window title. The title is the full path of the opened show.
TEST_F(HeadlessPlayer, StatusPanesAndClockAtTheEnd) {
    const std::string show = WriteShow("show.ild", test::SquareIlda(2));
    const PlayerRun run = Play("--ticks 10 --print-status " + show);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "pane 0: Ready\npane 1: Okay\npane 2: PPS: 0\npane 3: MIDI: 0\npane 4:  00:00:01:00 \n"
              "title: " + show + "\n");
}

TEST_F(HeadlessPlayer, DacSeesSetUpOneFramePerTickAndTheBlankingOfShutdown) {
    // A first run creates the configuration file, so SetConfig has lines to edit.
    ASSERT_EQ(Play("--ticks 1").status, 0);
    SetConfig("DISPLAY_LASER", "1");
    SetConfig("NUMBER_FADE_IN_FRAMES", "4");
    // Removing the trace means it records only the run that follows.
    std::filesystem::remove(riya_->TracePath());
    // A triangle whose first point carries status 0x4000, the ILDA blanking bit, with two lit
    // points after it.
    const std::string show = WriteShow("tri.ild", test::IldaFile({{{-1000, -1000, 0, 0x4000}, {1000, -1000, 0, 1},
                                                                    {1000, 1000, 0, 1}}}));
    ASSERT_EQ(Play("--ticks 4 " + show).status, 0);
    const std::vector<test::RiyaCall> trace = riya_->Trace();
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ(trace[0].Text(), "RiOpenDevices 1");
    // The trace starts with the device being opened and a channel being set up, before any frame
    // is sent.
    EXPECT_EQ(trace[1].Text(), "Ri_InitChanal 0 16");
    const auto frames = test::CallsOf(trace, "RiSetShowCadr");
    // A frame is dark when fields 2 to 4 of every point are zero. These are the fields the lit
    // checks in these tests look at.
    auto dark = [](const test::RiyaCall& frame) {
        for (const auto& p : frame.points) {
            if (p[2] != 0 || p[3] != 0 || p[4] != 0) return false;
        }
        return true;
    };
    // Two dark frames as the DAC is opened, the dark point of the device
    // set-up, one frame per tick, the dark point of shutdown.
    ASSERT_EQ(frames.size(), 8u);
    EXPECT_TRUE(dark(frames[0]) && dark(frames[1]));
    // The set-up frame is sent with a point count of one.
    EXPECT_EQ(frames[2].args[1], 1);
    EXPECT_TRUE(dark(frames[2]));
    auto brightest = [](const test::RiyaCall& frame) {
        int level = 0;
        // Takes the largest of fields 2 to 4 over every point of the frame.
        for (const auto& p : frame.points) level = std::max({level, p[2], p[3], p[4]});
        return level;
    };
    // The first file fades in over the configured four ticks.
    std::vector<int> levels;
    // Frames 3 to 6 are the four ticks. Each has the same point count and rate argument, so only
    // the brightness should change from tick to tick.
    for (std::size_t tick = 3; tick <= 6; ++tick) {
        EXPECT_EQ(frames[tick].args[2], 2777) << "12000 points per second";
        EXPECT_EQ(frames[tick].points.size(), frames[3].points.size());
        levels.push_back(brightest(frames[tick]));
    }
    EXPECT_GT(levels[0], 0);
    // Brightness may stay level between ticks but never drops. It must also rise overall, reaching
    // 255 on the fourth and last fade-in tick.
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()) && levels[0] < levels[3]);
    EXPECT_EQ(levels[3], 255);
    EXPECT_EQ(frames[7].args[1], 1);
    EXPECT_TRUE(dark(frames[7]));
    // Between RiStopShow and RiCloseDevices there is exactly one more call in the trace.
    EXPECT_EQ(trace[trace.size() - 3].Text(), "RiStopShow 2");
    EXPECT_EQ(trace.back().Text(), "RiCloseDevices");
}

TEST_F(HeadlessPlayer, AFileNamedRelativeToTheStartingDirectoryIsFound) {
    std::filesystem::create_directory(temp_.File("shows"));
    test::WriteFileBytes(temp_.File("shows/show.ild"), test::SquareIlda());
    // The player starts in the temporary directory. Its title must show the relative name resolved
    // against that directory, not against home.
    const PlayerRun run = Play("--ticks 2 --print-status shows/show.ild", temp_.Path().string());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("title: " + temp_.File("shows/show.ild") + "\n"), std::string::npos) << run.out;
}

TEST_F(HeadlessPlayer, BadFilesFromTheCommandLineAreReportedAndTheRunFailsAfterItsShutdown) {
    // Each path is paired with the message it must produce on stderr. The cases are a missing
    // file, an empty file, 300 bytes that are not ILDA, and a missing script.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {HomeFile("missing.ild"), "OnOpenIldaFile(): Unable to open or read ILDA file."},
        {WriteShow("empty.ild", ""), "OnOpenIldaFile(): Unable to open or read ILDA file."},
        {WriteShow("junk.ild", std::string(300, '\x7f')), "OnOpenIldaFile(): Unable to open or read ILDA file."},
        {HomeFile("missing.cts"), "OnOpenCtsFile(): failed to open file for reading."},
    };
    // A script whose first line is not the expected header. It opens like a good file and only
    // fails when a tick reads it.
    const std::string badScript = WriteShow("bad.cts", "NOT_A_SCRIPT RIF 1 a.ild 1\n");
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        // --print-status shows that nothing was opened: the title stays empty.
        const PlayerRun run = Play("--ticks 2 --print-status " + path);
        // A batch render can tell it made nothing; the shutdown still ran.
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_NE(run.out.find("title: \n"), std::string::npos);
        // The log still ends with the shutdown line, even though the exit status reports failure.
        EXPECT_EQ(Log().back(), "Terminating program VYR_Player...");
    }
    // A script opens, and fails on its first tick.
    const PlayerRun run = Play("--ticks 2 " + badScript);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("ReadCtsFile(): Invalid CTS header info."), std::string::npos) << run.err;
    EXPECT_EQ(Log().back(), "Terminating program VYR_Player...");
}

TEST_F(HeadlessPlayer, AnUnwritableLogEndsTheProgramAndWritesNothing) {
    // A directory where the log should be: it cannot be opened, even by root.
    std::filesystem::create_directory(HomeFile("VYR_Player_log.txt"));
    const PlayerRun run = Play("--ticks 2");
    // The run stops before it reaches the point where the configuration is saved, so no
    // VYR_Player.ini appears.
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("Unable to open logfile for write."), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(HomeFile("VYR_Player.ini")));
}

TEST_F(HeadlessPlayer, AConfigurationThatCannotBeReplacedStaysWhole) {
    ASSERT_EQ(Play("--ticks 1").status, 0);
    SetConfig("LASER_SCALE", "66");
    const std::string before = test::ReadFileBytes(HomeFile("VYR_Player.ini"));
    // The new file is written beside the old one first; block that place.
    std::filesystem::create_directory(HomeFile("VYR_Player.ini.tmp"));
    // /s 20000 changes a value, so this run has something new to save. The save must fail without
    // touching the old file.
    ASSERT_EQ(Play("--ticks 1 /s 20000").status, 0);
    EXPECT_EQ(test::ReadFileBytes(HomeFile("VYR_Player.ini")), before);
    EXPECT_THAT(Log(), test::LogHas("~COrbit3DView(): Unable to open VYR_Player.ini for write."));
}

TEST_F(HeadlessPlayer, SnapshotIsAPngOfTheRequestedSize) {
    const std::string show = WriteShow("show.ild", test::SquareIlda());
    const std::string png = temp_.File("snap.png");
    // The quotes keep the snapshot path as a single word on the command line.
    ASSERT_EQ(Play("--ticks 3 --size 320x200 --snapshot '" + png + "' " + show).status, 0);
    const std::string bytes = test::ReadFileBytes(png);
    ASSERT_GE(bytes.size(), 24u);
    // A PNG starts with byte 0x89 followed by the letters "PNG".
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // Reads a big-endian 32-bit value. In a PNG, the IHDR chunk follows the 8-byte signature and
    // its 8-byte length-and-type header, so width is at byte 16 and height at byte 20.
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    EXPECT_EQ(be32(16), 320);
    EXPECT_EQ(be32(20), 200);
}

TEST_F(HeadlessPlayer, ARelativeSnapshotPathIsTakenFromTheStartingDirectory) {
    const std::string show = WriteShow("show.ild", test::SquareIlda());
    const std::string start = temp_.File("start");
    std::filesystem::create_directories(start + "/out");
    ASSERT_EQ(Play("--ticks 2 --snapshot out/snap.png " + show, start).status, 0);
    EXPECT_TRUE(std::filesystem::exists(start + "/out/snap.png"));
    // The snapshot must not land in the home directory, which a relative name would otherwise
    // suggest.
    EXPECT_FALSE(std::filesystem::exists(HomeFile("out/snap.png")));
}

TEST_F(HeadlessPlayer, CommandsRunBeforeTheirDisplayTick) {
    ASSERT_EQ(Play("--ticks 1").status, 0);
    SetConfig("DISPLAY_LASER", "1");
    const std::string show = WriteShow("show.ild", test::SquareIlda());
    // Lit frames of the square, told from the dark frames of set-up, pause and shutdown.
    auto framesDrawn = [&](const std::string& words) {
        std::filesystem::remove(riya_->TracePath());
        const PlayerRun run = Play(words + " " + show);
        EXPECT_EQ(run.status, 0) << run.err;
        std::size_t drawn = 0;
        for (const test::RiyaCall& frame : test::CallsOf(riya_->Trace(), "RiSetShowCadr")) {
            // A frame counts once if any point has a nonzero field 2, 3 or 4. Dark frames from
            // set-up, pause and shutdown add nothing.
            drawn += std::any_of(frame.points.begin(), frame.points.end(),
                                 [](const auto& p) { return p[2] != 0 || p[3] != 0 || p[4] != 0; });
        }
        return drawn;
    };
    EXPECT_EQ(framesDrawn("--ticks 6"), 6u);
    // Paused before tick 3: ticks 1 and 2 were drawn.
    EXPECT_EQ(framesDrawn("--ticks 6 --at 3:30002"), 2u);
    // Given out of order; played again before tick 5, whose period then starts anew.
    EXPECT_EQ(framesDrawn("--ticks 7 --at 5:30001 --at 3:30002"), 4u);
    // Close Track List before the first tick leaves nothing to draw.
    EXPECT_EQ(framesDrawn("--ticks 4 --at 1:30000"), 0u);
    // A command beyond the end of the run is never run.
    EXPECT_EQ(framesDrawn("--ticks 2 --at 3:30002"), 2u);
}

TEST_F(HeadlessPlayer, TheDialogCommandsRunWithoutWindowsAndLogTheirLines) {
    // Each --at gives a tick and a command number. Two commands run on each of the two ticks, and
    // the same command number is given once on each tick.
    const PlayerRun run = Play("--ticks 2 --print-status --at 1:32815 --at 1:30320 --at 2:57664 --at 2:32815");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Entering OnOptionsPreferences()"), 2);
    EXPECT_THAT(log, test::LogHas("Entering OnOptionsSelectport()"));
    // A dialog that is missing in headless mode would have printed "Not available yet".
    EXPECT_EQ(run.out.find("Not available yet"), std::string::npos) << run.out;
    // operator[] yields an empty string when the key is absent, so a missing PORT_BASE_ADDRESS
    // fails this check.
    EXPECT_EQ(Config()["PORT_BASE_ADDRESS"], "0");
}

TEST_F(HeadlessPlayer, MotionCommandsMoveTheCameraBetweenTicks) {
    ASSERT_EQ(Play("--ticks 1").status, 0);
    SetConfig("DISPLAY_LASER", "1");
    // A large rotation step makes a turn visible in the point coordinates of a frame.
    SetConfig("ROTATE_INCREMENT", "30");
    const std::string show = WriteShow("show.ild", test::SquareIlda());
    // The lit frames the DAC received, point by point.
    auto litFrames = [&](const std::string& words) {
        std::filesystem::remove(riya_->TracePath());
        const PlayerRun run = Play(words + " " + show);
        EXPECT_EQ(run.status, 0) << run.err;
        // Each kept frame is its full list of points, so two frames can be compared for equality
        // as whole lists.
        std::vector<std::vector<std::array<int, 6>>> frames;
        for (const test::RiyaCall& frame : test::CallsOf(riya_->Trace(), "RiSetShowCadr")) {
            if (std::any_of(frame.points.begin(), frame.points.end(),
                            [](const auto& p) { return p[2] != 0 || p[3] != 0 || p[4] != 0; })) {
                frames.push_back(frame.points);
            }
        }
        return frames;
    };

    // Home before tick 3 turns the from point about Y: tick 3 shows the square
    // turned, and it stays turned.
    const auto turned = litFrames("--ticks 4 --at 3:30102");
    ASSERT_EQ(turned.size(), 4u);
    EXPECT_EQ(turned[0], turned[1]);
    EXPECT_NE(turned[1], turned[2]);
    EXPECT_EQ(turned[2], turned[3]);

    // With the slot's Track Effects box cleared (key 1) the key moves nothing.
    const auto still = litFrames("--ticks 4 --at 2:1041 --at 3:30102");
    ASSERT_EQ(still.size(), 4u);
    EXPECT_EQ(still[0], still[3]);
    // When nothing moved, the frames match the unturned frames of the first run, point for point.
    EXPECT_EQ(still[0], turned[0]);

    // Ctrl+Insert moves the from point and draws at once: one frame more.
    const auto moved = litFrames("--ticks 4 --at 3:30200");
    // The extra frame is drawn at the moment of the key, before tick 3's own frame. The frames
    // from that extra one onward are all equal.
    ASSERT_EQ(moved.size(), 5u);
    EXPECT_NE(moved[1], moved[2]);
    EXPECT_EQ(moved[2], moved[4]);
}

TEST_F(HeadlessPlayer, AnUnknownTimedCommandIsReported) {
    // An unknown command number does not fail the run; it only produces a message.
    const PlayerRun run = Play("--ticks 2 --at 1:4242");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("--at 1:4242: no such command"), std::string::npos) << run.err;
}

TEST_F(HeadlessPlayer, BadFrontEndOptionsAreRefused) {
    // Each set of words is missing a value, has a bad value, or has an unknown option. The bad
    // values include a tick count of -3, a size without "x", tick 0, a tick that is not a number,
    // and a negative command.
    for (const char* words : {"--ticks", "--ticks -3", "--size 10", "--frobnicate", "--at 3", "--at 0:30001",
                              "--at x:1", "--at 2:-1"}) {
        const PlayerRun run = Play(words);
        // Status 2 marks a refused command line. This is distinct from the 1 of a failed run.
        EXPECT_EQ(run.status, 2) << words;
        // One line that names the trouble and where the help is.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find("(see vyr-player --help)"), std::string::npos) << run.err;
    }
}

#endif

}  // namespace
}  // namespace vyr
