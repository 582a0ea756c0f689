/*
 * Turns the effect tracks' cameras by dragging over the preview. A press records which slots hold
 * a track and their cameras. Each move puts every such camera back to its press state and applies
 * the total angle since the press through Turn, which runs three one-tick rotations through the
 * manipulator while BorrowedStepState protects the display tick's stepping state. Each move also
 * keeps the angle change as a per-slot rate. After release, DragInertiaStep replays that rate,
 * scaled down, on each display tick, and EndOfDisplayTick counts the ticks down to the drag's end.
 */
#include "playback/mouse_drag.h"

#include <algorithm>
#include <cmath>

#include "core/truncation.h"

namespace vyr {

namespace {

// The stepping state of the display tick that the drag borrows.
class BorrowedStepState {
public:
    // Copies the five stepping fields here and writes them back in the destructor, so they are
    // restored on every way out of the scope that holds it. Copying is deleted so that the restore
    // happens only once.
    explicit BorrowedStepState(PlayState& state)
        : state_(state),
          slot_(state.currentTrackNumber),
          track_(state.currentTrack),
          command_(state.command),
          camera_(state.camera),
          settings_(state.settings) {}
    ~BorrowedStepState() {
        state_.currentTrackNumber = slot_;
        state_.currentTrack = track_;
        state_.command = command_;
        state_.camera = camera_;
        state_.settings = settings_;
    }
    BorrowedStepState(const BorrowedStepState&) = delete;
    BorrowedStepState& operator=(const BorrowedStepState&) = delete;

private:
    PlayState& state_;
    std::int16_t slot_;
    Track* track_;
    TrackCommand command_;
    Camera camera_;
    TrackSettings settings_;
};

}  // namespace

// DRAG_SPEED 4 and any value outside 1..7 give 1. For example, speed 3 with a 400-pixel-wide
// preview: a move of 100 px to the right gives h = 100 / 400 * 0.5 * 360 = 45 degrees.
float MouseDrag::SpeedFactor(std::int32_t dragSpeed) {
    switch (dragSpeed) {
        case 1: return 0.25f;
        case 2: return 0.33333334f;
        case 3: return 0.5f;
        case 5: return 2.0f;
        case 6: return 3.0f;
        case 7: return 4.0f;
        default: return 1.0f;
    }
}

void MouseDrag::OnLButtonDown(int x, int y, const PreviewRect& preview) {
    // A press outside the preview starts nothing and leaves any current drag, inertia included, as
    // it is. The edges count as inside.
    if (x < preview.left || x > preview.right || y < preview.top || y > preview.bottom) return;
    DragState drag;
    drag.startX = x;
    drag.startY = y;
    drag.previewLeft = preview.left;
    drag.previewTop = preview.top;
    drag.previewRight = preview.right;
    drag.previewBottom = preview.bottom;
    drag.previewWidth = preview.right - preview.left;
    for (int slot = 1; slot <= TrackList::kSlots; ++slot) {
        if (const Track* track = tracks_.GetTrack(slot)) {
            DragSlot& s = drag.slots[static_cast<std::size_t>(slot - 1)];
            s.present = true;
            s.startCamera = track->camera;
        }
    }
    // A press inside replaces any earlier drag, including one whose inertia is still running.
    // moveCount and inertiaTicks start again at 0.
    drag_ = drag;
}

void MouseDrag::Turn(int slot, Track& track, float aX, float aY, float aZ) {
    state_.currentTrackNumber = static_cast<std::int16_t>(slot);
    state_.currentTrack = &track;
    // The other fields of the command come from the borrowed state. frameCount 1 makes each
    // rotation a single-tick step.
    TrackCommand rotation = state_.command;
    rotation.code = kCommandRotateFrom;
    rotation.frameCount = 1;
    rotation.skipOnce = 1;
    // Each pair is (rotationAxis, angle). The track's manipulation is overwritten before each
    // call, so every manipulator call sees one axis, and the Y rotation is left in it at the end.
    const std::array<std::pair<std::int32_t, float>, 3> turns{{{0, aX}, {2, aZ}, {1, aY}}};
    for (const auto& [axis, angle] : turns) {
        rotation.rotationAxis = axis;
        rotation.rotationStep = angle;
        track.manipulation = rotation;
        manipulator_.DoTrackManipulation();
    }
}

void MouseDrag::OnMouseMove(int x, int y) {
    // Moves during inertia, or outside the preview rectangle as it was at the press, change
    // nothing.
    if (!drag_ || drag_->inertiaTicks != 0 || !drag_->Inside(x, y)) return;
    DragState& drag = *drag_;
    // A preview squeezed to no width has no scale to turn pixels into angles.
    if (drag.previewWidth <= 0) return;
    const float factor = SpeedFactor(settings_.DRAG_SPEED);
    const float width = static_cast<float>(drag.previewWidth);
    const float v = static_cast<float>(y - drag.startY) / width * factor * 360.0f;
    const float h = static_cast<float>(x - drag.startX) / width * factor * 360.0f;

    const BorrowedStepState borrowed(state_);
    for (int slot = 1; slot <= TrackList::kSlots; ++slot) {
        const std::size_t i = static_cast<std::size_t>(slot - 1);
        DragSlot& s = drag.slots[i];
        Track* track = tracks_.GetTrack(slot);
        // A slot takes part only if it is flagged 1 in trackEffects_, still holds a track, held
        // one at the press, and its nextManipulation holds no command.
        if (trackEffects_[i] != 1 || track == nullptr || !s.present || track->nextManipulation.code != kCommandNone) {
            continue;
        }
        // Every move starts from the press camera, so the angles are totals since the press, not
        // increments.
        track->camera = s.startCamera;
        const float x0 = track->camera.fromPoint.x;
        const float z0 = track->camera.fromPoint.z;

        // Up and down tilts the view about whichever horizontal axis faces
        // the from point more squarely; left and right always turns about Y.
        const float aY = -h;
        float aX = -v;
        float aZ = -v;
        if (z0 == 0.0f) {
            aX = 0.0f;
        } else if (x0 == 0.0f) {
            aZ = 0.0f;
        } else {
            // For example, with a = 3, b = 4 and v = 20: a < b, so aZ = -(3/4) * 20 = -15 and aX
            // stays -20. Equal a and b keep both at -v.
            const std::int64_t a = AbsTruncWithin1e15(x0);
            const std::int64_t b = AbsTruncWithin1e15(z0);
            if (b < a) aX = -(static_cast<float>(b) / static_cast<float>(a)) * v;
            if (a < b) aZ = -(static_cast<float>(a) / static_cast<float>(b)) * v;
        }
        // Sign by quadrant of the from point: x0 and z0 both positive flip Z, x0 positive with z0
        // negative flips both, both negative flip X, and x0 negative with z0 positive keeps both.
        // A point on an axis flips neither. In the example above, aZ becomes 15.
        if (x0 > 0.0f && z0 > 0.0f) {
            aZ = -aZ;
        } else if (x0 > 0.0f && z0 < 0.0f) {
            aX = -aX;
            aZ = -aZ;
        } else if (x0 < 0.0f && z0 < 0.0f) {
            aX = -aX;
        }

        const std::array<float, 3> angle{aX, aY, aZ};
        for (std::size_t k = 0; k < 3; ++k) {
            // The rate is the change since the previous move, which inertia replays. Because
            // totalAngle starts at 0, the first move's rate is its whole angle.
            s.rate[k] = angle[k] - s.totalAngle[k];
            s.totalAngle[k] = angle[k];
        }
        // Copied before Turn overwrites manipulation with the rotation.
        track->nextManipulation = track->manipulation;
        Turn(slot, *track, aX, aY, aZ);
    }
    // This counts every move that got past the checks, even one where no slot turned; release
    // reads it to decide whether inertia starts.
    ++drag.moveCount;
}

void MouseDrag::OnLButtonUp() {
    if (!drag_) return;
    // A negative inertia would count down for ever; it means none, as 0 does.
    if (drag_->moveCount > 0 && settings_.DRAG_INERTIA > 0) {
        // With DRAG_INERTIA 20, the turn runs on for 20 display ticks.
        drag_->inertiaTicks = static_cast<std::uint32_t>(settings_.DRAG_INERTIA);
    } else {
        // A release with no move, or with no inertia configured, ends the drag at once.
        drag_.reset();
    }
}

void MouseDrag::DragRateReset() {
    // Rates are zeroed only while the button is held; during inertia they are what keeps spinning.
    if (!drag_ || drag_->inertiaTicks != 0) return;
    for (DragSlot& s : drag_->slots) s.rate = {};
}

void MouseDrag::DragInertiaStep() {
    if (!InertiaRunning()) return;
    // The inertia was set from DRAG_INERTIA at release; should the setting
    // have been changed to nothing since, the spin simply stops.
    if (settings_.DRAG_INERTIA <= 0) {
        drag_.reset();
        return;
    }
    // The scale falls in a straight line. With DRAG_INERTIA 20, the first inertia tick uses g =
    // 20/20 = 1, the next 19/20, and the last 1/20, because EndOfDisplayTick counts down after
    // each tick.
    const float g = static_cast<float>(drag_->inertiaTicks) / static_cast<float>(settings_.DRAG_INERTIA);
    const BorrowedStepState borrowed(state_);
    for (int slot = 1; slot <= TrackList::kSlots; ++slot) {
        const std::size_t i = static_cast<std::size_t>(slot - 1);
        Track* track = tracks_.GetTrack(slot);
        // Unlike a move, this does not check `present` or nextManipulation.
        if (trackEffects_[i] != 1 || track == nullptr) continue;
        const DragSlot& s = drag_->slots[i];
        // Saved and put back, so an inertia step leaves the track's manipulation as it found it.
        const TrackCommand saved = track->manipulation;
        Turn(slot, *track, g * s.rate[0], g * s.rate[1], g * s.rate[2]);
        track->manipulation = saved;
    }
}

void MouseDrag::EndOfDisplayTick() {
    if (!InertiaRunning()) return;
    // The drag is dropped when the count reaches 0, which ends the inertia.
    if (--drag_->inertiaTicks == 0) drag_.reset();
}

}  // namespace vyr
