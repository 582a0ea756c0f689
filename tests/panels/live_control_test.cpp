/*
 * Drives a live-control panel that reads a show file into pages of buttons, each button holding a
 * label and a script read from the content directory. Each test writes "show.clv" through Load,
 * lets ReadCLVFile fill the pages, then checks labels, flags and log lines. Button presses lend a
 * button's stream to the shared ScriptState, and page keys move between declared pages. Sliders
 * map positions into the shared settings, and the playback loop's display tick consumes the
 * panel's newSelection. The fixture wires a temporary content directory, a fake host, a render
 * stack, the loop and a stop callback that records its text.
 */
#include "panels/live_control.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "playback/main_loop.h"
#include "render/device_setup.h"
#include "support/fake_host.h"
#include "support/playback_hooks.h"
#include "support/render_stack.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

// Matches a whole log line exactly, not a substring, so expected texts must carry the full file
// paths.
bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The count includes "." and ".." and the descriptor opendir itself holds, so it only means
// something as the difference between two calls. Where /proc/self/fd cannot be opened it returns
// 0, and any comparison of two counts then passes.
int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr) ++count;
        closedir(dir);
    }
    return count;
}

// Every .cts file the tests write holds these bytes, and the load test compares a button's stream
// against them to show the whole file was read.
constexpr const char* kScript = "VYR_PLAYER_SCRIPT\r\nJD 5\r\nES\r\n";

// A panel on its own, with the view's script state, play state and loop
// around it; content lives in a temporary directory.
class LiveControlTest : public ::testing::Test {
protected:
    // The trailing slash lets the panel join the directory and a script name directly;
    // LongestTokensWithinTheLimitsAreTaken relies on that sum. Pointing the tick hooks at
    // newSelection lets the display tick read and clear the panel's choice. The four scripts exist
    // so entries naming them can open.
    LiveControlTest() {
        stack_.settings.CONTENT_DIRECTORY_NAME = home_.Path().string() + "/";
        tick_.liveNewSelection = &panel_.newSelection;
        for (const char* name : {"a.cts", "b.cts", "c.cts", "d.cts"}) Write(name, kScript);
    }

    void Write(const std::string& name, const std::string& bytes) { test::WriteFileBytes(home_.File(name), bytes); }

    // Each call overwrites show.clv, so one test can load several texts in turn.
    bool Load(const std::string& text) {
        Write("show.clv", text);
        return panel_.ReadCLVFile(home_.File("show.clv"));
    }

    // A null record, meaning no entry loaded that slot, reads as "(empty)" so tests can compare it
    // like any other label.
    std::string Label(int page, int button) const {
        const LiveButton* record = panel_.Button(page, button);
        return record == nullptr ? "(empty)" : record->label;
    }

    std::vector<std::string> Log() const { return home_.LogLines(); }

    // Members are built in declaration order: the render stack needs the host's canvas, the loop
    // needs the stack, devices, script state and hooks, and the panel needs the loop. Reordering
    // these fields would pass references to objects not yet built.
    test::TempHome home_;
    test::FakeHost host_;
    test::RenderStack stack_{&host_.canvas};
    DeviceSlots devices_;
    ScriptState script_;
    test::TickHooks tick_;
    PlaybackLoop loop_{host_, stack_.settings, stack_.state, stack_.renderer, devices_, script_, tick_};
    std::vector<std::string> stops_;
    // The stop callback records its text so OnClose can be checked, then closes the view's script
    // and stops play.
    CLiveControl panel_{host_, stack_.settings, script_, stack_.state, loop_,
                        [this](std::string_view text) {
                            stops_.emplace_back(text);
                            script_.Close();
                            script_.playing = false;
                        }};
};

