/*
 * Turns motion command numbers into one-tick timed commands for each slot whose Track Effects box
 * is 1, and steps the increments those commands use. OnCommand decodes each block of six
 * consecutive numbers into an axis (offset / 2) and a sign, and fills only the record fields that
 * command uses. Issue then sets the code, frame count and skipOnce and sends the record out. Moves
 * and both-point rotations also draw a frame at once when a draw function was given. The increment
 * commands change only settings_, which the next motion command reads.
 */
#include "panels/motion_commands.h"

#include <algorithm>

namespace vyr {

namespace {

// Steps a setting by `step` while it stays within lo..hi. A value already at
// or beyond the limit it moves toward is left alone, so a configured value
// outside the range is neither pulled back nor pushed further, and no sum
// can overflow.
void StepWithin(std::int32_t& value, int step, int lo, int hi) {
    // The sum is taken in 64 bits and then clamped. MOVE_INCREMENT at 9950 stepped by +100 becomes
    // min(10050, 10000) = 10000; at 50 stepped by -100 it becomes max(-50, 1) = 1.
    if (step > 0) {
        if (value < hi) value = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{value} + step, hi));
    } else if (value > lo) {
        value = static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{value} + step, lo));
    }
}

// +1 or -1 for the even and odd member of a command pair.
float Sign(int offset) { return offset % 2 == 0 ? 1.0f : -1.0f; }

}  // namespace

void MotionCommands::SendToEffectTracks() {
    for (int slot = 1; slot <= TrackList::kSlots; ++slot) {
        // Slots go 1..4 in order; a box must be exactly 1, and an empty slot is skipped.
        if (trackEffects_[static_cast<std::size_t>(slot - 1)] != 1) continue;
        if (Track* track = tracks_.GetTrack(slot)) IssueInterruptingCommand(*track, record_);
    }
}

void MotionCommands::Issue(std::int32_t code, bool draw) {
    // skipOnce and the frame count are reset on every issue, so values a script left there do not
    // carry over; the other fields do.
    record_.skipOnce = 0;
    record_.frameCount = 1;
    record_.code = code;
    SendToEffectTracks();
    if (draw && displayAllTracks_) displayAllTracks_();
}

bool MotionCommands::OnCommand(int command) {
    // The increments are read on each call, so a change made by an increment command applies from
    // the next motion command.
    const auto rotate = static_cast<float>(settings_.ROTATE_INCREMENT);
    const auto move = static_cast<float>(settings_.MOVE_INCREMENT);
    // Offsets are 0 X+, 1 X-, 2 Y+, 3 Y-, 4 Z+, 5 Z-. For example, offset 3 gives axis 1 and step
    // -rotate; these rotations do not draw at once.
    if (command >= kCmdRotateFromXPlus && command <= kCmdRotateFromXPlus + 5) {
        const int offset = command - kCmdRotateFromXPlus;
        record_.rotationStep = Sign(offset) * rotate;
        record_.rotationAxis = offset / 2;
        Issue(kCommandRotateFrom, false);
        return true;
    }
    if (command >= kCmdRotateBothXMinus && command <= kCmdRotateBothXMinus + 5) {
        // X is minus-first (30110 -, 30111 +); Y and Z are plus-first.
        const int offset = command - kCmdRotateBothXMinus;
        // Plus falls on offsets 1, 2 and 4; offset 3 gives axis 1 (Y) and step -rotate.
        const bool plus = offset == 1 || offset == 2 || offset == 4;
        record_.rotationStep = plus ? rotate : -rotate;
        record_.rotationAxis = offset / 2;
        Issue(kCommandRotateBoth, true);
        return true;
    }
    if ((command >= kCmdMoveFromXPlus && command <= kCmdMoveFromXPlus + 5) ||
        (command >= kCmdMoveAtXPlus && command <= kCmdMoveAtXPlus + 5)) {
        // This test relies on the from-point block being numbered below the at-point block.
        const bool from = command < kCmdMoveAtXPlus;
        const int offset = command - (from ? kCmdMoveFromXPlus : kCmdMoveAtXPlus);
        const float d = Sign(offset) * move;
        // Only the chosen axis gets the distance; the other two are zeroed so a previous move's
        // components do not leak into this one.
        record_.moveX = offset / 2 == 0 ? d : 0.0f;
        record_.moveY = offset / 2 == 1 ? d : 0.0f;
        record_.moveZ = offset / 2 == 2 ? d : 0.0f;
        Issue(from ? kCommandMoveFrom : kCommandMoveAt, true);
        return true;
    }
    switch (command) {
        case kCmdZoomIn:
        case kCmdZoomOut:
            record_.zoomStep = static_cast<float>(settings_.ZOOM_INCREMENT);
            // 0 zooms in and 1 zooms out; the step comes from ZOOM_INCREMENT.
            record_.zoomDirection = command == kCmdZoomIn ? 0 : 1;
            Issue(kCommandZoom, false);
            return true;
        case kCmdMoveForward:
        case kCmdMoveBackward:
            // A forward move carries its signed distance in moveX, with Y and Z zeroed.
            record_.moveX = command == kCmdMoveForward ? move : -move;
            record_.moveY = 0.0f;
            record_.moveZ = 0.0f;
            Issue(kCommandMoveForward, true);
            return true;
        // The ranges are 1..100 by 1 for laser scale, 1..10000 by 100 for the move increment,
        // 1..10000 by 1 for zoom, and 1..90 by 1 for rotate. Each returns true even when nothing
        // changed.
        case kCmdLaserScaleUp: StepWithin(settings_.currentLaserScale, 1, 1, 100); return true;
        case kCmdLaserScaleDown: StepWithin(settings_.currentLaserScale, -1, 1, 100); return true;
        case kCmdMoveIncrementUp: StepWithin(settings_.MOVE_INCREMENT, 100, 1, 10000); return true;
        case kCmdMoveIncrementDown: StepWithin(settings_.MOVE_INCREMENT, -100, 1, 10000); return true;
        case kCmdZoomIncrementUp: StepWithin(settings_.ZOOM_INCREMENT, 1, 1, 10000); return true;
        case kCmdZoomIncrementDown: StepWithin(settings_.ZOOM_INCREMENT, -1, 1, 10000); return true;
        case kCmdRotateIncrementUp: StepWithin(settings_.ROTATE_INCREMENT, 1, 1, 90); return true;
        case kCmdRotateIncrementDown: StepWithin(settings_.ROTATE_INCREMENT, -1, 1, 90); return true;
        default: return false;
    }
}

}  // namespace vyr
