#pragma once

#include <cstdint>
#include <functional>

#include "core/command_numbers.h"
#include "core/settings.h"
#include "model/track_command.h"
#include "model/track_list.h"
#include "model/track_manipulation.h"

namespace vyr {

// Turns a motion command into a one-tick timed command for every effect
// track, and steps the increments those commands use. The command is built
// in the shared record that scripts fill too: fields a command does not set
// keep what the last user left there.
class MotionCommands {
public:
    // `displayAllTracks` draws one frame at once; the moves and the
    // both-points rotations use it so a key press shows without waiting for
    // the next tick.
    MotionCommands(TrackList& tracks, Settings& settings, const SlotFlags& trackEffects, TrackCommand& record,
                   std::function<void()> displayAllTracks)
        : tracks_(tracks),
          settings_(settings),
          trackEffects_(trackEffects),
          record_(record),
          displayAllTracks_(std::move(displayAllTracks)) {}

    // Runs a motion or increment command; false for any other number.
    bool OnCommand(int command);

    // The record, as it stands, to every slot whose Track Effects box is set
    // and which holds a track. A command the track is running waits in its
    // `nextManipulation` until this one is done.
    void SendToEffectTracks();

private:
    void Issue(std::int32_t code, bool draw);

    TrackList& tracks_;
    Settings& settings_;
    const SlotFlags& trackEffects_;
    TrackCommand& record_;
    std::function<void()> displayAllTracks_;
};

}  // namespace vyr
