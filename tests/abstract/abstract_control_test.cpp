/*
 * Drives the abstract pattern panel the way its user would and checks what reaches the Abstract
 * track it was loaded from. Sliders run inverted, so tests move them by value through Position.
 * The panel's random source is scripted, so its draws can be counted and their results predicted.
 * The fixture's track has exactly one non-zero channel gain and one non-zero channel offset, and
 * several tests depend on that. Saving goes through the fake host's queued dialog answers and is
 * checked against the exact bytes written, the window title and the log.
 */
#include "abstract/abstract_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "model/point.h"
#include "model/track_list.h"
#include "support/fake_host.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

// Hands out the given numbers in order and counts every draw.
struct ScriptedRandom {
    // Numbers the next draws return, front first; tests refill it just before the move that should
    // draw.
    std::deque<int> numbers;
    int draws = 0;
    RandomSource Source() {
        return [this] {
            ++draws;
            // An exhausted queue yields 0 rather than failing, so the draw count alone shows how
            // many numbers a move asked for.
            if (numbers.empty()) return 0;
            const int n = numbers.front();
            numbers.pop_front();
            return n;
        };
    }
};

// Slider positions count down from the top: value v sits at maxPosition - v. For example, points
// per frame 400 on a slider whose maxPosition is 2000 is position 1600.
int Position(int slider, int value) {
    return kAbstractSliders[static_cast<std::size_t>(slider)].maxPosition - value;
}
int Id(int slider) { return kAbstractSliders[static_cast<std::size_t>(slider)].id; }

class AbstractControlTest : public ::testing::Test {
protected:
    AbstractControlTest() : panel_(host_, home_.Path().string(), random_.Source()) {
        // Channel 1 alone gets a non-zero gain and offset. Formula 3, z axis 5 and shift 2 should
        // load as zero-based radios 2, 4 and 1, while envelope type 1 loads as envelope radio 1.
        track_.channelGain = {100, 0, 0};
        track_.channelOffset = {900, 0, 0};
        track_.channelDelta = {0, 0, 0};
        track_.formula = 3;
        track_.zAxisFormula = 5;
        track_.shift = 2;
        track_.envelopeType = 1;
        track_.usePalette = 1;
        track_.pointsPerFrame = 400;
        panel_.LoadFromTrack(track_);
    }

    // Moves a slider to a value, as dragging it does.
    void Move(int slider, int value) { ASSERT_TRUE(panel_.MoveSlider(Id(slider), Position(slider, value))); }

