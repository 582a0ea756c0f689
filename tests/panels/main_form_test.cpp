/*
 * Tests the main form, the motion keys and the per-tick stepping of each track's command over a
 * four-slot track list. The form keeps FormValues in step with the focused slot's track, and its
 * boxes, sliders, radios and step keys write back into that track. Motion keys fill a shared
 * TrackCommand record and copy it into each track whose effects box is set; TrackManipulator later
 * steps those commands once per display tick. Run offers a command id to the form first and to the
 * motion keys second. The fixture loads slot 1, arms it, and counts form refreshes and motion
 * draws.
 */
#include "panels/main_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "panels/motion_commands.h"
#include "render/palettes.h"
#include "render/play_state.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

// The log file accumulates, so this asks whether the line appeared at any time during the test.
bool Logged(const test::TempHome& home, const std::string& line) {
    const std::vector<std::string> lines = home.LogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The form, the motion keys and the per-tick stepping over four slots, with
// slot 1 loaded, armed and receiving the motion keys.
class FormTest : public ::testing::Test {
protected:
    // Arming slot 1 also sets its effects box, as
    // CtrlOneDisarmsClearingEffectsAndArmsAgainSettingThem shows, so motion keys reach slot 1 by
    // default.
    FormTest() {
        Load(1);
        form_.SetTrackArmState(1, 1);
    }

    // A new track starts at full colour factor so fades have a known start. Loading into an
    // occupied slot replaces its track, and the returned reference is only valid until then.
    Track& Load(int slot) {
        auto track = std::make_unique<Track>();
        track->trackType = kTrackFrameSequence;
        track->settings.colorFactor = 1.0f;
        Track& loaded = *track;
        tracks_.SetTrack(slot, std::move(track));
        return loaded;
    }
    // Dereferences without a check, so tests call it only for loaded slots.
    Track& Slot(int slot) { return *tracks_.GetTrack(slot); }

    // One display tick's stepping of every track's command.
    void Tick() {
        for (int slot = 1; slot <= TrackList::kSlots; ++slot) {
            Track* track = tracks_.GetTrack(slot);
            if (track == nullptr) continue;
            state_.currentTrackNumber = static_cast<std::int16_t>(slot);
            state_.camera = track->camera;
            state_.settings = track->settings;
            manipulator_.StepTrackCommand(*track);
        }
    }

    // The || stops at the first handler that claims the id; false means neither knew the command.
    bool Run(int command) { return form_.OnCommand(command) || motion_.OnCommand(command); }

    test::TempHome home_;
    Settings settings_;
    TrackList tracks_;
    FormValues values_;
    PlayState state_;
    int refreshes_ = 0;
    struct RefreshCounter final : FormObserver {
        explicit RefreshCounter(int& counter) : count(counter) {}
        void OnFormChanged() override { ++count; }
        int& count;
    } refreshCounter_{refreshes_};
    // refreshCounter_ is declared before the form so the observer pointer refers to a built
    // object. The motion keys write into state_.command, the shared record, and report draws
    // through the lambda.
    MainForm form_{tracks_, settings_, values_, nullptr, &refreshCounter_};
    MotionCommands motion_{tracks_, settings_, values_.trackEffects, state_.command, [this] { ++draws_; }};
    TrackManipulator manipulator_{tracks_, state_.currentTrackNumber, state_.camera, state_.settings,
                                  values_.rotateAboutZero};
    int draws_ = 0;
};

// The constructor's arming set the effects box; toggling it off leaves no track to copy into. The
// key then fills only the shared record, and a tick leaves slot 1's camera at its default.
TEST_F(FormTest, MotionKeysWithoutAnEffectTrackFillOnlyTheSharedRecord) {
    Run(kIdTrackEffects1);
    ASSERT_EQ(values_.trackEffects[0], 0);
    EXPECT_TRUE(Run(30103));
    EXPECT_EQ(state_.command.code, kCommandRotateFrom);
    EXPECT_EQ(state_.command.rotationAxis, 1);
    EXPECT_FLOAT_EQ(state_.command.rotationStep, -5.0f);
    EXPECT_EQ(state_.command.frameCount, 1);
    EXPECT_TRUE(Slot(1).manipulation.IsEmpty());
    Tick();
    EXPECT_EQ(Slot(1).camera, Camera{});
}

// A six-frame rotation has one tick taken, leaving 5. A zoom key takes its place and parks the
// rotation in nextManipulation without drawing.
TEST_F(FormTest, AKeyInterruptsAScriptedRotationWhichResumesWithItsRemainingCount) {
    Track& track = Slot(1);
    TrackCommand rotation;
    rotation.code = kCommandRotateAt;
    rotation.rotationAxis = 1;
    rotation.rotationStep = 2.0f;
    rotation.frameCount = 6;
    track.manipulation = rotation;
    Tick();
    ASSERT_EQ(track.manipulation.frameCount, 5);
    const Vec3 atBeforeKey = track.camera.atPoint;

    Run(kCmdZoomIn);
    EXPECT_EQ(track.manipulation.code, kCommandZoom);
    EXPECT_EQ(track.nextManipulation.code, kCommandRotateAt);
    EXPECT_EQ(draws_, 0);  // zooms wait for the tick

    // Zoom moves the from point toward the fixed at point, so the distance drops from 80000 to
    // 79000 while atPoint stays put. The parked rotation returns with its count of 5 untouched by
    // the zoom's tick.
    Tick();  // the zoom's one step; the rotation comes back at the end of the tick
    const Vec3 d{track.camera.atPoint.x - track.camera.fromPoint.x, track.camera.atPoint.y - track.camera.fromPoint.y,
                 track.camera.atPoint.z - track.camera.fromPoint.z};
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 80000.0f - 1000.0f, 1.0f);
    EXPECT_EQ(track.camera.atPoint, atBeforeKey);
    EXPECT_EQ(track.manipulation.code, kCommandRotateAt);
    EXPECT_EQ(track.manipulation.frameCount, 5);
    EXPECT_TRUE(track.nextManipulation.IsEmpty());

    Tick();
    EXPECT_EQ(track.manipulation.frameCount, 4);
    EXPECT_NE(track.camera.atPoint, atBeforeKey);
}

