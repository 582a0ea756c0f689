/*
 * Drives the player's view through its command, timer and paint handlers in a temporary home with
 * a simulated DAC and a fake host. It then checks what reaches the host: status panes, title,
 * timers, dialogs, messages and the frames sent out. Tests that change settings write the
 * configuration file before Start. Open queues the path the next file dialog will answer and then
 * issues the command, so a command with no queued answer acts as a cancelled dialog. Tracks are
 * read back by slot numbers starting at 1, while the form's arrays are indexed from 0.
 */
#include "app/orbit3d_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/config_file.h"
#include "app/main_window.h"
#include "render/palettes.h"
#include "support/ilda_bytes.h"
#include "support/log_lines.h"
#include "support/view_rig.h"

namespace vyr {
namespace {

// A started player in a temporary home with the simulated DAC.
class ViewTest : public test::ViewInHome {
protected:
    void Start(const std::vector<std::string>& words = {}) { StartView(words); }

    // A configuration file with the given changes from the defaults.
    void Configure(void (*change)(Settings&)) {
        // Starts from default Settings, so only the fields the lambda changes differ from a
        // default configuration file.
        Settings settings;
        change(settings);
        WriteSettings(settings);
    }

    std::string WriteShow(const std::string& name, const std::string& bytes) {
        const std::string path = home_.File(name);
        test::WriteFileBytes(path, bytes);
        return path;
    }

    void Open(int command, const std::string& path) {
        // The answer must be queued before the command, because the dialog the command opens takes
        // it; OnCommand must also report the command as handled.
        host_.answers.push_back(path);
        ASSERT_TRUE(view_->OnCommand(command));
    }
};

TEST_F(ViewTest, StartUpShowsTheStatusPanesAndInstallsOnlyTheCleanUpTimer) {
    Start();
    EXPECT_EQ(host_.panes[1], "Okay");
    EXPECT_EQ(host_.panes[2], "PPS: 0");
    EXPECT_EQ(host_.panes[3], "MIDI: 0");
    EXPECT_EQ(host_.panes[4], " 00:00:00:00 ");
    EXPECT_EQ(host_.title, "");
    // At start only timer 3 exists, with interval 10; the display, rate and clock timers appear
    // only with Play.
    EXPECT_EQ(host_.timers, (std::map<int, int>{{3, 10}}));
}

TEST_F(ViewTest, FirstFileIsArmedAndFadesInSecondGoesToSlotTwoUnarmed) {
    // Four fade-in frames make the first track's colour factor climb by a quarter on each display
    // tick.
    Configure([](Settings& s) { s.NUMBER_FADE_IN_FRAMES = 4; });
    Start();
    const std::string first = WriteShow("first.ild", test::SquareIlda(3));
    Open(kCmdOpenIlda, first);
    ASSERT_EQ(host_.dialogs.size(), 1u);
    EXPECT_EQ(host_.dialogs[0].title, "Open ILDA File");
    EXPECT_EQ(host_.dialogs[0].defaultExtension, "ILD");
    EXPECT_EQ(host_.dialogs[0].filters[0].pattern, "*.ILD");
    EXPECT_EQ(host_.title, first);
    EXPECT_EQ(host_.panes[1], "Okay");

    const Track* track = view_->tracks().GetTrack(1);
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->settings.Armed());
    EXPECT_EQ(view_->form().trackArm[0], 1);
    EXPECT_EQ(view_->form().trackDisplay[0], 1);
    EXPECT_EQ(track->manipulation.code, kCommandFade);
    EXPECT_EQ(track->manipulation.frameCount, 4);

    view_->OnDisplayPlay();
    std::vector<float> factors;
    // Worked: ticks 1 to 4 give 0.25, 0.5, 0.75 and 1.0, and the fifth tick stays at 1.0 once the
    // fade is done.
    for (int tick = 0; tick < 5; ++tick) {
        view_->OnTimer(1);
        factors.push_back(view_->tracks().GetTrack(1)->settings.colorFactor);
    }
    EXPECT_FLOAT_EQ(factors[0], 0.25f);
    EXPECT_FLOAT_EQ(factors[1], 0.5f);
    EXPECT_FLOAT_EQ(factors[3], 1.0f);
    EXPECT_FLOAT_EQ(factors[4], 1.0f);