    // Needs an exact whole-line match in the log file under the temporary home, not a substring.
    bool Logged(const std::string& line) const {
        const std::vector<std::string> lines = home_.LogLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    test::TempHome home_;
    test::FakeHost host_;
    ScriptedRandom random_;
    Abstract track_;
    CAbstractControl panel_;
};

TEST_F(AbstractControlTest, LoadingShowsTheTrackInvertedSlidersEditsAndRadios) {
    EXPECT_EQ(panel_.abstractTrack(), &track_);
    EXPECT_EQ(panel_.positions[kSliderGain1], 0);  // 100 at the top
    EXPECT_EQ(panel_.edits[kSliderGain1], 100);
    EXPECT_EQ(panel_.positions[kSliderOffset1], 3600 - 900);
    EXPECT_EQ(panel_.positions[kSliderGreenOffset], 360 - 45);
    EXPECT_EQ(panel_.positions[kSliderPointsPerFrame], 2000 - 400);
    EXPECT_EQ(panel_.edits[kSliderPointsPerFrame], 400);
    EXPECT_EQ(panel_.formulaRadio, 2);
    EXPECT_EQ(panel_.zAxisRadio, 4);
    EXPECT_EQ(panel_.shiftRadio, 1);
    EXPECT_EQ(panel_.envelopeRadio, 1);
    EXPECT_TRUE(panel_.usePaletteChecked);
}

TEST_F(AbstractControlTest, SpeedFromZeroRestartsTheEnvelopeAtItsPeakAndZeroHoldsThePhase) {
    track_.envelopePhase = 0.25;
    // Speed starts at 0 here, so the phase is expected to jump from 0.25 to pi/2, the envelope's
    // peak.
    Move(kSliderEnvelopeSpeed, 720);
    EXPECT_EQ(track_.envelopeSpeed, 720);
    EXPECT_DOUBLE_EQ(track_.envelopePhase, 1.570796326795);

    // Moving on from a non-zero speed keeps the running phase.
    track_.envelopePhase = 2.0;
    Move(kSliderEnvelopeSpeed, 1000);
    EXPECT_DOUBLE_EQ(track_.envelopePhase, 2.0);

    // Three segments are drawn so that any advance of the phase at speed 0 would show; the
    // expected phase afterwards is exactly 1.0.
    Move(kSliderEnvelopeSpeed, 0);
    EXPECT_EQ(track_.envelopeSpeed, 0);
    Point previous, current;
    std::uint8_t r = 0, g = 0, b = 0;
    std::int16_t palette = 0;
    for (int i = 0; i < 3; ++i) track_.GetNextSegment(previous, current, r, g, b, palette);
    EXPECT_DOUBLE_EQ(track_.envelopePhase, 1.0);
}

TEST_F(AbstractControlTest, TheLastChannelSliderToZeroDrawsNewRatesAndLogsThem) {
    // Channel 1's offset is the only other non-zero channel value.
    Move(kSliderOffset1, 0);
    // Offset 1 reaching 0 leaves gain 1 non-zero, so no rates are drawn yet.
    EXPECT_EQ(random_.draws, 0) << "a channel is still non-zero";

    random_.numbers = {0, 50, 20, 10, 3, 1, 6};  // the 0 is drawn again
    // Gain 1 was the last non-zero channel value, so this move draws new rates. The seven numbers
    // queued above are all used, and each rate comes out as a ratio of two of them.
    Move(kSliderGain1, 0);
    EXPECT_EQ(random_.draws, 7);
    EXPECT_DOUBLE_EQ(track_.channelRate[0], 20.0 / 50.0);
    EXPECT_DOUBLE_EQ(track_.channelRate[1], 1.0 / 20.0);
    EXPECT_DOUBLE_EQ(track_.channelRate[2], -50.0 / 10.0);
    // The log line prints the three rates in order, each with six decimals.
    EXPECT_TRUE(Logged("Zr: 0.400000, Zzr: 0.050000, Zzzr: -5.000000"));
}

TEST_F(AbstractControlTest, OtherSlidersWhileEveryChannelIsZeroDrawNothing) {
    track_.channelGain = {0, 0, 0};
    track_.channelOffset = {0, 0, 0};
    track_.channelRate = {0.5, 0.25, 0.125};
    panel_.LoadFromTrack(track_);
    // Every channel value is already 0 before these moves, including Gain2's, so none of them is
    // the move that takes the last non-zero channel to 0.
    for (int slider : {int{kSliderColorSpeed}, int{kSliderBlankSpot}, int{kSliderZAxisGain}, int{kSliderEnvelopeDepth},
                       int{kSliderGain2}}) {
        Move(slider, 0);
    }
    EXPECT_EQ(random_.draws, 0);
    // The rates loaded from the track must survive untouched.
    EXPECT_EQ(track_.channelRate[0], 0.5);
}

TEST_F(AbstractControlTest, EachSliderWritesItsFieldAndTheEditsFollow) {
    // One slider from each group is moved, each to a value the others don't use, so a slider
    // writing the wrong field would show.
    Move(kSliderDelta2, 12);
    Move(kSliderOffset3, 3600);
    Move(kSliderBlankSpeed, 100);
    Move(kSliderBlankSpot, 200);
    Move(kSliderBlueOffset, 360);
    Move(kSliderZAxisOffset, 7);
    Move(kSliderEnvelopeDepth, 55);
    EXPECT_EQ(track_.channelDelta[1], 12);
    EXPECT_EQ(track_.channelOffset[2], 3600);
    EXPECT_EQ(track_.blankSpeed, 100);
    EXPECT_EQ(track_.blankSpot, 200);
    EXPECT_EQ(track_.colorOffset[2], 360);
    EXPECT_EQ(track_.zAxisOffset, 7);
    EXPECT_EQ(track_.envelopeDepth, 55);
    EXPECT_EQ(panel_.edits[kSliderOffset3], 3600);
    EXPECT_EQ(panel_.edits[kSliderBlankSpot], 200);
    // An id that matches no slider is reported false and changes nothing.
    EXPECT_FALSE(panel_.MoveSlider(1750, 0)) << "SAVE is no slider";
}

TEST_F(AbstractControlTest, PointsPerFrameAtTheBottomDrawsNothingAndTheTopGives1999) {
    // Position 2000 is the bottom: 2000 - 2000 = 0 points. A position below 1 is held at 1, giving
    // 2000 - 1 = 1999, so 1999 is the largest value the slider can reach.
    panel_.MoveSlider(Id(kSliderPointsPerFrame), 2000);
    EXPECT_EQ(track_.pointsPerFrame, 0);
    EXPECT_EQ(panel_.edits[kSliderPointsPerFrame], 0);
    panel_.MoveSlider(Id(kSliderPointsPerFrame), -5);  // held at position 1
    EXPECT_EQ(track_.pointsPerFrame, 1999);
}

TEST_F(AbstractControlTest, RadiosAndTheBoxWriteOnlyTheirField) {
    const Abstract before = track_;
    // Formula ids run consecutively, so the id seven past the first stores formula 8. Stored
    // values are one-based while radio indices are zero-based.
    EXPECT_TRUE(panel_.OnCommand(kIdAbsFormula1 + 7));
    EXPECT_EQ(track_.formula, 8);
    EXPECT_TRUE(panel_.OnCommand(kIdAbsZAxis1));
    EXPECT_EQ(track_.zAxisFormula, 1);
    EXPECT_TRUE(panel_.OnCommand(kAbsShiftIds[5]));  // 1642
    // Shift index 5 stores shift 6 and selects radio 5.
    EXPECT_EQ(track_.shift, 6);
    EXPECT_TRUE(panel_.OnCommand(kIdAbsSine));
    EXPECT_EQ(track_.envelopeType, 0);
    // The fixture's usePalette of 1 is expected to become 0.
    EXPECT_TRUE(panel_.OnCommand(kIdAbsUsePalette));
    EXPECT_EQ(track_.usePalette, 0);
    // Fields outside the radios and the box must keep their loaded values.
    EXPECT_EQ(track_.channelGain, before.channelGain);
    EXPECT_EQ(track_.pointsPerFrame, before.pointsPerFrame);
    EXPECT_EQ(panel_.shiftRadio, 5);
    // Close is not a command the panel handles, so OnCommand reports it as unhandled.
    EXPECT_FALSE(panel_.OnCommand(kIdAbsClose));
}

TEST_F(AbstractControlTest, ResetZeroesTheControlsAndKeepsTheTrack) {
    const Abstract before = track_;
    panel_.Reset();
    // After a reset every slider reads value 0, which on an inverted slider is its maxPosition.
    for (int i = 0; i < kAbstractSliderCount; ++i) {
        EXPECT_EQ(panel_.edits[static_cast<std::size_t>(i)], 0);
        EXPECT_EQ(panel_.positions[static_cast<std::size_t>(i)], kAbstractSliders[static_cast<std::size_t>(i)].maxPosition);
    }
    EXPECT_EQ(panel_.formulaRadio, 0);
    EXPECT_FALSE(panel_.usePaletteChecked);
    EXPECT_EQ(panel_.abstractTrack(), &track_);
    EXPECT_EQ(track_.channelGain, before.channelGain);
    EXPECT_EQ(track_.formula, before.formula);
}

TEST_F(AbstractControlTest, ADetachedPanelWritesNowhere) {
    // A detached panel keeps no track to write to: its controls still move, but the track keeps
    // gain 100 and formula 3, and saving only logs.
    panel_.Detach();
    Move(kSliderGain1, 10);
    panel_.OnCommand(kIdAbsFormula1);
    EXPECT_EQ(track_.channelGain[0], 100);
    EXPECT_EQ(track_.formula, 3);
    EXPECT_EQ(panel_.edits[kSliderGain1], 10);  // the controls still move
    panel_.OnButtonAbsSave();
    EXPECT_TRUE(host_.dialogs.empty());
    EXPECT_TRUE(Logged("CAbstractControl::OnButtonAbsSave(): No abstract track to save."));
}

TEST_F(AbstractControlTest, SaveWritesTheDefinitionFileAndTitlesTheDocument) {
    Abstract a;
    a.formula = 2;
    a.channelDelta = {1, 2, 3};
    a.envelopeSpeed = 40;
    a.shift = 4;
    a.colorSpeed = 5;
    a.blankSpeed = 6;
    a.blankSpot = 7;
    a.red = 8;
    a.green = 9;
    a.blue = 10;
    a.envelopeType = 1;
    a.envelopeDepth = 30;
    a.channelRate = {0.5, 0.25, -0.125};
    a.envelopePhase = 1.5;
    a.channelPhase = {2.0, 3.0, 4.0};
    a.colorOffset = {11, 12, 13};
    a.channelGain = {14, 15, 16};
    a.channelOffset = {17, 18, 19};
    a.zAxisFormula = 6;
    a.zAxisGain = 20;
    a.pointsPerFrame = 21;
    a.zAxisOffset = 22;
    panel_.LoadFromTrack(a);
    // The first entry's palette bit comes from this box, not from the loaded track: 0x8002 is
    // formula 2 plus bit 15.
    panel_.SetUsePalette(true);

    const std::string path = home_.File("saved.abs");
    host_.answers.push_back(path);
    panel_.OnButtonAbsSave();

    ASSERT_EQ(host_.dialogs.size(), 1u);
    EXPECT_EQ(host_.dialogs[0].title, "Save Abstract File");
    EXPECT_EQ(host_.dialogs[0].filters[0].text, "Abstract data definition files *.abs");
    EXPECT_EQ(host_.dialogs[0].filters[0].pattern, "*.ABS");
    EXPECT_EQ(host_.dialogs[0].defaultExtension, "ABS");
    // Each block is a count line, a blank line, its entries and a trailing blank line, all ended
    // by CRLF. Red, blue and green are written in that order (8, 10, 9). Envelope type 1 sets
    // 0x1000 above depth 30. The last five reals are 0 because this track left the remaining
    // phases unset.
    const std::string expected =
        "13\r\n\r\n" + std::to_string(0x8002) +
        "\r\n1\r\n2\r\n3\r\n40\r\n4\r\n5\r\n6\r\n7\r\n8\r\n10\r\n9\r\n" + std::to_string(0x1000 | 30) +
        "\r\n\r\n"
        "12\r\n\r\n0.500000\r\n0.250000\r\n-0.125000\r\n1.500000\r\n2.000000\r\n3.000000\r\n4.000000\r\n"
        "0.000000\r\n0.000000\r\n0.000000\r\n0.000000\r\n0.000000\r\n\r\n"
        "13\r\n\r\n11\r\n12\r\n13\r\n14\r\n15\r\n16\r\n17\r\n18\r\n19\r\n6\r\n20\r\n21\r\n22\r\n\r\n";
    EXPECT_EQ(test::ReadFileBytes(path), expected);
    // A successful save also titles the host window with the saved path.
    EXPECT_EQ(host_.title, path);
    EXPECT_TRUE(Logged("Saving abstract file: " + path));
}

TEST_F(AbstractControlTest, ACancelledOrFailedSaveIsLoggedOnly) {
    panel_.OnButtonAbsSave();  // no answer: cancelled
    EXPECT_TRUE(Logged("OnButtonAbsSave(): GetSaveFileName() failed."));
    // A 501-character answer is refused like a cancel: the log gets that same line a second time,
    // as the count below requires.
    host_.answers.push_back(std::string(501, 'a'));
    panel_.OnButtonAbsSave();
    const std::string missing = home_.File("no/such/dir/x.abs");
    host_.answers.push_back(missing);
    panel_.OnButtonAbsSave();
    EXPECT_TRUE(Logged("CAbstractControl::OnButtonAbsSave(): Unable to open file " + missing));
    // None of the three failed saves may change the title.
    EXPECT_EQ(host_.title, "(unset)");
    const std::vector<std::string> lines = home_.LogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "OnButtonAbsSave(): GetSaveFileName() failed."), 2);
}

}  // namespace
}  // namespace vyr
