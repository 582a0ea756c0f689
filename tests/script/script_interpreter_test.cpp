/*
 * Drives the script interpreter through a ScriptRig and checks its timing, stopping, failure
 * handling and the effects of each command. Each test loads a script as text after the header,
 * starts play through the display loop, and runs ticks; the rig records one letter per tick into a
 * timeline string, so a whole run can be compared with one expected string. The fixture makes a
 * temporary home that is also the content directory, writes a square ILDA file and a text file
 * there, and loads the default font. Its helpers put tracks into slots the way a file opened from
 * the menu would, so that commands have something to act on.
 */
#include "script/script_interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "abstract/abstract.h"
#include "content/ilda_reader.h"
#include "content/text_scroll.h"
#include "core/log.h"
#include "model/frame_sequence.h"
#include "render/palettes.h"
#include "support/fake_host.h"
#include "support/ilda_bytes.h"
#include "support/script_rig.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

// Scripts in these tests are this header followed by commands; a failure case starting with '!'
// replaces the whole text instead, to test the header itself.
constexpr const char* kHeader = "VYR_PLAYER_SCRIPT\n";

// A script rig in a temporary home that is also the content directory, with
// a square in square.ild and the default font loaded.
class Interpreter : public ::testing::Test {
protected:
    // Runs before every test, and the order matters: the working directory must point at the home
    // before anything reads abstract files, and the content directory must be set before files are
    // named relative to it.
    void SetUp() override {
        // Abstract files are read from within the program directory; other
        // tests may have left the working directory in a home already gone.
        std::filesystem::current_path(home_.Path());
        // The trailing slash is kept because content paths in scripts, such as square.ild, are
        // plain names taken relative to this directory.
        rig_.settings.CONTENT_DIRECTORY_NAME = home_.Path().string() + "/";
        // Called after the content directory is changed so that the settings' working values start
        // from the configured ones in every test.
        rig_.settings.ResetWorkingValues();
        // An eight-frame square; SFDR cases below rely on this frame count, where an end of 10 is
        // rejected.
        test::WriteFileBytes(home_.File("square.ild"), test::SquareIlda(8));
        test::WriteFileBytes(home_.File("hello.txt"), "Hello\n");
        // ReadFontFile must return 1 here; fontLoaded is then set directly so that text tracks and
        // RTF find a loaded font, which TextNeedsALoadedFont undoes with ClearFont.
        ASSERT_EQ(rig_.fonts.ReadFontFile(std::string(VYR_ASSETS_DIR) + "/default_font.ild"), 1);
        rig_.fonts.fontLoaded = 1;
    }

    // Leaves the home before TempHome removes it, so the next test does not start inside a
    // directory that no longer exists.
    void TearDown() override { std::filesystem::current_path(std::filesystem::temp_directory_path()); }

    // Loads `text` after the header and starts playing.
    void Play(const std::string& text) {
        // Play can be called again within a test; each call loads a new script in place of the old
        // one and starts play again.
        rig_.Load(kHeader + text);
        rig_.loop.OnDisplayPlay();
    }

    // Puts a lit, armed square into the slot, as a file opened from the menu.
    Track& AddSquare(int slot) {
        // DoReadILDAFile fills this pointer and returns 1 on success; the EXPECT lets a failure
        // show but still goes on to dereference it.
        std::unique_ptr<FrameSequence> sequence;
        EXPECT_EQ(DoReadILDAFile(home_.File("square.ild"), sequence), 1);
        // The sequence starts at its first frame, as a freshly opened file would.
        sequence->SetCurrentToFirst();
        test::ScriptRig::SetupNewTrack(*sequence, kTrackFrameSequence);
        // A colour factor of 1 makes the square lit; SetupNewTrack alone would leave it dark, as
        // the reloaded track in ReloadingKeeps shows with 0.
        sequence->settings.colorFactor = 1.0f;
        // The reference is taken before the move because ownership passes to the track list; it
        // stays valid only while the slot keeps this track, so a later Add into the same slot ends
        // it.
        Track& track = *sequence;
        rig_.tracks.SetTrack(slot, std::move(sequence));
        return track;
    }
    // Reads hello.txt as a text scroll; ReadTextFile needs the font list, which SetUp loaded.
    Track& AddText(int slot) {
        auto text = std::make_unique<TextScroll>();
        // Opened in binary mode and closed right after the read, so the track holds no open file.
        std::FILE* file = std::fopen(home_.File("hello.txt").c_str(), "rb");
        EXPECT_EQ(text->ReadTextFile(file, rig_.fonts, nullptr), 1);
        std::fclose(file);
        test::ScriptRig::SetupNewTrack(*text, kTrackTextScroll);
        Track& track = *text;
        rig_.tracks.SetTrack(slot, std::move(text));
        return track;
    }
    // The abstract descriptor comes from the assets, while the home path is passed as the second
    // argument; both valid and SetPattern(1) must report 1 for the track to be usable.
    Track& AddAbstract(int slot) {
        auto abstract = std::make_unique<Abstract>(std::string(VYR_ASSETS_DIR) + "/demo.abs", home_.Path().string());
        EXPECT_EQ(abstract->valid, 1);
        EXPECT_EQ(abstract->SetPattern(1), 1);
        test::ScriptRig::SetupNewTrack(*abstract, kTrackAbstract);
        Track& track = *abstract;
        rig_.tracks.SetTrack(slot, std::move(abstract));
        return track;
    }

