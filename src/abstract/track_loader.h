#pragma once

#include <memory>
#include <string>

#include "content/font_list.h"
#include "model/track.h"

namespace vyr {

// Why a file could not become a slot's track. Each caller (the file menu, a
// script's RIF, RAD and RTF) says it in its own words.
enum class LoadFailure {
    kNone,
    kIldaUnreadable,   // not an ILDA file, or one without frames
    kAbstractInvalid,  // the definition file could not be read
    kAbstractPattern,  // it was read, but its pattern could not be set up
    kTextUnopened,     // the text file could not be opened
    kTextUnreadable,
};

// Reads the file at `path` as a track of `kind`: an ILDA animation, an
// abstract definition (relative names taken from `programDirectory`) or a
// text laid out in the current font of `fonts`. The track is given only on
// success.
LoadFailure LoadTrackContent(TrackType kind, const std::string& path, const std::string& programDirectory,
                             const FontList& fonts, std::unique_ptr<Track>& track);

}  // namespace vyr
