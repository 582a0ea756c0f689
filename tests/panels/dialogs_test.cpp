// The preferences, Select Base Address, About and the abstract control panel
// as the view runs them, with windows that only stand in for the real ones:
// each test moves a control by calling what the widget calls.
#include "panels/dialog_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/config_file.h"
#include "app/main_window.h"
#include "platform/null/midi_service_null.h"
#include "platform/posix/shared_library_dlopen.h"
#include "render/device_riya.h"
#include "support/fake_host.h"
#include "support/ilda_bytes.h"
#include "support/log_lines.h"
#include "support/playback_hooks.h"
#include "support/preference_sheet_rig.h"
#include "support/riya_trace.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

using test::FakeHost;
using test::NoComPort;


// Windows that are nothing but their lifetime.
class FakeWindows final : public DialogWindowFactory {
public:
    // Each live window adds one to the owner's open count. Its destructor calls onWindowGone, so a
    // test can look at the log at the moment each window goes.
    class Window final : public DialogWindow {
    public:
        Window(FakeWindows& owner, std::function<void()> close) : owner_(owner), close_(std::move(close)) {
            ++owner_.open;
        }
        ~Window() override {
            --owner_.open;
            if (owner_.onWindowGone) owner_.onWindowGone();
        }
        void Show() override { ++owner_.shows; }
        // Calls the close callback that the code under test passed in; that callback is what lets
        // the sheet or panel go.
        void Close() { close_(); }

    private:
        FakeWindows& owner_;
        std::function<void()> close_;
    };

    // Keeps a raw pointer to the last abstract control window so a test can close it; the caller
    // owns the window.
    std::unique_ptr<DialogWindow> CreateAbstractControlWindow(CAbstractControl&, std::function<void()> close) override {
        auto window = std::make_unique<Window>(*this, std::move(close));
        abstractWindow = window.get();
        return window;
    }
    std::unique_ptr<DialogWindow> CreatePreferencesWindow(CPreferenceSheet&, std::function<void()> close) override {
        // Returning no window exercises the path where a sheet is discarded and "Create() failed."
        // is logged.
        if (failCreate) return nullptr;
        auto window = std::make_unique<Window>(*this, std::move(close));
        sheetWindows.push_back(window.get());
        return window;
    }
    // Runs the dialog at once, so clicks made in onSelectPort happen inside the command that
    // opened it.
    void RunSelectPortDialog(CSelectPortDialog& dialog) override {
        ++selectPortRuns;
        if (onSelectPort) onSelectPort(dialog);
    }
    void RunAboutBox() override { ++aboutRuns; }

