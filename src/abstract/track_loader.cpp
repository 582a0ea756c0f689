#include "abstract/track_loader.h"

#include <cstdio>

#include "abstract/abstract.h"
#include "content/ilda_reader.h"
#include "content/text_scroll.h"
#include "model/frame_sequence.h"

namespace vyr {

LoadFailure LoadTrackContent(TrackType kind, const std::string& path, const std::string& programDirectory,
                             const FontList& fonts, std::unique_ptr<Track>& track) {
    if (kind == kTrackFrameSequence) {
        std::unique_ptr<FrameSequence> sequence;
        // An empty file reads as a sequence without frames; as a track it
        // would take a slot and show nothing, so it is refused like an
        // unreadable one.
        if (DoReadILDAFile(path, sequence) != 1 || !sequence || sequence->Frames().empty()) {
            return LoadFailure::kIldaUnreadable;
        }
        track = std::move(sequence);
        return LoadFailure::kNone;
    }
    if (kind == kTrackAbstract) {
        auto abstract = std::make_unique<Abstract>(path, programDirectory);
        if (abstract->valid != 1) return LoadFailure::kAbstractInvalid;
        if (abstract->SetPattern(1) != 1) return LoadFailure::kAbstractPattern;
        track = std::move(abstract);
        return LoadFailure::kNone;
    }
    auto text = std::make_unique<TextScroll>();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return LoadFailure::kTextUnopened;
    const std::int16_t read = text->ReadTextFile(file, fonts);
    std::fclose(file);
    if (read != 1) return LoadFailure::kTextUnreadable;
    track = std::move(text);
    return LoadFailure::kNone;
}

}  // namespace vyr
