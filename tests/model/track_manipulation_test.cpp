/*
 * Tests for how a TrackManipulator steps the command held by each track: fades, rotations, zooms,
 * moves along the line of sight, point moves and holds. The fixture fills slots 1 and 2 of a
 * TrackList and keeps the working camera, settings, current slot number and per-slot Rotate About
 * 0 flags that the manipulator holds by reference. Tick acts as one display tick for a slot. It
 * sets the current slot, copies that track's camera and settings into the working copies, and
 * calls StepTrackCommand, which reports whether the command still has frames to run. Failures are
 * checked through the log lines collected in the temporary home.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "model/track_list.h"
#include "model/track_manipulation.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

// Builds a command with only a code and a frame count set; every other field keeps the
// TrackCommand default, which the tests rely on.
TrackCommand Command(std::int32_t code, std::int32_t frames) {
    TrackCommand c;
    c.code = code;
    c.frameCount = frames;
    return c;
}

// Direction 0 fades in toward 1 and direction 1 fades out toward 0; any other value is refused on
// each tick.
TrackCommand Fade(std::int32_t direction, std::int32_t frames) {
    TrackCommand c = Command(kCommandFade, frames);
    c.fadeDirection = direction;
    return c;
}

// Axis 0, 1 and 2 turn about X, Y and Z; each tick turns by the given number of degrees.
TrackCommand Rotation(std::int32_t code, std::int32_t axis, float degrees, std::int32_t frames) {
    TrackCommand c = Command(code, frames);
    c.rotationAxis = axis;
    c.rotationStep = degrees;
    return c;
}

// Direction 0 moves the from point toward the at point by the step each tick, and direction 1
// moves it away.
TrackCommand Zoom(std::int32_t direction, float step, std::int32_t frames) {
    TrackCommand c = Command(kCommandZoom, frames);
    c.zoomDirection = direction;
    c.zoomStep = step;
    return c;
}

TrackCommand Move(std::int32_t code, Vec3 by, std::int32_t frames) {
    TrackCommand c = Command(code, frames);
    c.moveX = by.x;
    c.moveY = by.y;
    c.moveZ = by.z;
    return c;
}

// Compares component by component, so rounding left by the trigonometry of a rotation does not
// fail an exact equality.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The two lines that the outer calls add after a step function's own failure line, so one failing
// tick logs three lines in all.
const std::vector<std::string> kStepFailure = {
    "DoTrackManipulation(): Command in progress function call failure.",
    "DisplayAllTracks(): DoTrackManipulation failed.",
};

// Two tracks in slots 1 and 2, the view's working copies and form values,
// and the display tick's part for one slot.
class TrackManipulation : public ::testing::Test {
protected:
    // Leaves slot 1 and slot 2 filled with default tracks; slot numbers start at 1, and slot 3 and
    // above stay empty.
    TrackManipulation() {
        for (int i = 0; i < 2; ++i) {
            auto track = std::make_unique<Track>();
            tracks.AddTrack(track);
        }
    }

    Track& Slot(int n = 1) { return *tracks.GetTrack(n); }

    // The working camera and settings must be refreshed before the step, because the manipulator
    // works on those copies and writes the result back to the track.
    bool Tick(int n = 1) {
        current = static_cast<std::int16_t>(n);
        Track& track = Slot(n);
        camera = track.camera;
        settings = track.settings;
        return manipulator.StepTrackCommand(track);
    }

    void Start(const TrackCommand& command, int n = 1) { IssueReplacingCommand(Slot(n), command); }

    // The whole log of one failing tick: the step's own line, then the two outer lines.
    std::vector<std::string> FailureLines(const std::string& first) const {
        std::vector<std::string> lines{first};
        lines.insert(lines.end(), kStepFailure.begin(), kStepFailure.end());
        return lines;
    }

    test::TempHome home;
    TrackList tracks;
    std::int16_t current = 1;
    Camera camera;
    TrackSettings settings;
    // One flag per slot, with index 0 for slot 1; a set flag makes rotations of that slot's from
    // point turn about the origin instead of the at point.
    SlotFlags rotateAboutZero{0, 0, 0, 0};
    // Declared last because it binds references to the members above, and members are constructed
    // in declaration order.
    TrackManipulator manipulator{tracks, current, camera, settings, rotateAboutZero};
};

TEST_F(TrackManipulation, FadesMoveInEvenStepsAndEndExactly) {
    struct Case {
        const char* name;
        float start;
        std::int32_t direction;
        std::vector<float> values;  // colorFactor after each tick
    };
    const Case cases[] = {
        {"fade-in from 0.5", 0.5f, 0, {0.55f, 0.6f, 0.65f, 0.7f, 0.75f, 0.8f, 0.85f, 0.9f, 0.95f, 1.0f}},
        {"fade-in at 1", 1.0f, 0, {1.0f, 1.0f, 1.0f}},
        {"fade-out from 0.8", 0.8f, 1, {0.6f, 0.4f, 0.2f, 0.0f}},
        {"fade-out at 0", 0.0f, 1, {0.0f, 0.0f}},
        {"fade-in from below 0", -0.5f, 0, {0.25f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slot().settings.colorFactor = c.start;
        // One frame per expected value, so the last expected value is reached on the last tick.
        const auto frames = static_cast<std::int32_t>(c.values.size());
        Start(Fade(c.direction, frames));
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            const bool running = Tick();
            // The tick that uses the last frame already reports the command as finished.
            EXPECT_EQ(running, i + 1 < c.values.size());
            EXPECT_NEAR(Slot().settings.colorFactor, c.values[i], 1e-6f) << "tick " << i + 1;
            EXPECT_EQ(settings.colorFactor, Slot().settings.colorFactor) << "the working copy follows";
        }
        // Exact equality: the last tick lands on the target itself and not on a sum of rounded
        // steps.
        EXPECT_EQ(Slot().settings.colorFactor, c.values.back()) << "exactly";
        EXPECT_EQ(Slot().manipulation.started, 1);
        // A finished command changes nothing on later ticks and leaves the tracks idle.
        EXPECT_FALSE(Tick());
        EXPECT_EQ(Slot().settings.colorFactor, c.values.back());
    }
    EXPECT_TRUE(home.LogLines().empty());
}

// The step is (target − start) / frames, worked out on the first tick: (1 − 0.5) / 10 = 0.05, and
// it is then kept in the command record.
TEST_F(TrackManipulation, FadeStepIsComputedOnceFromTheStartingBrightness) {
    Slot().settings.colorFactor = 0.5f;
    Start(Fade(0, 10));
    Tick();
    EXPECT_NEAR(Slot().manipulation.fadeStep, 0.05f, 1e-7f);
    // Later ticks add the stored step to whatever the brightness is now, so 0 + 0.05 gives 0.05
    // and the step is not worked out again.
    Slot().settings.colorFactor = 0.0f;  // something else dims the track meanwhile
    Tick();
    EXPECT_NEAR(Slot().settings.colorFactor, 0.05f, 1e-7f);
    EXPECT_NEAR(Slot().manipulation.fadeStep, 0.05f, 1e-7f);
}

// A NaN or infinite start counts as 1.0. For example, fade-out from +inf over 4 frames has a step
// of (0 − 1) / 4 = −0.25, giving 0.75, 0.5, 0.25 and 0.
TEST_F(TrackManipulation, BrightnessThatIsNoNumberCountsAsFull) {
    struct Case {
        const char* name;
        float start;
        std::int32_t direction;
        std::vector<float> values;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"NaN fade-in", nan, 0, {1.0f, 1.0f}},
        {"NaN fade-out", nan, 1, {0.5f, 0.0f}},
        {"-inf fade-in", -inf, 0, {1.0f, 1.0f}},
        {"+inf fade-out", inf, 1, {0.75f, 0.5f, 0.25f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slot().settings.colorFactor = c.start;
        Start(Fade(c.direction, static_cast<std::int32_t>(c.values.size())));
        for (float expected : c.values) {
            Tick();
            EXPECT_NEAR(Slot().settings.colorFactor, expected, 1e-6f);
        }
    }
}

TEST_F(TrackManipulation, InvalidFadeDirectionFailsEveryTickAndKeepsItsCount) {
    Slot().settings.colorFactor = 0.3f;
    Start(Fade(2, 3));
    EXPECT_TRUE(Tick());
    EXPECT_EQ(home.LogLines(), FailureLines("DoFade(): Invalid fade direction specified."));
    EXPECT_EQ(Slot().manipulation.frameCount, 3);
    EXPECT_EQ(Slot().settings.colorFactor, 0.3f);
    EXPECT_TRUE(Tick());
    EXPECT_EQ(home.LogLines().size(), 6u);
    EXPECT_EQ(home.LogLines()[3], "DoFade(): Invalid fade direction specified.");
    EXPECT_EQ(Slot().manipulation.frameCount, 3);
}

// Each case turns by 90° in one tick of a 4-frame command. About Y, the point relative to the
// centre goes from (x, z) to (z, −x). The from point turns about the at point unless the slot's
// flag names the origin. RotateAt always turns the at point about the from point. RotateBoth turns
// each point about the other's position before the tick, so (0,0,80000) about (1000,0,0) gives
// (81000,0,1000).
TEST_F(TrackManipulation, RotationsTurnAboutTheirCentre) {
    struct Case {
        const char* name;
        std::int32_t code;
        std::int32_t axis;
        int aboutZero;
        Vec3 from, at;
        Vec3 wantFrom, wantAt;
    };
    const Case cases[] = {
        {"from about Y", kCommandRotateFrom, 1, 0, {0, 0, 80000}, {0, 0, 0}, {80000, 0, 0}, {0, 0, 0}},
        {"from about X", kCommandRotateFrom, 0, 0, {0, 0, 80000}, {0, 0, 0}, {0, -80000, 0}, {0, 0, 0}},
        {"from about Z", kCommandRotateFrom, 2, 0, {80000, 0, 0}, {0, 0, 0}, {0, 80000, 0}, {0, 0, 0}},
        {"from about the at point", kCommandRotateFrom, 1, 0, {0, 0, 80000}, {1000, 0, 0}, {81000, 0, 1000}, {1000, 0, 0}},
        {"from about the origin", kCommandRotateFrom, 1, 1, {0, 0, 80000}, {1000, 0, 0}, {80000, 0, 0}, {1000, 0, 0}},
        {"at about the from point", kCommandRotateAt, 1, 0, {0, 0, 80000}, {0, 0, 0}, {0, 0, 80000}, {-80000, 0, 80000}},
        {"at ignores Rotate About 0", kCommandRotateAt, 1, 1, {0, 0, 80000}, {0, 0, 0}, {0, 0, 80000}, {-80000, 0, 80000}},
        {"both about each other", kCommandRotateBoth, 1, 0, {0, 0, 80000}, {0, 0, 0}, {80000, 0, 0}, {-80000, 0, 80000}},
        {"both about the origin", kCommandRotateBoth, 1, 1, {0, 0, 80000}, {1000, 0, 0}, {80000, 0, 0}, {0, 0, -1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset on each pass because the flags are a fixture member shared by every case.
        rotateAboutZero = {0, 0, 0, 0};
        rotateAboutZero[1] = c.aboutZero;  // slot 2
        Track& track = Slot(2);
        // A fresh camera per case also checks that the up vector and the 45° camera angle come
        // through a rotation unchanged.
        track.camera = Camera{};
        track.camera.fromPoint = c.from;
        track.camera.atPoint = c.at;
        Start(Rotation(c.code, c.axis, 90.0f, 4), 2);
        EXPECT_TRUE(Tick(2));
        ExpectNear(track.camera.fromPoint, c.wantFrom, 0.01f);
        ExpectNear(track.camera.atPoint, c.wantAt, 0.01f);
        EXPECT_EQ(track.camera.upVector, (Vec3{0, 1, 0}));
        EXPECT_EQ(track.camera.cameraAngle, 45.0f);
        EXPECT_EQ(camera, track.camera) << "the working camera is the result";
        EXPECT_EQ(track.manipulation.frameCount, 3);
    }
    // The steps wrote only to slot 2, so slot 1 still has the default camera.
    EXPECT_EQ(Slot(1).camera, Camera{}) << "other slots are not touched";
    EXPECT_TRUE(home.LogLines().empty());
}

// Axis 3 is outside 0 to 2, so the camera and the frame count stay as they were and the failure
// repeats on each tick.
TEST_F(TrackManipulation, InvalidRotationAxisFailsAndKeepsTheCamera) {
    Start(Rotation(kCommandRotateFrom, 3, 10.0f, 2));
    EXPECT_TRUE(Tick());
    EXPECT_EQ(home.LogLines(), FailureLines("DoRotate(): Invalid rotation axis specified."));
    EXPECT_EQ(Slot().camera, Camera{});
    EXPECT_EQ(Slot().manipulation.frameCount, 2);
}

// The step functions are called directly with the current slot set to 0 and to 5, which are
// outside the filled slots.
TEST_F(TrackManipulation, RotationOutsideTheSlotsIsRefused) {
    Slot().manipulation = Rotation(kCommandRotateFrom, 1, 10.0f, 2);
    for (std::int16_t slot : {std::int16_t{0}, std::int16_t{5}}) {
        current = slot;
        EXPECT_EQ(manipulator.DoRotate(kRotateFromPoint), 0);
        EXPECT_EQ(manipulator.DoRotate(kRotateBoth), 0);
        // Rotating the at point returns 0 for a missing slot without a log line, unlike the other
        // two rotations.
        EXPECT_EQ(manipulator.DoRotate(kRotateAtPoint), 0) << "no slot, no track";
        EXPECT_EQ(manipulator.DoTrackManipulation(), 0) << "an empty slot is no failure worth a line";
    }
    const std::string line = "DoRotate(): Invalid track number specified.";
    // Four lines: one each from RotateFrom and RotateBoth, for each of the two slot numbers.
    EXPECT_EQ(home.LogLines(), (std::vector<std::string>{line, line, line, line}));
    EXPECT_EQ(Slot().manipulation.frameCount, 2);
}

// A step of 1000 from (0,0,80000) gives 79000 in and 81000 out. When the from point sits on the at
// point there is no line to follow, so nothing moves. Going out from 999500 is held at the limit
// of 1000000.
TEST_F(TrackManipulation, ZoomMovesTheFromPointAlongTheLineOfSight) {
    struct Case {
        const char* name;
        std::int32_t direction;
        Vec3 from;
        Vec3 want;
    };
    const Case cases[] = {
        {"in", 0, {0, 0, 80000}, {0, 0, 79000}},
        {"out", 1, {0, 0, 80000}, {0, 0, 81000}},
        {"from at the at point", 0, {0, 0, 0}, {0, 0, 0}},
        {"out at the limit", 1, {0, 0, 999500}, {0, 0, 1000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slot().camera = Camera{};
        Slot().camera.fromPoint = c.from;
        Start(Zoom(c.direction, 1000.0f, 5));
        EXPECT_TRUE(Tick());
        EXPECT_EQ(Slot().camera.fromPoint, c.want);
        EXPECT_EQ(Slot().camera.atPoint, (Vec3{0, 0, 0}));
        EXPECT_EQ(Slot().manipulation.frameCount, 4) << "the count drops even when nothing moves";
    }
    EXPECT_TRUE(home.LogLines().empty());
}

TEST_F(TrackManipulation, InvalidZoomDirectionFails) {
    Start(Zoom(2, 1000.0f, 5));
    EXPECT_TRUE(Tick());
    EXPECT_EQ(home.LogLines(), FailureLines("DoZoom(): Invalid zoom direction specified."));
    EXPECT_EQ(Slot().camera, Camera{});
    EXPECT_EQ(Slot().manipulation.frameCount, 5);
}

// The reference axis carries the step; the other coordinates follow the line.
TEST_F(TrackManipulation, MoveAlongSightFollowsTheLineFromEveryAxis) {
    struct Case {
        const char* name;
        Vec3 from, at;
        float distance;
        std::int16_t mode;
        Vec3 wantFrom, wantAt;
    };
    const Case cases[] = {
        {"x-y, toward", {0, 0, 0}, {3000, 4000, 0}, 500, kSightFromPoint, {300, 400, 0}, {3000, 4000, 0}},
        {"x-y, both slide", {0, 0, 0}, {3000, 4000, 0}, 500, kSightBoth, {300, 400, 0}, {3300, 4400, 0}},
        {"x-y, from the other side", {3000, 4000, 0}, {0, 0, 0}, 500, kSightFromPoint, {2700, 3600, 0}, {0, 0, 0}},
        {"x-y, step measured in the x-y plane", {0, 0, 0}, {300, 400, 1200}, 250, kSightFromPoint, {150, 200, 600}, {300, 400, 1200}},
        {"x-z", {0, 0, 0}, {300, 0, 400}, 50, kSightFromPoint, {30, 0, 40}, {300, 0, 400}},
        {"z-y, toward", {0, 0, 0}, {0, 300, 400}, 50, kSightFromPoint, {0, 30, 40}, {0, 300, 400}},
        {"z-y, away", {0, 0, 0}, {0, 300, 400}, -50, kSightFromPoint, {0, -30, -40}, {0, 300, 400}},
        {"y only", {0, 0, 0}, {0, 1000, 0}, 100, kSightFromPoint, {0, 100, 0}, {0, 1000, 0}},
        {"y only, away", {0, 0, 0}, {0, 1000, 0}, -100, kSightFromPoint, {0, -100, 0}, {0, 1000, 0}},
        {"z only, both", {0, 0, 80000}, {0, 0, 0}, 1000, kSightBoth, {0, 0, 79000}, {0, 0, -1000}},
        {"zero distance", {0, 0, 80000}, {0, 0, 0}, 0, kSightBoth, {0, 0, 80000}, {0, 0, 0}},
        {"both clamped", {0, 0, -999900}, {0, 0, -1000000}, 500, kSightBoth, {0, 0, -1000000}, {0, 0, -1000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slot().camera.fromPoint = c.from;
        Slot().camera.atPoint = c.at;
        Slot().manipulation = Command(kCommandMoveForward, 3);
        // Mirrors what Tick does before a step, so the working camera matches the track.
        camera = Slot().camera;
        EXPECT_EQ(manipulator.MoveAlongSight(c.distance, c.mode), 1);
        ExpectNear(Slot().camera.fromPoint, c.wantFrom, 0.05f);
        ExpectNear(Slot().camera.atPoint, c.wantAt, 0.05f);
        EXPECT_EQ(Slot().manipulation.frameCount, 2);
    }
}

// The forward distance comes from moveX: 1000 per tick slides both points toward −z, from
// (0,0,80000) and (0,0,0).
TEST_F(TrackManipulation, MoveForwardCommandSlidesBothPoints) {
    Start(Move(kCommandMoveForward, {1000, 0, 0}, 2));
    EXPECT_TRUE(Tick());
    EXPECT_EQ(Slot().camera.fromPoint, (Vec3{0, 0, 79000}));
    EXPECT_EQ(Slot().camera.atPoint, (Vec3{0, 0, -1000}));
    EXPECT_FALSE(Tick());
    EXPECT_EQ(Slot().camera.fromPoint, (Vec3{0, 0, 78000}));
    EXPECT_EQ(Slot().camera.atPoint, (Vec3{0, 0, -2000}));
}

// Each tick adds the move vector, and every coordinate is held within ±1000000. For example, x +
// 2000000 on the first tick stops at 1000000, and z of 80000 + 500000 + 500000 stops at 1000000.
TEST_F(TrackManipulation, PointMovesStopAtTheCoordinateLimit) {
    struct Case {
        const char* name;
        std::int32_t code;
        Vec3 by;
        Vec3 wantFrom, wantAt;  // after two ticks from the default camera
    };
    const Case cases[] = {
        {"from, beyond +limit", kCommandMoveFrom, {2000000, 0, 0}, {1000000, 0, 80000}, {0, 0, 0}},
        {"from, beyond -limit", kCommandMoveFrom, {0, -3000000, 0}, {0, -1000000, 80000}, {0, 0, 0}},
        {"at", kCommandMoveAt, {10, -20, 30}, {0, 0, 80000}, {20, -40, 60}},
        {"both", kCommandMoveBoth, {0, 0, 500000}, {0, 0, 1000000}, {0, 0, 1000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slot().camera = Camera{};
        Start(Move(c.code, c.by, 3));
        Tick();
        Tick();
        EXPECT_EQ(Slot().camera.fromPoint, c.wantFrom);
        EXPECT_EQ(Slot().camera.atPoint, c.wantAt);
        EXPECT_EQ(Slot().manipulation.frameCount, 1) << "one count per tick";
    }
    // A coordinate a script put beyond the limit is not pushed further out.
    Slot().camera = Camera{};
    // The move of +10 leaves x at 1500000: it is neither pushed outward nor pulled back to the
    // limit.
    Slot().camera.fromPoint.x = 1500000;
    Start(Move(kCommandMoveFrom, {10, 0, 0}, 1));
    Tick();
    EXPECT_EQ(Slot().camera.fromPoint.x, 1500000);
}

// A hold counts down by one per tick until it reaches 0. skipOnce uses the first tick without
// counting and is then cleared. Undefined, none and higher codes keep their count, so they never
// finish, and Tick keeps reporting them as running. A negative count is clamped to 0 and finishes
// at once.
TEST_F(TrackManipulation, CountsOfHoldsAndCodesWithoutAStep) {
    struct Case {
        const char* name;
        TrackCommand command;
        std::vector<std::int32_t> counts;  // after each tick
    };
    TrackCommand skipped = Command(kCommandHold, 2);
    skipped.skipOnce = 1;
    const Case cases[] = {
        {"hold", Command(kCommandHold, 3), {2, 1, 0, 0}},
        {"skip once", skipped, {2, 1, 0}},
        {"undefined code 2", Command(kCommandUndefined, 3), {3, 3}},
        {"none", Command(kCommandNone, 3), {3, 3}},
        {"above none", Command(12, 3), {3, 3}},
        {"negative count", Command(kCommandHold, -5), {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slot().camera = Camera{};
        Start(c.command);
        for (std::int32_t want : c.counts) {
            EXPECT_EQ(Tick(), want > 0);
            EXPECT_EQ(Slot().manipulation.frameCount, want);
            EXPECT_EQ(Slot().manipulation.skipOnce, 0);
        }
        EXPECT_EQ(Slot().camera, Camera{});
    }
    EXPECT_TRUE(home.LogLines().empty());
}

// DoTrackManipulation applies one step even when the count is already 0, and it keeps the count at
// 0 instead of going to −1.
TEST_F(TrackManipulation, CountNeverDropsBelowZeroWhenAStepIsAppliedDirectly) {
    // An issuer applying the first step of a command of 0 ticks.
    Start(Rotation(kCommandRotateFrom, 1, 90.0f, 0));
    EXPECT_EQ(manipulator.DoTrackManipulation(), 1);
    ExpectNear(Slot().camera.fromPoint, {80000, 0, 0}, 0.01f);
    EXPECT_EQ(Slot().manipulation.frameCount, 0);
    EXPECT_FALSE(Tick()) << "finished, so the tracks are not busy";
    Start(Fade(0, 0));
    Slot().settings.colorFactor = 0.5f;
    EXPECT_EQ(manipulator.DoTrackManipulation(), 1);
    // A zero-frame fade reports success but leaves the brightness where it was.
    EXPECT_EQ(Slot().settings.colorFactor, 0.5f);
}

// Slot 3 holds no track, so every step function returns 0 without logging.
TEST_F(TrackManipulation, EmptySlotIsNotStepped) {
    current = 3;
    EXPECT_EQ(manipulator.DoTrackManipulation(), 0);
    EXPECT_EQ(manipulator.DoFade(), 0);
    EXPECT_EQ(manipulator.DoZoom(), 0);
    EXPECT_EQ(manipulator.MoveAlongSight(10.0f, kSightBoth), 0);
    EXPECT_EQ(manipulator.MoveAtPoint(true), 0);
    EXPECT_TRUE(home.LogLines().empty());
}

// The rotation turns 10° per tick over 5 frames; after two ticks it has 3 frames left and is 20°
// round.
TEST_F(TrackManipulation, KeyCommandInterruptsAScriptedRotationWhichResumesAfterIt) {
    Start(Rotation(kCommandRotateFrom, 1, 10.0f, 5));
    Tick();
    Tick();
    ASSERT_EQ(Slot().manipulation.frameCount, 3);

    // Interrupting parks the running command, with its remaining count, in nextManipulation and
    // starts the zoom in its place.
    IssueInterruptingCommand(Slot(), Zoom(0, 1000.0f, 2));
    EXPECT_EQ(Slot().nextManipulation.code, kCommandRotateFrom);
    EXPECT_EQ(Slot().nextManipulation.frameCount, 3);
    EXPECT_TRUE(Tick());
    EXPECT_EQ(Slot().manipulation.code, kCommandZoom);
    // The zoom's last tick hands the track back to the rotation.
    EXPECT_TRUE(Tick()) << "the resumed rotation keeps the tracks busy";
    EXPECT_EQ(Slot().manipulation.code, kCommandRotateFrom);
    EXPECT_EQ(Slot().manipulation.frameCount, 3);
    EXPECT_EQ(Slot().nextManipulation.code, kCommandNone);

    // The rotation did not turn on the tick that ended the zoom, so the angle is still 20° until
    // the next tick.
    const float d = 78000.0f;  // 80000 less two zoom steps
    const float rad = 3.14159265f / 180.0f;
    ExpectNear(Slot().camera.fromPoint, {d * std::sin(20 * rad), 0, d * std::cos(20 * rad)}, 1.0f);
    EXPECT_TRUE(Tick());
    ExpectNear(Slot().camera.fromPoint, {d * std::sin(30 * rad), 0, d * std::cos(30 * rad)}, 1.0f);
    EXPECT_EQ(Slot().manipulation.frameCount, 2);
    // The count goes from 2 to 1 here, then to 0 on the next tick, which reports finished.
    Tick();
    EXPECT_FALSE(Tick());
    EXPECT_FALSE(Tick());
    EXPECT_EQ(Slot().manipulation.code, kCommandRotateFrom) << "a finished command keeps its code";
}

// There is one waiting place. A second interrupt parks the running undefined command over the
// waiting hold of 9, so that hold is lost.
TEST_F(TrackManipulation, OnlyOneCommandWaitsAndReplacingDropsTheRunningOne) {
    Start(Command(kCommandHold, 9));
    IssueInterruptingCommand(Slot(), Command(kCommandUndefined, 9));
    IssueInterruptingCommand(Slot(), Command(kCommandHold, 1));
    EXPECT_EQ(Slot().nextManipulation.code, kCommandUndefined) << "the older waiting command is lost";

    // A running none command with count 0 is not parked, so the waiting hold of 4 stays.
    Slot().manipulation = Command(kCommandNone, 0);
    Slot().nextManipulation = Command(kCommandHold, 4);
    IssueInterruptingCommand(Slot(), Command(kCommandHold, 2));
    EXPECT_EQ(Slot().nextManipulation.frameCount, 4) << "an empty record does not push the waiting one out";

    Start(Command(kCommandNone, 0));
    EXPECT_FALSE(Tick());
    EXPECT_EQ(Slot().manipulation.code, kCommandNone) << "nothing resumes over an empty record";
    EXPECT_EQ(Slot().nextManipulation.frameCount, 4);

    // When the new hold of 1 finishes, the waiting hold takes over with its full count, because no
    // frame of it is used on that tick.
    Start(Command(kCommandHold, 1));
    EXPECT_TRUE(Tick()) << "the waiting hold resumes after the new one";
    EXPECT_EQ(Slot().manipulation.frameCount, 4);
}

}  // namespace
}  // namespace vyr