    // The number of windows alive now; it drops to 0 once every sheet and panel has gone.
    int open = 0;
    int shows = 0;
    int selectPortRuns = 0;
    int aboutRuns = 0;
    bool failCreate = false;
    Window* abstractWindow = nullptr;
    std::vector<Window*> sheetWindows;
    std::function<void(CSelectPortDialog&)> onSelectPort;
    std::function<void()> onWindowGone;
};

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test here needs the simulated DAC library, and each one is skipped when it was not
        // built.
        if (!test::RiyaSimEnvironment::Available()) GTEST_SKIP() << "simulated DAC library not built";
        riya_ = std::make_unique<test::RiyaSimEnvironment>(home_);
        libraries_ = MakePlayerLibraryLoader();
    }

    // Without windows the view has no window factory, which is the case where the dialog commands
    // only log. An ASSERT failure ends only this helper and leaves view_ null.
    void Start(bool withWindows = true) {
        app_ = std::make_unique<Application>(host_, *libraries_, midi_, FileDurability{}, home_.Path().string());
        if (withWindows) app_->SetDialogWindows(&windows_);
        ASSERT_TRUE(app_->Start({}));
        view_ = app_->View();
    }
    // Takes a plain function pointer, so the lambdas cannot capture. Tests that need a path in the
    // settings store it in a function-static string first. The file must be written before Start
    // for the application to read it.
    void Configure(void (*change)(Settings&)) {
        Settings settings;
        change(settings);
        ASSERT_TRUE(WriteConfiguration(home_.File(kConfigurationFileName), settings));
    }
    // Queues the path as the host's next answer and then runs the command that asks for a file.
    void Open(int command, const std::string& path) {
        host_.answers.push_back(path);
        ASSERT_TRUE(view_->OnCommand(command));
    }
    std::string WriteShow(const std::string& name, const std::string& bytes) {
        const std::string path = home_.File(name);
        test::WriteFileBytes(path, bytes);
        return path;
    }
    // The sheet just created is the last one in the view's list.
    CPreferenceSheet& OpenSheet() {
        view_->OnCommand(kCmdPreferences);
        return *view_->dialogs().Sheets().back();
    }
    const Settings& S() const { return view_->settings(); }
    // Reads the configuration file as written, split at CR LF.
    std::vector<std::string> ConfigLines() const {
        return test::CrLfLines(test::ReadFileBytes(home_.File(kConfigurationFileName)));
    }
    // The last frame handed to the DAC: its points.
    std::vector<std::array<int, 6>> LastDacFrame() const {
        // Takes the points of the most recent RiSetShowCadr call; the result is empty when no
        // frame was sent.
        const std::vector<test::RiyaCall> frames = test::CallsOf(riya_->Trace(), "RiSetShowCadr");
        return frames.empty() ? std::vector<std::array<int, 6>>{} : frames.back().points;
    }
    // Spread of p[0] over the lit points only (p[5] nonzero). With no lit point it returns
    // −(1<<20) − (1<<20) = −2097152, so the tests' checks for a width above 0 fail.
    int DacWidth() const {
        int lo = 1 << 20, hi = -(1 << 20);
        for (const auto& p : LastDacFrame()) {
            if (p[5] == 0) continue;
            lo = std::min(lo, p[0]);
            hi = std::max(hi, p[0]);
        }
        return hi - lo;
    }

    // Declared before app_, so the temporary home outlives the application, since members are
    // destroyed in reverse order.
    test::TempHome home_;
    std::unique_ptr<test::RiyaSimEnvironment> riya_;
    std::unique_ptr<SharedLibraryLoader> libraries_;
    FakeHost host_;
    FakeWindows windows_;
    NullMidiService midi_;
    std::unique_ptr<Application> app_;
    // Borrowed from app_ and valid only while app_ exists.
    COrbit3DView* view_ = nullptr;
};

// Preferences ----------------------------------------------------------------

TEST_F(DialogsTest, EachPreferencesCommandOpensAFurtherSheetOnTheOneView) {
    Start();
    CPreferenceSheet& first = OpenSheet();
    CPreferenceSheet& second = OpenSheet();
    ASSERT_NE(&first, &second);
    EXPECT_EQ(windows_.open, 2);
    EXPECT_NE(host_.panes[0].find("Set program preference values."), 0u) << "no 'not available' text";

    // Both sheets drive the one view's settings, so a slider on either one shows up in S().
    first.ShowPage(0);
    second.ShowPage(3);
    first.output.MoveSlider(CPrefProppageOutput::kBlankingShift, -20);
    second.liveControl.MoveSlider(1307, 2500);
    EXPECT_EQ(S().BLANKING_SHIFT, -20);
    EXPECT_EQ(S().ZOOM_INCREMENT, 2500);

    // Closing one window lets its sheet go; the other goes on working.
    windows_.sheetWindows[0]->Close();
    EXPECT_EQ(view_->dialogs().Sheets().size(), 1u);
    EXPECT_EQ(windows_.open, 1);
    second.liveControl.MoveSlider(1307, 3000);
    EXPECT_EQ(S().ZOOM_INCREMENT, 3000);

    const std::vector<std::string> lines = home_.LogLines();
    // Each Preferences command logs its own entry line.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Entering OnOptionsPreferences()"), 2);
}

TEST_F(DialogsTest, ClosingTheMainWindowClosesEverySheetFirst) {
    Start();
    OpenSheet();
    OpenSheet();
    std::vector<bool> terminatedWhenGone;
    // Records, at each window's destruction, whether the termination line was already in the log.
    windows_.onWindowGone = [this, &terminatedWhenGone] {
        terminatedWhenGone.push_back(home_.LogText().find("Terminating program") != std::string::npos);
    };
    app_->Close();
    EXPECT_EQ(windows_.open, 0);
    // Both windows went before "Terminating program" was logged.
    EXPECT_EQ(terminatedWhenGone, (std::vector<bool>{false, false}));
}