    // Only the first opened file is armed and faded in; the second goes to slot 2 with colour
    // factor 0 and no manipulation, and form focus becomes 1.
    Open(kCmdOpenIlda, WriteShow("second.ild", test::SquareIlda()));
    const Track* second = view_->tracks().GetTrack(2);
    ASSERT_NE(second, nullptr);
    // Not armed, on the form and in the track, until the operator arms it.
    EXPECT_FALSE(second->settings.Armed());
    EXPECT_EQ(view_->form().trackArm[1], 0);
    EXPECT_EQ(view_->form().trackDisplay[1], 0);
    EXPECT_FLOAT_EQ(second->settings.colorFactor, 0.0f);
    EXPECT_EQ(view_->form().focus, 1);
    EXPECT_EQ(second->manipulation.code, kCommandNone);
}

TEST_F(ViewTest, AFifthFileIsReadAndDropped) {
    Start();
    const std::string path = WriteShow("show.ild", test::SquareIlda());
    // Four opens fill every slot, each slot keeping its own Track pointer.
    for (int i = 0; i < 4; ++i) Open(kCmdOpenIlda, path);
    std::array<const Track*, 4> before{};
    for (int slot = 1; slot <= 4; ++slot) before[slot - 1] = view_->tracks().GetTrack(slot);
    // The fifth file has no free slot. The count stays 4, each slot keeps the same Track, and no
    // message or status change appears.
    Open(kCmdOpenIlda, path);
    EXPECT_EQ(view_->tracks().count, 4);
    for (int slot = 1; slot <= 4; ++slot) EXPECT_EQ(view_->tracks().GetTrack(slot), before[slot - 1]);
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_EQ(host_.panes[1], "Okay");
}

TEST_F(ViewTest, BadFilesAreReportedAndChangeNothing) {
    Start();
    Open(kCmdOpenIlda, WriteShow("good.ild", test::SquareIlda()));
    struct Case {
        int command;
        std::string path;
        const char* message;
    };
    // A missing file, an empty one, one with a wrong signature, a valid square cut after 40 bytes
    // and a missing script; each must leave the count of one and slot 1 untouched.
    const Case cases[] = {
        {kCmdOpenIlda, home_.File("missing.ild"), "OnOpenIldaFile(): Unable to open or read ILDA file."},
        {kCmdOpenIlda, WriteShow("empty.ild", ""), "OnOpenIldaFile(): Unable to open or read ILDA file."},
        {kCmdOpenIlda, WriteShow("junk.ild", "ILDX not an ILDA file at all"),
         "OnOpenIldaFile(): Unable to open or read ILDA file."},
        {kCmdOpenIlda, WriteShow("cut.ild", test::SquareIlda().substr(0, 40)),
         "OnOpenIldaFile(): Unable to open or read ILDA file."},
        {kCmdOpenCts, home_.File("missing.cts"), "OnOpenCtsFile(): failed to open file for reading."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        host_.messages.clear();
        const Track* slot1 = view_->tracks().GetTrack(1);
        // Each failure must produce exactly one message, naming the handler that failed.
        Open(c.command, c.path);
        EXPECT_EQ(host_.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(view_->tracks().count, 1);
        EXPECT_EQ(view_->tracks().GetTrack(1), slot1);
        EXPECT_EQ(host_.panes[1], "Okay");
    }
}

TEST_F(ViewTest, CancelledDialogsAreLoggedPerCommand) {
    Start();
    const std::pair<int, const char*> cases[] = {
        {kCmdOpenIlda, "OnOpenIldaFile(): GetOpenFileName() failed."},
        {kCmdOpenCts, "OnOpenCtsFile(): GetOpenFileName() failed."},
    };
    // No answer is queued, so each dialog behaves as cancelled and only a log line naming the
    // handler records it.
    for (const auto& [command, line] : cases) {
        ASSERT_TRUE(view_->OnCommand(command));
        EXPECT_THAT(home_, test::LogHas(line)) << line;
    }
    EXPECT_EQ(view_->tracks().count, 0);
    EXPECT_EQ(host_.title, "");
}

TEST_F(ViewTest, TextFilesNeedTheDefaultFont) {
    Start();
    // The home is empty, so the font load during Start fails and is logged.
    EXPECT_THAT(home_, test::LogHas("Unable to successfully read in font file " + home_.File("default_font.ild")));
    // Without the font, the text command shows a message and opens no dialog at all.
    ASSERT_TRUE(view_->OnCommand(kCmdOpenText));
    EXPECT_TRUE(host_.dialogs.empty());
    EXPECT_EQ(host_.messages, std::vector<std::string>{"Font not properly initialized; scrolling text is disabled."});
    EXPECT_THAT(home_, test::LogHas("Font not properly initialized; scrolling text is disabled."));
    EXPECT_EQ(view_->tracks().count, 0);
}

TEST_F(ViewTest, ATextFileBecomesAScrollingTextTrack) {
    // The font is copied in before Start, because Start is where it is loaded.
    std::filesystem::copy_file(std::string(VYR_ASSETS_DIR) + "/default_font.ild", home_.File("default_font.ild"));
    Start();
    Open(kCmdOpenText, WriteShow("hello.txt", "Hello\n"));
    ASSERT_EQ(host_.dialogs.size(), 1u);
    EXPECT_EQ(host_.dialogs[0].title, "Open Text File");
    const Track* track = view_->tracks().GetTrack(1);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->trackType, kTrackTextScroll);
    EXPECT_EQ(host_.title, home_.File("hello.txt"));
    EXPECT_EQ(view_->form().trackArm[0], 1);

    host_.messages.clear();
    // A failed text open keeps the one track already loaded.
    Open(kCmdOpenText, home_.File("missing.txt"));
    EXPECT_EQ(host_.messages, std::vector<std::string>{"OnOpenTextFile(): failed to open file for reading."});
    EXPECT_EQ(view_->tracks().count, 1);
}

TEST_F(ViewTest, AnAbstractFileBecomesAPatternTrack) {
    Start();
    Open(kCmdOpenAbs, std::string(VYR_ASSETS_DIR) + "/demo.abs");
    ASSERT_EQ(host_.dialogs.size(), 1u);
    EXPECT_EQ(host_.dialogs[0].title, "Open ABS File");
    const Track* track = view_->tracks().GetTrack(1);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->trackType, kTrackAbstract);
    EXPECT_EQ(PaletteNumberOf(track->settings.palette), kPaletteLaserIllusions);
    EXPECT_EQ(host_.title, std::string(VYR_ASSETS_DIR) + "/demo.abs");

    // A missing file and one whose content does not parse give the same message and leave the
    // first track in place.
    for (const std::string& bad : {home_.File("missing.abs"), WriteShow("junk.abs", "12 nonsense\n")}) {
        host_.messages.clear();
        Open(kCmdOpenAbs, bad);
        EXPECT_EQ(host_.messages,
                  std::vector<std::string>{"OnOpenAbsFile(): Unable to correctly initialize Abstract object."});
        EXPECT_EQ(view_->tracks().count, 1);
    }
}

TEST_F(ViewTest, ClockRunsWhilePlayingSurvivesPauseAndIsResetByClose) {
    Start();
    Open(kCmdOpenIlda, WriteShow("show.ild", test::SquareIlda()));
    ASSERT_TRUE(view_->OnCommand(kCmdPlay));
    // Play installs display timer 1, timer 2 at 500, which drives the rate report, and timer 4,
    // which advances the clock.
    EXPECT_EQ(host_.timers.at(1), 100);
    EXPECT_EQ(host_.timers.at(2), 500);
    EXPECT_EQ(host_.timers.at(4), 10);
    EXPECT_EQ(view_->loop().playing, 1);

    // The clock counts hundredths: 6000 ticks of timer 4 are 60 seconds, shown as one minute.
    for (int i = 0; i < 6000; ++i) view_->OnTimer(4);
    EXPECT_EQ(host_.panes[4], " 00:01:00:00 ");

    const std::size_t framesBefore = Frames().size();
    // Pause must stop all three timers.
    ASSERT_TRUE(view_->OnCommand(kCmdPause));
    EXPECT_FALSE(host_.Running(1) || host_.Running(2) || host_.Running(4));
    // Pause darkens the DAC with one blank point.
    const auto frames = Frames();
    ASSERT_EQ(frames.size(), framesBefore + 1);
    // Pause sends exactly one extra frame holding a single point and resets the rate pane.
    EXPECT_EQ(frames.back().points, (std::vector<std::array<int, 6>>{{2048, 2048, 0, 0, 0, 0}}));
    EXPECT_EQ(view_->loop().playing, 0);
    EXPECT_EQ(host_.panes[2], "PPS: 0");

    ASSERT_TRUE(view_->OnCommand(kCmdPlay));
    view_->OnTimer(4);
    // Play continues the clock from where Pause left it, so one tick adds one hundredth.
    EXPECT_EQ(host_.panes[4], " 00:01:00:01 ");

    // Closing the track list empties every slot, clears the title, stops the display timer and
    // zeroes the clock.
    ASSERT_TRUE(view_->OnCommand(kCmdCloseTrackList));
    EXPECT_EQ(host_.panes[4], " 00:00:00:00 ");
    EXPECT_EQ(view_->tracks().count, 0);
    EXPECT_EQ(view_->tracks().GetTrack(1), nullptr);
    EXPECT_EQ(host_.title, "");
    EXPECT_FALSE(host_.Running(1));
    EXPECT_THAT(home_, test::LogHas("Entering OnFileClosetracklist()"));
}

TEST_F(ViewTest, ClockShowsHoursMinutesSecondsAndHundredths) {
    // ElapsedText splits hundredths into hours, minutes, seconds and hundredths, each two digits,
    // with a space on both sides. Worked: 360000 + 354000 + 5900 + 99 is 1 h, 59 min, 59 s and 99.
    EXPECT_EQ(ElapsedText(0), " 00:00:00:00 ");
    EXPECT_EQ(ElapsedText(6000), " 00:01:00:00 ");
    EXPECT_EQ(ElapsedText(360000), " 01:00:00:00 ");
    EXPECT_EQ(ElapsedText(360000 + 6000 * 59 + 100 * 59 + 99), " 01:59:59:99 ");
}

TEST_F(ViewTest, RateReportShowsTwiceTheSegmentsOfHalfASecond) {
    Configure([](Settings& s) { s.DISPLAY_LASER = 1; });
    Start();
    Open(kCmdOpenIlda, WriteShow("show.ild", test::SquareIlda()));
    view_->OnDisplayPlay();
    view_->OnTimer(1);
    view_->OnTimer(1);
    view_->OnTimer(2);
    // Two ticks of a five-point frame: four segments and the closing call each.
    EXPECT_EQ(host_.panes[2], "PPS: 20");
    // The report counts the calls made since the previous report and doubles them, because timer 2
    // fires every half second. Here that is 10 calls, shown as 20. With no display tick since
    // then, the count starts again from zero and the pane drops to 0.
    view_->OnTimer(2);
    EXPECT_EQ(host_.panes[2], "PPS: 0");
}

TEST_F(ViewTest, FailedDisplayTimerIsReportedAndNothingPlays) {
    Start();
    // Every timer install now fails, so Play shows one message and leaves playing at 0.
    host_.failTimers = true;
    view_->OnDisplayPlay();
    EXPECT_EQ(host_.messages, std::vector<std::string>{"OnDisplayPlay(): Can't install DISPLAY_TIMER."});
    EXPECT_EQ(view_->loop().playing, 0);
}

TEST_F(ViewTest, ARepaintClearsThePreviewAndArmsTheCleanUpTimer) {
    Start();
    host_.timers.clear();
    host_.canvas.Clear();
    // A paint fills the preview once and starts timer 3; when timer 3 fires it fills again and
    // stops itself.
    view_->OnPaint();
    EXPECT_EQ(host_.canvas.Count("fill"), 1);
    EXPECT_TRUE(host_.Running(3));
    view_->OnTimer(3);
    EXPECT_EQ(host_.canvas.Count("fill"), 2);
    EXPECT_FALSE(host_.Running(3));
}

TEST_F(ViewTest, TheStoredWindowPlacementIsAppliedAtTheSecondPreviewRefreshOnly) {
    Configure([](Settings& s) {
        s.MAIN_WINDOW_LEFT = 40;
        s.MAIN_WINDOW_TOP = 50;
        s.MAIN_WINDOW_RIGHT = 700;
        s.MAIN_WINDOW_BOTTOM = 560;
    });
    Start();
    // The stored placement is applied on the second paint, exactly once; the first paint and every
    // later one leave the window where it is.
    view_->OnPaint();
    EXPECT_EQ(host_.moves, 0);
    view_->OnPaint();
    ASSERT_EQ(host_.moves, 1);
    EXPECT_EQ(host_.windowRect->left, 40);
    EXPECT_EQ(host_.windowRect->bottom, 560);
    view_->OnPaint();
    EXPECT_EQ(host_.moves, 1);
}

TEST_F(ViewTest, AnOpenedScriptDrivesTheTracksAndRewindStartsItAgain) {
    Configure([](Settings& s) {
        s.DISPLAY_LASER = 1;
        s.SCRIPT_REPEAT = 0;
    });
    Start();
    Open(kCmdOpenIlda, WriteShow("show.ild", test::SquareIlda()));
    // The script sets track 1's colour factor to 1.0 and then holds with JD 2.
    Open(kCmdOpenCts, WriteShow("show.cts", "VYR_PLAYER_SCRIPT\r\nSCF 1 1.0 JD 2\r\n"));
    EXPECT_EQ(host_.title, home_.File("show.cts"));
    view_->OnDisplayPlay();
    auto frames = [&] { return Frames().size(); };
    const std::size_t before = frames();
    // The JD tick and two held ticks are drawn; at its end the script draws nothing.
    for (int tick = 0; tick < 5; ++tick) view_->OnTimer(DISPLAY_TIMER);
    // Five ticks give three frames; with SCRIPT_REPEAT 0 the script then sends nothing but still
    // counts as playing.
    EXPECT_EQ(frames(), before + 3);
    EXPECT_TRUE(view_->script().playing);
    EXPECT_FLOAT_EQ(view_->tracks().GetTrack(1)->settings.colorFactor, 1.0f);

    // Rewind starts the script from its beginning, so the next tick draws again, with no message.
    ASSERT_TRUE(view_->OnCommand(kCmdRewindScript));
    view_->OnTimer(DISPLAY_TIMER);
    EXPECT_EQ(frames(), before + 4);
    EXPECT_TRUE(host_.messages.empty());

    // Stopping the script drops its stream, disarms track 1 and stops the display timer.
    view_->interpreter().StopScript("");
    EXPECT_FALSE(view_->script().StreamPresent());
    EXPECT_FALSE(view_->tracks().GetTrack(1)->settings.Armed());
    EXPECT_FALSE(host_.Running(DISPLAY_TIMER));
}

TEST_F(ViewTest, AScriptWithAWrongHeaderIsStoppedAndReported) {
    Start();
    Open(kCmdOpenIlda, WriteShow("show.ild", test::SquareIlda()));
    Open(kCmdOpenCts, WriteShow("show.cts", "VYR_Player script\r\n"));
    view_->OnDisplayPlay();
    view_->OnTimer(DISPLAY_TIMER);
    // The wrong header is reported once, at the first tick. It stops the script and leaves track 1
    // disarmed with colour factor 0.
    EXPECT_EQ(host_.messages, std::vector<std::string>{"ReadCtsFile(): Invalid CTS header info."});
    EXPECT_THAT(home_, test::LogHas("ReadCtsFile(): Invalid CTS header info."));
    EXPECT_FALSE(view_->script().playing);
    EXPECT_FALSE(view_->tracks().GetTrack(1)->settings.Armed());
    EXPECT_EQ(view_->tracks().GetTrack(1)->settings.colorFactor, 0.0f);
}

}  // namespace
}  // namespace vyr