// The header must equal one of two words exactly: case, a trailing suffix and an empty or blank
// file all fail.
TEST_F(LiveControlTest, HeaderMustBeOneOfTheTwoWords) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"VYR_PLAYER_LIVE_CONTROL\n", true},
        {"VANTREL_3D_LIVE_CONTROL\r\nPAGE 1\r\n", true},
        {"", false},
        {"  \r\n\t", false},
        {"vyr_player_live_control\n", false},
        {"VYR_PLAYER_LIVE_CONTROLS\n", false},
    };
    // The log keeps every earlier line, so each case counts this message before and after loading
    // and expects exactly one new copy on failure and none on success.
    const std::string invalid = "ReadCLVFile(): Invalid header info for " + home_.File("show.clv");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<std::string> earlier = Log();
        const auto before = std::count(earlier.begin(), earlier.end(), invalid);
        EXPECT_EQ(Load(c.text), c.ok);
        const std::vector<std::string> log = Log();
        EXPECT_EQ(std::count(log.begin(), log.end(), invalid) - before, c.ok ? 0 : 1);
    }
    // A file that cannot be opened fails with its own message rather than the header message.
    EXPECT_FALSE(panel_.ReadCLVFile(home_.File("missing.clv")));
    EXPECT_TRUE(HasLine(Log(), "ReadCLVFile(): Unable to open file " + home_.File("missing.clv")));
}

// A "//" token drops the rest of its line, so "4 c.cts Skipped" never loads. Button 0 as the first
// entry of page 3 becomes button 1. buttonEnabled is indexed from zero, so index 1 false means
// button 2 got no entry.
TEST_F(LiveControlTest, AFileLoadsLabelsAndScriptsAndShowsPageOne) {
    ASSERT_TRUE(Load("VYR_PLAYER_LIVE_CONTROL\r\n"
                     "// first page\r\n"
                     "PAGE 1\r\n"
                     "1 a.cts Intro\r\n"
                     "3 b.cts Chorus // 4 c.cts Skipped\r\n"
                     "PAGE 3\r\n"
                     "0 c.cts Finale\r\n"));
    EXPECT_EQ(Label(1, 1), "Intro");
    EXPECT_EQ(Label(1, 3), "Chorus");
    EXPECT_EQ(Label(3, 1), "Finale");
    EXPECT_EQ(Label(1, 4), "(empty)");
    EXPECT_EQ(panel_.Button(1, 1)->stream->Bytes(), kScript);
    EXPECT_EQ(panel_.currentPage, 1);
    EXPECT_TRUE(panel_.buttonEnabled[0]);
    EXPECT_FALSE(panel_.buttonEnabled[1]);
    EXPECT_TRUE(panel_.buttonEnabled[2]);
}

// Only a bare "//" token starts a comment; keywords are case-sensitive, so "page" is read as a
// button token.
TEST_F(LiveControlTest, CommentsSkipTheRestOfTheLineOnlyAsTokensOfTheirOwn) {
    ASSERT_TRUE(Load("VYR_PLAYER_LIVE_CONTROL\nPAGE 1\n// 5 a.cts Hidden\n1 a.cts One\n"));
    EXPECT_EQ(Label(1, 5), "(empty)");
    EXPECT_EQ(Label(1, 1), "One");
    // Glued slashes and a lower-case keyword are button entries numbered 0.
    ASSERT_TRUE(Load("VYR_PLAYER_LIVE_CONTROL\nPAGE 2\n//x a.cts Glued\npage b.cts Lower\n"));
    EXPECT_EQ(Label(2, 1), "Glued");
    EXPECT_EQ(Label(2, 2), "Lower");
}

// 0 takes the previous number plus one, but stops at 48: after "48 c.cts Last", "0 d.cts Again" is
// 48 again and overwrites it. A PAGE line restarts the count, so page 2's first 0 becomes 1, and
// after 7 a 0 gives 8.
TEST_F(LiveControlTest, AutomaticNumbersFollowThePreviousEntryUpToFortyEight) {
    ASSERT_TRUE(Load("VYR_PLAYER_LIVE_CONTROL\nPAGE 1\n1 a.cts One\n0 b.cts Two\n"
                     "48 c.cts Last\n0 d.cts Again\nPAGE 2\n0 a.cts Restart\n7 b.cts Seven\n0 c.cts Eight\n"));
    EXPECT_EQ(Label(1, 1), "One");
    EXPECT_EQ(Label(1, 2), "Two");
    EXPECT_EQ(Label(1, 48), "Again");
    EXPECT_EQ(Label(2, 1), "Restart");
    EXPECT_EQ(Label(2, 7), "Seven");
    EXPECT_EQ(Label(2, 8), "Eight");
}