TEST_F(DialogsTest, ASheetWhoseWindowCannotBeMadeIsDiscardedAndWithoutWindowsOnlyTheEntryIsLogged) {
    Start();
    windows_.failCreate = true;
    view_->OnCommand(kCmdPreferences);
    EXPECT_TRUE(view_->dialogs().Sheets().empty());
    EXPECT_THAT(home_, test::LogHas("OnOptionsPreferences(): Create() failed."));
}

// With no window factory the commands still succeed and log their entry lines. No "Create()
// failed." line appears and no sheet is kept.
TEST_F(DialogsTest, WithoutWindowsTheCommandsLogTheirLinesOnly) {
    Start(false);
    EXPECT_TRUE(view_->OnCommand(kCmdPreferences));
    EXPECT_TRUE(view_->OnCommand(kCmdSelectPort));
    EXPECT_TRUE(view_->OnCommand(kCmdAbout));
    const std::vector<std::string> lines = home_.LogLines();
    EXPECT_THAT(lines, test::LogHas("Entering OnOptionsPreferences()"));
    EXPECT_THAT(lines, test::LogHas("Entering OnOptionsSelectport()"));
    EXPECT_THAT(lines, ::testing::Not(test::LogHas("OnOptionsPreferences(): Create() failed.")));
    EXPECT_TRUE(view_->dialogs().Sheets().empty());
    EXPECT_EQ(host_.panes[0].find("Not available yet"), std::string::npos);
}

TEST_F(DialogsTest, ScalesAndDelayWriteTheConfiguredAndTheWorkingValue) {
    // Static so the captureless lambda passed to Configure can read it.
    static std::string contentDirectory;
    contentDirectory = home_.Path().string() + "/";
    Configure([](Settings& s) {
        s.DISPLAY_LASER = 1;
        s.CONTENT_DIRECTORY_NAME = contentDirectory;
    });
    Start();
    WriteShow("square.ild", test::SquareIlda(1, 20000));
    // A script that sets its own laser scale and then holds.
    Open(kCmdOpenCts, WriteShow("own_scale.cts", "VYR_PLAYER_SCRIPT\r\nRIF 1 square.ild 1\r\nSCF 1 1.0\r\nSLS 20\r\nJD 1000\r\n"));
    view_->OnDisplayPlay();
    // Four ticks let the script's SLS reach the working laser scale of 20.
    for (int tick = 0; tick < 4; ++tick) view_->OnTimer(DISPLAY_TIMER);
    ASSERT_TRUE(view_->script().playing);
    ASSERT_EQ(S().currentLaserScale, 20);
    const int atScript = DacWidth();
    ASSERT_GT(atScript, 0);

    CPreferenceSheet& sheet = OpenSheet();
    // The page shows the configured scale of 50, not the working 20 that the script set.
    EXPECT_EQ(sheet.output.Position(CPrefProppageOutput::kLaserScale), 50);
    sheet.output.MoveSlider(CPrefProppageOutput::kLaserScale, 100);
    EXPECT_EQ(S().LASER_SCALE, 100);
    EXPECT_EQ(S().currentLaserScale, 100);
    view_->OnTimer(DISPLAY_TIMER);
    EXPECT_TRUE(view_->script().playing);
    // Going from 20 to 100 is a factor of 5; more than 3 times the earlier width shows that the
    // next frame already uses the new working scale.
    EXPECT_GT(DacWidth(), 3 * atScript);

    sheet.output.MoveSlider(CPrefProppageOutput::kVerticalScale, 30);
    sheet.output.MoveSlider(CPrefProppageOutput::kGlobalDelay, 5000);  // held at 1000
    EXPECT_EQ(S().VERTICAL_SCALE, 30);
    EXPECT_EQ(S().currentVerticalScale, 30);
    EXPECT_EQ(S().GLOBAL_DELAY, 1000);
    EXPECT_EQ(S().currentGlobalDelay, 1000);
}

