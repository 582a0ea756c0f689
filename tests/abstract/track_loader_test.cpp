/*
 * Checks that LoadTrackContent fills the track pointer exactly when it returns LoadFailure::kNone,
 * for each track kind and for missing or unusable files. A temporary home holds a two-frame ILDA
 * square, a zero-frame one and a text file that is no abstract definition. The table pairs each
 * file with a kind and the code it must give, and a last load checks the square's frames.
 */
#include "abstract/track_loader.h"

#include <gtest/gtest.h>

#include <string>

#include "content/font_list.h"
#include "model/frame_sequence.h"
#include "support/ilda_bytes.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

// The file menu and a script's RIF, RAD and RTF read a slot's content through
// the one loader; each failure has its own code for the callers' texts.
TEST(TrackLoader, EachKindLoadsOrSaysWhyNot) {
    test::TempHome home;
    test::WriteFileBytes(home.File("square.ild"), test::SquareIlda(2));
    // A file with zero frames is refused like a missing one: both give kIldaUnreadable.
    test::WriteFileBytes(home.File("empty.ild"), test::SquareIlda(0));
    test::WriteFileBytes(home.File("garbage.abs"), "not a definition\r\n");
    const FontList fonts;
    const struct {
        TrackType kind;
        const char* file;
        LoadFailure failure;
    } cases[] = {
        {kTrackFrameSequence, "square.ild", LoadFailure::kNone},
        {kTrackFrameSequence, "empty.ild", LoadFailure::kIldaUnreadable},
        {kTrackFrameSequence, "missing.ild", LoadFailure::kIldaUnreadable},
        {kTrackAbstract, "missing.abs", LoadFailure::kAbstractInvalid},
        {kTrackAbstract, "garbage.abs", LoadFailure::kAbstractInvalid},
        {kTrackTextScroll, "missing.txt", LoadFailure::kTextUnopened},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<Track> track;
        EXPECT_EQ(LoadTrackContent(c.kind, home.File(c.file), home.Path().string(), fonts, track), c.failure);
        EXPECT_EQ(track != nullptr, c.failure == LoadFailure::kNone);
    }
    std::unique_ptr<Track> track;
    ASSERT_EQ(LoadTrackContent(kTrackFrameSequence, home.File("square.ild"), home.Path().string(), fonts, track),
              LoadFailure::kNone);
    // The cast relies on a frame-sequence load returning a FrameSequence; 2 is the frame count
    // SquareIlda(2) wrote.
    EXPECT_EQ(static_cast<FrameSequence&>(*track).Frames().size(), 2u);
}

}  // namespace
}  // namespace vyr
