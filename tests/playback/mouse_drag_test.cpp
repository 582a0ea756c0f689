#include "playback/mouse_drag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "support/temp_home.h"

namespace vyr {
namespace {

constexpr float kPi = 3.14159265359f;

// The from point's angle about Y seen from the at point, in degrees (0 on +Z,
// -90 on -X).
float YawOf(const Camera& camera) {
    return std::atan2(camera.fromPoint.x - camera.atPoint.x, camera.fromPoint.z - camera.atPoint.z) * 180.0f / kPi;
}

// Four slots, slots 1..3 loaded; slot 1 and 3 follow the mouse. The preview
// is 400 pixels wide, from x = 100 to 500 and y = 6 to 300.
class MouseDragTest : public ::testing::Test {
protected:
    MouseDragTest() {
        for (int slot = 1; slot <= 3; ++slot) tracks_.SetTrack(slot, std::make_unique<Track>());
        effects_ = {1, 0, 1, 0};
        settings_.DRAG_SPEED = 4;
        settings_.DRAG_INERTIA = 50;
    }

    Track& Slot(int slot) { return *tracks_.GetTrack(slot); }

    void Press(int x, int y) { drag_.OnLButtonDown(x, y, kPreview); }

    // One display tick's share of the drag and of the tracks' commands.
    void Tick() {
        drag_.DragInertiaStep();
        for (int slot = 1; slot <= TrackList::kSlots; ++slot) {
            Track* track = tracks_.GetTrack(slot);
            if (track == nullptr) continue;
            state_.currentTrackNumber = static_cast<std::int16_t>(slot);
            state_.currentTrack = track;
            state_.camera = track->camera;
            state_.settings = track->settings;
            manipulator_.StepTrackCommand(*track);
        }
        drag_.EndOfDisplayTick();
    }

    static constexpr PreviewRect kPreview{100, 6, 500, 300};