// Disarming clears the effects box as well; arming sets both boxes again.
TEST_F(FormTest, CtrlOneDisarmsClearingEffectsAndArmsAgainSettingThem) {
    ASSERT_TRUE(Slot(1).settings.Armed());
    Run(kIdTrackArm1);
    EXPECT_FALSE(Slot(1).settings.Armed());
    EXPECT_EQ(values_.trackArm[0], 0);
    EXPECT_EQ(values_.trackEffects[0], 0);
    Run(kIdTrackArm1);
    EXPECT_TRUE(Slot(1).settings.Armed());
    EXPECT_EQ(values_.trackArm[0], 1);
    EXPECT_EQ(values_.trackEffects[0], 1);

    // kIdTrackArm1 + 2 addresses slot 3, which is empty, so the box stays 0 and a line is logged.
    Run(kIdTrackArm1 + 2);  // slot 3 is empty
    EXPECT_TRUE(Logged(home_, "SetTrackArmState(): NULL Track pointer track 3"));
    EXPECT_EQ(values_.trackArm[2], 0);
}

// The display box fades in (direction 0) towards 1.0 and then out (direction 1) towards 0.0. Both
// use NUMBER_FADE_IN_FRAMES, 4, not the fade-out count of 9, and reach the end exactly on the
// fourth tick. The 50-frame hold is dropped, not parked.
TEST_F(FormTest, ShiftOneFadesInAndOutOverTheFadeInCount) {
    settings_.NUMBER_FADE_IN_FRAMES = 4;
    settings_.NUMBER_FADE_OUT_FRAMES = 9;
    Track& track = Slot(1);
    track.settings.colorFactor = 0.0f;
    TrackCommand running;
    running.code = kCommandHold;
    running.frameCount = 50;
    track.manipulation = running;

    for (const auto& [direction, end] : {std::pair{0, 1.0f}, std::pair{1, 0.0f}}) {
        Run(kIdTrackDisplay1);
        // The box replaces the running command; it never waits for it.
        EXPECT_TRUE(track.nextManipulation.IsEmpty());
        EXPECT_EQ(values_.trackDisplay[0], direction == 0 ? 1 : 0);
        EXPECT_EQ(track.manipulation.code, kCommandFade);
        EXPECT_EQ(track.manipulation.fadeDirection, direction);
        EXPECT_EQ(track.manipulation.frameCount, 4);
        for (int tick = 1; tick <= 3; ++tick) {
            Tick();
            EXPECT_NE(track.settings.colorFactor, end) << tick;
        }
        Tick();
        EXPECT_EQ(track.settings.colorFactor, end);
        EXPECT_EQ(track.manipulation.frameCount, 0);
    }
    // Slot 4 has no track, so only its display box toggles.
    Run(kIdTrackDisplay1 + 3);  // an empty slot: only the box changes
    EXPECT_EQ(values_.trackDisplay[3], 1);
}