// Every case must return false and log its own line. A 19-digit number is accepted in the next
// test while a 21-digit token fails as too long, and a 100-character label or a 300-character path
// fails against the limits.
TEST_F(LiveControlTest, BadEntriesFailTheLoadWithTheirLine) {
    const std::string longLabel(100, 'L');
    const std::string longName(300, 'n');
    struct Case {
        std::string entries;
        std::string line;
    };
    const Case cases[] = {
        {"PAGE 1\n49 a.cts X\n", "ReadCLVFile(): Invalid button number 49"},
        {"PAGE 1\n-1 a.cts X\n", "ReadCLVFile(): Invalid button number -1"},
        {"PAGE 1\n65537 a.cts X\n", "ReadCLVFile(): Invalid button number 65537"},
        // The longest number a token holds is logged as it stands.
        {"PAGE 1\n9223372036854775806 a.cts X\n", "ReadCLVFile(): Invalid button number 9223372036854775806"},
        {"PAGE 1\n2 missing.cts X\n", "ReadCLVFile(): Unable to open CTS file " + home_.File("missing.cts")},
        {"PAGE\n", "ReadCLVFile(): Error while reading " + home_.File("show.clv")},
        {"PAGE one\n1 a.cts X\n", "ReadCLVFile(): Error while reading " + home_.File("show.clv")},
        {"PAGE 0\n1 a.cts X\n", "ReadCLVFile(): Invalid page number 0"},
        {"PAGE 13\n1 a.cts X\n", "ReadCLVFile(): Invalid page number 13"},
        {"1 a.cts Early\nPAGE 1\n", "ReadCLVFile(): No page declared for button 1"},
        {"PAGE 1\n000000000000000000001 a.cts X\n", "ReadCLVFile(): Entry too long in " + home_.File("show.clv")},
        {"PAGE 1\n1 a.cts " + longLabel + "\n", "ReadCLVFile(): Label too long for button 1"},
        {"PAGE 1\n1 " + longName + " X\n", "ReadCLVFile(): Script path too long for button 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        // Clearing before each case means the Label check below sees only what the current case
        // loaded.
        panel_.ClearButtons();
        EXPECT_FALSE(Load("VYR_PLAYER_LIVE_CONTROL\n" + c.entries));
        EXPECT_TRUE(HasLine(Log(), c.line));
        // Nothing reached page 1 from the bad entry.
        EXPECT_EQ(Label(1, 1), "(empty)");
    }
}

// The script path is the directory plus name: dir.size() + 200 + 1 + (kMaxPath - dir.size() - 201)
// adds up to exactly kMaxPath, so the path sits at the limit. The 19-digit number with leading
// zeros is read as 1.
TEST_F(LiveControlTest, LongestTokensWithinTheLimitsAreTaken) {
    const std::string label(CLiveControl::kMaxLabel, 'L');
    const std::string dir = stack_.settings.CONTENT_DIRECTORY_NAME;
    // Longer than one file name may be: a folder and a file in it.
    const std::string folder(200, 'f');
    std::filesystem::create_directory(home_.File(folder));
    const std::string name = folder + "/" + std::string(CLiveControl::kMaxPath - dir.size() - folder.size() - 1, 's');
    Write(name, kScript);
    ASSERT_TRUE(Load("VYR_PLAYER_LIVE_CONTROL\nPAGE 1\n0000000000000000001 " + name + " " + label + "\n"));
    EXPECT_EQ(Label(1, 1), label);
}

// A file ending inside an entry still loads: earlier entries stay, the partial one is dropped, and
// only a log line reports it.
TEST_F(LiveControlTest, AnEntryCutOffAtTheEndIsNotLoaded) {
    ASSERT_TRUE(Load("VYR_PLAYER_LIVE_CONTROL\nPAGE 1\n1 a.cts One\n2 b.cts"));
    EXPECT_EQ(Label(1, 1), "One");
    EXPECT_EQ(Label(1, 2), "(empty)");
    EXPECT_TRUE(HasLine(Log(), "ReadCLVFile(): Incomplete button entry at the end of " + home_.File("show.clv")));
}

// Tokens split on whitespace, so a label cannot hold a space. The file "2" is written because the
// shifted entry names it as a script; without it the load would fail on an unopenable CTS file.
TEST_F(LiveControlTest, ALabelOfTwoWordsShiftsTheRestOfTheFile) {
    Write("2", kScript);
    ASSERT_TRUE(Load("VYR_PLAYER_LIVE_CONTROL\nPAGE 1\n1 a.cts Big Show\n2 b.cts Second\n"));
    EXPECT_EQ(Label(1, 1), "Big");
    // "Show" is an entry numbered 0: button 2, script "2", label "b.cts";
    // "Second" then starts an entry that the file ends inside.
    EXPECT_EQ(Label(1, 2), "b.cts");
    EXPECT_TRUE(HasLine(Log(), "ReadCLVFile(): Incomplete button entry at the end of " + home_.File("show.clv")));
}

// Page 1 is shown after a load even when no page 1 was declared: its page button is pushed but
// disabled, and no buttons are enabled. pageEnabled marks only declared pages, which is what
// NextPage looks for.
TEST_F(LiveControlTest, OnlyPageTwoDeclaredShowsAnEmptyPageOneThenTabFindsPageTwo) {
    ASSERT_TRUE(Load("VYR_PLAYER_LIVE_CONTROL\nPAGE 2\n1 a.cts One\n5 b.cts Five\n"));
    EXPECT_EQ(panel_.currentPage, 1);
    EXPECT_TRUE(std::none_of(panel_.buttonEnabled.begin(), panel_.buttonEnabled.end(), [](bool b) { return b; }));
    EXPECT_TRUE(panel_.pageButtonPushed[0]);
    EXPECT_FALSE(panel_.pageButtonEnabled[0]);
    EXPECT_TRUE(panel_.pageButtonEnabled[1]);
    EXPECT_EQ(panel_.pageEnabled, (std::array<int, 12>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // NextPage goes from the empty page 1 to page 2, the next declared page, and enables exactly
    // the two loaded buttons there.
    panel_.NextPage();
    EXPECT_EQ(panel_.currentPage, 2);
    EXPECT_FALSE(panel_.pageButtonPushed[0]);
    EXPECT_TRUE(panel_.pageButtonPushed[1]);
    EXPECT_TRUE(panel_.buttonEnabled[0]);
    EXPECT_TRUE(panel_.buttonEnabled[4]);
    EXPECT_EQ(std::count(panel_.buttonEnabled.begin(), panel_.buttonEnabled.end(), true), 2);
}

// With one declared page, both page keys select it again, which releases any pushed button.
TEST_F(LiveControlTest, TabAndShiftTabWithOnePageSelectItAgainAndReleaseItsButtons) {
    ASSERT_TRUE(Load("VYR_PLAYER_LIVE_CONTROL\nPAGE 1\n1 a.cts One\n2 b.cts Two\n"));
    panel_.PressButton(2);
    ASSERT_TRUE(panel_.buttonPushed[1]);
    panel_.NextPage();
    EXPECT_EQ(panel_.currentPage, 1);
    EXPECT_FALSE(panel_.buttonPushed[1]);
    panel_.PressButton(1);
    panel_.PreviousPage();
    EXPECT_EQ(panel_.currentPage, 1);
    EXPECT_TRUE(panel_.pageButtonPushed[0]);
    EXPECT_TRUE(std::none_of(panel_.buttonPushed.begin(), panel_.buttonPushed.end(), [](bool b) { return b; }));
}

// Only pages 3 and 12 are declared. From 1, PreviousPage wraps to 12; NextPage from 12 wraps past
// the undeclared 1 to 3.
TEST_F(LiveControlTest, PagesWrapAroundBothWays) {
    ASSERT_TRUE(Load("VYR_PLAYER_LIVE_CONTROL\nPAGE 3\n1 a.cts A\nPAGE 12\n1 b.cts B\n"));
    panel_.PreviousPage();  // page 1 is shown; before it comes 12
    EXPECT_EQ(panel_.currentPage, 12);
    panel_.NextPage();
    EXPECT_EQ(panel_.currentPage, 3);
    panel_.PreviousPage();
    EXPECT_EQ(panel_.currentPage, 12);
}

// tracksBusy is set first so the test can see the press clear it. The view borrows the button's
// stream rather than owning it, a header read is requested, and newSelection becomes 1 for the
// next display tick.
TEST_F(LiveControlTest, APressMakesTheButtonsScriptTheViewsAndShowsIt) {
    ASSERT_TRUE(Load("VYR_PLAYER_LIVE_CONTROL\nPAGE 1\n1 a.cts Intro\n2 b.cts Drop\n"));
    stack_.state.tracksBusy = true;
    host_.canvas.Clear();
    panel_.PressButton(2);
    const LiveButton* record = panel_.Button(1, 2);
    EXPECT_EQ(script_.stream, record->stream.get());
    EXPECT_TRUE(script_.Borrowed());
    EXPECT_TRUE(script_.playing);
    EXPECT_TRUE(script_.headerPending);
    EXPECT_FALSE(stack_.state.tracksBusy);
    EXPECT_EQ(panel_.labelText, "Drop");
    EXPECT_EQ(panel_.queButton, 2);
    EXPECT_EQ(panel_.newSelection, 1);
    EXPECT_EQ(host_.title, "Drop");
    EXPECT_TRUE(panel_.buttonPushed[1]);
    EXPECT_EQ(host_.canvas.Count("fill"), 1);  // the preview was cleared

    // The next press releases the look of the first.
    panel_.PressButton(1);
    EXPECT_FALSE(panel_.buttonPushed[1]);
    EXPECT_TRUE(panel_.buttonPushed[0]);
    EXPECT_EQ(host_.title, "Intro");
}

// Button 7 has no entry, and 0 and 49 are outside 1..48; none of these presses may touch the view,
// the selection or the title.
TEST_F(LiveControlTest, EmptySlotsAndTheRunningScriptsButtonChangeNothing) {
    ASSERT_TRUE(Load("VYR_PLAYER_LIVE_CONTROL\nPAGE 1\n1 a.cts Intro\n"));
    host_.title = "before";
    panel_.PressButton(7);
    panel_.PressButton(0);
    panel_.PressButton(49);
    EXPECT_EQ(script_.stream, nullptr);
    EXPECT_EQ(panel_.newSelection, 0);
    EXPECT_EQ(host_.title, "before");

    // Pressing the button whose stream the view is playing changes nothing: the stream keeps
    // position 20, and the header flag and newSelection stay as the test reset them.
    panel_.PressButton(1);
    ScriptStream& stream = *panel_.Button(1, 1)->stream;
    ASSERT_TRUE(stream.Seek(20));
    script_.headerPending = false;
    panel_.newSelection = 0;
    panel_.PressButton(1);
    EXPECT_EQ(stream.Tell(), 20u);
    EXPECT_FALSE(script_.headerPending);
    EXPECT_EQ(panel_.newSelection, 0);
}

// Whenever a press hands a stream to the view, that stream starts again from position 0.
TEST_F(LiveControlTest, ScriptsStartFromTheirFirstLineWhenChosenAgain) {
    ASSERT_TRUE(Load("VYR_PLAYER_LIVE_CONTROL\nPAGE 1\n1 a.cts A\n2 b.cts B\n"));
    ScriptStream& first = *panel_.Button(1, 1)->stream;
    panel_.PressButton(1);
    ASSERT_TRUE(first.Seek(10));
    panel_.PressButton(2);  // replaces and rewinds the first
    EXPECT_EQ(first.Tell(), 0u);

    // A stream the script stop let go of, somewhere in its middle.
    ScriptStream& second = *panel_.Button(1, 2)->stream;
    ASSERT_TRUE(second.Seek(12));
    script_.Close();
    panel_.PressButton(2);
    EXPECT_EQ(second.Tell(), 0u);
    EXPECT_EQ(script_.stream, &second);

    // A script of the view's own is rewound, then let go.
    script_.Replace(std::make_unique<ScriptStream>(std::string(kScript)));
    panel_.PressButton(1);
    EXPECT_EQ(script_.stream, &first);
}

// ClearButtons drops every record but keeps the current page and the declared-pages table. It also
// releases the view's borrowed stream and stops play, so the view never points into a freed
// record.
TEST_F(LiveControlTest, ClearingKeepsPagesButReleasesRecordsAndTheViewsBorrowedStream) {
    ASSERT_TRUE(Load("VYR_PLAYER_LIVE_CONTROL\nPAGE 1\n1 a.cts A\nPAGE 2\n3 b.cts B\n"));
    panel_.SelectPage(2);
    panel_.PressButton(3);
    panel_.ClearButtons();
    EXPECT_EQ(panel_.Button(2, 3), nullptr);
    EXPECT_EQ(panel_.currentPage, 2);
    EXPECT_EQ(panel_.pageEnabled[1], 1);
    EXPECT_TRUE(std::none_of(panel_.pageButtonEnabled.begin(), panel_.pageButtonEnabled.end(), [](bool b) { return b; }));
    EXPECT_TRUE(std::none_of(panel_.buttonPushed.begin(), panel_.buttonPushed.end(), [](bool b) { return b; }));
    // The view holds no stream that is gone.
    EXPECT_EQ(script_.stream, nullptr);
    EXPECT_FALSE(script_.playing);
}

// OnClose calls the stop callback once with empty text before clearing the buttons.
TEST_F(LiveControlTest, ClosingStopsTheScriptAndClearsTheButtons) {
    ASSERT_TRUE(Load("VYR_PLAYER_LIVE_CONTROL\nPAGE 1\n1 a.cts A\n"));
    panel_.PressButton(1);
    panel_.OnClose();
    EXPECT_EQ(stops_, std::vector<std::string>{""});
    EXPECT_EQ(panel_.Button(1, 1), nullptr);
    EXPECT_EQ(script_.stream, nullptr);
}

// Fade in and out are 101 minus the position: 1 gives 100, 51 gives 50, 91 gives 10. Frame repeat
// is 100 minus the position: 0 gives 100, 90 gives 10, and the bottom, 101, gives -1, which the
// 16-bit global setting stores as 65535.
TEST_F(LiveControlTest, SlidersMapPositionsToSettings) {
    struct Case {
        int in, out, repeat;
        std::int32_t fadeIn, fadeOut, frameRepeat;
        std::uint16_t globalRepeat;
    };
    const Case cases[] = {
        {1, 100, 0, 100, 1, 100, 100},
        {100, 1, 100, 1, 100, 0, 0},
        {51, 91, 90, 50, 10, 10, 10},
        {50, 50, 101, 51, 51, -1, 65535},  // Frame Repeat at its bottom
    };
    for (const Case& c : cases) {
        panel_.OnSliders(c.in, c.out, c.repeat);
        EXPECT_EQ(panel_.fadeIn, static_cast<std::uint32_t>(c.fadeIn));
        EXPECT_EQ(panel_.fadeOut, static_cast<std::uint32_t>(c.fadeOut));
        EXPECT_EQ(panel_.frameRepeat, c.frameRepeat);
        EXPECT_EQ(stack_.settings.NUMBER_FADE_IN_FRAMES, c.fadeIn);
        EXPECT_EQ(stack_.settings.NUMBER_FADE_OUT_FRAMES, c.fadeOut);
        EXPECT_EQ(stack_.settings.GLOBAL_FRAME_REPEAT, c.globalRepeat);
        EXPECT_EQ(panel_.FadeInPosition(), c.in);
        EXPECT_EQ(panel_.FrameRepeatPositionNow(), c.repeat);
    }
}

// Loading reverses the mapping: a stored 65535 reads as -1 and position 101, fade-in 25 gives 101
// - 25 = 76, and repeat 7 gives 100 - 7 = 93.
TEST_F(LiveControlTest, AStoredRepeatAboveOneHundredOpensAtTheBottom) {
    stack_.settings.GLOBAL_FRAME_REPEAT = 65535;
    stack_.settings.NUMBER_FADE_IN_FRAMES = 25;
    panel_.LoadGlobalSettings();
    EXPECT_EQ(panel_.frameRepeat, -1);
    EXPECT_EQ(panel_.FrameRepeatPositionNow(), 101);
    EXPECT_EQ(panel_.fadeIn, 25u);
    EXPECT_EQ(panel_.FadeInPosition(), 76);
    stack_.settings.GLOBAL_FRAME_REPEAT = 7;
    panel_.LoadGlobalSettings();
    EXPECT_EQ(panel_.FrameRepeatPositionNow(), 93);
}

// The right click on the frame reports which button was last pressed, by its number on the page.
TEST_F(LiveControlTest, RightClickOnTheFrameLogsTheQueButton) {
    ASSERT_TRUE(Load("VYR_PLAYER_LIVE_CONTROL\nPAGE 1\n7 a.cts A\n"));
    panel_.PressButton(7);
    panel_.OnNcRButtonDown();
    EXPECT_TRUE(HasLine(Log(), "CLiveControl::OnNcRButtonDown() - Que button 7 currently selected."));
}

// 12 pages of 48 entries load 576 scripts; an unchanged descriptor count shows each script file is
// closed after its bytes are read.
TEST_F(LiveControlTest, TwelveFullPagesHoldNoDescriptors) {
    std::string clv = "VYR_PLAYER_LIVE_CONTROL\n";
    for (int page = 1; page <= 12; ++page) {
        clv += "PAGE " + std::to_string(page) + "\n";
        for (int button = 1; button <= 48; ++button) {
            const std::string name = "s" + std::to_string(page) + "_" + std::to_string(button) + ".cts";
            Write(name, kScript);
            clv += std::to_string(button) + " " + name + " P" + std::to_string(page) + "B" + std::to_string(button) + "\n";
        }
    }
    const int before = OpenDescriptors();
    ASSERT_TRUE(Load(clv));
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(Label(12, 48), "P12B48");
    EXPECT_EQ(Label(7, 1), "P7B1");
}

// pollMidi's result says whether an input event was handled on this tick; readCtsFile counts the
// ticks that go to the script.
TEST_F(LiveControlTest, TheDisplayTickReadsAndClearsTheNewSelection) {
    ASSERT_TRUE(Load("VYR_PLAYER_LIVE_CONTROL\nPAGE 1\n1 a.cts A\n"));
    int scriptTurns = 0;
    tick_.readCtsFile = [&scriptTurns] { ++scriptTurns; };
    bool midiHandled = true;
    tick_.pollMidi = [&midiHandled] { return midiHandled; };

    panel_.PressButton(1);
    // An input event was handled on this tick, and it picked a new button:
    // the script has the tick.
    loop_.OnTimer(DISPLAY_TIMER);
    EXPECT_EQ(scriptTurns, 1);
    EXPECT_EQ(panel_.newSelection, 0);

    // An event that picked nothing new: the tracks are drawn instead.
    host_.canvas.Clear();
    // newSelection is now 0, so a handled event draws the tracks and the script gets no turn.
    loop_.OnTimer(DISPLAY_TIMER);
    EXPECT_EQ(scriptTurns, 1);
    EXPECT_GT(host_.canvas.Count("fill"), 0);

    // No event: the script plays on.
    midiHandled = false;
    // With no event handled, the script runs again whatever the selection.
    loop_.OnTimer(DISPLAY_TIMER);
    EXPECT_EQ(scriptTurns, 2);
}

}  // namespace
}  // namespace vyr