TEST_F(DialogsTest, LaserOffBlanksTheDacAtOnce) {
    Configure([](Settings& s) { s.DISPLAY_LASER = 1; });
    Start();
    Open(kCmdOpenIlda, WriteShow("square.ild", test::SquareIlda()));
    view_->OnDisplayPlay();
    view_->OnTimer(DISPLAY_TIMER);
    ASSERT_GT(DacWidth(), 0);

    CPreferenceSheet& sheet = OpenSheet();
    EXPECT_TRUE(sheet.output.Checked(CPrefProppageOutput::kLaserOn));
    // Switching the laser off sends a frame of one beam-off point at once, without waiting for a
    // tick.
    sheet.output.OnClick(CPrefProppageOutput::kLaserOn);
    EXPECT_EQ(S().DISPLAY_LASER, 0);
    const auto frame = LastDacFrame();
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0][5], 0) << "beam off";
    sheet.output.OnClick(CPrefProppageOutput::kLaserOn);
    EXPECT_EQ(S().DISPLAY_LASER, 1);
}

TEST_F(DialogsTest, TheTimerSliderReinstallsTheDisplayTimerOnlyWhilePlaying) {
    Start();
    CPrefProppageDisplayTimer& page = OpenSheet().displayTimer;
    // Loads the page from the settings; 100 and 12000 are the values read back when the
    // configuration file is absent.
    page.OnSetActive();
    EXPECT_EQ(page.Position(CPrefProppageDisplayTimer::kFrameTimer), 100);
    EXPECT_EQ(page.Position(CPrefProppageDisplayTimer::kPointsPerSecond), 12000);

    // While paused the new value is only stored, and no display timer is started.
    page.MoveSlider(CPrefProppageDisplayTimer::kFrameTimer, 40);  // paused
    EXPECT_EQ(S().FRAME_DISPLAY_TIMER_VALUE, 40);
    EXPECT_FALSE(host_.Running(DISPLAY_TIMER));

    // Play installs the timer with the value stored while paused.
    view_->OnDisplayPlay();
    EXPECT_EQ(host_.timers[DISPLAY_TIMER], 40);
    page.MoveSlider(CPrefProppageDisplayTimer::kFrameTimer, 250);
    EXPECT_EQ(host_.timers[DISPLAY_TIMER], 250);

    // A timer the host refuses to install is reported to the user with a message box.
    host_.failTimers = true;
    page.MoveSlider(CPrefProppageDisplayTimer::kFrameTimer, 300);
    EXPECT_EQ(host_.messages, std::vector<std::string>{"Preferences: Can't re-install DISPLAY_TIMER."});
}

TEST_F(DialogsTest, AVeryLongContentDirectorySurvivesTheConfigurationFile) {
    Start();
    CPrefProppageLiveControl& page = OpenSheet().liveControl;
    page.OnSetActive();
    // 250 characters go in, but the file keeps only the first 199.
    page.SetContentDirectory(std::string(250, 'd'));
    app_->Close();
    EXPECT_THAT(ConfigLines(), test::LogHas("CONTENT_DIRECTORY_NAME=" + std::string(199, 'd')));
}
TEST_F(DialogsTest, ComApplyWithControlDisabledFailsAtSetupAndEnabledCannotOpen) {
    Start();
    CPrefProppageComSettings& page = OpenSheet().comSettings;
    page.OnSetActive();
    // A closed port reads back as 9600, 8 bits, no parity, 1 bit, hardware.
    EXPECT_EQ(page.choice.baudRate, 2);
    EXPECT_EQ(page.choice.dataBits, 3);
    EXPECT_EQ(page.choice.handshake, 2);
    EXPECT_FALSE(page.enabled);
    // Picks the second port button, which is remembered even though the apply below fails.
    page.OnClick(CPrefProppageComSettings::kPort1 + 1);
    page.OnClick(CPrefProppageComSettings::kApply);
    EXPECT_THAT(home_, test::LogHas("OnButtonComApply(): COM Setup() failed."));
    // With serial control off, the failure is logged only, with no message box.
    EXPECT_TRUE(host_.messages.empty());

    page.OnClick(CPrefProppageComSettings::kEnabled);
    EXPECT_EQ(S().USE_SERIAL_PORT, 1);
    // With control on, failing to open the port is both shown in a message box and logged.
    page.OnButtonComApply();
    EXPECT_EQ(host_.messages, std::vector<std::string>{"Unable to open COM-port"});
    EXPECT_THAT(home_, test::LogHas("OnButtonComApply(): Unable to open COM-port."));

    // A sheet opened later shows the port chosen.
    CPrefProppageComSettings& later = OpenSheet().comSettings;
    later.OnSetActive();
    // Index 1 is the port button clicked on the first sheet.
    EXPECT_EQ(later.choice.port, 1);
}

