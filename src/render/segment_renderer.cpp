/*
 * Turns each segment of a track into up to three outputs: a stroke on the preview canvas, points
 * for an open ILDA recording, and points for the track's output device. DisplaySegment is the
 * entry point. ViewThroughPreview clips and projects the segment once through the preview device,
 * and both DrawPreview and RecordSegment use that result, while EmitLaser clips and projects again
 * through the laser device. Two EyeCache records carry one segment's end point into the next
 * segment's start. DisplaySegment calls RecordSegment before EmitLaser, so a jump the recorder
 * darkens is dark on the laser too.
 */
#include "render/segment_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/log.h"
#include "core/truncation.h"
#include "platform/canvas.h"
#include "render/color_mode.h"
#include "render/palettes.h"

namespace vyr {

namespace {

// Measured in normalized view units, like kMarkerSize and kBeamSpotSize.
constexpr float kDotSize = 0.0015f;    // a segment shorter than this in both axes is drawn as a dot
constexpr float kMarkerSize = 0.01f;   // half-size of the Blank/Clip markers
constexpr float kBeamSpotSize = 0.005f;

Vec3 ToVec(const Point& p) {
    return Vec3{static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// Colour products may be pushed out of range by odd balance or intensity
// values; the conversion back to a byte must not overflow.
std::uint8_t ClampToByte(float v) {
    // The negated comparison sends NaN and every non-positive value to 0.
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 255.0f) return 255;
    // Truncates, so 254.9 becomes 254.
    return static_cast<std::uint8_t>(v);
}

}  // namespace

// Returns 0 after logging a null end point, otherwise 1. r, g and b are copies, so the colour mode
// changes only this segment's colour.
std::int16_t SegmentRenderer::DisplaySegment(const Point* from, const Point* to, std::uint8_t r, std::uint8_t g,
                                             std::uint8_t b, std::int16_t index) {
    if (from == nullptr) {
        LogMessage("DisplaySegment(): NULL current point pointer!");
        return 0;
    }
    if (to == nullptr) {
        LogMessage("DisplaySegment(): NULL next point pointer!");
        return 0;
    }
    if (settings_.COLOR_MODE != 0) {
        ApplyColorMode(settings_.COLOR_MODE, settings_.TTL_THRESHOLD_RED, settings_.TTL_THRESHOLD_GREEN,
                       settings_.TTL_THRESHOLD_BLUE, r, g, b);
    }

    Segment s{*from, *to, from->Blanked(), to->Blanked(), r, g, b, index};

    // A colorFactor of 0 turns the preview off even when DISPLAY_SCREEN is 1.
    const bool preview = settings_.DISPLAY_SCREEN == 1 && state_.settings.colorFactor != 0.0f && canvas_ != nullptr;
    const bool record = recorder_ != nullptr && recorder_->FrameOpen();
    // Clipping and projecting are done once, and the preview and the recorder share the result.
    if (preview || record) {
        // With the preview off, the recording still sees through the preview
        // device, with the camera it was given last.
        const PreviewView view = ViewThroughPreview(s);
        if (preview) DrawPreview(s, view);
        // RecordSegment may set s.toBlanked. It runs after DrawPreview, so the preview still draws
        // the segment as lit, but before EmitLaser, which sees the change.
        if (record) RecordSegment(s, view);
    }
    // Blanked by show control, the laser gets nothing, as with "Laser On" off.
    if (settings_.DISPLAY_LASER == 1 && !state_.laserGate.Blanked()) {
        if (state_.outputDevice != nullptr) EmitLaser(s);
        // Counted even with no output device, so the rate display shows segments sent to the laser
        // path and not points a DAC took.
        ++state_.outputCounter;
    }
    return 1;
}

// Returns true only when the cache holds a projection of this segment's from point, made for the
// same device and view version. fromX and fromY are meaningful only then.
bool SegmentRenderer::ToEyePair(const OutputDevice& device, EyeCache& cache, const Segment& s, Vec3& p0, Vec3& p1,
                                float& fromX, float& fromY) {
    // A hit means this segment starts exactly where the previous segment on this device ended, so
    // that end point's eye coordinates can be reused.
    const bool hit = cache.device == &device && cache.version == device.ViewVersion() && cache.x == s.from.x &&
                     cache.y == s.from.y && cache.z == s.from.z;
    p0 = hit ? cache.eye : device.ToEye(ToVec(s.from));
    p1 = device.ToEye(ToVec(s.to));
    const bool projected = hit && cache.projected;
    fromX = cache.nx;
    fromY = cache.ny;
    // Stores this segment's end for the next call, marked as not yet projected. EmitLaser fills in
    // projected, nx and ny afterwards; ViewThroughPreview never does, so the preview cache never
    // reports a projection.
    cache = EyeCache{&device, device.ViewVersion(), s.to.x, s.to.y, s.to.z, p1, false, 0.0f, 0.0f};
    return projected;
}

SegmentRenderer::PreviewView SegmentRenderer::ViewThroughPreview(const Segment& s) {
    PreviewView view;
    Vec3 p0, p1;
    float unusedX = 0.0f, unusedY = 0.0f;
    ToEyePair(preview_, previewEye_, s, p0, p1, unusedX, unusedY);
    view.clip = preview_.ClipSegment(p0, p1);
    // When nothing is visible, fx, fy, tx and ty keep their defaults, and every caller returns
    // early on clip 3.
    if (view.clip == 3) return view;
    preview_.Project(p0, view.fx, view.fy);
    preview_.Project(p1, view.tx, view.ty);
    return view;
}

// A 256-slot, direct-mapped cache from RGB to the nearest index in the recording palette. A colour
// that lands in an occupied slot replaces the entry there.
std::uint8_t SegmentRenderer::RecordColourIndex(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const std::uint32_t* palette = PaletteByNumber(settings_.RECORD_PALETTE_TYPE);
    // Cached indices belong to one palette, so changing the palette empties the whole cache.
    if (palette != recordPalette_) {
        recordColours_.fill(ColourIndexEntry{});
        recordPalette_ = palette;
    }
    // Bit 24 is always set, so even black has a nonzero key.
    const std::uint32_t key = 0x1000000u | (static_cast<std::uint32_t>(r) << 16) |
                              (static_cast<std::uint32_t>(g) << 8) | b;
    // For example, (255, 0, 0) hashes to 1785 & 0xFF = 249.
    ColourIndexEntry& entry = recordColours_[(r * 7u + g * 13u + b * 29u) & 0xFFu];
    if (entry.key != key) {
        entry.key = key;
        entry.index = NearestPaletteIndex(palette, r, g, b);
    }
    return entry.index;
}

// Takes s by reference because a jump that is too long darkens its end point for the later steps
// too.
void SegmentRenderer::RecordSegment(Segment& s, const PreviewView& view) {
    if (view.clip == 3) return;  // nothing of it is in view
    IldaRecorder& recorder = *recorder_;
    const std::uint16_t colour = RecordColourIndex(s.r, s.g, s.b);
    const bool world = settings_.RECORD_VIEW_TYPE == 0;

    // World view keeps the content's own coordinates; eye view takes the
    // projected position back through the preview's pixel grid to the ILDA
    // range, flat.
    struct Coordinates {
        std::int16_t x, y, z;
    };
    auto position = [&](const Point& p, float nx, float ny) {
        // The world coordinates are written as they are, and the clip result only decides whether
        // the point is written at all.
        if (world) return Coordinates{p.x, p.y, p.z};
        std::int32_t dx = 0, dy = 0;
        // The round trip snaps the point to the preview's integer device grid before scaling it to
        // the window range, so eye-view recordings match what the preview draws.
        preview_.ToDevice(nx, ny, dx, dy);
        float gx = 0.0f, gy = 0.0f;
        preview_.FromDevice(dx, dy, gx, gy);
        float wx = 0.0f, wy = 0.0f;
        preview_.ToWindow(gx, gy, wx, wy);
        return Coordinates{static_cast<std::int16_t>(SaturatingTrunc(wx)),
                           static_cast<std::int16_t>(SaturatingTrunc(wy)), 0};
    };

    // A dark point at the start opens a new stroke: on entering or leaving the view, and for the
    // segment with index 1.
    if (view.clip == 1 || view.clip == 2 || s.index == 1) {
        const Coordinates c = position(s.from, view.fx, view.fy);
        recorder.WritePoint(c.x, c.y, c.z, static_cast<std::uint16_t>(colour | Point::kBlankBit));
    }
    const Coordinates to = position(s.to, view.tx, view.ty);
    // In points mode each end is written dark first, then at its own blanking state.
    if (state_.settings.PointsMode()) {
        recorder.WritePoint(to.x, to.y, to.z, static_cast<std::uint16_t>(colour | Point::kBlankBit));
    }
    // A jump longer than the ILDA range allows is made dark, on the laser too.
    if (recorder.JumpTooFar(to.x, to.y)) s.toBlanked = true;
    // The recorded colour is the palette index in the low bits, with the blank bit set when the
    // end point is dark.
    recorder.WritePoint(to.x, to.y, to.z, static_cast<std::uint16_t>(colour | (s.toBlanked ? Point::kBlankBit : 0)));
}

void SegmentRenderer::DrawPreview(const Segment& s, const PreviewView& view) {
    const bool blankClipView = settings_.BLANK_CLIP_VIEW != 0;
    const bool beamView = state_.settings.beamView == 1;

    Rgb pen{s.r, s.g, s.b};
    // The pen takes the first of these that applies: beam view with YAG view, then a dark segment
    // shown by blank/clip view, then colour mode 4.
    if (beamView && settings_.BEAM_YAG_VIEW == 1) {
        pen = Rgb{99, 255, 0};
    } else if (blankClipView && s.toBlanked) {
        pen = Rgb{90, 90, 90};
    } else if (settings_.COLOR_MODE == 4) {
        // Show CVL's red-green mix as the laser would look.
        const int green = s.r == 0 ? s.g : std::min(255, s.r + s.g);
        // Blue is left out. For example, r 200 and g 100 draw as (200, 255, 0).
        pen = Rgb{s.r, static_cast<std::uint8_t>(green), 0};
    }

    const int clip = view.clip;
    // Checked only after the pen is chosen, but the pen is used nowhere before this return.
    if (clip == 3) return;
    const float fx = view.fx, fy = view.fy;
    float tx = view.tx, ty = view.ty;

    // Nudge each track's end points a little so that tracks drawn over each
    // other stay distinguishable.
    const int width = state_.previewRect.Width();
    // The offset is 0.8/width in normalized units. For example, a 800-pixel preview gives 0.001.
    // Only the end point moves, and the next stroke carries on from that moved point.
    const float d = width > 0 ? 0.8f / static_cast<float>(width) : 0.0f;
    switch (state_.currentTrackNumber) {
        case 1: tx -= d; ty += d; break;
        case 2: tx += d; ty += d; break;
        case 3: tx -= d; ty -= d; break;
        case 4: tx += d; ty -= d; break;
        default: break;
    }

    // With blank/clip view off, dark segments are not drawn. With it on, they are drawn in the
    // grey pen.
    if (s.toBlanked && !blankClipView) return;

    auto device = [this](float nx, float ny) {
        CanvasPoint p;
        preview_.ToDevice(nx, ny, p.x, p.y);
        return p;
    };

    const bool pointsMode = state_.settings.PointsMode();
    const bool tiny = std::fabs(tx - fx) < kDotSize && std::fabs(ty - fy) < kDotSize;
    // Index -1 and beam view never draw a dot. In points mode the dot is at the end point;
    // otherwise a tiny segment becomes a short stroke from its start.
    if (s.index != -1 && !beamView && (pointsMode || (!blankClipView && tiny))) {
        canvas_->SetPen(pen, 2);
        const CanvasPoint start = pointsMode ? device(tx, ty) : device(fx, fy);
        const CanvasPoint end = device(tx + kDotSize, ty + kDotSize);
        canvas_->MoveTo(start.x, start.y);
        canvas_->LineTo(end.x, end.y);
    } else if (beamView) {
        canvas_->SetPen(pen, 1);
        DrawBeams(tx, ty, pen);
    } else {
        canvas_->SetPen(pen, 1);
        // Otherwise LineTo carries on from the canvas's current position, which is the previous
        // segment's moved end point.
        const bool startsStroke = (s.fromBlanked && !s.toBlanked) || clip == 1 || (clip == 2 && blankClipView) ||
                                  s.index == 1 || s.index == -1;
        if (startsStroke) {
            const CanvasPoint start = device(fx, fy);
            canvas_->MoveTo(start.x, start.y);
        }
        const CanvasPoint end = device(tx, ty);
        canvas_->LineTo(end.x, end.y);
    }

    // Markers are drawn only with blank/clip view on, and only where blanking changes, the clipper
    // moved an end, or a stroke starts or ends.
    const bool transition = s.fromBlanked != s.toBlanked || clip == 1 || clip == 2 || s.index == 1 || s.index == -1;
    if (!blankClipView || !transition) return;

    const bool litToBlanked = !s.fromBlanked && s.toBlanked;
    // Blue, for a change from dark to lit, is used when none of the cases below applies. They are
    // checked in order, so index 1 wins over any clip colour.
    Rgb brush{0, 0, 255};
    if (s.index == 1) {
        brush = Rgb{0, 255, 255};
    } else if (clip == 1) {
        brush = Rgb{255, 0, 0};
    } else if (clip == 2) {
        brush = Rgb{0, 255, 0};
    } else if (s.index == -1) {
        brush = Rgb{255, 255, 255};
    } else if (litToBlanked) {
        brush = Rgb{255, 0, 255};
    }
    canvas_->SetBrush(brush);
    const CanvasPoint a = device(fx + kMarkerSize, fy + kMarkerSize);
    const CanvasPoint c = device(fx - kMarkerSize, fy - kMarkerSize);
    if (litToBlanked) {
        // A triangle with its base along the upper y of the box and its point at the middle of the
        // other y, marking a change from lit to dark.
        const CanvasPoint triangle[3] = {{a.x, a.y}, {c.x, a.y}, {a.x + (c.x - a.x) / 2, c.y}};
        canvas_->Polygon(triangle, 3);
    } else {
        canvas_->Rectangle(a.x, a.y, c.x, c.y);
    }
    if (s.index != -1) {
        const CanvasPoint e1 = device(tx + kMarkerSize, ty + kMarkerSize);
        const CanvasPoint e2 = device(tx - kMarkerSize, ty - kMarkerSize);
        // The circle marks the end point, except on the last segment.
        canvas_->Ellipse(e1.x, e1.y, e2.x, e2.y);
    }
    canvas_->ReleaseBrush();
}

void SegmentRenderer::DrawBeams(float x, float y, Rgb pen) {
    auto device = [this](float nx, float ny) {
        CanvasPoint p;
        preview_.ToDevice(nx, ny, p.x, p.y);
        return p;
    };
    auto line = [&](float x0, float y0, float x1, float y1) {
        const CanvasPoint a = device(x0, y0);
        const CanvasPoint b = device(x1, y1);
        canvas_->MoveTo(a.x, a.y);
        canvas_->LineTo(b.x, b.y);
    };

    // Mode 1 ignores BEAM_ON_1, the heights and the inversions, and uses only the first origin.
    if (settings_.BEAM_MODE == 1) {
        // Each point as a spot with the beam from projector 1 to it.
        canvas_->SetBrush(Rgb{static_cast<std::uint8_t>(pen.r / 2), static_cast<std::uint8_t>(pen.g / 2),
                              static_cast<std::uint8_t>(pen.b / 2)});
        const CanvasPoint a = device(x - kBeamSpotSize, y - kBeamSpotSize);
        const CanvasPoint b = device(x + kBeamSpotSize, y + kBeamSpotSize);
        canvas_->Ellipse(a.x, a.y, b.x, b.y);
        canvas_->ReleaseBrush();
        line(settings_.BEAM_ORIGIN_X1, settings_.BEAM_ORIGIN_Y1, x, y);
        return;
    }

    // A beam leaves its origin, passes the aim point and runs on to the edge of the view.
    auto beam = [&](float ox, float oy, float height, bool invertX) {
        // Inverting mirrors the aim point across the middle of the view.
        const float ax = invertX ? 1.0f - x : x;
        const float ay = y + height;
        const float dx = ax - ox;
        const float dy = ay - oy;
        // t is the smallest positive scale at which origin + t·(aim − origin) meets an edge of the
        // unit square that the ray heads toward. For example, origin (0.5, 0) and aim (0.75, 0.5)
        // give t = min(0.5/0.25, 1/0.5) = 2, which ends the beam at (1, 1).
        float t = std::numeric_limits<float>::infinity();
        if (dx > 0.0f) t = std::min(t, (1.0f - ox) / dx);
        if (dx < 0.0f) t = std::min(t, (0.0f - ox) / dx);
        if (dy > 0.0f) t = std::min(t, (1.0f - oy) / dy);
        if (dy < 0.0f) t = std::min(t, (0.0f - oy) / dy);
        if (!std::isfinite(t)) return;  // aim point on the origin: no direction
        line(ox, oy, ox + t * dx, oy + t * dy);
    };
    if (settings_.BEAM_ON_1 != 0) {
        beam(settings_.BEAM_ORIGIN_X1, settings_.BEAM_ORIGIN_Y1, settings_.BEAM_HEIGHT_1, settings_.BEAM_INVERT_X1 == 1);
    }
    if (settings_.BEAM_ON_2 != 0) {
        beam(settings_.BEAM_ORIGIN_X2, settings_.BEAM_ORIGIN_Y2, settings_.BEAM_HEIGHT_2, settings_.BEAM_INVERT_X2 == 1);
    }
}

// Each repeat goes through ShiftPoint on fresh copies, so every emitted point is remembered in the
// history, and target.history must not be null.
void SegmentRenderer::EmitShifted(const LaserTarget& target, float x, float y, const ColourBytes& colour, int times) {
    for (int i = 0; i < times; ++i) {
        float px = x, py = y;
        ColourBytes c = colour;
        ShiftPoint(*target.history, px, py, c, target.shift);
        target.device->AddPoint(px, py, c, target.invertBlanking);
    }
}

void SegmentRenderer::EmitLaser(const Segment& s) {
    // Colour mode 6 drives the colours inverted, so its dark point has 255 channels and a beam
    // byte of 0.
    const std::uint8_t darkLevel = settings_.COLOR_MODE == 6 ? 255 : 0;
    const ColourBytes dark{darkLevel, darkLevel, darkLevel, 0};
    // The beam is on only when the end point is lit and not all black.
    const std::uint8_t beamOn = (!s.toBlanked && (s.r != 0 || s.g != 0 || s.b != 0)) ? 0xFF : 0;

    OutputDevice& device = *state_.outputDevice;
    const int shift = settings_.BLANKING_SHIFT;
    // The fourth field is true when the shift is 0, or when it reaches PointHistory::kSize in
    // either direction.
    const LaserTarget target{&device,
                             state_.currentTrack != nullptr ? &state_.currentTrack->pointHistory : nullptr, shift,
                             shift == 0 || shift >= PointHistory::kSize || shift <= -PointHistory::kSize,
                             settings_.INVERT_BLANKING};
    Vec3 p0, p1;
    float cachedX = 0.0f, cachedY = 0.0f;
    const bool fromProjected = ToEyePair(device, laserEye_, s, p0, p1, cachedX, cachedY);
    const int clip = device.ClipSegment(p0, p1);

    const int delay = std::max<int>(0, state_.settings.blankingDelay);
    // Blanking delay is held five times longer at view edges and stroke ends. For example, a delay
    // of 3 gives 15 points.
    const int n = (clip == 1 || clip == 2 || s.index == 1 || s.index == -1) ? delay * 5 : delay;

    // Nothing is visible, so one dark point is held where the last visible segment ended, in
    // normalized coordinates.
    if (clip == 3) {
        Emit(target, state_.lastLaserX, state_.lastLaserY, dark, 1);
        return;
    }

    float fx = 0.0f, fy = 0.0f, tx = 0.0f, ty = 0.0f;
    // The cached projection is used only when the clipper left p0 alone, meaning clip 0 or 2.
    if (fromProjected && (clip == 0 || clip == 2)) {
        // The from point is the previous end point, unmoved by the clipper.
        fx = cachedX;
        fy = cachedY;
    } else {
        device.Project(p0, fx, fy);
    }
    device.Project(p1, tx, ty);
    // After clip 2 the projected end is the clipped one, so the next segment must not reuse it as
    // its start.
    laserEye_.projected = clip == 0 || clip == 1;  // the end point as it was before clipping
    laserEye_.nx = tx;
    laserEye_.ny = ty;
    state_.lastLaserX = tx;
    state_.lastLaserY = ty;

    ColourBytes lit;
    // Mode 6 is a switching signal: red and green are inverted, blue is held at 255, and neither
    // the master intensities nor the dimmer apply.
    if (settings_.COLOR_MODE == 6) {
        lit = ColourBytes{static_cast<std::uint8_t>(255 - s.r), static_cast<std::uint8_t>(255 - s.g), 255, beamOn};
    } else {
        lit = ColourBytes{ClampToByte(static_cast<float>(s.r) * settings_.MASTER_RED_INTENSITY),
                          ClampToByte(static_cast<float>(s.g) * settings_.MASTER_GREEN_INTENSITY),
                          ClampToByte(static_cast<float>(s.b) * settings_.MASTER_BLUE_INTENSITY), beamOn};
        // The console's master dimmer scales what the colour mode and the
        // master intensities made; the TTL inversion above is a switching
        // signal with nothing to dim.
        const float dimmer = state_.laserGate.dimmer;
        // Values above 1 are ignored. For example, r 200 with intensity 0.5 and dimmer 0.5 gives
        // 50.
        if (dimmer < 1.0f) {
            for (std::size_t c = 0; c < 3; ++c) lit[c] = ClampToByte(static_cast<float>(lit[c]) * dimmer);
        }
    }

    // A dark segment dwells dark at its start when it begins blanking or opens the track, and
    // dwells again at the end of the last segment.
    if (s.toBlanked) {
        if (!s.fromBlanked || s.index == 1) {
            Emit(target, fx, fy, dark, n);
        }
        Emit(target, tx, ty, dark, 1);
        if (s.index == -1) Emit(target, tx, ty, dark, n);
    } else if (state_.settings.PointsMode()) {
        if (s.index == 1) {
            Emit(target, fx, fy, dark, n);
            Emit(target, tx, ty, dark, n);
        } else if (s.index == -1) {
            Emit(target, tx, ty, dark, n);
        } else {
            Emit(target, tx, ty, dark, n);
            Emit(target, tx, ty, lit, n);
            Emit(target, tx, ty, dark, n);
        }
    } else if (!s.fromBlanked && (clip == 0 || clip == 2) && s.index != 1) {
        Emit(target, tx, ty, lit, 1);
        if (clip == 2 || s.index == -1) Emit(target, tx, ty, dark, n);
    } else {
        Emit(target, fx, fy, dark, n);
        Emit(target, tx, ty, lit, 1);
    }
}

// Delays one part of the point by |shift| emissions through the ring history. A positive shift
// keeps the position and takes the colour (shutter byte included) from back then; a negative one
// keeps the colour and takes the old position.
void SegmentRenderer::ShiftPoint(PointHistory& history, float& x, float& y, ColourBytes& colour, int shift) {
    constexpr int kSize = PointHistory::kSize;
    shift = std::clamp(shift, -kSize, kSize);
    const int newest = RememberPoint(history, x, y, colour);
    const int back = shift < 0 ? -shift : shift;
    // The index wraps around the ring. A shift of ±kSize lands on the newest entry, so the point
    // leaves unchanged.
    const int older = newest - back < 0 ? newest - back + kSize : newest - back;
    const PointHistoryEntry& old = history.entries[static_cast<std::size_t>(older)];
    if (shift >= 0) {
        colour = old.colour;
    } else {
        x = old.x;
        y = old.y;
    }
}

}  // namespace vyr
