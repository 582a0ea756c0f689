#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/settings.h"
#include "model/camera.h"
#include "model/track_list.h"
#include "model/track_manipulation.h"
#include "render/play_state.h"

namespace vyr {

// One slot's part of a drag.
struct DragSlot {
    bool present = false;                  // the slot held a track when the button went down
    Camera startCamera;                    // the slot's camera when the button went down
    std::array<float, 3> totalAngle{};     // X, Y, Z degrees applied since the button went down
    std::array<float, 3> rate{};           // the angle change of the last mouse move
};

// A drag over the preview, from the button going down until its inertia has
// run out.
struct DragState {
    std::array<DragSlot, TrackList::kSlots> slots{};  // index 0 for slot 1
    std::int32_t startX = 0;
    std::int32_t startY = 0;
    std::int32_t previewLeft = 0;
    std::int32_t previewTop = 0;
    std::int32_t previewRight = 0;
    std::int32_t previewBottom = 0;
    std::int32_t previewWidth = 0;
    std::int32_t moveCount = 0;
    std::uint32_t inertiaTicks = 0;  // 0 while the button is held

    bool Inside(int x, int y) const {
        return x >= previewLeft && x <= previewRight && y >= previewTop && y <= previewBottom;
    }
};

// Turning the effect tracks with the mouse: while the left button is held
// over the preview, each track's from point turns about its at point (or the
// origin) by angles that follow how far the pointer is from where the button
// went down; after release the last move's turn runs on, slowing to a stop
// over DRAG_INERTIA display ticks.
//
// The turns are one-tick from-point rotations run through the manipulator on
// the tracks' cameras, so the drag borrows the display tick's stepping state
// (slot number, current track, working camera and settings) and gives it back
// after each use. A track's running timed command waits in its
// `nextManipulation` while the drag turns it.
class MouseDrag {
public:
    MouseDrag(TrackList& tracks, const Settings& settings, const SlotFlags& trackEffects, PlayState& state,
              TrackManipulator& manipulator)
        : tracks_(tracks), settings_(settings), trackEffects_(trackEffects), state_(state), manipulator_(manipulator) {}

    // Pointer positions are view client pixels; `preview` is the preview
    // rectangle at the moment of the press.
    void OnLButtonDown(int x, int y, const PreviewRect& preview);
    void OnMouseMove(int x, int y);
    void OnLButtonUp();

    // The rate timer: a pointer held still for a timer period releases
    // without inertia.
    void DragRateReset();
    // The start of a display tick: one step of inertia, if it runs.
    void DragInertiaStep();
    // The end of a display tick: one tick of inertia less.
    void EndOfDisplayTick();

    const std::optional<DragState>& State() const { return drag_; }
    bool InertiaRunning() const { return drag_ && drag_->inertiaTicks > 0; }

    // Degrees per pixel of DRAG_SPEED, as a share of a full turn per preview width.
    static float SpeedFactor(std::int32_t dragSpeed);

private:
    // Three one-tick from-point rotations of the track in `slot`: about X,
    // then Z, then Y.
    void Turn(int slot, Track& track, float aX, float aY, float aZ);

    TrackList& tracks_;
    const Settings& settings_;
    const SlotFlags& trackEffects_;
    PlayState& state_;
    TrackManipulator& manipulator_;
    std::optional<DragState> drag_;
};

}  // namespace vyr