// Select Base Address and About ---------------------------------------------------

TEST_F(DialogsTest, WithoutAConfigurationFileNoAddressIsSelected) {
    Start();
    int selected = 99;
    windows_.onSelectPort = [&selected](CSelectPortDialog& dialog) { selected = dialog.selected; };
    EXPECT_TRUE(view_->OnCommand(kCmdSelectPort));
    EXPECT_EQ(windows_.selectPortRuns, 1);
    // With no configured address the dialog starts with no button selected, −1.
    EXPECT_EQ(selected, -1);
    EXPECT_THAT(home_, test::LogHas("Entering OnOptionsSelectport()"));
}

TEST_F(DialogsTest, Address280SelectsItsButton) {
    Configure([](Settings& s) { s.PORT_BASE_ADDRESS = 0x280; });
    Start();
    EXPECT_EQ(view_->devices().slots[0]->basePort, 0x280);
    int selected = -1;
    windows_.onSelectPort = [&selected](CSelectPortDialog& dialog) { selected = dialog.selected; };
    view_->OnCommand(kCmdSelectPort);
    // selected indexes kPortAddresses, whose entries pair a button's text with its control id.
    ASSERT_GE(selected, 0);
    EXPECT_STREQ(kPortAddresses[static_cast<std::size_t>(selected)].text, "280");
    EXPECT_EQ(kPortAddresses[static_cast<std::size_t>(selected)].id, 1213);
}

TEST_F(DialogsTest, TheAddressClickedLastIsSavedHoweverTheDialogCloses) {
    Start();
    windows_.onSelectPort = [](CSelectPortDialog& dialog) {
        // Address buttons return true from OnClick; the close box with id 1 returns false.
        EXPECT_TRUE(dialog.OnClick(1205));
        EXPECT_TRUE(dialog.OnClick(1212));  // "3C0", then the close box
        EXPECT_FALSE(dialog.OnClick(1));
    };
    view_->OnCommand(kCmdSelectPort);
    EXPECT_EQ(view_->devices().slots[0]->basePort, 0x3C0);
    app_->Close();
    // The file stores the address in decimal: 0x3C0 = 3·256 + 12·16 = 960.
    EXPECT_THAT(ConfigLines(), test::LogHas("PORT_BASE_ADDRESS=960"));
}

TEST_F(DialogsTest, AboutRunsItsBox) {
    Start();
    EXPECT_TRUE(view_->OnCommand(kCmdAbout));
    EXPECT_EQ(windows_.aboutRuns, 1);
    EXPECT_STREQ(kAboutText, "VYR Player Version 1.1.6");
}

// The abstract control panel ------------------------------------------------------

TEST_F(DialogsTest, FocusingAnAbstractSlotOpensThePanelAndAnIldaFocusResetsIt) {
    Start();
    const std::string abs = std::string(VYR_ASSETS_DIR) + "/demo.abs";
    // Loading an abstract file fills slot 1 but does not open the panel; focusing the slot does.
    Open(kCmdOpenAbs, abs);
    EXPECT_EQ(view_->dialogs().abstractControl(), nullptr) << "loading does not open the panel";

    view_->mainForm().SetTrackFocus(1);
    CAbstractControl* panel = view_->dialogs().abstractControl();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(windows_.open, 1);
    EXPECT_THAT(home_, test::LogHas("SetTrackFocus(): Creating abstract dialog"));
    auto* track = static_cast<Abstract*>(view_->tracks().GetTrack(1));
    EXPECT_EQ(panel->abstractTrack(), track);
    // The panel's edit fields are filled from the focused track.
    EXPECT_EQ(panel->edits[kSliderPointsPerFrame], track->pointsPerFrame);

    // Loading the ILDA show fills slot 2 and takes the focus, which clears the panel's fields. The
    // abstract track's own values are left as they were.
    Open(kCmdOpenIlda, WriteShow("square.ild", test::SquareIlda()));  // takes the focus: slot 2
    const Abstract before = *track;
    EXPECT_EQ(panel->edits[kSliderPointsPerFrame], 0);
    EXPECT_EQ(panel->formulaRadio, 0);
    EXPECT_EQ(track->pointsPerFrame, before.pointsPerFrame);
    EXPECT_EQ(track->channelGain, before.channelGain);

    // A second abstract file while the panel is open: the panel follows it.
    Open(kCmdOpenAbs, abs);
    EXPECT_EQ(panel->abstractTrack(), view_->tracks().GetTrack(3));
    EXPECT_EQ(view_->dialogs().abstractControl(), panel);

    // Closing the window drops the panel and its window.
    windows_.abstractWindow->Close();
    EXPECT_EQ(view_->dialogs().abstractControl(), nullptr);
    EXPECT_EQ(windows_.open, 0);
}

