// The preference pages over plain parts: the settings, the device slots, a
// display timer and a host, with no view. Each case works a control as its
// widget does and reads the settings and the page back.
#include "panels/preferences.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/null/shared_library_null.h"
#include "render/device_riya.h"
#include "support/preference_sheet_rig.h"

namespace vyr {
namespace {

using test::PlainPreferenceSheet;

// An output device that only keeps what the pages tell it.
struct RecordingDevice final : OutputDevice {
    // The base-class arguments are fixed; the tests read only the two counters below, which stay
    // at zero until a page calls into the device.
    RecordingDevice() : OutputDevice(0, 4095, kDeviceEtherDream, 0) {}
    void AddPoint(float, float, const ColourBytes&, std::uint16_t) override {}
    // Counts each blanking call, so the laser-off test can tell that every installed device was
    // blanked exactly once.
    void BlankOutput(std::uint16_t, std::uint16_t) override { ++blanks; }
    void BlankAtCurrent(std::uint16_t, std::uint16_t) override {}
    // Keeps only the last rate given, which the display-timer test compares with the
    // points-per-second slider.
    void SetOutputRate(std::int32_t pointsPerSecond) override { rate = pointsPerSecond; }
    int blanks = 0;
    std::int32_t rate = 0;
};

TEST(PreferencePages, APageLoadsTheSettingsTheFirstTimeItIsShownOnly) {
    PlainPreferenceSheet rig;
    int refreshes = 0;
    rig.sheet.output.onRefresh = [&refreshes] { ++refreshes; };
    EXPECT_FALSE(rig.sheet.output.Loaded());
    rig.sheet.ShowPage(0);
    EXPECT_TRUE(rig.sheet.output.Loaded());
    // onRefresh runs once, on the first show, when the page loads the settings into its controls.
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(rig.sheet.output.Position(CPrefProppageOutput::kLaserScale), 50);

    rig.settings.LASER_SCALE = 70;
    rig.sheet.ShowPage(0);
    // LASER_SCALE changed to 70 after the first load leaves the slider at 50, because a second
    // show does not reload.
    EXPECT_EQ(rig.sheet.output.Position(CPrefProppageOutput::kLaserScale), 50) << "shown again, not loaded again";
    EXPECT_EQ(refreshes, 1);
    // An id the page does not have reads as position -1, and a move to it is refused with false.
    EXPECT_EQ(rig.sheet.output.Position(9999), -1);
    EXPECT_FALSE(rig.sheet.output.MoveSlider(9999, 1));

    // The pages without sliders share the same first-time load.
    rig.settings.RECORD_FRAMES_TO_WRITE = 12;
    rig.sheet.ShowPage(5);
    rig.settings.RECORD_FRAMES_TO_WRITE = 13;
    rig.sheet.ShowPage(5);
    // Page 5 keeps the 12 from its first show, not the 13 written before the second show.
    EXPECT_EQ(rig.sheet.ildaRecording.framesText, "12");
}

// Every slider of every page: the position a configured value loads as, and
// what a move (held within the slider's range) writes back.
TEST(PreferencePages, EverySliderLoadsItsSettingAndWritesItBack) {
    // Each row names the page index as ShowPage takes it, the slider id, the settings the rig
    // starts from, the expected loaded position, the position to move to and a check of what the
    // move wrote.
    struct Case {
        const char* name;
        int page;
        int id;
        std::function<void(Settings&)> configure;
        int loaded;
        int movedTo;
        std::function<void(const Settings&)> check;
    };
    const std::vector<Case> cases = {
        {"laser scale, configured and working", 0, CPrefProppageOutput::kLaserScale,
         [](Settings& s) { s.LASER_SCALE = 50; }, 50, 100,
         [](const Settings& s) {
             // A move writes both the configured value and its current counterpart, so the change
             // takes effect at once as well as being kept.
             EXPECT_EQ(s.LASER_SCALE, 100);
             EXPECT_EQ(s.currentLaserScale, 100);
         }},
        {"vertical scale, configured and working", 0, CPrefProppageOutput::kVerticalScale,
         [](Settings& s) { s.VERTICAL_SCALE = 100; }, 100, 30,
         [](const Settings& s) {
             EXPECT_EQ(s.VERTICAL_SCALE, 30);
             EXPECT_EQ(s.currentVerticalScale, 30);
         }},
        {"global delay held at 1000", 0, CPrefProppageOutput::kGlobalDelay, [](Settings& s) { s.GLOBAL_DELAY = 0; },
         0, 5000,
         [](const Settings& s) {
             // A request for 5000 is held at 1000 in both fields, so 1000 is the top of this
             // slider.
             EXPECT_EQ(s.GLOBAL_DELAY, 1000);
             EXPECT_EQ(s.currentGlobalDelay, 1000);
         }},
        {"blanking shift held at -50", 0, CPrefProppageOutput::kBlankingShift,
         [](Settings& s) { s.BLANKING_SHIFT = 7; }, 7, -80, [](const Settings& s) { EXPECT_EQ(s.BLANKING_SHIFT, -50); }},
        {"a configured scale beyond the range loads at its end", 0, CPrefProppageOutput::kLaserScale,
         [](Settings& s) { s.LASER_SCALE = 400; }, 100, 60, [](const Settings& s) { EXPECT_EQ(s.LASER_SCALE, 60); }},
        {"frame timer", 1, CPrefProppageDisplayTimer::kFrameTimer, [](Settings&) {}, 100, 40,
         [](const Settings& s) { EXPECT_EQ(s.FRAME_DISPLAY_TIMER_VALUE, 40); }},
        {"points per second", 1, CPrefProppageDisplayTimer::kPointsPerSecond, [](Settings&) {}, 12000, 30000,
         [](const Settings& s) { EXPECT_EQ(s.OUTPUT_PPS, 30000); }},
        // 0.29f is 28.999.. percent: the colour page truncates it.
        {"master red truncates", 2, 1190, [](Settings& s) { s.MASTER_RED_INTENSITY = 0.29f; },
         static_cast<int>(0.29f * 100.0), 60, [](const Settings& s) { EXPECT_FLOAT_EQ(s.MASTER_RED_INTENSITY, 0.6f); }},
        {"TTL blue", 2, 1204, [](Settings&) {}, 50, 75,
         [](const Settings& s) { EXPECT_FLOAT_EQ(s.TTL_THRESHOLD_BLUE, 0.75f); }},
        {"fade in held at 1", 3, 1102, [](Settings& s) { s.NUMBER_FADE_IN_FRAMES = 4; }, 4, 0,
         [](const Settings& s) { EXPECT_EQ(s.NUMBER_FADE_IN_FRAMES, 1); }},
        {"rotate increment held at 90", 3, 1309, [](Settings&) {}, 5, 91,
         [](const Settings& s) { EXPECT_EQ(s.ROTATE_INCREMENT, 90); }},
        {"inertia down to 0", 3, 1105, [](Settings&) {}, 50, 0, [](const Settings& s) { EXPECT_EQ(s.DRAG_INERTIA, 0); }},
        {"zoom increment", 3, 1307, [](Settings&) {}, 1000, 2500,
         [](const Settings& s) { EXPECT_EQ(s.ZOOM_INCREMENT, 2500); }},
        // ... and the beam view page rounds the same value.
        {"beam origin rounds", 4, 1194, [](Settings& s) { s.BEAM_ORIGIN_X1 = 0.29f; }, 29, 29,
         [](const Settings& s) { EXPECT_FLOAT_EQ(s.BEAM_ORIGIN_X1, 0.29f); }},
        {"second beam height", 4, 1204, [](Settings&) {}, 10, 40,
         [](const Settings& s) { EXPECT_FLOAT_EQ(s.BEAM_HEIGHT_2, 0.4f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts its own rig from its own settings, so no case sees what an earlier move
        // wrote.
        Settings start;
        c.configure(start);
        PlainPreferenceSheet rig(start);
        // Showing the page is what loads the settings into the sliders; Position would not reflect
        // the configured value without it.
        rig.sheet.ShowPage(c.page);
        // The slider pages differ in their slider count, so each is reached by its own type.
        auto onPage = [&rig, &c](auto work) {
            // Any page index other than 0 to 3 reaches the beam view page.
            switch (c.page) {
                case 0: return work(rig.sheet.output);
                case 1: return work(rig.sheet.displayTimer);
                case 2: return work(rig.sheet.color);
                case 3: return work(rig.sheet.liveControl);
                default: return work(rig.sheet.beamView);
            }
        };
        auto position = [&] { return onPage([&c](auto& page) { return page.Position(c.id); }); };
        // The bool from MoveSlider becomes 1 or 0 so it can be compared with the 1 asserted below.
        auto move = [&] { return onPage([&c](auto& page) { return page.MoveSlider(c.id, c.movedTo) ? 1 : 0; }); };
        EXPECT_EQ(position(), c.loaded);
        // ASSERT_EQ returns from the whole test, so a refused move also skips every row after it.
        ASSERT_EQ(move(), 1);
        c.check(rig.settings);
    }
}

TEST(PreferencePages, OutputCheckBoxesCopyTheirStateAndTheInvertBoxesFlipTheirBit) {
    Settings start;
    // 0x101 sets the bits for invert X and screen invert, and leaves the invert-Y bit 0x010 clear.
    start.DISPLAY_INVERT = 0x101;
    PlainPreferenceSheet rig(start);
    CPrefProppageOutput& page = rig.sheet.output;
    page.OnSetActive();
    EXPECT_TRUE(page.Checked(CPrefProppageOutput::kInvertX));
    EXPECT_FALSE(page.Checked(CPrefProppageOutput::kInvertY));
    EXPECT_TRUE(page.Checked(CPrefProppageOutput::kScreenInvert));
    // Each click on invert Y flips bit 0x010: 0x101 becomes 0x111, and a second click brings it
    // back to 0x101.
    page.OnClick(CPrefProppageOutput::kInvertY);
    EXPECT_EQ(rig.settings.DISPLAY_INVERT, 0x111);
    EXPECT_TRUE(page.Checked(CPrefProppageOutput::kInvertY));
    page.OnClick(CPrefProppageOutput::kInvertY);
    EXPECT_EQ(rig.settings.DISPLAY_INVERT, 0x101);
    EXPECT_FALSE(page.OnClick(9999));

    // Each reader turns its setting into an int, so one loop can check every box whatever the
    // setting's type.
    const struct {
        int id;
        std::function<int(const Settings&)> setting;
    } boxes[] = {
        {CPrefProppageOutput::kScreenOn, [](const Settings& s) { return int{s.DISPLAY_SCREEN}; }},
        {CPrefProppageOutput::kFlickerFree, [](const Settings& s) { return int{s.FLICKER_FREE}; }},
        {CPrefProppageOutput::kScriptLoop, [](const Settings& s) { return int{s.SCRIPT_REPEAT}; }},
        {CPrefProppageOutput::kBlankClipView, [](const Settings& s) { return s.BLANK_CLIP_VIEW; }},
        {CPrefProppageOutput::kInvertBlanking, [](const Settings& s) { return int{s.INVERT_BLANKING}; }},
    };
    for (const auto& box : boxes) {
        const int before = box.setting(rig.settings);
        page.OnClick(box.id);
        // Every click toggles from the box's own starting value: a nonzero setting becomes 0 and a
        // zero becomes 1, and Checked then reports the new state.
        EXPECT_EQ(box.setting(rig.settings), before ? 0 : 1) << box.id;
        EXPECT_EQ(page.Checked(box.id), before == 0) << box.id;
    }
}

TEST(PreferencePages, LaserOffBlanksEveryDeviceAndLaserOnDoesNot) {
    Settings start;
    start.DISPLAY_LASER = 1;
    PlainPreferenceSheet rig(start);
    auto first = std::make_unique<RecordingDevice>();
    auto third = std::make_unique<RecordingDevice>();
    RecordingDevice& a = *first;
    RecordingDevice& c = *third;
    // Only slots 0 and 2 hold recording devices; the other slots keep what the rig put there.
    rig.devices.slots[0] = std::move(first);
    rig.devices.slots[2] = std::move(third);
    CPrefProppageOutput& page = rig.sheet.output;
    page.OnSetActive();
    EXPECT_TRUE(page.Checked(CPrefProppageOutput::kLaserOn));
    page.OnClick(CPrefProppageOutput::kLaserOn);
    EXPECT_EQ(rig.settings.DISPLAY_LASER, 0);
    EXPECT_FALSE(page.Checked(CPrefProppageOutput::kLaserOn));
    // Turning the laser off blanks each installed device once.
    EXPECT_EQ(a.blanks, 1);
    EXPECT_EQ(c.blanks, 1);
    page.OnClick(CPrefProppageOutput::kLaserOn);
    EXPECT_EQ(rig.settings.DISPLAY_LASER, 1);
    // Turning it back on does not blank again, so the count stays at 1.
    EXPECT_EQ(a.blanks, 1);
}

TEST(PreferencePages, DisplayTimerSlidersReinstallTheTimerAndGiveEveryDeviceTheRate) {
    PlainPreferenceSheet rig;
    NullLibraryLoader noLibrary;
    auto riya = std::make_unique<Device_RIYA>(0, noLibrary);
    auto other = std::make_unique<RecordingDevice>();
    const Device_RIYA& card = *riya;
    const RecordingDevice& network = *other;
    rig.devices.slots[0] = std::move(riya);
    rig.devices.slots[1] = std::move(other);
    CPrefProppageDisplayTimer& page = rig.sheet.displayTimer;
    page.OnSetActive();

    page.MoveSlider(CPrefProppageDisplayTimer::kPointsPerSecond, 30000);
    EXPECT_EQ(card.pointPeriod, 1111);  // 33333333.33 / 30000
    EXPECT_EQ(network.rate, 30000);
    // The timer is reinstalled once for each slider move that changes the rate.
    EXPECT_EQ(rig.timer.reinstalls, 1);
    EXPECT_TRUE(rig.host.messages.empty());

    // With the reinstall set to fail, the frame-timer value is still written, and the host is
    // given the message.
    rig.timer.fail = true;
    page.MoveSlider(CPrefProppageDisplayTimer::kFrameTimer, 300);
    EXPECT_EQ(rig.settings.FRAME_DISPLAY_TIMER_VALUE, 300);
    EXPECT_EQ(rig.host.messages, std::vector<std::string>{"Preferences: Can't re-install DISPLAY_TIMER."});
}

TEST(PreferencePages, ColorModesAndBeamSwitches) {
    Settings start;
    start.COLOR_MODE = 5;
    PlainPreferenceSheet rig(start);
    rig.sheet.ShowPage(2);
    rig.sheet.ShowPage(4);
    // colorMode shows the configured 5 once page 2 has been shown and loaded.
    EXPECT_EQ(rig.sheet.color.colorMode, 5);
    EXPECT_TRUE(rig.sheet.color.OnClick(1156));
    // Control 1156 writes mode 2 to both the setting and the page, and an id the page does not
    // handle returns false.
    EXPECT_EQ(rig.settings.COLOR_MODE, 2);
    EXPECT_EQ(rig.sheet.color.colorMode, 2);
    EXPECT_FALSE(rig.sheet.color.OnClick(1999));

    CPrefProppageBeamView& beam = rig.sheet.beamView;
    beam.OnClick(CPrefProppageBeamView::kPoints);
    beam.OnClick(CPrefProppageBeamView::kBeamOn2);
    // The point and normal buttons switch BEAM_MODE between 1 and 0, independently of the second
    // beam's on switch.
    EXPECT_EQ(rig.settings.BEAM_MODE, 1);
    EXPECT_EQ(rig.settings.BEAM_ON_2, 1);
    beam.OnClick(CPrefProppageBeamView::kNormal);
    beam.OnClick(CPrefProppageBeamView::kInvertX1);
    EXPECT_EQ(rig.settings.BEAM_MODE, 0);
    EXPECT_EQ(rig.settings.BEAM_INVERT_X1, 1);
    EXPECT_TRUE(beam.invertX1);
}

TEST(PreferencePages, LiveControlDragSpeedAndTheDirectoryCutWithoutSplittingACharacter) {
    PlainPreferenceSheet rig;
    CPrefProppageLiveControl& page = rig.sheet.liveControl;
    page.OnSetActive();
    page.SetDragSpeed(9);
    // The drag speed is held to 1..7: 9 is stored as 7 and 0 as 1.
    EXPECT_EQ(rig.settings.DRAG_SPEED, 7);
    page.SetDragSpeed(0);
    EXPECT_EQ(rig.settings.DRAG_SPEED, 1);

    EXPECT_EQ(page.SetContentDirectory("/shows/"), "/shows/");
    EXPECT_EQ(rig.settings.CONTENT_DIRECTORY_NAME, "/shows/");
    const std::string longName(250, 'd');
    // The directory name is cut to 199 bytes: 250 'd's keep 199.
    EXPECT_EQ(page.SetContentDirectory(longName), std::string(199, 'd'));
    EXPECT_EQ(rig.settings.CONTENT_DIRECTORY_NAME.size(), 199u);
    // A character is never cut in half.
    const std::string accented = std::string(198, 'd') + "\xC3\xA9";
    // 198 bytes plus one two-byte character make 200 bytes, and the 199-byte limit falls inside
    // that character, so the whole character is dropped, leaving 198.
    EXPECT_EQ(page.SetContentDirectory(accented), std::string(198, 'd'));
}

TEST(PreferencePages, RecordFramesAbove1000AreRefused) {
    PlainPreferenceSheet rig;
    CPrefProppageIldaRecording& page = rig.sheet.ildaRecording;
    page.OnSetActive();
    // A fresh rig's RECORD_FRAMES_TO_WRITE loads as the text 350.
    EXPECT_EQ(page.framesText, "350");
    const struct {
        const char* typed;
        const char* shown;
        int stored;
    } cases[] = {
        {"1000", "1000", 1000},
        {"1001", "1000", 1000},
        {"99999999999999", "1000", 1000},
        {"12x", "1000", 1000},
        {"", "", 1000},  // the operator is typing
        {"0", "0", 0},
        {"0007", "0007", 7},
    };
    // The rows run in order on one page: the empty row shows nothing and stores nothing, so its
    // 1000 is what the row before left; "0007" is shown as typed but stored as 7.
    for (const auto& c : cases) {
        EXPECT_EQ(page.OnChangeFrames(c.typed), c.shown) << '"' << c.typed << '"';
        EXPECT_EQ(rig.settings.RECORD_FRAMES_TO_WRITE, c.stored) << '"' << c.typed << '"';
    }

    // The first click sets the palette type to 3; kWorld and kEye select view types 0 and 1.
    page.OnClick(1177);
    page.OnClick(CPrefProppageIldaRecording::kWorld);
    EXPECT_EQ(rig.settings.RECORD_PALETTE_TYPE, 3);
    EXPECT_EQ(rig.settings.RECORD_VIEW_TYPE, 0);
    page.OnClick(CPrefProppageIldaRecording::kEye);
    EXPECT_EQ(rig.settings.RECORD_VIEW_TYPE, 1);
    EXPECT_FALSE(page.OnClick(1999));
}

TEST(PreferencePages, ComSettingsShowAClosedPortAndApplyTheChoice) {
    PlainPreferenceSheet rig;
    CPrefProppageComSettings& page = rig.sheet.comSettings;
    page.OnSetActive();
    // A closed port reads back as 9600, 8 bits, no parity, 1 bit, hardware.
    EXPECT_EQ(page.choice.baudRate, 2);
    EXPECT_EQ(page.choice.dataBits, 3);
    EXPECT_EQ(page.choice.handshake, 2);
    EXPECT_FALSE(page.enabled);
    // The port and baud buttons are numbered up from kPort1 and kBaud1, so an offset picks the
    // choice index: +1 gives port 1 and +8 gives baud 8.
    EXPECT_TRUE(page.OnClick(CPrefProppageComSettings::kPort1 + 1));
    EXPECT_TRUE(page.OnClick(CPrefProppageComSettings::kBaud1 + 8));
    EXPECT_EQ(page.choice.port, 1);
    EXPECT_EQ(page.choice.baudRate, 8);
    // Enabling writes USE_SERIAL_PORT only; the port receives nothing until kApply is clicked.
    EXPECT_TRUE(page.OnClick(CPrefProppageComSettings::kEnabled));
    EXPECT_EQ(rig.settings.USE_SERIAL_PORT, 1);
    EXPECT_EQ(rig.port.applies, 0);
    EXPECT_TRUE(page.OnClick(CPrefProppageComSettings::kApply));
    EXPECT_EQ(rig.port.applies, 1);
    // kBaud1 + 9 is refused, so the baud choices end at kBaud1 + 8.
    EXPECT_FALSE(page.OnClick(CPrefProppageComSettings::kBaud1 + 9));
}

}  // namespace
}  // namespace vyr
