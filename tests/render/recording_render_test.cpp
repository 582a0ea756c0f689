// What the recorder receives from the renderers: one frame per tick, the
// segment rules, the coordinates of both views, and the jump that the laser
// output must honour too.

#include <gtest/gtest.h>

#include <cmath>

#include "content/ilda_reader.h"
#include "content/ilda_recorder.h"
#include "render_rig.h"
#include "support/fake_host.h"

namespace vyr::test {
namespace {

// A recorded point: x, y, z, status.
using Recorded = std::array<int, 4>;

// The rig's renderers built again with a recorder; a recording is read back
// through the player's own ILDA reader.
template <typename Rig>
struct RecordingRig : Rig {
    FakeHost host;
    RecorderState recording;
    IldaRecorder recorder{recording, this->settings, host};
    SegmentRenderer recordingSegments{this->settings, this->state, this->preview, &this->canvas, &recorder};
    FrameRenderer recordingRenderer{this->tracks,  this->settings, this->state,  this->manipulator,
                                    recordingSegments, this->devices, this->preview, this->fonts,
                                    &this->canvas,  &recorder};

    std::string Path() const { return this->home.File("take.ild"); }

    // Records `ticks` display ticks (the frame limit ends the file) and reads it back.
    std::vector<std::vector<Recorded>> Record(int ticks) {
        this->settings.RECORD_FRAMES_TO_WRITE = static_cast<std::uint16_t>(ticks);
        EXPECT_TRUE(recorder.StartRecording(Path()));
        for (int i = 0; i < ticks; ++i) recordingRenderer.DisplayAllTracks();
        EXPECT_FALSE(recorder.Recording());
        return ReadBack();
    }
    std::vector<std::vector<Recorded>> ReadBack() const {
        std::unique_ptr<FrameSequence> sequence;
        EXPECT_EQ(DoReadILDAFile(Path(), sequence), 1);
        std::vector<std::vector<Recorded>> frames;
        if (!sequence) return frames;
        for (const Frame& frame : sequence->Frames()) {
            std::vector<Recorded> points;
            for (const Point& p : frame.Points()) points.push_back({p.x, p.y, p.z, p.status});
            frames.push_back(points);
        }
        return frames;
    }
};

// Pangolin colours of the frames below: 3 is (255, 48, 0), 5 is (255, 80, 0);
// the closing call's black is Pangolin's 255.
constexpr int kBlack = 255;

const std::vector<std::array<int, 4>> kSquare = {
    {-10000, -10000, 500, kBlank | 3}, {10000, -10000, -700, 3}, {10000, 10000, 0, 5},
    {-10000, 10000, 0, kBlank | 5},    {-10000, -10000, 0, 3}};

Frame MakeFrame3D(const std::vector<std::array<int, 4>>& points) {
    Frame frame;
    for (const auto& p : points) {
        frame.AddPoint(Point(static_cast<std::int16_t>(p[0]), static_cast<std::int16_t>(p[1]),
                             static_cast<std::int16_t>(p[2]), static_cast<std::uint16_t>(p[3])));
    }
    frame.pointCount = static_cast<std::uint16_t>(points.size());
    return frame;
}

TEST(Recording, WorldViewHoldsTheFramesPointsWithTheBlankingRules) {
    RecordingRig<RenderRig> rig;
    rig.settings.RECORD_VIEW_TYPE = 0;
    rig.Add(MakeSequence({MakeFrame3D(kSquare)}));
    const std::vector<Recorded> expected = {
        {-10000, -10000, 500, kBlank | 3},  // the first point of a frame is always recorded dark
        {10000, -10000, -700, 3},           {10000, 10000, 0, 5},
        {-10000, 10000, 0, kBlank | 5},     // the content's own blanking
        {-10000, -10000, 0, 3},
        {-10000, -10000, 0, kBlack},        // the closing call, colour 0
    };
    const auto frames = rig.Record(3);
    ASSERT_EQ(frames.size(), 3u);
    for (const auto& frame : frames) EXPECT_EQ(frame, expected);
}

TEST(Recording, PointsModeAndClippingAddDarkPoints) {
    struct Case {
        const char* name;
        std::vector<std::array<int, 4>> points;
        bool pointsMode;
        float cameraZ;
        std::vector<Recorded> expected;
    };
    const std::vector<Case> cases = {
        {"points mode: every point dark, then as it is",
         {{0, 0, 0, 3}, {1000, 0, 0, 3}, {1000, 1000, 0, 5}},
         true,
         80000.0f,
         {{0, 0, 0, kBlank | 3},
          {1000, 0, 0, kBlank | 3},
          {1000, 0, 0, 3},
          {1000, 1000, 0, kBlank | 5},
          {1000, 1000, 0, 5},
          {1000, 1000, 0, kBlank | kBlack},
          {1000, 1000, 0, kBlack}}},
        // Seen from closer, x = 20000 is outside the view: the leaving
        // segment is kept, the one outside dropped, the entering one starts dark.
        {"clipping",
         {{0, 0, 0, 3}, {20000, 0, 0, 3}, {20000, 5000, 0, 5}, {0, 0, 0, 3}},
         false,
         20000.0f,
         {{0, 0, 0, kBlank | 3}, {20000, 0, 0, 3}, {20000, 5000, 0, kBlank | 3}, {0, 0, 0, 3}, {0, 0, 0, kBlack}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRig<RenderRig> rig;
        rig.settings.RECORD_VIEW_TYPE = 0;
        Track& track = rig.Add(MakeSequence({MakeFrame3D(c.points)}));
        if (c.pointsMode) track.settings.displayFlags = 0x11;
        track.camera.fromPoint.z = c.cameraZ;
        const auto frames = rig.Record(1);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0], c.expected);
    }
}

TEST(Recording, EyeViewHoldsTheProjectedPositionsOnThePreviewGrid) {
    RecordingRig<RenderRig> rig;
    rig.settings.RECORD_VIEW_TYPE = 1;
    rig.Add(MakeSequence({MakeFrame3D(kSquare)}));
    const auto frames = rig.Record(1);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].size(), 6u);