    // Matches whole log lines only, so a line that merely contains the text does not count.
    bool Logged(const std::string& line) const {
        const std::vector<std::string> lines = home_.LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Declaration order matters: home_ and host_ are built before rig_, which takes both.
    test::TempHome home_;
    test::FakeHost host_;
    // The rig uses the home as its program directory, so log lines land where LogLines reads them.
    test::ScriptRig rig_{host_, home_.Path().string()};
};

// ---- Timing -------------------------------------------------------------

TEST_F(Interpreter, AHoldWithOneTrackTakesSixTicksPerPassWithRepeat) {
    // One track to hold makes JD 5 last several ticks.
    AddSquare(1);
    Play("JD 5 ES");
    // Traced over 19 ticks: each pass is one S tick and five D ticks, six in all, and with repeat
    // the pattern starts again, ending on the S of the fourth pass.
    EXPECT_EQ(rig_.Ticks(19), "SDDDDDSDDDDDSDDDDDS");
}

TEST_F(Interpreter, WithoutRepeatAHoldRunsOnceAndTheScriptStaysAtItsEnd) {
    // Repeat off: after one pass the timeline shows '-' for every further tick.
    rig_.settings.SCRIPT_REPEAT = 0;
    AddSquare(1);
    Play("JD 5 ES");
    EXPECT_EQ(rig_.Ticks(10), "SDDDDD----");
    // Reaching the end without repeat does not stop the script: it stays playing and shows no
    // message.
    EXPECT_TRUE(rig_.script.playing);
    EXPECT_TRUE(host_.messages.empty());
}

TEST_F(Interpreter, AHoldWithoutTracksTakesOneTick) {
    // With no tracks there is nothing to hold, so each pass costs a single S tick.
    Play("JD 5 ES");
    EXPECT_EQ(rig_.Ticks(4), "SSSS");
}

TEST_F(Interpreter, ALoopBodyRunsCountPlusOneTimesAndAtLeastOnce) {
    // BL 2 runs its body three times, count plus one: three blocks of SDDD, then '-' ticks once
    // the script ends.
    rig_.settings.SCRIPT_REPEAT = 0;
    AddSquare(1);
    Play("BL 2 JD 3 EL");
    EXPECT_EQ(rig_.Ticks(14), "SDDDSDDDSDDD--");
    // Leaving the loop resets both loop counters to 0.
    EXPECT_EQ(rig_.run.loopCount, 0);
    EXPECT_EQ(rig_.run.loopIteration, 0);

    // A count of 0 and a negative count each run the body once, never zero times.
    for (const char* body : {"BL 0 JD 1 EL", "BL -4 JD 1 EL"}) {
        SCOPED_TRACE(body);
        Play(body);
        EXPECT_EQ(rig_.Ticks(4), "SD--");
    }
}

// Without repeat, ES hands the tick back with '-' and the next tick reads on past it, giving SD-SD
// then '-' at the true end.
TEST_F(Interpreter, EndOfScriptWithoutRepeatYieldsAndReadsOnNextTick) {
    rig_.settings.SCRIPT_REPEAT = 0;
    AddSquare(1);
    Play("JD 1 ES JD 1");
    EXPECT_EQ(rig_.Ticks(7), "SD-SD--");
}

TEST_F(Interpreter, RewindDuringAWaitStartsAgainWithTheConfiguredScales) {
    // Configured values that the script overrides, checked again after the rewind.
    rig_.settings.LASER_SCALE = 50;
    rig_.settings.GLOBAL_DELAY = 3;
    Track& track = AddSquare(1);
    // MFRY 1 10 5.0 0 rotates track 1 over 10 frames and, with the last value 0, is waited for, so
    // the script is busy with it after four ticks.
    Play("JD 1 SLS 20 SGD 0 MFRY 1 10 5.0 0");
    EXPECT_EQ(rig_.Ticks(4), "SDSD");
    EXPECT_EQ(rig_.settings.currentLaserScale, 20);
    EXPECT_EQ(rig_.settings.currentGlobalDelay, 0);
    // Frames still left on the rotation, compared after the rewind.
    const std::int32_t left = track.manipulation.frameCount;
    ASSERT_GT(left, 0);

    ASSERT_TRUE(rig_.state.tracksBusy);
    // Rewind only marks the header as pending and frees the tracks; the running rotation is kept.
    rig_.interpreter.Rewind();
    EXPECT_TRUE(rig_.script.headerPending);
    EXPECT_FALSE(rig_.state.tracksBusy);
    // The rotation is not cancelled by the rewind itself.
    EXPECT_EQ(track.manipulation.frameCount, left);
    EXPECT_EQ(track.manipulation.code, kCommandRotateFrom);

    // The next tick reads the header again and puts the working scales back to the configured 50
    // and 3.
    rig_.Tick();
    EXPECT_EQ(rig_.timeline.back(), 'S');
    EXPECT_EQ(rig_.settings.currentLaserScale, 50);
    EXPECT_EQ(rig_.settings.currentGlobalDelay, 3);
}

TEST_F(Interpreter, RewindNeedsAPlayingScript) {
    Play("JD 1");
    rig_.Ticks(1);
    // playing is cleared by hand, so Rewind must leave headerPending untouched.
    rig_.script.playing = false;
    rig_.interpreter.Rewind();
    EXPECT_FALSE(rig_.script.headerPending);
}

TEST_F(Interpreter, AnErrorInsideALoopLeavesTheNextScriptWithAClearedLoop) {
    AddSquare(1);
    // SGD 5000 is above the accepted maximum of 1000, so the first pass fails inside the loop
    // after one JD.
    Play("BL 5 JD 1 SGD 5000 EL");
    EXPECT_EQ(rig_.Ticks(3), "SDS");
    EXPECT_EQ(host_.messages, std::vector<std::string>{"ReadCtsFile(): Invalid global delay value specified."});
    // The failure clears the loop counters as well as stopping.
    EXPECT_EQ(rig_.run.loopCount, 0);
    EXPECT_EQ(rig_.run.loopIteration, 0);

    // Had the loop survived, this EL would jump into the middle of the new script.
    rig_.settings.SCRIPT_REPEAT = 0;
    host_.messages.clear();
    // A stray EL with no open loop just reads on: one JD, then RAT, then the end without a
    // message.
    Play("EL JD 1 RAT");
    EXPECT_EQ(rig_.Ticks(4), "SD--");
    EXPECT_TRUE(host_.messages.empty());
}

TEST_F(Interpreter, ACommentOnTheLastLineWithoutALineEndEndsTheScript) {
    rig_.settings.SCRIPT_REPEAT = 0;
    AddSquare(1);
    // The last line is a comment with no line end; it must end the script cleanly, with no
    // message.
    Play("JD 1\n// the end");
    EXPECT_EQ(rig_.Ticks(4), "SD--");
    EXPECT_TRUE(host_.messages.empty());
    rig_.settings.SCRIPT_REPEAT = 1;
    // With repeat the same comment at the end lets the script start again: SDSD.
    Play("JD 1 // the end");
    EXPECT_EQ(rig_.Ticks(4), "SDSD");
}

// A fade that runs alongside is replaced by the hold that JD puts into every
// track: it has made its first step and goes no further.
TEST_F(Interpreter, AHoldReplacesAFadeStartedWithContinue) {
    rig_.settings.SCRIPT_REPEAT = 0;
    Track& track = AddSquare(1);
    track.settings.colorFactor = 0.0f;
    // MFI 1 10 1 starts a 10-frame fade in with continue, so JD 2 is read in the same tick and its
    // hold replaces the fade.
    Play("MFI 1 10 1 JD 2");
    EXPECT_EQ(rig_.Ticks(5), "SDD--");
    EXPECT_EQ(track.manipulation.code, kCommandHold);
    // Only the first fade step was made: from 0 by 1/10 to 0.1.
    EXPECT_NEAR(track.settings.colorFactor, 0.1f, 1e-6f);
}

TEST_F(Interpreter, AFadeWithoutContinueIsWaitedFor) {
    rig_.settings.SCRIPT_REPEAT = 0;
    Track& track = AddSquare(1);
    track.settings.colorFactor = 1.0f;
    // MFO 1 4 0 is waited for: an S tick and three D ticks cover the four frames, then the script
    // ends with '-'.
    Play("MFO 1 4 0");
    EXPECT_EQ(rig_.Ticks(5), "SDDD-");
    // The fade has run its full course down to 0.
    EXPECT_FLOAT_EQ(track.settings.colorFactor, 0.0f);
}

TEST_F(Interpreter, AScriptThatNeverYieldsRunsOnePassPerTick) {
    AddSquare(1);
    // Neither command waits, so each tick runs the whole script once and repeat starts it again.
    Play("SGD 5 SLS 20");
    EXPECT_EQ(rig_.Ticks(3), "SSS");
    EXPECT_EQ(rig_.settings.currentLaserScale, 20);
    // After each pass the stream is back at the first command past the header.
    EXPECT_EQ(rig_.script.stream->Tell(), rig_.run.scriptStart);
    EXPECT_TRUE(rig_.script.playing);
}

TEST_F(Interpreter, ACallThatStartsMidScriptComesRoundOnceAndGoesOn) {
    AddSquare(1);
    // JD 1 splits the pass: each S tick runs SLS 7 from the previous pass and SGD 5 up to JD, each
    // D tick holds.
    Play("SGD 5 JD 1 SLS 7");
    EXPECT_EQ(rig_.Ticks(6), "SDSDSD");
    EXPECT_EQ(rig_.settings.currentLaserScale, 7);
}

TEST_F(Interpreter, AHugeLoopWithoutYieldsGivesTheTicksBack) {
    // Caps the commands read in one tick, so an endless loop without waits still returns each
    // tick.
    rig_.interpreter.maxCommandsPerCall = 1000;
    Play("BL 2000000000 SGD 5 EL");
    EXPECT_EQ(rig_.Ticks(1), "S");
    const std::int32_t afterOne = rig_.run.loopIteration;
    // Each iteration reads at least SGD and EL, so a budget of 1000 commands covers over 400
    // iterations per tick.
    EXPECT_GT(afterOne, 400);
    EXPECT_EQ(rig_.Ticks(2), "SS");
    EXPECT_GT(rig_.run.loopIteration, afterOne + 800);
    // The huge count itself is kept unchanged while iterating.
    EXPECT_EQ(rig_.run.loopCount, 2000000000);
}

TEST_F(Interpreter, EmptyScriptWithRepeatDrawsEveryTick) {
    // An empty script with repeat draws a pass on every tick.
    Play("");
    EXPECT_EQ(rig_.Ticks(3), "SSS");
    rig_.settings.SCRIPT_REPEAT = 0;
    // A script holding only a comment, without repeat, never draws.
    Play("// nothing but a comment");
    EXPECT_EQ(rig_.Ticks(2), "--");
}

TEST_F(Interpreter, ARotationOutOfRangeSlotInSrazEndsTheTicksReading) {
    rig_.settings.SCRIPT_REPEAT = 0;
    // Slot 5 is outside the four slots; it ends this tick's reading without a message and without
    // changing any flag.
    Play("SRAZ 5 1 SRAZ 2 1");
    EXPECT_EQ(rig_.Ticks(1), "-");
    EXPECT_EQ(rig_.form.rotateAboutZero, (SlotFlags{0, 0, 0, 0}));
    // The next tick reads on to SRAZ 2 1, which sets the flag at index 1, the second slot.
    EXPECT_EQ(rig_.Ticks(1), "-");
    EXPECT_EQ(rig_.form.rotateAboutZero, (SlotFlags{0, 1, 0, 0}));
}

// ---- Stopping -----------------------------------------------------------

TEST_F(Interpreter, WithoutAStreamTheCallStopsPlaybackAndOnlyShowsAMessage) {
    // Play is started and playing is forced on with no script loaded, so ReadCtsFile finds no
    // stream.
    rig_.loop.OnDisplayPlay();
    rig_.loop.elapsed = 1234;
    rig_.script.playing = true;
    const std::string logBefore = home_.LogText();
    // The call must stop everything and show a message, but write nothing to the log.
    rig_.interpreter.ReadCtsFile();
    EXPECT_EQ(host_.messages, std::vector<std::string>{"ReadCtsFile(): Called with NULL file pointer."});
    EXPECT_EQ(home_.LogText(), logBefore);
    EXPECT_FALSE(host_.Running(DISPLAY_TIMER) || host_.Running(POINTS_PER_SECOND_TIMER) ||
                 host_.Running(PLAYBACK_TIMER));
    EXPECT_EQ(rig_.loop.playing, 0);
    EXPECT_EQ(rig_.loop.elapsed, 0u);
    // The time pane is reset to zero along with elapsed.
    EXPECT_EQ(host_.panes[4], " 00:00:00:00 ");
    EXPECT_FALSE(rig_.script.playing);
}

TEST_F(Interpreter, StopScriptDarkensEveryTrackAndResetsTheRun) {
    rig_.settings.GLOBAL_DELAY = 2;
    Track& one = AddSquare(1);
    Track& three = AddText(3);
    three.settings.colorFactor = 0.5f;
    rig_.form.trackArm = {1, 0, 1, 0};
    rig_.form.rotateAboutZero = {1, 1, 0, 0};
    rig_.form.reverse = true;
    rig_.form.focus = 2;
    // SGD 9 changes the working delay and BL 3 leaves a loop open before JD 2 waits.
    Play("SGD 9 BL 3 JD 2");
    rig_.Ticks(1);
    rig_.loop.elapsed = 500;
    // An empty text shows no message box, yet the log still gets an empty line.
    rig_.interpreter.StopScript("");
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_EQ(home_.LogLines().back(), "");
    EXPECT_FALSE(rig_.script.StreamPresent());
    EXPECT_FALSE(rig_.script.playing);
    EXPECT_FALSE(rig_.state.tracksBusy);
    EXPECT_EQ(rig_.run.loopCount, 0);
    // The working global delay returns to the configured 2, not the script's 9.
    EXPECT_EQ(rig_.settings.currentGlobalDelay, 2);
    EXPECT_EQ(rig_.loop.playing, 0);
    EXPECT_EQ(host_.panes[4], " 00:00:00:00 ");
    // Every track, in any slot, is disarmed and made dark.
    for (const Track* track : {&one, &three}) {
        EXPECT_FALSE(track->settings.Armed());
        EXPECT_EQ(track->settings.colorFactor, 0.0f);
    }
    // All form flags, reverse and focus are reset too.
    EXPECT_EQ(rig_.form.trackArm, (SlotFlags{0, 0, 0, 0}));
    EXPECT_EQ(rig_.form.rotateAboutZero, (SlotFlags{0, 0, 0, 0}));
    EXPECT_FALSE(rig_.form.reverse);
    EXPECT_EQ(rig_.form.focus, 0);
}

TEST_F(Interpreter, ABorrowedStreamIsLetGoNotDestroyed) {
    // A stream owned by the test, handed to the script by Borrow; the header flag and playing are
    // set by hand as loading would.
    ScriptStream button(std::string(kHeader) + "JD 1");
    rig_.script.Borrow(button);
    rig_.script.headerPending = true;
    rig_.script.playing = true;
    rig_.Ticks(1);
    // Stopping lets go of the borrowed stream without changing its bytes, and this text is shown
    // as the message.
    rig_.interpreter.StopScript("Stopped.");
    EXPECT_FALSE(rig_.script.StreamPresent());
    EXPECT_EQ(button.Bytes(), std::string(kHeader) + "JD 1");
    EXPECT_EQ(host_.messages, std::vector<std::string>{"Stopped."});
}

// ---- Failures -----------------------------------------------------------

struct FailureCase {
    // Text given after the header, or the whole raw text when it starts with '!'.
    std::string script;  // after the header, unless it starts with '!'
    // The message without the leading "ReadCtsFile(): ", which the check adds.
    std::string text;    // without the common prefix
};

// Every failing script, read on the first tick, must stop play with its message in the log and on
// screen, and darken and disarm every track.
TEST_F(Interpreter, EveryFailureStopsTheScriptWithItsText) {
    // 300 characters, one over the 299 a content path holds.
    const std::string longName(300, 'a');
    // Slot 1 holds a frame sequence, slot 2 a text scroll and slot 3 an abstract, so type checks
    // such as SFSR 2 1 or STSR 1 100 fail for the wrong track kind.
    const std::vector<FailureCase> cases = {
        {"!", "Unable to read CTS header info."},
        {"!  \r\n ", "Unable to read CTS header info."},
        {"!VYR_PLAYER_SCRIPTS JD 1", "Invalid CTS header info."},
        {"!vyr_player_script", "Invalid CTS header info."},
        {"!" + std::string(400, 'V'), "Invalid CTS header info."},
        {"XYZ", "Unknown command encountered."},
        {"//glued comment", "Unknown command encountered."},
        {"SGDX 5", "Unknown command encountered."},
        {"BL", "Can't retrieve loop data."},
        {"BL x", "Can't retrieve loop data."},
        {"RIF 1", "Can't retrieve filename."},
        {"RIF 1 square.ild", "Can't retrieve filename."},
        {"RIF 1 missing.ild 1", "Call to DoReadILDAFile() failed."},
        {"RIF 1 " + longName + " 1", "File name too long: a content path holds at most 299 characters."},
        {"RAD", "Can't get data for read abstract descriptor."},
        {"RAD 1 missing.abs 1", "Unable to correctly initialize Abstract object."},
        {"RTF 2", "Can't get data for read text file."},
        {"RTF 2 missing.txt 1", "failed to open text file for reading."},
        {"RT", "Can't retrieve data for remove track."},
        {"STAS 1", "Can't retrieve data for set track arm state."},
        {"SGD", "Can't get global delay value."},
        {"SGD 1001", "Invalid global delay value specified."},
        {"SGD -1", "Invalid global delay value specified."},
        {"SLS", "Can't get laser scale value."},
        {"SLS 0", "Invalid laser scale value specified."},
        {"SLS 101", "Invalid laser scale value specified."},
        {"STF", "Can't retrieve data for set text font."},
        {"STF 4", "Invalid font value specified for set text font."},
        {"RFF 1", "Can't get data for read font file."},
        {"RFF 4 font.ild", "Invalid font list value specified."},
        {"RFF 0 font.ild", "Invalid font list value specified."},
        {"RFF 1 missing.ild", "Unable to open and read specified font file."},
        {"SFP 1 0 0", "Can't get from point data."},
        {"SAP 1 x", "Can't get at point data."},
        {"SUV", "Can't get up vector data."},
        {"SCA 1", "Can't get camera angle data."},
        {"SCP 1", "Can't get color palette data."},
        {"STD 1", "Can't retrieve data for set track delay."},
        {"STD 1 10001", "Invalid track delay specified."},
        {"STD 1 -1", "Invalid track delay specified."},
        {"SNFF 1 5", "Can't retrieve data for set fade frames."},
        {"STOD 1", "Can't retrieve data for set track output device."},
        {"STOD 4 5", "Invalid device specified for set track output device."},
        {"STOD 4 0", "Invalid device specified for set track output device."},
        {"SBD 1", "Can't retrieve data for set blanking delay."},
        {"STS 1", "Can't retrieve data for set track scale."},
        {"SDM 1", "Can't retrieve data for set display mode."},
        {"SCF 1", "Can't retrieve data for set color factor."},
        {"SCF 4 1.5", "Invalid color factor specified."},
        {"SCF 4 -0.1", "Invalid color factor specified."},
        {"SCFI 1", "Can't retrieve data for set color factor incrementally."},
        {"SCB 1 1 1", "Can't retrieve data for set color balance."},
        {"SCB 4 0 1.5 0", "Invalid color balance value specified."},
        {"SCBI 1 0 0", "Can't retrieve data for set color balance incrementally."},
        {"STR 1", "Can't retrieve data for set track repeat."},
        {"SBV 1", "Can't retrieve data for set beam view."},
        {"SBV 1 2", "Invalid parameters specified for set beam view."},
        {"SFSR 1", "Can't retrieve data for set frame sequence reverse."},
        {"SFSR 2 1", "Track type incorrect for set frame sequence reverse."},
        {"SFSR 1 2", "Invalid parameters specified for set frame sequence reverse."},
        {"SFDR 1 0", "Can't retrieve data for set frame display range."},
        {"SFDR 3 0 1", "Track type incorrect for set frame display range."},
        {"SFDR 1 5 3", "Invalid parameters specified for set frame display range."},
        {"SFDR 1 0 10", "Invalid parameters specified for set frame display range."},
        {"SRAZ 1", "Can't retrieve data for set rotate about zero."},
        {"STSR 2", "Can't retrieve data for set text scroll rate."},
        {"STSR 1 100", "Track type incorrect for set text scroll rate."},
        {"SZP 2 1 0 0", "Can't retrieve data for set Z axis parameters."},
        {"SZP 1 1 0 0 0.0", "Track type incorrect for set Z axis parameters."},
        {"SZP 2 0 0 0 1.0", "Invalid Z axis formula specified."},
        {"SZP 2 9 0 0 1.0", "Invalid Z axis formula specified."},
        {"SZP 2 1 361 0 1.0", "Invalid Z axis offset specified."},
        {"SZP 2 1 0 101 1.0", "Invalid Z axis gain specified."},
        {"SZP 2 1 0 0 0.0", "Invalid Z axis period specified."},
        {"SZP 2 1 0 0 20.5", "Invalid Z axis period specified."},
        {"JD", "Can't retrieve data for just display."},
        {"MFI 1 10", "Can't get data for fade in."},
        {"MFO 1", "Can't get data for fade out."},
        {"MCF 1 2 10", "Can't get data for cross fade."},
        {"MFRX 1 10 5", "Can't get data for from point X rotation."},
        {"MFRY 1 10", "Can't get data for from point Y rotation."},
        {"MFRZ 1", "Can't get data for from point Z rotation."},
        {"MARX 1 10 5", "Can't get data for at point X rotation."},
        {"MARY 1 10 5", "Can't get data for at point Y rotation."},
        {"MARZ 1 10 5", "Can't get data for at point Z rotation."},
        {"MBRX 1 10 5", "Can't get data for both point X rotation."},
        {"MBRY 1 10 5", "Can't get data for both point Y rotation."},
        {"MBRZ 1 10 5", "Can't get data for both point Z rotation."},
        {"MZI 1 10 5", "Can't get data for zoom in."},
        {"MZO 1 10 5", "Can't get data for zoom out."},
        {"MMF 1 10 5", "Can't get data for moving forward."},
        {"MAP 1 10 5 5 5", "Can't get data for moving at point."},
        {"MFP 1 10 5 5", "Can't get data for moving from point."},
        {"MBP 1 10 5", "Can't get data for moving both points."},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.script);
        // Fresh tracks of each kind every round, since the previous failure darkened and disarmed
        // the ones before.
        Track& one = AddSquare(1);
        Track& two = AddText(2);
        Track& three = AddAbstract(3);
        rig_.form.trackArm = {1, 1, 1, 0};
        host_.messages.clear();
        rig_.settings.SCRIPT_REPEAT = 0;
        // '!' means the text is used raw, without the header.
        const std::string text = c.script.front() == '!' ? c.script.substr(1) : kHeader + c.script;
        rig_.Load(text);
        rig_.loop.OnDisplayPlay();
        rig_.Tick();
        const std::string expected = "ReadCtsFile(): " + c.text;
        EXPECT_EQ(host_.messages, std::vector<std::string>{expected});
        // The same text must also be the last log line.
        EXPECT_EQ(home_.LogLines().back(), expected);
        EXPECT_FALSE(rig_.script.StreamPresent());
        EXPECT_FALSE(rig_.script.playing);
        EXPECT_FALSE(host_.Running(DISPLAY_TIMER));
        EXPECT_EQ(rig_.form.trackArm, (SlotFlags{0, 0, 0, 0}));
        for (const Track* track : {&one, &two, &three}) {
            EXPECT_FALSE(track->settings.Armed());
            EXPECT_EQ(track->settings.colorFactor, 0.0f);
        }
    }
}

