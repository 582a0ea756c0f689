#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "abstract/abstract.h"
#include "platform/host.h"

namespace vyr {

// Control ids of the abstract control panel.
enum AbstractControlId : int {
    kIdAbsFormula1 = 1621,   // ..1628
    kIdAbsZAxis1 = 1631,     // ..1638
    kIdAbsSine = 1185,
    kIdAbsSquare = 1186,
    kIdAbsUsePalette = 1182,
    kIdAbsSave = 1750,
    kIdAbsClose = 1751,
};

// The "Shift" radio buttons in shift order 1..6.
inline constexpr std::array<int, 6> kAbsShiftIds{1629, 1630, 1639, 1640, 1641, 1642};

// The panel's sliders, in the order they are laid out.
enum AbstractSlider : int {
    kSliderGain1,
    kSliderOffset1,
    kSliderDelta1,
    kSliderGain2,
    kSliderOffset2,
    kSliderDelta2,
    kSliderGain3,
    kSliderOffset3,
    kSliderDelta3,
    kSliderEnvelopeSpeed,
    kSliderEnvelopeDepth,
    kSliderColorSpeed,
    kSliderRedOffset,
    kSliderGreenOffset,
    kSliderBlueOffset,
    kSliderBlankSpeed,
    kSliderBlankSpot,
    kSliderZAxisGain,
    kSliderZAxisOffset,
    kSliderPointsPerFrame,
    kAbstractSliderCount
};

// One vertical slider of the panel. Sliders are inverted: the top end is
// the largest value, and value = maxPosition - position.
struct AbstractSliderInfo {
    int id;
    int editId;
    const char* group;  // the group box it sits in ("" for none)
    const char* label;  // the text under it
    int minPosition;
    int maxPosition;
    int tickEvery;
};

inline constexpr std::array<AbstractSliderInfo, kAbstractSliderCount> kAbstractSliders{{
    {1601, 1611, "Channel 1", "Gain", 0, 100, 10},
    {1605, 1615, "Channel 1", "Offset", 0, 3600, 360},
    {1503, 1506, "Channel 1", "Delta", 0, 360, 36},
    {1602, 1612, "Channel 2", "Gain", 0, 100, 10},
    {1606, 1616, "Channel 2", "Offset", 0, 3600, 360},
    {1508, 1510, "Channel 2", "Delta", 0, 360, 36},
    {1603, 1613, "Channel 3", "Gain", 0, 100, 10},
    {1604, 1614, "Channel 3", "Offset", 0, 3600, 360},
    {1607, 1617, "Channel 3", "Delta", 0, 360, 36},
    {1511, 1512, "Envelope", "Speed", 0, 3600, 360},
    {1513, 1514, "Envelope", "Depth", 0, 100, 10},
    {1700, 1701, "Color", "Color Speed", 0, 3600, 360},
    {1704, 1705, "Color", "Red Offset", 0, 360, 36},
    {1706, 1707, "Color", "Green Offset", 0, 360, 36},
    {1708, 1709, "Color", "Blue Offset", 0, 360, 36},
    {1702, 1703, "Blanking", "Blank Speed", 0, 3600, 360},
    {1710, 1711, "Blanking", "Blank Spot", 0, 200, 20},
    {1712, 1713, "Z Axis", "Z Axis Gain", 0, 100, 10},
    {1714, 1715, "Z Axis", "Z Axis Offset", 0, 360, 36},
    {1716, 1717, "", "Points Per Frame", 1, 2000, 200},
}};

// The slider index of a control id, or -1.
int AbstractSliderIndex(int id);

// A source of non-negative pseudo-random integers (as rand() gives them).
using RandomSource = std::function<int()>;
// The program's own source, seeded once from the system.
RandomSource DefaultRandomSource();

// The state and behaviour of the "Abstract Control Panel": the values its
// controls show and what moving them does to the abstract track it edits.
// Each slider movement is written into the track at once, so the next drawn
// point already uses it. The panel's window binds its widgets to this and
// calls the handlers below; nothing here needs a widget.
class CAbstractControl {
public:
    // `host` gives the save dialog and the document title; `programDirectory`
    // is the working directory while a definition file is written, which is
    // synced as `durability` says; `random` draws the new channel rates.
    CAbstractControl(Host& host, std::string programDirectory, RandomSource random,
                     FileDurability durability = {})
        : host_(host),
          programDirectory_(std::move(programDirectory)),
          random_(std::move(random)),
          durability_(durability) {
        Reset();
    }

    // The panel edits `track` from now on and shows its values.
    void LoadFromTrack(Abstract& track);
    // Every control to its bottom or first button; the track stays.
    void Reset();
    // The track is going away: the panel forgets it, so that nothing is
    // written into it any more.
    void Detach() { abstractTrack_ = nullptr; }
    Abstract* abstractTrack() const { return abstractTrack_; }

    // A slider's position changed (clamped to its range), then the one
    // handler of all sliders runs. False for an id that is no slider.
    bool MoveSlider(int id, int position);
    // The handler every slider notification runs: the sliders' values go
    // into the track, the edits show them.
    void OnVScroll();

    // The radio groups (index 0 is the first button) and the box.
    void SelectFormula(int index);
    void SelectZAxisFormula(int index);
    void SelectShift(int index);
    void SelectEnvelope(int index);
    void SetUsePalette(bool checked);
    // A button or a radio by its control id, as the window sends it. False
    // for an id the panel does not know (CLOSE is the owner's).
    bool OnCommand(int id);

    // SAVE: asks for a path and writes the track's definition file there.
    void OnButtonAbsSave();

    // What the controls show.
    std::array<int, kAbstractSliderCount> positions{};
    std::array<int, kAbstractSliderCount> edits{};
    int formulaRadio = 0;
    int zAxisRadio = 0;
    int shiftRadio = 0;
    int envelopeRadio = 0;
    bool usePaletteChecked = false;

    // Called whenever the controls should show the values again.
    std::function<void()> onRefresh;

private:
    int ValueOf(int slider) const {
        const AbstractSliderInfo& s = kAbstractSliders[static_cast<std::size_t>(slider)];
        return s.maxPosition - positions[static_cast<std::size_t>(slider)];
    }
    void SetPositionFromValue(int slider, int value);
    void DrawChannelRates();
    int DrawNonZeroPercent();
    void Refresh() const {
        if (onRefresh) onRefresh();
    }

    Host& host_;
    const std::string programDirectory_;
    RandomSource random_;
    FileDurability durability_;
    Abstract* abstractTrack_ = nullptr;
};

}  // namespace vyr