// Delay moves in steps of 200 within 0..10000, and a step that would cross a limit is refused
// rather than clamped: 9801 stays 9801 and 100 stays 100, while 9800 reaches 10000 and 200 reaches
// 0. trackDelay starts at -7 so an update of the form is visible; it is checked only when the
// delay changed.
TEST_F(FormTest, DelayStepsStopAtTheirLimits) {
    struct Case {
        int command;
        std::int32_t from;
        std::int32_t to;
    };
    for (const Case& c : {Case{kCmdIncreaseDelay, 9800, 10000}, Case{kCmdIncreaseDelay, 10000, 10000},
                          Case{kCmdIncreaseDelay, 9801, 9801}, Case{kCmdDecreaseDelay, 100, 100},
                          Case{kCmdDecreaseDelay, 200, 0}, Case{kCmdDecreaseDelay, 10000, 9800}}) {
        Slot(1).settings.delay = c.from;
        values_.trackDelay = -7;
        Run(c.command);
        EXPECT_EQ(Slot(1).settings.delay, c.to) << c.command << " from " << c.from;
        if (c.to != c.from) {
            EXPECT_EQ(values_.trackDelay, c.to);
        }
    }
}

// These steps start from the form's value, not the track's, and move by 1 within 0..100 for frame
// repeat and blanking delay and 1..100 for scale. The track ends with the last changed value of
// each field, 4, 19 and 51; the final scale case leaves 1 unchanged, and the track keeps 51, so a
// refused step writes nothing.
TEST_F(FormTest, FormValueStepsStartFromTheFormAndStopAtTheirLimits) {
    struct Case {
        int command;
        std::int32_t FormValues::*value;
        std::int32_t from;
        std::int32_t to;
    };
    const Case cases[] = {
        {kCmdIncreaseFrameRepeat, &FormValues::frameRepeat, 99, 100},
        {kCmdIncreaseFrameRepeat, &FormValues::frameRepeat, 100, 100},
        {kCmdDecreaseFrameRepeat, &FormValues::frameRepeat, 0, 0},
        {kCmdDecreaseFrameRepeat, &FormValues::frameRepeat, 5, 4},
        {kCmdIncreaseBlankingDelay, &FormValues::blankingDelay, 100, 100},
        {kCmdDecreaseBlankingDelay, &FormValues::blankingDelay, 0, 0},
        {kCmdDecreaseBlankingDelay, &FormValues::blankingDelay, 20, 19},
        {kCmdIncreaseTrackScale, &FormValues::trackScale, 100, 100},
        {kCmdIncreaseTrackScale, &FormValues::trackScale, 50, 51},
        {kCmdDecreaseTrackScale, &FormValues::trackScale, 1, 1},
    };
    for (const Case& c : cases) {
        values_.*c.value = c.from;
        Run(c.command);
        EXPECT_EQ(values_.*c.value, c.to) << c.command << " from " << c.from;
    }
    EXPECT_EQ(Slot(1).settings.frameRepeat, 4);
    EXPECT_EQ(Slot(1).settings.blankingDelay, 19);
    EXPECT_EQ(Slot(1).settings.trackScale, 51);
}

