/*
 * Draws one display tick for every armed track: DisplayAllTracks prepares the preview, either
 * clearing it or drawing into an offscreen buffer, and tells the recorder and every device a frame
 * begins. It then loads each slot's settings, camera and output device into the shared PlayState
 * and steps the track's command. RenderTrack sets the viewports and hands the track to the step
 * for its type, which draws through the segment renderer and then writes the working settings back
 * to the track. A step shows the same frame again until repeatCount reaches frameRepeat; text and
 * pattern tracks do this by restoring their state after drawing. Each Display*Frame ends with a
 * dark, zero-length segment numbered -1 at the last point.
 */
#include "render/frame_renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "abstract/abstract.h"
#include "core/log.h"
#include "core/truncation.h"
#include "platform/canvas.h"
#include "model/track_manipulation.h"
#include "render/palettes.h"

namespace vyr {

namespace {

// Scales one 0..255 component by its balance and the brightness, truncating and clamping to
// 0..255: 200 * 0.5 * 0.8 gives 80, 255 * 1.2 * 1 gives 255, and a negative or NaN product gives
// 0.
std::uint8_t ColourProduct(std::uint32_t component, float balance, float factor) {
    const float v = static_cast<float>(component) * balance * factor;
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<std::uint8_t>(v);
}

}  // namespace

void FrameRenderer::BusyWait(long long count) {
    // The loop itself is the delay; volatile keeps the compiler from removing it.
    volatile long long i = 1;
    // Runs `count` iterations; a count below 1 runs none.
    while (i <= count) {
        const long long next = i + 1;
        i = next;
    }
}

// Returns 1 when drawn, 0 for a null frame, an empty frame or a failed segment.
std::int16_t FrameRenderer::DisplayIldaFrame(const Frame* frame) {
    if (frame == nullptr) {
        LogMessage("DisplayIldaFrame(): NULL FramePtr!");
        return 0;
    }
    float& colorFactor = state_.settings.colorFactor;
    // A brightness outside 0..1, including NaN, is replaced in the working settings, so
    // RenderTrack also stores the 1.0 in the track.
    if (!(colorFactor >= 0.0f && colorFactor <= 1.0f)) {
        char text[96];
        std::snprintf(text, sizeof text, "DisplayIldaFrame(): Invalid colorFactor %f\nsetting to 1.0",
                      static_cast<double>(colorFactor));
        LogMessage(text);
        colorFactor = 1.0f;
    }
    const std::vector<Point>& points = frame->Points();
    if (points.empty()) {
        LogMessage("DisplayIldaFrame(): No points in frame.");
        return 0;
    }

    // A track without a palette uses palette 0.
    const std::uint32_t* palette = state_.settings.palette != nullptr ? state_.settings.palette : PaletteByNumber(0);
    const bool trueColour = frame->IsTrueColor();
    const auto& balance = state_.settings.colorBalance;
    auto shade = [&](std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        return std::array<std::uint8_t, 3>{ColourProduct(r, balance[0], colorFactor),
                                           ColourProduct(g, balance[1], colorFactor),
                                           ColourProduct(b, balance[2], colorFactor)};
    };
    // Palette colours after balance and brightness, worked out once per frame
    // instead of once per point.
    std::array<std::array<std::uint8_t, 3>, 256> shaded;
    // Only indexed frames need the table; it reads palette entries 0 to 255.
    if (!trueColour) {
        for (std::size_t i = 0; i < shaded.size(); ++i) {
            shaded[i] = shade(PaletteRed(palette[i]), PaletteGreen(palette[i]), PaletteBlue(palette[i]));
        }
    }

    // The header's count bounds the walk; the points actually held end it too.
    const std::size_t segments = std::min<std::size_t>(frame->pointCount, points.size() - 1);
    std::size_t last = 0;
    // Segment i runs from point i-1 to point i, so point 0 only places the start. With a header
    // count of 10 and 4 points held, segments is min(10, 3) = 3: 0→1, 1→2 and 2→3. The point
    // number is capped at 32767 to fit int16.
    for (std::size_t i = 1; i <= segments; ++i) {
        PointDelay();
        const Point& p = points[i];
        // The colour comes from the segment's end point.
        const std::array<std::uint8_t, 3> c = trueColour ? shade(p.r, p.g, p.b) : shaded[p.ColorIndex()];
        if (segments_.DisplaySegment(&points[i - 1], &p, c[0], c[1], c[2],
                                     static_cast<std::int16_t>(std::min<std::size_t>(i, 32767))) != 1) {
            // A failed segment returns without the closing dark segment.
            return 0;
        }
        last = i;
    }
    // With a single point, segments is 0 and this parks the beam on point 0.
    segments_.DisplaySegment(&points[last], &points[last], 0, 0, 0, -1);
    return 1;
}

std::int16_t FrameRenderer::DisplayTextFrame(TextScroll* text) {
    if (text == nullptr) {
        LogMessage("DisplayTextFrame(): Unexpected NULL textPtr!");
        return 0;
    }
    // The depth phase moves on each call, even when nothing is drawn; TextScrollStep restores it
    // on repeated ticks.
    text->zAxisPhase += text->zAxisOffset * 0.1;

    // Text has one colour, white through balance and brightness; the palette
    // is not used.
    const auto& balance = state_.settings.colorBalance;
    const float factor = state_.settings.colorFactor;
    // Balance 0.5 with brightness 1 gives 127 for that channel.
    const std::uint8_t r = ColourProduct(255, balance[0], factor);
    const std::uint8_t g = ColourProduct(255, balance[1], factor);
    const std::uint8_t b = ColourProduct(255, balance[2], factor);

    const Font& font = fonts_.CurrentFont();
    const std::vector<PlacedCharacter>& placed = text->PlacedCharacters();
    const double position = text->scrollPosition;
    // Characters are placed left to right, so those in view are one run: from
    // the first that starts right of the left edge up to the first that
    // starts at or past the right edge.
    const auto drawnEnd = placed.begin() + text->DrawnCharacters();
    const auto firstInView = std::partition_point(
        placed.begin(), drawnEnd, [position](const PlacedCharacter& c) { return !(position + c.start > 0.0); });
    // Flat text has depth 0 everywhere: no gain, or a formula outside 1..3.
    const bool flat = text->zAxisGain == 0 || text->zAxisFormula < 1 || text->zAxisFormula > 3;
    std::int32_t d = 1;  // running point number of the frame
    std::int16_t lastZ = 0;
    // Where the closing call parks the beam when no character was visible.
    Point previous(0, 0, 0, Point::kBlankBit);
    for (auto it = firstInView; it != drawnEnd; ++it) {
        const PlacedCharacter& character = *it;
        const double s = position + character.start;
        const double e = position + character.end;
        // Later characters start further right, so none of them can be in view either.
        if (!(s < TextScroll::kVisibleWidth)) break;
        // Only characters wholly inside the visible width are drawn.
        if (!(s > 0.0 && e < TextScroll::kVisibleWidth)) continue;
        const std::span<const GlyphPoint> glyph = font.Glyph(character.charIndex);
        // A character without glyph points takes no point numbers.
        if (glyph.empty()) continue;
        const std::int32_t minX = font.entries[static_cast<std::size_t>(character.charIndex)].minX;
        // A glyph's first point only anchors it; drawing starts at the second.
        for (std::size_t i = 1; i < glyph.size(); ++i) {
            const GlyphPoint& gp = glyph[i];
            // Shifts the glyph so that its minX lands at the character's start. A point pushed
            // outside 0..kVisibleWidth is clamped to the edge and blanked.
            double o = gp.x - minX + s;
            bool blanked = gp.blanked != 0;
            if (o > TextScroll::kVisibleWidth) {
                o = TextScroll::kVisibleWidth;
                blanked = true;
            } else if (o < 0.0) {
                o = 0.0;
                blanked = true;
            }
            // The frame's first point is always dark.
            if (d == 1) blanked = true;
            // Moves 0..width into the signed range: o = 0 gives -32767, and a glyph y of 0 gives
            // -32767 too.
            const auto x = static_cast<std::int16_t>(o - 32767.0);
            const auto y = static_cast<std::int16_t>(gp.y - 32767);
            const std::int16_t z = flat ? std::int16_t{0} : TextPointDepth(*text, o, x, y);
            // A depth jump of more than 5000 from the previous point is drawn dark.
            if (std::abs(z - lastZ) > 5000) blanked = true;
            const Point point(x, y, z, blanked ? Point::kBlankBit : 0);
            // The first point of the frame starts from itself: the beam goes
            // there dark, not from wherever the last frame ended.
            const Point* from = d == 1 ? &point : &previous;
            if (segments_.DisplaySegment(from, &point, r, g, b, static_cast<std::int16_t>(std::min(d, 32767))) != 1) {
                LogMessage("DisplayTextFrame(): Call to DisplaySegment() failed!");
                return 0;
            }
            // After the first point lastZ is 0, so the second point is compared with depth 0, not
            // with the first point's depth.
            lastZ = d == 1 ? 0 : z;
            previous = point;
            ++d;
        }
    }
    // The scroll advances even when no character was in view; the closing call then parks the beam
    // dark at the origin.
    text->AdvanceScroll();
    segments_.DisplaySegment(&previous, &previous, 0, 0, 0, -1);
    return 1;
}

// Returns 1 when drawn, 0 for a null pattern or when the generator or a segment fails.
std::int16_t FrameRenderer::DisplayAbstractFrame(Abstract* abstract, int repeat) {
    if (abstract == nullptr) {
        LogMessage("DisplayAbstractFrame(): Unexpected NULL abstractPtr!");
        return 0;
    }
    const float colorFactor = state_.settings.colorFactor;
    const auto& balance = state_.settings.colorBalance;
    const std::uint32_t* palette = state_.settings.palette != nullptr ? state_.settings.palette : PaletteByNumber(0);

    // The nearest palette entry searches the whole table; neighbouring points
    // mostly share their colour, so the last answer is kept.
    bool snapKnown = false;
    std::array<std::uint8_t, 3> snapFrom{};
    std::array<std::uint8_t, 3> snapTo{};

    Point from;
    Point to;
    // Each pass reads pointsPerFrame again. With repeat 0 or no points, the closing call uses a
    // default-constructed point.
    for (int pass = 0; pass < repeat; ++pass) {
        const std::uint32_t points = abstract->pointsPerFrame;
        for (std::uint32_t i = 1; i <= points; ++i) {
            PointDelay();
            std::uint8_t r = 0, g = 0, b = 0;
            std::int16_t usePalette = 0;
            // The generator fills both ends, the colour and whether the colour must be snapped to
            // the palette.
            if (abstract->GetNextSegment(from, to, r, g, b, usePalette) != 1) {
                LogMessage("DisplayAbstractFrame(): Call to Abstract::GetNextSegment() failed!");
                return 0;
            }
            if (usePalette == 1) {
                const std::array<std::uint8_t, 3> wanted{r, g, b};
                // Only the last requested colour is cached, so the search runs again each time the
                // colour changes.
                if (!snapKnown || wanted != snapFrom) {
                    const std::uint32_t entry = palette[NearestPaletteIndex(palette, r, g, b)];
                    snapFrom = wanted;
                    snapTo = {PaletteRed(entry), PaletteGreen(entry), PaletteBlue(entry)};
                    snapKnown = true;
                }
                r = snapTo[0];
                g = snapTo[1];
                b = snapTo[2];
            }
            // Balance and brightness are applied after snapping, so a snapped colour is scaled
            // like any other.
            if (segments_.DisplaySegment(&from, &to, ColourProduct(r, balance[0], colorFactor),
                                         ColourProduct(g, balance[1], colorFactor),
                                         ColourProduct(b, balance[2], colorFactor),
                                         static_cast<std::int16_t>(std::min<std::uint32_t>(i, 32767))) != 1) {
                LogMessage("DisplayAbstractFrame(): Call to DisplaySegment() failed!");
                return 0;
            }
        }
    }
    // Parks dark at the end of the last segment drawn.
    segments_.DisplaySegment(&to, &to, 0, 0, 0, -1);
    return 1;
}

PreviewRect FrameRenderer::ComputePreviewRect() const {
    PreviewRect rect;
    // With no canvas the rectangle stays default-constructed.
    if (canvas_ == nullptr) return rect;
    rect.left = settings_.LEFT_PREVIEW_EDGE;
    rect.top = 6;
    rect.right = canvas_->Width() - 9;
    rect.bottom = canvas_->Height() - 9;
    return rect;
}

void FrameRenderer::ClearPreview() {
    if (canvas_ == nullptr) return;
    const PreviewRect rect = ComputePreviewRect();
    canvas_->FillRect(rect.left, rect.top, rect.right, rect.bottom, kBackground);
}

void FrameRenderer::SetPreviewViewport() {
    const PreviewRect& rect = state_.previewRect;
    const double w = rect.Width();
    const double h = rect.Height();
    const double x0 = state_.drawingOffscreen ? 0 : rect.left;
    const double y0 = state_.drawingOffscreen ? 0 : rect.top;
    // A track scale is moved halfway toward 100: 50 becomes 75. The vertical scale is treated the
    // same way.
    const double s = 100.0 - (100.0 - state_.settings.trackScale) * 0.5;
    const double v = 100.0 - (100.0 - settings_.currentVerticalScale) * 0.5;
    // The two edges are symmetric about the preview's centre. With w = 400, x0 = 10 and s = 75: xa
    // = 310 and xb = 20 + 400 - 310 = 110, both 100 from the centre at 210.
    std::int32_t xa = TruncWithin2e9(w * s * 0.01 + x0);
    std::int32_t xb = TruncWithin2e9(2 * x0 + w - xa);
    std::int32_t ya = TruncWithin2e9(h * v * s * 0.0001 + y0);
    std::int32_t yb = TruncWithin2e9(2 * y0 + h - ya);
    // The preview mirrors only when bit 0x100 is set as well.
    if ((settings_.DISPLAY_INVERT & 0x100) != 0) {
        if ((settings_.DISPLAY_INVERT & 0x01) != 0) std::swap(xa, xb);
        if ((settings_.DISPLAY_INVERT & 0x10) != 0) std::swap(ya, yb);
    }
    preview_.SetDeviceViewport(xb, xa, ya, yb);
}

void FrameRenderer::SetLaserViewport(OutputDevice& device) {
    const double s = 100.0 - (100.0 - state_.settings.trackScale) * 0.5;
    const double m = 100.0 - (100.0 - settings_.currentLaserScale) * 0.5;
    const double v = 100.0 - (100.0 - settings_.currentVerticalScale) * 0.5;
    // The scales are fractions of the device's range measured from its lowest
    // coordinate, so that a signed range (the network DACs') shows the same
    // size as a range from 0 (where this is maxCoord times the scales).
    const double minCoord = device.minCoord;
    const double span = static_cast<double>(device.maxCoord) - minCoord;
    // A device from -32768 to 32767 at full scales gives n = 32767 and x0 = -32768. At m * s =
    // 7500 (a fraction of 0.75), n = 16383 and x0 = -16384.
    const std::int32_t n = TruncWithin2e9(minCoord + span * m * s * 0.0001);
    const std::int32_t o = TruncWithin2e9(minCoord + span * m * s * v * 0.0001 * 0.01);
    std::int32_t x0 = device.maxCoord + device.minCoord - n, x1 = n;
    std::int32_t y0 = device.maxCoord + device.minCoord - o, y1 = o;
    // The laser mirrors without the 0x100 gate the preview needs.
    if ((settings_.DISPLAY_INVERT & 0x01) != 0) std::swap(x0, x1);
    if ((settings_.DISPLAY_INVERT & 0x10) != 0) std::swap(y0, y1);
    device.SetDeviceViewport(x0, x1, y0, y1);
}

void FrameRenderer::FrameSequenceStep(FrameSequence& sequence, std::uint16_t frameRepeat) {
    TrackSettings& ts = state_.settings;
    // On the first display, a reversed track without a range starts at its last frame.
    if (sequence.firstDisplay == 1) {
        if (ts.reverse == 1 && ts.rangeStart < 0) sequence.SetCurrentToLast();
        sequence.firstDisplay = 0;
    }
    if (const Frame* frame = sequence.CurrentFrame(); frame != nullptr) {
        if (DisplayIldaFrame(frame) != 1) LogMessage("DisplayAllTracks(): DisplayIldaFrame() failed.");
    }
    // With frameRepeat 2, each frame is shown on 3 ticks: repeatCount goes 0, 1, 2, then back to 0
    // as the frame advances.
    if (ts.repeatCount < frameRepeat) {
        ++ts.repeatCount;
        return;
    }
    ts.repeatCount = 0;

    const auto rangeStart = static_cast<std::int64_t>(ts.rangeStart);
    if (ts.reverse == 0) {
        // A negative rangeStart means no range: the whole sequence plays and wraps at its end.
        if (ts.rangeStart < 0) {
            if (sequence.NextFrame() == nullptr) sequence.SetCurrentToFirst();
        } else if (ts.rangeEnd > rangeStart) {
            const bool more = sequence.NextFrame() != nullptr;
            ++ts.rangeCurrent;
            if (ts.rangeCurrent > ts.rangeEnd || !more) {
                ts.rangeCurrent = static_cast<std::uint16_t>(ts.rangeStart);
                sequence.SetCurrentFrame(static_cast<std::uint16_t>(ts.rangeStart));
            }
        }
    } else {
        if (ts.rangeStart < 0) {
            if (sequence.PrevFrame() == nullptr) sequence.SetCurrentToLast();
        } else if (rangeStart > ts.rangeEnd) {
            const bool more = sequence.PrevFrame() != nullptr;
            --ts.rangeCurrent;
            if (ts.rangeCurrent < ts.rangeEnd || !more) {
                ts.rangeCurrent = static_cast<std::uint16_t>(ts.rangeStart);
                sequence.SetCurrentFrame(static_cast<std::uint16_t>(ts.rangeStart));
            }
        }
    }
}

// A text shows one frame on several ticks by putting its whole state back
// after drawing: the scroll, the depth phase, the blanking-shift ring and the
// rest of the track as they were before the frame.
void FrameRenderer::TextScrollStep(Track& track, std::uint16_t frameRepeat) {
    auto* text = dynamic_cast<TextScroll*>(&track);
    if (text == nullptr) {
        // Called with null only so that DisplayTextFrame logs its null message.
        DisplayTextFrame(nullptr);
        LogMessage("DisplayAllTracks(): DisplayTextFrame() failed.");
        return;
    }
    // On the last tick of a frame nothing is restored, so the next frame continues from the
    // advanced scroll.
    const TextScroll::State saved = text->SaveState();
    if (DisplayTextFrame(text) != 1) LogMessage("DisplayAllTracks(): DisplayTextFrame() failed.");
    TrackSettings& ts = state_.settings;
    if (ts.repeatCount < frameRepeat) {
        text->RestoreState(saved);
        ++ts.repeatCount;
    } else {
        ts.repeatCount = 0;
    }
}

void FrameRenderer::AbstractStep(Abstract* abstract, std::uint16_t frameRepeat) {
    TrackSettings& ts = state_.settings;
    // A null pattern takes the second branch, where DisplayAbstractFrame logs the null failure.
    if (ts.repeatCount < frameRepeat && abstract != nullptr) {
        // Drawing advances the generator (and the blanking-shift ring); a
        // repeated frame must start where this one did, so the whole track is
        // put back afterwards, together with the flags all patterns share.
        const Abstract saved(*abstract);
        // programFlags is static and shared by every pattern, so it is saved apart from the copy.
        const AbstractProgramFlags savedFlags = Abstract::programFlags;
        if (DisplayAbstractFrame(abstract, 1) != 1) LogMessage("DisplayAllTracks(): DisplayAbstractFrame() failed.");
        *abstract = saved;
        Abstract::programFlags = savedFlags;
    } else if (DisplayAbstractFrame(abstract, 1) != 1) {
        LogMessage("DisplayAllTracks(): DisplayAbstractFrame() failed.");
    }
    if (ts.repeatCount < frameRepeat) {
        ++ts.repeatCount;
    } else {
        ts.repeatCount = 0;
    }
}

void FrameRenderer::RenderTrack(Track& track, std::uint16_t frameRepeat) {
    // The viewports are set again for each track because the scales come from that track's
    // settings.
    if (settings_.DISPLAY_SCREEN == 1) {
        SetPreviewViewport();
        preview_.SetCamera(state_.camera);
        preview_.SetupView();
    }
    // The laser view is set only when laser output is on, the gate is open and the track has a
    // device.
    if (settings_.DISPLAY_LASER == 1 && !state_.laserGate.Blanked() && state_.outputDevice != nullptr) {
        SetLaserViewport(*state_.outputDevice);
        state_.outputDevice->SetCamera(state_.camera);
        state_.outputDevice->SetupView();
    }
    switch (track.trackType) {
        case kTrackFrameSequence:
            // The cast relies on trackType matching the track's actual type.
            FrameSequenceStep(static_cast<FrameSequence&>(track), frameRepeat);
            break;
        case kTrackTextScroll:
            TextScrollStep(track, frameRepeat);
            break;
        case kTrackAbstract:
            AbstractStep(dynamic_cast<Abstract*>(&track), frameRepeat);
            break;
        default:
            // Generated kinds draw through their own frame steps; a track of
            // a kind without one shows nothing.
            break;
    }
    // Copies back what the step changed (repeatCount, range position, a corrected brightness);
    // only armed tracks get here.
    track.settings = state_.settings;
}

// Always returns 1; a failure in a track's drawing is only logged.
std::int32_t FrameRenderer::DisplayAllTracks() {
    const bool screen = settings_.DISPLAY_SCREEN == 1 && canvas_ != nullptr;
    // Without flicker-free drawing the preview is cleared directly, whenever there is a canvas,
    // even when screen display is off.
    if (settings_.FLICKER_FREE == 0) ClearPreview();
    if (recorder_ != nullptr && recorder_->Recording()) recorder_->BeginFrame();

    state_.tracksBusy = false;
    tracks_.cursor = 1;

    state_.drawingOffscreen = false;
    if (screen) {
        state_.previewRect = ComputePreviewRect();
        // Flicker-free drawing fills an offscreen buffer the size of the preview and copies it
        // into place after the last slot.
        if (settings_.FLICKER_FREE == 1) {
            const int w = std::max(0, state_.previewRect.Width());
            const int h = std::max(0, state_.previewRect.Height());
            canvas_->BeginOffscreen(w, h);
            canvas_->FillRect(0, 0, w, h, kBackground);
            state_.drawingOffscreen = true;
        }
    }

    if (hooks_.beforeTracks) hooks_.beforeTracks();
    for (const auto& device : devices_) {
        if (device != nullptr) device->BeginFrame();
    }

    for (int slot = 1; slot <= TrackList::kSlots; ++slot) {
        Track* track = tracks_.GetTrack(slot);
        if (track == nullptr) continue;

        // A device index beyond the slots, or an empty slot, leaves the track without laser
        // output.
        state_.outputDevice = track->outputDevice < devices_.size() ? devices_[track->outputDevice].get() : nullptr;
        state_.settings = track->settings;
        // A frameRepeat of -1 takes the global value.
        const std::uint16_t frameRepeat = state_.settings.frameRepeat == -1
                                              ? settings_.GLOBAL_FRAME_REPEAT
                                              : static_cast<std::uint16_t>(state_.settings.frameRepeat);
        state_.currentTrackNumber = static_cast<std::int16_t>(slot);
        state_.currentTrack = track;
        state_.camera = track->camera;

        // Commands step for every track, armed or not; any step that reports work sets tracksBusy
        // for this tick.
        if (manipulator_.StepTrackCommand(*track)) state_.tracksBusy = true;

        if (state_.settings.Armed()) RenderTrack(*track, frameRepeat);

        if (hooks_.afterTrack) hooks_.afterTrack(slot, state_.camera);

        // Each track's points are flushed to its device before the next slot.
        if (state_.outputDevice != nullptr) state_.outputDevice->Flush();
    }

    if (screen) {
        if (state_.drawingOffscreen) {
            canvas_->EndOffscreen(state_.previewRect.left, state_.previewRect.top);
            state_.drawingOffscreen = false;
        }
        canvas_->Present();
    }
    if (hooks_.afterTracks) hooks_.afterTracks();
    // Last: at the frame limit this closes the track list.
    if (recorder_ != nullptr && recorder_->FrameOpen()) recorder_->EndFrame();
    return 1;
}

}  // namespace vyr