TEST_F(Interpreter, AnUnknownKeywordIsNamedInTheLog) {
    // FROB is no known command, so the first tick fails.
    Play("FROB 1");
    rig_.Tick();
    const std::vector<std::string> lines = home_.LogLines();
    ASSERT_GE(lines.size(), 2u);
    // The unknown keyword is named on the line before the general message.
    EXPECT_EQ(lines[lines.size() - 2], "ReadCtsFile(): Unknown command \"FROB\" encountered.");
    EXPECT_EQ(lines.back(), "ReadCtsFile(): Unknown command encountered.");
}

TEST_F(Interpreter, AJumpBackToAPositionOutsideTheScriptFails) {
    Play("JD 0 EL");
    rig_.Tick();
    // Forces a loop that jumps back to a position far past the script's end when EL is read on the
    // next tick.
    rig_.run.loopCount = 1;
    rig_.run.loopPosition = 100000;
    rig_.Tick();
    EXPECT_EQ(host_.messages, std::vector<std::string>{"ReadCtsFile(): Invalid saved file pointer at end of loop."});
}

TEST_F(Interpreter, TextNeedsALoadedFontAndAFailedLoadShowsOkay) {
    // With no font loaded RTF cannot make a text track.
    rig_.fonts.ClearFont();
    Play("RTF 1 hello.txt 1");
    rig_.Tick();
    EXPECT_EQ(host_.messages,
              std::vector<std::string>{"ReadCtsFile(): Font not properly initialized; scrolling text disabled."});
    // Pane 1 shows "Okay" even after this failed load, and slot 1 stays empty.
    EXPECT_EQ(host_.panes[1], "Okay");
    EXPECT_EQ(rig_.tracks.GetTrack(1), nullptr);
}