    // The preview area of the rig's 1024 x 768 canvas: x 267..1015, y 6..759
    // (y grows upward in the view). A world point on z = 0 seen by the
    // default camera lands at n = 0.5 + w / (2 tan(22.5) 80000); the pixel
    // column is trunc(left + width n), and the window coordinate the pixel's
    // place in -32767..32766.
    const double t = std::tan(22.5 * 3.14159265358979 / 180.0);
    auto window = [&](double world, double depth, double start, double extent) {
        const double n = 0.5 + world / (2.0 * t * depth);
        const int pixel = static_cast<int>(start + extent * n);
        return -32767.0 + (pixel - start) / extent * 65533.0;
    };
    const std::vector<std::array<int, 4>> sources = {kSquare[0], kSquare[1], kSquare[2], kSquare[3], kSquare[4],
                                                     kSquare[4]};
    for (std::size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(i);
        const double depth = 80000.0 - sources[i][2];
        EXPECT_NEAR(frames[0][i][0], window(sources[i][0], depth, 267.0, 748.0), 1.0);
        EXPECT_NEAR(frames[0][i][1], window(sources[i][1], depth, 759.0, -753.0), 1.0);
        EXPECT_EQ(frames[0][i][2], 0);
    }
    EXPECT_EQ(frames[0][0][3], kBlank | 3);
    EXPECT_EQ(frames[0][3][3], kBlank | 5);
}

TEST(Recording, WithThePreviewOffTheRecordingFollowsThePreviewsLastCamera) {
    // The camera turns away from the content on the second tick. With the
    // preview on, the recording sees that; with it off, the preview device
    // keeps the camera of the first tick and the recording goes on seeing
    // the content.
    for (const int screen : {1, 0}) {
        SCOPED_TRACE(screen);
        RecordingRig<RenderRig> rig;
        rig.settings.RECORD_VIEW_TYPE = 0;
        rig.settings.RECORD_FRAMES_TO_WRITE = 2;
        Track& track = rig.Add(MakeSequence({MakeFrame3D(kSquare)}));
        ASSERT_TRUE(rig.recorder.StartRecording(rig.Path()));
        rig.recordingRenderer.DisplayAllTracks();
        rig.settings.DISPLAY_SCREEN = static_cast<std::uint16_t>(screen);
        track.camera.atPoint = Vec3{0.0f, 0.0f, 160000.0f};  // looking away from the content
        rig.recordingRenderer.DisplayAllTracks();
        ASSERT_FALSE(rig.recorder.Recording());
        const auto frames = rig.ReadBack();
        ASSERT_EQ(frames.size(), screen == 1 ? 1u : 2u) << "a frame without points at the end is not kept";
        if (screen == 0) {
            EXPECT_EQ(frames[1], frames[0]);
        }
    }
}

TEST(Recording, AJumpBeyondTheIldaRangeIsRecordedAndSentDark) {
    if (!RiyaSimEnvironment::Available()) GTEST_SKIP() << "simulated RIYA library not built";
    const std::vector<std::array<int, 4>> points = {
        {-20000, 0, 0, 0}, {-19000, 0, 0, 0}, {20000, 0, 0, 0}, {21000, 0, 0, 0}};
    const int target = DacCoord(20000);
    // Whether the DAC frame holds a lit point at the jump's target.
    auto litAtTarget = [&](const std::vector<std::array<int, 6>>& frame) {
        return std::any_of(frame.begin(), frame.end(),
                           [&](const std::array<int, 6>& p) { return p[0] == target && p[5] != 0; });
    };

    RecordingRig<LaserRig> plain;
    plain.Add(MakeSequence({MakeFrame3D(points)}));
    plain.recordingRenderer.DisplayAllTracks();
    EXPECT_TRUE(litAtTarget(plain.LastFrame())) << "without a recording the jump is drawn lit";

    RecordingRig<LaserRig> rig;
    rig.settings.RECORD_VIEW_TYPE = 0;
    rig.Add(MakeSequence({MakeFrame3D(points)}));
    const auto frames = rig.Record(1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], (std::vector<Recorded>{{-20000, 0, 0, kBlank},
                                                {-19000, 0, 0, 0},
                                                {20000, 0, 0, kBlank},  // 39000 apart
                                                {21000, 0, 0, 0},
                                                {21000, 0, 0, kBlack}}));
    EXPECT_FALSE(litAtTarget(rig.LastFrame()));
}

}  // namespace
}  // namespace vyr::test