TEST_F(DialogsTest, PointsPerFrameAtItsBottomLeavesThePatternDark) {
    Configure([](Settings& s) { s.DISPLAY_LASER = 1; });
    Start();
    Open(kCmdOpenAbs, std::string(VYR_ASSETS_DIR) + "/demo.abs");
    view_->OnDisplayPlay();
    for (int tick = 0; tick < 8; ++tick) view_->OnTimer(DISPLAY_TIMER);  // past the fade-in
    auto lit = [this] {
        const auto frame = LastDacFrame();
        return std::count_if(frame.begin(), frame.end(), [](const auto& p) { return p[5] != 0; });
    };
    ASSERT_GT(lit(), 0);
    view_->mainForm().SetTrackFocus(1);
    // Moving the points-per-frame slider to 2000 leaves no lit point in the next frame.
    view_->dialogs().abstractControl()->MoveSlider(kAbstractSliders[kSliderPointsPerFrame].id, 2000);
    view_->OnTimer(DISPLAY_TIMER);
    EXPECT_EQ(lit(), 0);
}

TEST_F(DialogsTest, AScriptLoadingAPatternOpensNoPanelButAnOpenOneFollows) {
    static std::string contentDirectory;
    contentDirectory = std::string(VYR_ASSETS_DIR) + "/";
    Configure([](Settings& s) {
        s.CONTENT_DIRECTORY_NAME = contentDirectory;
        // With SCRIPT_REPEAT 0 the script runs once.
        s.SCRIPT_REPEAT = 0;
    });
    Start();
    Open(kCmdOpenCts, WriteShow("rad.cts", "VYR_PLAYER_SCRIPT\r\nRAD 2 demo.abs 1\r\n"));
    view_->OnDisplayPlay();
    view_->OnTimer(DISPLAY_TIMER);
    ASSERT_NE(view_->tracks().GetTrack(2), nullptr);
    // A track loaded by a script does not open the panel.
    EXPECT_EQ(view_->dialogs().abstractControl(), nullptr);

    view_->mainForm().SetTrackFocus(2);
    CAbstractControl* panel = view_->dialogs().abstractControl();
    ASSERT_NE(panel, nullptr);
    Open(kCmdOpenCts, WriteShow("rad3.cts", "VYR_PLAYER_SCRIPT\r\nRAD 3 demo.abs 1\r\n"));
    // A few ticks let the second script load slot 3, and the open panel moves to that track.
    for (int tick = 0; tick < 3; ++tick) view_->OnTimer(DISPLAY_TIMER);
    EXPECT_EQ(panel->abstractTrack(), view_->tracks().GetTrack(3));
}

TEST_F(DialogsTest, ClosingTheTrackListResetsAndDetachesThePanel) {
    Start();
    Open(kCmdOpenAbs, std::string(VYR_ASSETS_DIR) + "/demo.abs");
    view_->mainForm().SetTrackFocus(1);
    CAbstractControl* panel = view_->dialogs().abstractControl();
    ASSERT_NE(panel, nullptr);
    view_->OnCommand(kCmdCloseTrackList);
    // Closing the track list detaches the panel and zeroes its fields.
    EXPECT_EQ(panel->abstractTrack(), nullptr);
    EXPECT_EQ(panel->edits[kSliderGain1], 0);
    // Writes nowhere (under the address sanitizer a write into the freed
    // track would be caught here).
    panel->MoveSlider(kAbstractSliders[kSliderGain1].id, 0);
    EXPECT_EQ(panel->edits[kSliderGain1], 100);
}