TEST_F(Interpreter, ChecksBeforeTheSlotLookupFailEvenForAnEmptySlotOthersDoNothing) {
    rig_.settings.SCRIPT_REPEAT = 0;
    // Each command names slot 4, which is empty, or an invalid slot; none of them fails or changes
    // the form, whose red stays at 100.
    Play("SFP 4 1 2 3 SCBI 4 1 1 1 SBV 4 7 SFSR 4 9 SZP 4 0 0 0 0 SFDR 4 9 1 STSR 4 1 STAS 4 1 RT 4 RT 9 "
         "SRAZ 0 1");
    EXPECT_EQ(rig_.Ticks(1), "-");
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_EQ(rig_.form.red, 100);
    // SCF checks its value before looking up the slot, so 1.5 fails even though slot 3 is empty.
    Play("SCF 3 1.5");
    rig_.Tick();
    EXPECT_EQ(host_.messages, std::vector<std::string>{"ReadCtsFile(): Invalid color factor specified."});
}

// ---- Effects ------------------------------------------------------------

TEST_F(Interpreter, TrackSettingsAndTheFocusedFormFields) {
    rig_.settings.SCRIPT_REPEAT = 0;
    Track& one = AddSquare(1);
    Track& two = AddSquare(2);
    // Focus on index 0, slot 1, so the form follows track 1.
    rig_.form.focus = 0;
    // One command of each kind for track 1, and a few for track 2 to show what the form does not
    // follow.
    Play("STD 1 400 SBD 1 7 STS 1 80 STR 1 3 SBV 1 1 SFSR 1 1 SDM 1 2 SNFF 1 12 -3 STOD 1 3 "
         "SCB 1 0.5 0.25 1.0 SCA 1 30.9 SCP 1 258 SFP 1 1 2 3 SAP 1 4 5 6 SUV 1 0 0 1 "
         "STD 2 600 SBD 2 9 SCB 2 0.1 0.1 0.1 SCP 2 7");
    rig_.Tick();
    ASSERT_TRUE(host_.messages.empty()) << host_.messages.front();
    const TrackSettings& s = one.settings;
    EXPECT_EQ(s.delay, 400);
    EXPECT_EQ(s.blankingDelay, 7);
    EXPECT_EQ(s.trackScale, 80);
    EXPECT_EQ(s.frameRepeat, 3);
    EXPECT_EQ(s.beamView, 1);
    EXPECT_EQ(s.reverse, 1);
    // SDM 1 2 turns into the flags 0x11 and shows as points only on the form.
    EXPECT_EQ(s.displayFlags, 0x11);
    EXPECT_EQ(s.fadeFrames, (std::array<std::int16_t, 2>{12, -3}));
    // STOD 1 3 stores device 2: the script's device number is one higher than the stored index.
    EXPECT_EQ(one.outputDevice, 2);
    EXPECT_EQ(s.colorBalance, (std::array<float, 3>{0.5f, 0.25f, 1.0f}));
    // SCP 1 258 and SCP 2 7 select these palettes through PaletteByNumber.
    EXPECT_EQ(s.palette, PaletteByNumber(kPaletteIlda));
    EXPECT_EQ(one.camera.fromPoint, (Vec3{1, 2, 3}));
    EXPECT_EQ(one.camera.atPoint, (Vec3{4, 5, 6}));
    EXPECT_EQ(one.camera.upVector, (Vec3{0, 0, 1}));
    EXPECT_FLOAT_EQ(one.camera.cameraAngle, 30.9f);
    EXPECT_EQ(two.settings.delay, 600);
    EXPECT_EQ(two.settings.palette, PaletteByNumber(kPalettePangolin));

    // The form follows the focused track only, except for the palette and
    // the camera angle.
    const FormValues& f = rig_.form;
    // Track 1's delay of 400, not slot 2's 600, because the form follows the focused track.
    EXPECT_EQ(f.trackDelay, 400);
    EXPECT_EQ(f.blankingDelay, 7);
    EXPECT_EQ(f.trackScale, 80);
    EXPECT_EQ(f.frameRepeat, 3);
    EXPECT_TRUE(f.beamView);
    EXPECT_TRUE(f.reverse);
    EXPECT_TRUE(f.pointsOnly);
    // The colour balance shows as percentages: 0.5, 0.25 and 1.0 become 50, 25 and 100.
    EXPECT_EQ(f.red, 50);
    EXPECT_EQ(f.green, 25);
    EXPECT_EQ(f.blue, 100);
    // 30.9 shows as 30 on the form.
    EXPECT_EQ(f.cameraAngle, 30);
    // The palette index is 7 from the later SCP 2 7, although slot 2 is not focused.
    EXPECT_EQ(f.paletteIndex, 7);

    // After SDM 1 0 the flags are 0, and the following SDM 1 5 leaves them at 0.
    Play("SDM 1 0 SDM 1 5");
    rig_.Tick();
    EXPECT_EQ(one.settings.displayFlags, 0x00);
    EXPECT_FALSE(rig_.form.pointsOnly);
}

