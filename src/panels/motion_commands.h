#pragma once

#include <cstdint>
#include <functional>

#include "core/settings.h"
#include "model/track_command.h"
#include "model/track_list.h"
#include "model/track_manipulation.h"

namespace vyr {

// The one-step motion commands of the keys (and of MIDI's held notes) and
// the keys that tune them.
enum MotionCommand : int {
    kCmdRotateFromXPlus = 30100,  // ..30105: from point about the at point, X+, X-, Y+, Y-, Z+, Z-
    kCmdRotateBothXMinus = 30110,  // ..30115: both points, X-, X+, Y+, Y-, Z+, Z-
    kCmdMoveFromXPlus = 30200,     // ..30205: the from point along X+, X-, Y+, Y-, Z+, Z-
    kCmdMoveAtXPlus = 30210,       // ..30215: the at point, likewise
    kCmdZoomIn = 30300,
    kCmdZoomOut = 30301,
    kCmdMoveIncrementUp = 30360,
    kCmdMoveIncrementDown = 30361,
    kCmdZoomIncrementUp = 30370,
    kCmdZoomIncrementDown = 30371,
    kCmdRotateIncrementUp = 30380,
    kCmdRotateIncrementDown = 30381,
    kCmdLaserScaleUp = 30400,
    kCmdLaserScaleDown = 30401,
    kCmdMoveForward = 30420,
    kCmdMoveBackward = 30421,
};

// Turns a motion command into a one-tick timed command for every effect
// track, and steps the increments those commands use. The command is built
// in the shared record that scripts fill too: fields a command does not set
// keep what the last user left there.
class MotionCommands {
public:
    MotionCommands(TrackList& tracks, Settings& settings, const SlotFlags& trackEffects, TrackCommand& record)
        : tracks_(tracks), settings_(settings), trackEffects_(trackEffects), record_(record) {}

    // Runs a motion or increment command; false for any other number.
    bool OnCommand(int command);

    // The record, as it stands, to every slot whose Track Effects box is set
    // and which holds a track. A command the track is running waits in its
    // `nextManipulation` until this one is done.
    void SendToEffectTracks();

    // Draws one frame at once; the moves and the both-points rotations use it
    // so a key press shows without waiting for the next tick.
    std::function<void()> displayAllTracks;

private:
    void Issue(std::int32_t code, bool draw);

    TrackList& tracks_;
    Settings& settings_;
    const SlotFlags& trackEffects_;
    TrackCommand& record_;
};

}  // namespace vyr