TEST_F(FormTest, FocusedStepsOnAnEmptySlotOnlyLog) {
    const std::pair<int, const char*> cases[] = {
        {kCmdIncreaseDelay, "OnDisplayIncreaseDelay(): NULL Track pointer."},
        {kCmdDecreaseDelay, "OnDisplayDecreaseDelay(): NULL Track pointer."},
        {kCmdIncreaseFrameRepeat, "OnDisplayIncreaseFocusRepeat(): NULL Track pointer."},
        {kCmdDecreaseFrameRepeat, "OnDisplayDecreaseFocusRepeat(): NULL Track pointer."},
        {kCmdIncreaseBlankingDelay, "OnDisplayIncreaseBlankingDelay(): NULL Track pointer."},
        {kCmdDecreaseBlankingDelay, "OnDisplayDecreaseBlankingDelay(): NULL Track pointer."},
        {kCmdIncreaseTrackScale, "OnDisplayIncreaseTrackScale(): NULL Track pointer."},
        {kCmdDecreaseTrackScale, "OnDisplayDecreaseTrackScale(): NULL Track pointer."},
        {kCmdResetCamera, "OnButtonReset(): NULL Track pointer."},
    };
    // kIdTrackFocus1 + 1 focuses slot 2, which is empty. Each step must still report itself
    // handled, log its own line and leave the form's values alone.
    Run(kIdTrackFocus1 + 1);
    const FormValues before = values_;
    for (const auto& [command, text] : cases) {
        EXPECT_TRUE(Run(command));
        EXPECT_TRUE(Logged(home_, text)) << text;
    }
    EXPECT_EQ(values_.frameRepeat, before.frameRepeat);
    EXPECT_EQ(values_.trackScale, before.trackScale);
    EXPECT_EQ(values_.blankingDelay, before.blankingDelay);
}

// Unlike the delay, these steps clamp to their limits: MOVE_INCREMENT goes from 9950 to 10000 and
// from 50 to 1. The rotate increment stays within 1..90 and the laser scale within 1..100. Values
// set beyond the range stay as they are in the direction that would overflow.
TEST_F(FormTest, SettingsStepsStopAtTheirLimits) {
    struct Case {
        int command;
        std::int32_t Settings::*setting;
        std::int32_t from;
        std::int32_t to;
    };
    const Case cases[] = {
        {30380, &Settings::ROTATE_INCREMENT, 89, 90},     {30380, &Settings::ROTATE_INCREMENT, 90, 90},
        {30381, &Settings::ROTATE_INCREMENT, 2, 1},       {30381, &Settings::ROTATE_INCREMENT, 1, 1},
        {30360, &Settings::MOVE_INCREMENT, 9900, 10000},  {30360, &Settings::MOVE_INCREMENT, 10000, 10000},
        {30360, &Settings::MOVE_INCREMENT, 9950, 10000},  {30361, &Settings::MOVE_INCREMENT, 50, 1},
        {30361, &Settings::MOVE_INCREMENT, 1, 1},         {30370, &Settings::ZOOM_INCREMENT, 10000, 10000},
        {30371, &Settings::ZOOM_INCREMENT, 1, 1},         {30370, &Settings::ZOOM_INCREMENT, 7, 8},
        {30400, &Settings::currentLaserScale, 100, 100},  {30401, &Settings::currentLaserScale, 1, 1},
        {30401, &Settings::currentLaserScale, 50, 49},
        // Configured far outside the range: left alone in that direction, no wrap.
        {30360, &Settings::MOVE_INCREMENT, std::numeric_limits<std::int32_t>::max(),
         std::numeric_limits<std::int32_t>::max()},
        {30361, &Settings::MOVE_INCREMENT, std::numeric_limits<std::int32_t>::min(),
         std::numeric_limits<std::int32_t>::min()},
    };
    for (const Case& c : cases) {
        settings_.*c.setting = c.from;
        EXPECT_TRUE(Run(c.command));
        EXPECT_EQ(settings_.*c.setting, c.to) << c.command << " from " << c.from;
    }
    // The scale keys move only currentLaserScale; LASER_SCALE keeps its configured value.
    EXPECT_EQ(settings_.LASER_SCALE, 50);  // only the working value moves
}