TEST_F(Interpreter, ColourFactorAndBalanceSetAndIncremented) {
    rig_.settings.SCRIPT_REPEAT = 0;
    Track& one = AddSquare(1);
    AddSquare(3);
    Track& three = *rig_.tracks.GetTrack(3);
    // Focus on index 1, slot 2, which holds no track.
    rig_.form.focus = 1;
    three.settings.colorFactor = 0.5f;
    one.settings.colorBalance = {0.9f, 0.5f, 0.1f};
    // SCF sets, while SCFI and SCBI add and clamp to 0..1: 0.5 + 0.7 gives 1.0; the balance 0.9 +
    // 0.2, 0.5 - 0.2, 0.1 - 0.3 gives 1.0, 0.3, 0.0.
    Play("SCF 1 0.0 SCFI 3 0.7 SCBI 1 0.2 -0.2 -0.3");
    rig_.Tick();
    EXPECT_EQ(one.settings.colorFactor, 0.0f);
    // A colour factor of 0 clears the track's display box, and 1 sets it.
    EXPECT_EQ(rig_.form.trackDisplay[0], 0);
    EXPECT_FLOAT_EQ(three.settings.colorFactor, 1.0f);
    EXPECT_EQ(rig_.form.trackDisplay[2], 1);
    EXPECT_EQ(one.settings.colorBalance, (std::array<float, 3>{1.0f, 0.3f, 0.0f}));
    // Not the focused track, shown all the same.
    EXPECT_EQ(rig_.form.red, 100);
    EXPECT_EQ(rig_.form.green, 30);
    EXPECT_EQ(rig_.form.blue, 0);
}