TEST_F(DialogsTest, OpeningAScriptOrALiveControlFileResetsThePanel) {
    static std::string contentDirectory;
    contentDirectory = std::string(VYR_ASSETS_DIR) + "/";
    Configure([](Settings& s) { s.CONTENT_DIRECTORY_NAME = contentDirectory; });
    Start();
    Open(kCmdOpenAbs, std::string(VYR_ASSETS_DIR) + "/demo.abs");
    view_->mainForm().SetTrackFocus(1);
    CAbstractControl* panel = view_->dialogs().abstractControl();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->edits[kSliderPointsPerFrame], 0);
    // Even a script file whose content is just "nothing" resets the panel's fields, while the
    // track stays attached.
    Open(kCmdOpenCts, WriteShow("show.cts", "nothing\n"));
    EXPECT_EQ(panel->edits[kSliderPointsPerFrame], 0);
    EXPECT_NE(panel->abstractTrack(), nullptr);

    // So does a live control file.
    view_->mainForm().SetTrackFocus(1);
    ASSERT_NE(panel->edits[kSliderPointsPerFrame], 0);
    Open(kCmdOpenClv, std::string(VYR_ASSETS_DIR) + "/demo.clv");
    ASSERT_NE(view_->liveControl(), nullptr);
    EXPECT_EQ(panel->edits[kSliderPointsPerFrame], 0);
}

// Tracks leaving the list behind the panel's back (a script's RT, CAT or a
// new load into the slot) detach it.
TEST(AbstractPanelTracks, ARemovedOrReplacedTrackDetachesThePanel) {
    test::TempHome home;
    FakeHost host;
    Settings settings;
    DeviceSlots devices;
    test::PausedDisplayTimer timer;
    NoComPort com;
    // Builds the dialog commands directly, with a paused display timer and no COM port, and
    // without an application around them.
    DialogCommands dialogs(host, settings, devices, timer, com, home.Path().string(), nullptr, [] { return 1; });
    const struct {
        const char* what;
        std::function<void(TrackList&)> remove;
    } cases[] = {
        {"RT", [](TrackList& t) { t.SetTrack(1, nullptr); }},
        {"a new load into the slot", [](TrackList& t) { t.SetTrack(1, std::make_unique<Abstract>()); }},
        {"CAT", [](TrackList& t) { t.DeleteTrackList(); }},
    };
    for (const auto& c : cases) {
        // A fresh list per case whose removal callback forwards to the dialogs, so each way a
        // track leaves the list is reported.
        TrackList tracks([&dialogs](const Track& track) { dialogs.OnTrackRemoved(track); });
        std::unique_ptr<Track> first = std::make_unique<Abstract>();
        ASSERT_EQ(tracks.AddTrack(first), 1);
        auto* abstract = static_cast<Abstract*>(tracks.GetTrack(1));
        // Focusing the new slot-1 track reattaches the panel that the previous case detached.
        dialogs.OnFocusAbstract(*abstract);
        ASSERT_EQ(dialogs.abstractControl()->abstractTrack(), abstract);
        c.remove(tracks);
        EXPECT_EQ(dialogs.abstractControl()->abstractTrack(), nullptr) << c.what;
    }
    // Another track leaving does not concern the panel.
    TrackList tracks([&dialogs](const Track& track) { dialogs.OnTrackRemoved(track); });
    std::unique_ptr<Track> one = std::make_unique<Abstract>();
    std::unique_ptr<Track> two = std::make_unique<Abstract>();
    tracks.AddTrack(one);
    tracks.AddTrack(two);
    dialogs.OnFocusAbstract(*static_cast<Abstract*>(tracks.GetTrack(1)));
    tracks.SetTrack(2, nullptr);
    EXPECT_EQ(dialogs.abstractControl()->abstractTrack(), tracks.GetTrack(1));
}

}  // namespace
}  // namespace vyr