// Every motion record lasts one frame with skipOnce 0, and rotations take their step from
// ROTATE_INCREMENT, signed by direction. The move cases expect axis 2 and step -7, the values left
// by the last rotation case, so a move writes only its own fields of the shared record. Only the
// rotate-both and move commands draw at once.
TEST_F(FormTest, MotionCommandsFillTheRecordAndDrawOnlyTheMoves) {
    settings_.ROTATE_INCREMENT = 7;
    settings_.MOVE_INCREMENT = 300;
    settings_.ZOOM_INCREMENT = 40;
    struct Case {
        int command;
        std::int32_t code;
        std::int32_t axis;
        float rotation;
        Vec3 move;
        bool draws;
    };
    const Case cases[] = {
        {30100, kCommandRotateFrom, 0, 7, {}, false},  {30101, kCommandRotateFrom, 0, -7, {}, false},
        {30104, kCommandRotateFrom, 2, 7, {}, false},  {30105, kCommandRotateFrom, 2, -7, {}, false},
        {30110, kCommandRotateBoth, 0, -7, {}, true},  {30111, kCommandRotateBoth, 0, 7, {}, true},
        {30112, kCommandRotateBoth, 1, 7, {}, true},   {30113, kCommandRotateBoth, 1, -7, {}, true},
        {30114, kCommandRotateBoth, 2, 7, {}, true},   {30115, kCommandRotateBoth, 2, -7, {}, true},
        {30200, kCommandMoveFrom, 2, -7, {300, 0, 0}, true},  {30203, kCommandMoveFrom, 2, -7, {0, -300, 0}, true},
        {30215, kCommandMoveAt, 2, -7, {0, 0, -300}, true},   {30212, kCommandMoveAt, 2, -7, {0, 300, 0}, true},
        {30421, kCommandMoveForward, 2, -7, {-300, 0, 0}, true},
    };
    for (const Case& c : cases) {
        const int drawsBefore = draws_;
        Slot(1).manipulation = TrackCommand{};
        ASSERT_TRUE(Run(c.command));
        const TrackCommand& sent = Slot(1).manipulation;
        EXPECT_EQ(sent.code, c.code) << c.command;
        EXPECT_EQ(sent.frameCount, 1) << c.command;
        EXPECT_EQ(sent.skipOnce, 0) << c.command;
        EXPECT_EQ(sent.rotationAxis, c.axis) << c.command;
        EXPECT_FLOAT_EQ(sent.rotationStep, c.rotation) << c.command;
        // The move vector is checked only for codes ordered at or after kCommandMoveForward, which
        // are the move cases here.
        if (c.code >= kCommandMoveForward) {
            EXPECT_EQ((Vec3{sent.moveX, sent.moveY, sent.moveZ}), c.move) << c.command;
        }
        EXPECT_EQ(draws_ - drawsBefore, c.draws ? 1 : 0) << c.command;
    }
    // A zoom-out key records direction 1 and takes its step from ZOOM_INCREMENT, 40.
    Run(kCmdZoomOut);
    EXPECT_EQ(Slot(1).manipulation.zoomDirection, 1);
    EXPECT_FLOAT_EQ(Slot(1).manipulation.zoomStep, 40.0f);
    EXPECT_FALSE(Run(30106));
    EXPECT_FALSE(Run(30216));
}

// Slot 4's box is set but the slot is empty, so copying into effect tracks must skip empty slots.
// Slot 2 is loaded but its box is clear, so it keeps an empty command.
TEST_F(FormTest, MotionKeysGoToEveryEffectTrackAndOnlyThose) {
    Load(2);
    Load(3);
    values_.trackEffects = {1, 0, 1, 1};  // slot 4 is empty
    Run(30102);
    EXPECT_EQ(Slot(1).manipulation.code, kCommandRotateFrom);
    EXPECT_TRUE(Slot(2).manipulation.IsEmpty());
    EXPECT_EQ(Slot(3).manipulation.code, kCommandRotateFrom);
}