TEST_F(Interpreter, DisplayRangeAndReverse) {
    rig_.settings.SCRIPT_REPEAT = 0;
    auto& sequence = static_cast<FrameSequence&>(AddSquare(1));
    // With reverse on, a range from 5 down to 3 is accepted, unlike SFDR 1 5 3 in the failure
    // cases, and the current frame moves to the start.
    Play("SFSR 1 1 SFDR 1 5 3");
    rig_.Tick();
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_EQ(sequence.settings.rangeStart, 5);
    EXPECT_EQ(sequence.settings.rangeCurrent, 5);
    EXPECT_EQ(sequence.settings.rangeEnd, 3);
    EXPECT_EQ(sequence.CurrentIndex(), 5);
    // A start of -1 is accepted with reverse off and leaves the current frame where it was.
    Play("SFSR 1 0 SFDR 1 -1 0");
    rig_.Tick();
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_EQ(sequence.settings.rangeStart, -1);
    EXPECT_EQ(sequence.CurrentIndex(), 5);
}

TEST_F(Interpreter, ZAxisOfATextTrack) {
    rig_.settings.SCRIPT_REPEAT = 0;
    Track& text = AddText(2);
    // SZP takes formula, offset, gain and period in that order; STSR sets the scroll rate of the
    // same text track.
    Play("SZP 2 3 45 60 20.0 STSR 2 1500");
    rig_.Tick();
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_EQ(text.zAxisFormula, 3);
    EXPECT_EQ(text.zAxisOffset, 45);
    EXPECT_EQ(text.zAxisGain, 60);
    EXPECT_FLOAT_EQ(text.zAxisPeriod, 20.0f);
    EXPECT_EQ(static_cast<TextScroll&>(text).scrollRate, 1500);
    // The offset is also written to the log.
    EXPECT_TRUE(Logged("ZAxisOffset is: 45"));
}

TEST_F(Interpreter, GlobalScalesAreTheWorkingCopiesOnly) {
    rig_.settings.SCRIPT_REPEAT = 0;
    // 1000 for SGD and 1 and 100 for SLS are accepted bounds; SGD 65536 passes without a message
    // and leaves the working delay at 0.
    Play("SGD 1000 SLS 1 SLS 100 SGD 65536");
    rig_.Tick();
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_EQ(rig_.settings.currentGlobalDelay, 0);
    EXPECT_EQ(rig_.settings.currentLaserScale, 100);
    // Only working values change; the configured 0 and 50 stay.
    EXPECT_EQ(rig_.settings.GLOBAL_DELAY, 0);
    EXPECT_EQ(rig_.settings.LASER_SCALE, 50);
}

TEST_F(Interpreter, LoadingContentIntoASlot) {
    rig_.settings.SCRIPT_REPEAT = 0;
    // The abstract file lives in the assets; name it relative to the content directory.
    const std::string assets = std::filesystem::relative(VYR_ASSETS_DIR, home_.Path()).string();
    // The trailing 1 of each load asks for fresh track settings.
    Play("RIF 2 square.ild 1 RTF 3 hello.txt 1 RAD 4 " + assets + "/demo.abs 1");
    rig_.Tick();
    ASSERT_TRUE(host_.messages.empty()) << host_.messages.front();
    ASSERT_NE(rig_.tracks.GetTrack(2), nullptr);
    EXPECT_EQ(rig_.tracks.GetTrack(2)->trackType, kTrackFrameSequence);
    EXPECT_EQ(static_cast<FrameSequence*>(rig_.tracks.GetTrack(2))->CurrentIndex(), 0);
    EXPECT_EQ(rig_.tracks.GetTrack(3)->trackType, kTrackTextScroll);
    EXPECT_EQ(rig_.tracks.GetTrack(4)->trackType, kTrackAbstract);
    // The abstract track gets this palette.
    EXPECT_EQ(PaletteNumberOf(rig_.tracks.GetTrack(4)->settings.palette), kPaletteLaserIllusions);
    // Each loaded slot is armed and has effects on, and focus moves to index 3, the last slot
    // loaded.
    EXPECT_EQ(rig_.form.trackArm, (SlotFlags{0, 1, 1, 1}));
    EXPECT_EQ(rig_.form.trackEffects, (SlotFlags{0, 1, 1, 1}));
    EXPECT_EQ(rig_.form.focus, 3);
    EXPECT_EQ(host_.panes[1], "Okay");
    // Scripts put tracks into slots without counting them.
    EXPECT_EQ(rig_.tracks.count, 0);
}