    test::TempHome home_;
    Settings settings_;
    TrackList tracks_;
    SlotFlags effects_{};
    SlotFlags rotateAboutZero_{};
    PlayState state_;
    TrackManipulator manipulator_{tracks_, state_.currentTrackNumber, state_.camera, state_.settings, rotateAboutZero_};
    MouseDrag drag_{tracks_, settings_, effects_, state_, manipulator_};
};

TEST_F(MouseDragTest, AHundredPixelsAcrossFourHundredTurnsEffectTracksMinusNinetyAboutY) {
    Press(200, 100);
    drag_.OnMouseMove(300, 100);
    for (int slot : {1, 3}) {
        EXPECT_NEAR(Slot(slot).camera.fromPoint.x, -80000.0f, 1.0f) << slot;
        EXPECT_NEAR(Slot(slot).camera.fromPoint.z, 0.0f, 1.0f) << slot;
        EXPECT_EQ(Slot(slot).camera.atPoint, Vec3{}) << slot;
    }
    EXPECT_EQ(Slot(2).camera, Camera{});  // Track Effects off
    EXPECT_EQ(drag_.State()->moveCount, 1);

    // Each move starts again from the camera at the press: half-way back is -45 degrees.
    drag_.OnMouseMove(250, 100);
    EXPECT_NEAR(YawOf(Slot(1).camera), -45.0f, 0.01f);
    EXPECT_NEAR(drag_.State()->slots[0].rate[1], 45.0f, 0.001f);
}

TEST_F(MouseDragTest, SpeedFactorsAndVerticalTilt) {
    EXPECT_FLOAT_EQ(MouseDrag::SpeedFactor(1), 0.25f);
    EXPECT_FLOAT_EQ(MouseDrag::SpeedFactor(2), 0.33333334f);
    EXPECT_FLOAT_EQ(MouseDrag::SpeedFactor(3), 0.5f);
    EXPECT_FLOAT_EQ(MouseDrag::SpeedFactor(5), 2.0f);
    EXPECT_FLOAT_EQ(MouseDrag::SpeedFactor(7), 4.0f);
    EXPECT_FLOAT_EQ(MouseDrag::SpeedFactor(0), 1.0f);

    // From (0, 0, 80000) a downward drag tilts about X only (x0 = 0 keeps Z
    // out): 40 pixels at speed 3 is 40 / 400 * 0.5 * 360 = 18 degrees.
    settings_.DRAG_SPEED = 3;
    Press(200, 100);
    drag_.OnMouseMove(200, 140);
    const DragSlot& s = drag_.State()->slots[0];
    EXPECT_FLOAT_EQ(s.totalAngle[0], -18.0f);
    EXPECT_FLOAT_EQ(s.totalAngle[1], 0.0f);
    EXPECT_FLOAT_EQ(s.totalAngle[2], 0.0f);
    const Vec3& from = Slot(1).camera.fromPoint;
    EXPECT_NEAR(from.y, 80000.0f * std::sin(18.0f * kPi / 180.0f), 2.0f);
}

TEST_F(MouseDragTest, InertiaRunsOnOverFiftyTicksFallingInFiftieths) {
    Press(200, 100);
    drag_.OnMouseMove(210, 100);
    drag_.OnMouseMove(220, 100);  // the last move changed the angle by -9 degrees
    drag_.OnLButtonUp();
    ASSERT_TRUE(drag_.InertiaRunning());
    EXPECT_EQ(drag_.State()->inertiaTicks, 50u);

    float yaw = YawOf(Slot(1).camera);
    for (int tick = 0; tick < 50; ++tick) {
        Tick();
        const float now = YawOf(Slot(1).camera);
        EXPECT_NEAR(std::remainder(now - yaw, 360.0f), -9.0f * static_cast<float>(50 - tick) / 50.0f, 0.01f) << tick;
        yaw = now;
    }
    EXPECT_FALSE(drag_.State().has_value());
    Tick();
    EXPECT_NEAR(YawOf(Slot(1).camera), yaw, 1e-4f);
    EXPECT_EQ(Slot(2).camera, Camera{});
}

TEST_F(MouseDragTest, NoInertiaAfterAStillPointerOrWithoutInertiaOrMoves) {
    Press(200, 100);
    drag_.OnMouseMove(260, 100);
    drag_.DragRateReset();  // a rate-timer period with the pointer still
    drag_.OnLButtonUp();
    const Camera turned = Slot(1).camera;
    for (int tick = 0; tick < 50; ++tick) Tick();
    EXPECT_NEAR(YawOf(Slot(1).camera), YawOf(turned), 1e-3f);
    EXPECT_FALSE(drag_.State().has_value());

    settings_.DRAG_INERTIA = 0;
    Press(200, 100);
    drag_.OnMouseMove(260, 100);
    drag_.OnLButtonUp();
    EXPECT_FALSE(drag_.State().has_value());

    settings_.DRAG_INERTIA = -5;  // no endless spin either
    Press(200, 100);
    drag_.OnMouseMove(260, 100);
    drag_.OnLButtonUp();
    EXPECT_FALSE(drag_.State().has_value());

    settings_.DRAG_INERTIA = 50;
    Press(200, 100);
    drag_.OnLButtonUp();  // no move handled
    EXPECT_FALSE(drag_.State().has_value());
}

TEST_F(MouseDragTest, ATrackWithAWaitingCommandDoesNotFollowAndItsRunningCommandWaitsAndResumes) {
    TrackCommand waiting;
    waiting.code = kCommandHold;
    waiting.frameCount = 3;
    Slot(3).nextManipulation = waiting;

    TrackCommand running;
    running.code = kCommandRotateAt;
    running.rotationAxis = 0;
    running.rotationStep = 1.0f;
    running.frameCount = 4;
    Slot(1).manipulation = running;

    Press(200, 100);
    drag_.OnMouseMove(300, 100);
    EXPECT_EQ(Slot(3).camera, Camera{});
    EXPECT_EQ(Slot(1).nextManipulation.code, kCommandRotateAt);
    EXPECT_EQ(Slot(1).nextManipulation.frameCount, 4);
    const Camera turned = Slot(1).camera;
    drag_.OnMouseMove(200, 100);  // slot 1 now has its rotation waiting: it stays
    EXPECT_EQ(Slot(1).camera, turned);

    Tick();  // the drag's finished turn gives way to the rotation
    EXPECT_EQ(Slot(1).manipulation.code, kCommandRotateAt);
    EXPECT_EQ(Slot(1).manipulation.frameCount, 4);
    Tick();
    EXPECT_EQ(Slot(1).manipulation.frameCount, 3);
}

TEST_F(MouseDragTest, PressesAndMovesOutsideThePreviewAreIgnored) {
    Press(99, 100);
    Press(200, 301);
    EXPECT_FALSE(drag_.State().has_value());
    Press(100, 6);  // the bounds belong to the preview
    ASSERT_TRUE(drag_.State().has_value());
    drag_.OnMouseMove(501, 6);
    drag_.OnMouseMove(300, 5);
    EXPECT_EQ(drag_.State()->moveCount, 0);
    EXPECT_EQ(Slot(1).camera, Camera{});
    drag_.OnMouseMove(500, 300);
    EXPECT_EQ(drag_.State()->moveCount, 1);

    // A preview with no width turns nothing.
    drag_.OnLButtonDown(100, 50, PreviewRect{100, 6, 100, 300});
    drag_.OnMouseMove(100, 200);
    EXPECT_EQ(drag_.State()->moveCount, 0);
}

TEST_F(MouseDragTest, TheBorrowedSteppingStateIsGivenBack) {
    state_.currentTrackNumber = 4;
    state_.currentTrack = nullptr;
    state_.command.code = kCommandZoom;
    state_.command.zoomStep = 12.0f;
    state_.camera.cameraAngle = 77.0f;
    Press(200, 100);
    drag_.OnMouseMove(300, 150);
    drag_.OnLButtonUp();
    Tick();
    EXPECT_EQ(state_.currentTrackNumber, 3);  // the tick's own, not the drag's
    drag_.DragInertiaStep();
    EXPECT_EQ(state_.currentTrackNumber, 3);
    drag_.OnMouseMove(300, 150);
    EXPECT_EQ(state_.command.code, kCommandZoom);
    EXPECT_FLOAT_EQ(state_.command.zoomStep, 12.0f);
}

TEST_F(MouseDragTest, ASlotLoadedDuringTheDragDoesNotJumpToADefaultCamera) {
    Press(200, 100);
    auto late = std::make_unique<Track>();
    late->camera.fromPoint = {5000, 0, 5000};
    tracks_.SetTrack(4, std::move(late));
    effects_[3] = 1;
    drag_.OnMouseMove(300, 100);
    EXPECT_EQ(Slot(4).camera.fromPoint, (Vec3{5000, 0, 5000}));
}

}  // namespace
}  // namespace vyr