// Colour balance shows as a whole percentage, cut rather than rounded: 0.257 becomes 25. The
// camera angle is cut the same way, so 60.9 becomes 60.
TEST_F(FormTest, FocusingLoadsTheFormFromTheTrack) {
    Track& track = Load(3);
    track.settings.palette = PaletteByNumber(kPaletteIlda);
    track.settings.delay = 1400;
    track.settings.frameRepeat = -1;
    track.settings.blankingDelay = 7;
    track.settings.trackScale = 64;
    track.settings.colorBalance = {0.5f, 0.257f, 1.0f};
    track.settings.displayFlags |= TrackSettings::kPointsMode;
    track.settings.beamView = 1;
    track.camera.cameraAngle = 60.9f;
    Run(kIdTrackFocus1 + 2);
    EXPECT_EQ(values_.focus, 2);
    EXPECT_EQ(values_.paletteIndex, kPaletteIlda);
    EXPECT_EQ(values_.trackDelay, 1400);
    EXPECT_EQ(values_.frameRepeat, -1);
    EXPECT_EQ(values_.blankingDelay, 7);
    EXPECT_EQ(values_.trackScale, 64);
    EXPECT_EQ(values_.red, 50);
    EXPECT_EQ(values_.green, 25);
    EXPECT_EQ(values_.blue, 100);
    EXPECT_EQ(values_.cameraAngle, 60);
    EXPECT_TRUE(values_.pointsOnly);
    EXPECT_TRUE(values_.beamView);
    EXPECT_FALSE(values_.reverse);

    // Values far outside any slider's reach are held at the i32 limits.
    track.settings.colorBalance[0] = 1.0e30f;
    track.camera.cameraAngle = std::nanf("");
    Run(kIdTrackFocus1 + 2);
    EXPECT_EQ(values_.red, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(values_.cameraAngle, 0);
}

// A slider write returns true only for ids that are sliders; kIdRedEdit is not one.
TEST_F(FormTest, SlidersWriteIntoTheFocusedTrackOrOnlyIntoTheFormWhenItsSlotIsEmpty) {
    Track& track = Slot(1);
    EXPECT_TRUE(form_.SetSliderValue(kIdGreenSlider, 40));
    EXPECT_FLOAT_EQ(track.settings.colorBalance[1], 0.4f);
    EXPECT_TRUE(form_.SetSliderValue(kIdCameraAngleSlider, 500));  // held within 45..170
    EXPECT_EQ(values_.cameraAngle, 170);
    EXPECT_FLOAT_EQ(track.camera.cameraAngle, 170.0f);
    form_.SetSliderValue(kIdTrackDelaySlider, 2400);
    EXPECT_EQ(track.settings.delay, 2400);
    EXPECT_FALSE(form_.SetSliderValue(kIdRedEdit, 3));

    // With empty slot 2 focused, slider writes change only the form: minimum scale 1 and minimum
    // repeat -1 reach the form while slot 1's track keeps its values.
    Run(kIdTrackFocus1 + 1);  // slot 2 is empty
    const TrackSettings before = track.settings;
    for (const FormSlider& slider : kFormSliders) form_.SetSliderValue(slider.id, slider.minimum);
    EXPECT_EQ(values_.trackScale, 1);
    EXPECT_EQ(values_.frameRepeat, -1);
    EXPECT_EQ(track.settings.trackScale, before.trackScale);
    EXPECT_EQ(track.settings.colorBalance, before.colorBalance);
}

// After the list is deleted, every focused-slot command still reports handled without touching a
// track, and the palette radio still updates the form.
TEST_F(FormTest, ATrackReplacedOrRemovedSinceFocusingIsNeverTouched) {
    Run(kIdTrackFocus1);
    tracks_.DeleteTrackList();
    form_.SetSliderValue(kIdTrackScaleSlider, 30);
    const int commands[] = {kIdPointsOnly,   kIdReverse,      kIdBeamView,  kCmdIncreaseDelay,
                            kCmdIncreaseTrackScale, kCmdResetCamera, kIdPaletteX29};
    for (int command : commands) {
        EXPECT_TRUE(Run(command));
    }
    EXPECT_EQ(values_.paletteIndex, kPaletteX29);

    // A new load into the focused slot gets what the form does from then on.
    Track& fresh = Load(1);
    form_.SetSliderValue(kIdTrackScaleSlider, 33);
    EXPECT_EQ(fresh.settings.trackScale, 33);
}

// Points-only mode shares the display flags with arming, and toggling it must leave the track
// armed. Reverse is a toggle that treats any value but 1 as off.
TEST_F(FormTest, CheckBoxesAndPaletteRadiosChangeTheFocusedTrack) {
    Track& track = Slot(1);
    Run(kIdPointsOnly);
    EXPECT_TRUE(track.settings.PointsMode());
    EXPECT_TRUE(track.settings.Armed());
    EXPECT_TRUE(values_.pointsOnly);
    Run(kIdPointsOnly);
    EXPECT_FALSE(track.settings.PointsMode());
    track.settings.reverse = 5;  // anything but 1 turns on
    Run(kIdReverse);
    EXPECT_EQ(track.settings.reverse, 1);
    EXPECT_TRUE(values_.reverse);
    Run(kIdBeamView);
    EXPECT_EQ(track.settings.beamView, 1);
    Run(kIdBeamView);
    EXPECT_EQ(track.settings.beamView, 0);
    // Each palette radio sets both the form's index and the track's palette from the same number.
    for (const auto& [id, palette] : {std::pair{kIdPaletteX29, kPaletteX29}, std::pair{kIdPaletteIlda, kPaletteIlda},
                                      std::pair{kIdPaletteLaserIllusions, kPaletteLaserIllusions},
                                      std::pair{kIdPalettePangolin, kPalettePangolin}}) {
        Run(id);
        EXPECT_EQ(values_.paletteIndex, palette);
        EXPECT_EQ(track.settings.palette, PaletteByNumber(palette));
    }
    // The rotate-about-zero boxes toggle per slot even for empty slot 4, since the manipulator
    // reads them from the form's values.
    Run(kIdRotateAboutZero1 + 3);
    EXPECT_EQ(values_.rotateAboutZero[3], 1);
    Run(kIdRotateAboutZero1 + 3);
    EXPECT_EQ(values_.rotateAboutZero[3], 0);
}

// The camera returns to its defaults, shown on the form as angle 45, while colour balance, delay
// and blanking delay are kept.
TEST_F(FormTest, CtrlUResetsOnlyTheCamera) {
    Track& track = Slot(1);
    track.camera.fromPoint = {10, 20, 30};
    track.camera.atPoint = {1, 2, 3};
    track.camera.upVector = {1, 0, 0};
    track.camera.cameraAngle = 99;
    track.settings.colorBalance = {0.2f, 0.3f, 0.4f};
    track.settings.delay = 600;
    track.settings.blankingDelay = 9;
    values_.cameraAngle = 99;
    const TrackSettings settings = track.settings;
    Run(kCmdResetCamera);
    EXPECT_EQ(track.camera, Camera{});
    EXPECT_EQ(values_.cameraAngle, 45);
    EXPECT_EQ(track.settings.colorBalance, settings.colorBalance);
    EXPECT_EQ(track.settings.delay, 600);
    EXPECT_EQ(track.settings.blankingDelay, 9);
}

// Camera points reach the form only while Display Coordinates is on and only for the focused slot;
// each shown camera refreshes the form. Turning the box off zeroes both points.
TEST_F(FormTest, DisplayCoordinatesShowsTheFocusedTracksCameraWhileOn) {
    Camera camera;
    camera.fromPoint = {1, 2, 3};
    camera.atPoint = {4, 5, 6};
    form_.ShowCameraOf(1, camera);
    EXPECT_EQ(values_.fromPoint, Vec3{});
    Run(kIdDisplayCoordinates);
    form_.ShowCameraOf(2, camera);  // not the focused slot
    EXPECT_EQ(values_.fromPoint, Vec3{});
    const int before = refreshes_;
    form_.ShowCameraOf(1, camera);
    EXPECT_EQ(values_.fromPoint, camera.fromPoint);
    EXPECT_EQ(values_.atPoint, camera.atPoint);
    EXPECT_GT(refreshes_, before);
    Run(kIdDisplayCoordinates);
    EXPECT_FALSE(values_.displayCoordinates);
    EXPECT_EQ(values_.fromPoint, Vec3{});
    EXPECT_EQ(values_.atPoint, Vec3{});
}

// A setting changed from outside the form (a script) shows only that field,
// and only for the focused slot unless the caller asks for any slot.
TEST_F(FormTest, AChangedTrackSettingShowsItsOneFieldForTheFocusedSlot) {
    // Each case changes one setting in slots 1 and 2, then checks that only the matching form
    // fields change. 0.755 shows as 75 because the conversion cuts the fraction.
    struct Case {
        FormField field;
        void (*change)(TrackSettings&);
        std::vector<int> (*shown)(const FormValues&);
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {FormField::kDelay, [](TrackSettings& s) { s.delay = 600; },
         [](const FormValues& v) { return std::vector<int>{v.trackDelay}; }, {600}},
        {FormField::kBlankingDelay, [](TrackSettings& s) { s.blankingDelay = 9; },
         [](const FormValues& v) { return std::vector<int>{v.blankingDelay}; }, {9}},
        {FormField::kScale, [](TrackSettings& s) { s.trackScale = 40; },
         [](const FormValues& v) { return std::vector<int>{v.trackScale}; }, {40}},
        {FormField::kPointsOnly, [](TrackSettings& s) { s.displayFlags = 0x11; },
         [](const FormValues& v) { return std::vector<int>{v.pointsOnly}; }, {1}},
        {FormField::kColourBalance, [](TrackSettings& s) { s.colorBalance = {0.25f, 0.5f, 0.755f}; },
         [](const FormValues& v) { return std::vector<int>{v.red, v.green, v.blue}; }, {25, 50, 75}},
        {FormField::kFrameRepeat, [](TrackSettings& s) { s.frameRepeat = -1; },
         [](const FormValues& v) { return std::vector<int>{v.frameRepeat}; }, {-1}},
        {FormField::kBeamView, [](TrackSettings& s) { s.beamView = 1; },
         [](const FormValues& v) { return std::vector<int>{v.beamView}; }, {1}},
        {FormField::kReverse, [](TrackSettings& s) { s.reverse = 1; },
         [](const FormValues& v) { return std::vector<int>{v.reverse}; }, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.field));
        // Reloading both slots gives each case fresh tracks, so earlier changes do not carry over.
        Load(1);
        Load(2);
        values_ = FormValues{};
        values_.cameraAngle = 99;  // not the track's: no other field is copied
        const FormValues before = values_;
        c.change(Slot(2).settings);
        c.change(Slot(1).settings);

        int refreshes = refreshes_;
        // Slot 2 is not focused, so the form neither changes nor refreshes.
        form_.ShowTrack(2, c.field);  // slot 1 has the focus
        EXPECT_EQ(c.shown(values_), c.shown(before));
        EXPECT_EQ(refreshes_, refreshes);

        form_.ShowTrack(1, c.field);
        EXPECT_EQ(c.shown(values_), c.expected);
        EXPECT_EQ(values_.cameraAngle, 99);
        EXPECT_EQ(refreshes_, refreshes + 1);

        values_ = before;
        refreshes = refreshes_;
        // This variant copies from any slot without moving the focus, which stays at the 0 of the
        // fresh FormValues.
        form_.ShowTrackWhateverTheFocus(2, c.field);
        EXPECT_EQ(c.shown(values_), c.expected);
        EXPECT_EQ(values_.focus, 0);
        EXPECT_EQ(refreshes_, refreshes + 1);

        // An empty slot has nothing to show.
        values_ = before;
        // The refresh count stays at one above the mark, so an empty slot neither copies nor
        // refreshes.
        form_.ShowTrackWhateverTheFocus(3, c.field);
        EXPECT_EQ(c.shown(values_), c.shown(before));
        EXPECT_EQ(refreshes_, refreshes + 1);
    }
}

// Ids that have a described key return its text; 30110 is handled by the motion keys but has no
// text, so it returns an empty string.
TEST(OperatorKeyPrompts, TheDescribedKeysCarryTheirTexts) {
    EXPECT_EQ(CommandPrompt(30101), "Do negative rotation about the X axis.");
    EXPECT_EQ(CommandPrompt(30104), "Do positive rotation about the Z axis.");
    EXPECT_EQ(CommandPrompt(30301), "Zoom out.");
    EXPECT_EQ(CommandPrompt(30311), "Decrease the amount of delay between points.");
    EXPECT_EQ(CommandPrompt(30321), "Reset image orientation to default value.");
    EXPECT_EQ(CommandPrompt(30110), "");
}

}  // namespace
}  // namespace vyr