TEST_F(Interpreter, ReloadingKeepsTheSlotsCameraSettingsAndDeviceUnlessReset) {
    rig_.settings.SCRIPT_REPEAT = 0;
    Track& old = AddSquare(1);
    old.camera.fromPoint = Vec3{1, 2, 3};
    old.settings.trackScale = 33;
    old.outputDevice = 2;
    // With 0 at the end the new track takes the old track's camera, scale and device.
    Play("RIF 1 square.ild 0");
    rig_.Tick();
    const Track* kept = rig_.tracks.GetTrack(1);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->camera.fromPoint, (Vec3{1, 2, 3}));
    EXPECT_EQ(kept->settings.trackScale, 33);
    EXPECT_EQ(kept->outputDevice, 2);

    // With 1 everything starts afresh: default camera, scale 90, device 0 and a dark track.
    Play("RIF 1 square.ild 1");
    rig_.Tick();
    const Track* fresh = rig_.tracks.GetTrack(1);
    EXPECT_EQ(fresh->camera, Camera{});
    EXPECT_EQ(fresh->settings.trackScale, 90);
    EXPECT_EQ(fresh->outputDevice, 0);
    EXPECT_EQ(fresh->settings.colorFactor, 0.0f);

    // An empty slot has nothing to hand on: the new track starts as any other.
    Play("RIF 2 square.ild 0 RIF 7 square.ild 1");
    rig_.Tick();
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_EQ(rig_.tracks.GetTrack(2)->settings.palette, PaletteByNumber(kPalettePangolin));
    EXPECT_EQ(rig_.tracks.GetTrack(2)->camera, Camera{});
}

TEST_F(Interpreter, ClearResetRemoveAndArm) {
    rig_.settings.SCRIPT_REPEAT = 0;
    Track& one = AddSquare(1);
    AddSquare(2);
    // A running zoom and a queued hold, both of which RAT must clear.
    one.manipulation.code = kCommandZoom;
    one.manipulation.frameCount = 50;
    one.nextManipulation.code = kCommandHold;
    rig_.form.trackArm = {1, 1, 0, 0};
    rig_.form.trackDisplay = {1, 1, 0, 0};
    // RAT clears all manipulation, STAS 1 0 disarms track 1, and RT 2 removes slot 2 along with
    // its display box.
    Play("RAT STAS 1 0 RT 2");
    rig_.Tick();
    EXPECT_EQ(one.manipulation.code, kCommandNone);
    EXPECT_EQ(one.manipulation.frameCount, 0);
    EXPECT_EQ(one.nextManipulation.code, kCommandNone);
    EXPECT_FALSE(one.settings.Armed());
    EXPECT_EQ(rig_.tracks.GetTrack(2), nullptr);
    EXPECT_EQ(rig_.form.trackArm, (SlotFlags{0, 0, 0, 0}));
    EXPECT_EQ(rig_.form.trackDisplay, (SlotFlags{1, 0, 0, 0}));

    // Form state that CAT must reset along with removing every track.
    rig_.form.focus = 2;
    rig_.form.beamView = true;
    rig_.form.rotateAboutZero = {0, 0, 1, 0};
    Play("CAT");
    rig_.Tick();
    EXPECT_EQ(rig_.tracks.GetTrack(1), nullptr);
    EXPECT_EQ(rig_.form.focus, 0);
    EXPECT_FALSE(rig_.form.beamView);
    EXPECT_EQ(rig_.form.rotateAboutZero, (SlotFlags{0, 0, 0, 0}));
}

TEST_F(Interpreter, ClearAllTracksAfterTrackOneWasRemovedStillClearsThemAll) {
    rig_.settings.SCRIPT_REPEAT = 0;
    AddSquare(1);
    AddSquare(2);
    // The count is set as the menu would, so CAT must reach slot 2 after slot 1 was removed and
    // bring the count back to 0.
    rig_.tracks.count = 2;  // as opened from the menu
    Play("RT 1 CAT");
    rig_.Tick();
    EXPECT_EQ(rig_.tracks.GetTrack(2), nullptr);
    EXPECT_EQ(rig_.tracks.count, 0);
}

TEST_F(Interpreter, FontsAreLoadedIntoSlotsAndTheCurrentOneIsKept) {
    rig_.settings.SCRIPT_REPEAT = 0;
    // A copy of the default font named so that RFF can find it in the content directory.
    std::filesystem::copy_file(std::string(VYR_ASSETS_DIR) + "/default_font.ild", home_.File("font.ild"));
    // RFF 2 loads into font slot 2 without changing the current font 0; STF 2 then selects it.
    Play("RFF 2 font.ild");
    rig_.Tick();
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_EQ(rig_.fonts.currentFont, 0);
    EXPECT_TRUE(rig_.fonts.GetFont(2).HasGlyph(0));
    Play("STF 2");
    rig_.Tick();
    EXPECT_EQ(rig_.fonts.currentFont, 2);
    // A font that cannot be read leaves the chosen font chosen.
    Play("STF 0 RFF 3 missing.ild");
    rig_.Tick();
    EXPECT_EQ(rig_.fonts.currentFont, 0);
    EXPECT_TRUE(rig_.fonts.HasFontInfo());
}

// The values the shared command record must hold after one tick of the given timed command.
struct TimedCase {
    const char* script;
    std::int32_t code;
    std::int32_t frames;
    std::int32_t axis;
    float rotation;
    float zoom;
    // 1 for zoom out, 0 otherwise.
    std::int32_t zoomDirection;
    // Moves land in x, y, z; MMF uses x only.
    Vec3 move;
};

TEST_F(Interpreter, TimedCommandsFillTheSharedRecordAndReplaceTheTracksCommand) {
    const TimedCase cases[] = {
        {"MFRX 1 7 2.5 0", kCommandRotateFrom, 7, 0, 2.5f, 0, 0, {}},
        {"MFRY 1 7 2.5 0", kCommandRotateFrom, 7, 1, 2.5f, 0, 0, {}},
        {"MFRZ 1 7 2.5 0", kCommandRotateFrom, 7, 2, 2.5f, 0, 0, {}},
        {"MARX 1 7 -1 0", kCommandRotateAt, 7, 0, -1.0f, 0, 0, {}},
        {"MARY 1 7 -1 0", kCommandRotateAt, 7, 1, -1.0f, 0, 0, {}},
        {"MARZ 1 7 -1 0", kCommandRotateAt, 7, 2, -1.0f, 0, 0, {}},
        {"MBRX 1 7 3 0", kCommandRotateBoth, 7, 0, 3.0f, 0, 0, {}},
        {"MBRY 1 7 3 0", kCommandRotateBoth, 7, 1, 3.0f, 0, 0, {}},
        {"MBRZ 1 7 3 0", kCommandRotateBoth, 7, 2, 3.0f, 0, 0, {}},
        {"MZI 1 7 500 0", kCommandZoom, 7, 0, 0, 500.0f, 0, {}},
        {"MZO 1 7 500 0", kCommandZoom, 7, 0, 0, 500.0f, 1, {}},
        {"MMF 1 7 250 0", kCommandMoveForward, 7, 0, 0, 0, 0, {250.0f, 0, 0}},
        {"MAP 1 7 1 2 3 0", kCommandMoveAt, 7, 0, 0, 0, 0, {1, 2, 3}},
        {"MFP 1 7 1 2 3 0", kCommandMoveFrom, 7, 0, 0, 0, 0, {1, 2, 3}},
        {"MBP 1 7 1 2 3 0", kCommandMoveBoth, 7, 0, 0, 0, 0, {1, 2, 3}},
    };
    // Each case starts from an empty shared record with the tracks free, and puts a new square
    // into slot 1 with a fade running that the command must replace.
    for (const TimedCase& c : cases) {
        SCOPED_TRACE(c.script);
        rig_.state.command = TrackCommand{};
        rig_.state.tracksBusy = false;
        Track& track = AddSquare(1);
        track.manipulation.code = kCommandFade;
        Play(c.script);
        rig_.Tick();
        const TrackCommand& r = rig_.state.command;
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.frameCount, c.frames);
        EXPECT_EQ(r.skipOnce, 0);
        EXPECT_EQ(r.rotationAxis, c.axis);
        EXPECT_EQ(r.rotationStep, c.rotation);
        EXPECT_EQ(r.zoomStep, c.zoom);
        EXPECT_EQ(r.zoomDirection, c.zoomDirection);
        EXPECT_EQ(r.moveX, c.move.x);
        EXPECT_EQ(r.moveY, c.move.y);
        EXPECT_EQ(r.moveZ, c.move.z);
        // The command's slot becomes the current track.
        EXPECT_EQ(rig_.run.currentTrack, 1);
        // Copied in, then stepped once by the frame of this tick.
        EXPECT_EQ(track.manipulation.code, c.code);
        // The copied count is stepped once by the frame drawn this tick: 7 becomes 6.
        EXPECT_EQ(track.manipulation.frameCount, c.frames - 1);
        EXPECT_EQ(rig_.timeline.back(), 'S');
    }
}

TEST_F(Interpreter, ContinueAppliesTheFirstStepAtOnceAndOtherValuesCountAsOne) {
    rig_.settings.SCRIPT_REPEAT = 0;
    Track& one = AddSquare(1);
    Track& two = AddSquare(2);
    // A final value of 1 continues, and any other non-zero value such as 7 counts the same; JD 0
    // ends the pass.
    Play("MZI 1 4 1000 1 MZO 2 4 1000 7 JD 0");
    rig_.Tick();
    // Stepped once by the interpreter, not again by this tick's frame.
    EXPECT_FLOAT_EQ(one.camera.fromPoint.z, 79000.0f);
    EXPECT_FLOAT_EQ(two.camera.fromPoint.z, 81000.0f);
    // The later command's slot is the current track.
    EXPECT_EQ(rig_.run.currentTrack, 2);
}

TEST_F(Interpreter, FadesTakeTheirCountFromTheCommandTheTrackOrTheConfiguration) {
    rig_.settings.SCRIPT_REPEAT = 0;
    rig_.settings.NUMBER_FADE_IN_FRAMES = 6;
    rig_.settings.NUMBER_FADE_OUT_FRAMES = 8;
    struct Case {
        const char* script;
        std::int16_t fadeIn;
        // The frame count when the command was copied in, one more than the track keeps after this
        // tick's step.
        std::int32_t count;  // when the command was copied in
        std::int32_t direction;
    };
    // An explicit count is used as given; 65541 yields the same 5 as MFI 1 5, and 65536 the same
    // as 0; a count of 0 takes the track's fade-in frames if set (3), else the configured 6 in or
    // 8 out.
    const Case cases[] = {
        {"MFI 1 5 1", 0, 5, 0},   {"MFI 1 65541 1", 0, 5, 0}, {"MFI 1 65536 1", 0, 6, 0},
        {"MFI 1 0 1", 0, 6, 0},   {"MFI 1 0 1", 3, 3, 0},     {"MFO 1 0 1", 0, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        rig_.state.tracksBusy = false;
        Track& track = AddSquare(1);
        track.settings.fadeFrames = {c.fadeIn, 0};
        Play(c.script);
        rig_.Tick();
        EXPECT_EQ(track.manipulation.code, kCommandFade);
        EXPECT_EQ(track.manipulation.fadeDirection, c.direction);
        EXPECT_EQ(track.manipulation.frameCount, c.count - 1);
        // A fade in sets the track's display box and a fade out clears it.
        EXPECT_EQ(rig_.form.trackDisplay[0], c.direction == 0 ? 1 : 0);
    }
    // An empty slot still gets its box and its wait.
    rig_.settings.SCRIPT_REPEAT = 1;
    // Slot 4 is empty, yet the fade in sets its box and makes the tick wait, with a count of 1.
    Play("MFI 4 0 0");
    EXPECT_EQ(rig_.Ticks(1), "S");
    EXPECT_EQ(rig_.state.command.frameCount, 1);
    EXPECT_EQ(rig_.form.trackDisplay[3], 1);
}

// The first step of a cross fade with continue goes to both of its tracks.
TEST_F(Interpreter, ACrossFadeWithContinueStepsBothTracks) {
    rig_.settings.SCRIPT_REPEAT = 0;
    Track& one = AddSquare(1);
    Track& two = AddSquare(2);
    one.settings.colorFactor = 0.0f;
    two.settings.colorFactor = 1.0f;
    // currentTrack starts at 4, a slot the script names only in its later zoom.
    rig_.run.currentTrack = 4;
    // The zoom of the empty slot 3 only makes the tick wait and draw.
    Play("MCF 1 2 4 1 MZI 3 2 0 0");
    rig_.Tick();
    // First step of a quarter: 0 to 0.25 and 1 to 0.75.
    EXPECT_FLOAT_EQ(one.settings.colorFactor, 0.25f);
    EXPECT_FLOAT_EQ(two.settings.colorFactor, 0.75f);
    EXPECT_EQ(one.manipulation.fadeDirection, 0);
    EXPECT_EQ(two.manipulation.fadeDirection, 1);
    EXPECT_EQ(rig_.form.trackDisplay[0], 1);
    EXPECT_EQ(rig_.form.trackDisplay[1], 0);
    // The frame drawn on this tick did not step them again; the next one does.
    EXPECT_EQ(rig_.timeline, "S");
    rig_.Tick();
    // The second tick holds and steps both again, to 0.5 each.
    EXPECT_EQ(rig_.timeline, "SD");
    EXPECT_FLOAT_EQ(one.settings.colorFactor, 0.5f);
    EXPECT_FLOAT_EQ(two.settings.colorFactor, 0.5f);
}

// An angle no int holds shows as the nearest int, whether the script set it
// or the form took it up again when the track was focused.
TEST_F(Interpreter, AHugeCameraAngleShowsTheSameAfterTheScriptAndAfterRefocusing) {
    rig_.settings.SCRIPT_REPEAT = 0;
    AddSquare(1);
    const struct {
        const char* angle;
        std::int32_t shown;
    } cases[] = {
        {"1e10", std::numeric_limits<std::int32_t>::max()},
        {"-1e10", std::numeric_limits<std::int32_t>::min()},
        {"-2100000000", -2100000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        rig_.form.cameraAngle = 0;
        Play(std::string("SCA 1 ") + c.angle);
        rig_.Tick();
        ASSERT_TRUE(host_.messages.empty()) << host_.messages.front();
        EXPECT_EQ(rig_.form.cameraAngle, c.shown);
        rig_.form.cameraAngle = 0;
        // Refocusing slot 1 reloads the form from the track, which must give the same clamped
        // value.
        rig_.mainForm.OnCommand(kIdTrackFocus1);
        EXPECT_EQ(rig_.form.cameraAngle, c.shown);
    }
}

}  // namespace
}  // namespace vyr
