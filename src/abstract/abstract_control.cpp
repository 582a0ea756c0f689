/*
 * Carries the abstract control panel's values into the Abstract track it edits and back.
 * LoadFromTrack sets `abstractTrack_`, and only then do slider moves, radio picks and the palette
 * box reach a track; Detach clears it, and from then on the handlers update only what the controls
 * show. Sliders are inverted, so the value is maxPosition minus position. OnVScroll copies every
 * slider value into the track, and draws new random channel rates when the last non-zero channel
 * slider reaches zero. Each handler ends by calling Refresh, which runs `onRefresh` if one is set.
 */
#include "abstract/abstract_control.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>

#include "core/log.h"

namespace vyr {

namespace {

// Half of pi as the generator takes it: the envelope's peak.
constexpr double kEnvelopePeak = 1.570796326795;
// The longest path the save dialog hands back.
constexpr std::size_t kMaxSavePath = 500;

// The nine channel sliders in the order their changes are taken.
constexpr std::array<int, 9> kChannelOrder{kSliderDelta1, kSliderGain1, kSliderOffset1,
                                           kSliderDelta2, kSliderGain2, kSliderOffset2,
                                           kSliderDelta3, kSliderGain3, kSliderOffset3};

// The track field a slider writes (all of them fit in 16 bits unsigned).
std::uint16_t FieldOf(const Abstract& a, int slider) {
    // Slider indexes not listed here read as 0. The result is compared with the new slider value
    // in OnVScroll, so it must be read before SetField overwrites the field.
    switch (slider) {
        case kSliderGain1: return a.channelGain[0];
        case kSliderOffset1: return a.channelOffset[0];
        case kSliderDelta1: return a.channelDelta[0];
        case kSliderGain2: return a.channelGain[1];
        case kSliderOffset2: return a.channelOffset[1];
        case kSliderDelta2: return a.channelDelta[1];
        case kSliderGain3: return a.channelGain[2];
        case kSliderOffset3: return a.channelOffset[2];
        case kSliderDelta3: return a.channelDelta[2];
        case kSliderEnvelopeSpeed: return a.envelopeSpeed;
        case kSliderEnvelopeDepth: return a.envelopeDepth;
        case kSliderColorSpeed: return a.colorSpeed;
        case kSliderRedOffset: return a.colorOffset[0];
        case kSliderGreenOffset: return a.colorOffset[1];
        case kSliderBlueOffset: return a.colorOffset[2];
        case kSliderBlankSpeed: return a.blankSpeed;
        case kSliderBlankSpot: return a.blankSpot;
        case kSliderZAxisGain: return static_cast<std::uint16_t>(a.zAxisGain);
        case kSliderZAxisOffset: return a.zAxisOffset;
        case kSliderPointsPerFrame: return a.pointsPerFrame;
        default: return 0;
    }
}

void SetField(Abstract& a, int slider, int value) {
    // Only the low 16 bits are kept. Every slider range (at most 3600) fits, and zAxisGain's range
    // of 0..100 stays positive when reinterpreted as signed.
    const auto v = static_cast<std::uint16_t>(value);
    switch (slider) {
        case kSliderGain1: a.channelGain[0] = v; break;
        case kSliderOffset1: a.channelOffset[0] = v; break;
        case kSliderDelta1: a.channelDelta[0] = v; break;
        case kSliderGain2: a.channelGain[1] = v; break;
        case kSliderOffset2: a.channelOffset[1] = v; break;
        case kSliderDelta2: a.channelDelta[1] = v; break;
        case kSliderGain3: a.channelGain[2] = v; break;
        case kSliderOffset3: a.channelOffset[2] = v; break;
        case kSliderDelta3: a.channelDelta[2] = v; break;
        case kSliderEnvelopeSpeed: a.envelopeSpeed = v; break;
        case kSliderEnvelopeDepth: a.envelopeDepth = v; break;
        case kSliderColorSpeed: a.colorSpeed = v; break;
        case kSliderRedOffset: a.colorOffset[0] = v; break;
        case kSliderGreenOffset: a.colorOffset[1] = v; break;
        case kSliderBlueOffset: a.colorOffset[2] = v; break;
        case kSliderBlankSpeed: a.blankSpeed = v; break;
        case kSliderBlankSpot: a.blankSpot = v; break;
        case kSliderZAxisGain: a.zAxisGain = static_cast<std::int16_t>(v); break;
        case kSliderZAxisOffset: a.zAxisOffset = v; break;
        case kSliderPointsPerFrame: a.pointsPerFrame = v; break;
        default: break;
    }
}

// A radio index from a 1-based field; a field outside the group selects no button.
int RadioOf(int field, int buttons) {
    // For example, formula 3 with 8 buttons gives index 2, while 0 or 9 gives -1.
    return field >= 1 && field <= buttons ? field - 1 : -1;
}

std::string RateText(double rate) {
    char text[64];
    // "%f" prints six decimals, so a rate of 0.1 logs as "0.100000".
    std::snprintf(text, sizeof text, "%f", rate);
    return text;
}

}  // namespace

int AbstractSliderIndex(int id) {
    // Linear search over the 20 slider entries, comparing the slider id only and never the edit
    // id.
    for (std::size_t i = 0; i < kAbstractSliders.size(); ++i) {
        if (kAbstractSliders[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

RandomSource DefaultRandomSource() {
    // The engine sits in a shared_ptr, so copies of the returned function share one sequence. The
    // mask keeps results in 0..32767, the same range rand() is guaranteed to cover.
    auto engine = std::make_shared<std::minstd_rand>(std::random_device{}());
    return [engine] { return static_cast<int>((*engine)() & 0x7FFF); };
}

void CAbstractControl::SetPositionFromValue(int slider, int value) {
    const AbstractSliderInfo& s = kAbstractSliders[static_cast<std::size_t>(slider)];
    // This is the inverse of ValueOf, with out-of-range values clamped. For example, Gain (max
    // 100) with value 30 gives position 70, and value 150 gives -50, which is clamped to 0 and
    // reads back as 100.
    positions[static_cast<std::size_t>(slider)] = std::clamp(s.maxPosition - value, s.minPosition, s.maxPosition);
}

void CAbstractControl::LoadFromTrack(Abstract& track) {
    abstractTrack_ = &track;
    for (int i = 0; i < kAbstractSliderCount; ++i) {
        // The loop index doubles as the AbstractSlider enumerator, because kAbstractSliders is
        // laid out in enum order.
        const int value = FieldOf(track, i);
        SetPositionFromValue(i, value);
        edits[static_cast<std::size_t>(i)] = value;
    }
    formulaRadio = RadioOf(track.formula, 8);
    zAxisRadio = RadioOf(track.zAxisFormula, 8);
    shiftRadio = RadioOf(track.shift, 6);
    // Only types 0 (sine) and 1 (square) have buttons; any other type selects none.
    envelopeRadio = track.envelopeType == 0 || track.envelopeType == 1 ? track.envelopeType : -1;
    usePaletteChecked = track.usePalette == 1;
    Refresh();
}

void CAbstractControl::Reset() {
    for (int i = 0; i < kAbstractSliderCount; ++i) {
        // Value 0 puts each slider at its maxPosition.
        SetPositionFromValue(i, 0);
        edits[static_cast<std::size_t>(i)] = 0;
    }
    formulaRadio = 0;
    zAxisRadio = 0;
    shiftRadio = 0;
    envelopeRadio = 0;
    usePaletteChecked = false;
    Refresh();
}

bool CAbstractControl::MoveSlider(int id, int position) {
    const int slider = AbstractSliderIndex(id);
    if (slider < 0) return false;
    const AbstractSliderInfo& s = kAbstractSliders[static_cast<std::size_t>(slider)];
    // The position is clamped before OnVScroll reads it back through ValueOf.
    positions[static_cast<std::size_t>(slider)] = std::clamp(position, s.minPosition, s.maxPosition);
    OnVScroll();
    return true;
}

void CAbstractControl::OnVScroll() {
    if (Abstract* a = abstractTrack_) {
        const int speed = ValueOf(kSliderEnvelopeSpeed);
        // When the envelope is started from a stop, its phase restarts at the peak. This test must
        // come before the speed is overwritten.
        if (a->envelopeSpeed == 0 && speed != 0) a->envelopePhase = kEnvelopePeak;
        a->envelopeSpeed = static_cast<std::uint16_t>(speed);
        a->envelopeDepth = static_cast<std::uint16_t>(ValueOf(kSliderEnvelopeDepth));

        // `wentToZero` counts channel fields that were non-zero and now read 0. Rates are redrawn
        // only when all nine channel sliders read 0 and at least one has just got there. For
        // example, if every slider but Gain 1 (was 5) is already 0 and Gain 1 is moved to 0, that
        // gives a count of 1 with all zero, so the rates are redrawn. Moves while all nine were
        // already 0 redraw nothing.
        int wentToZero = 0;
        bool allZero = true;
        for (int slider : kChannelOrder) {
            const int value = ValueOf(slider);
            if (FieldOf(*a, slider) != 0 && value == 0) ++wentToZero;
            SetField(*a, slider, value);
            if (value != 0) allZero = false;
        }
        if (allZero && wentToZero >= 1) DrawChannelRates();

        // The remaining sliders are copied as they are, with no side effects.
        for (int slider : {kSliderColorSpeed, kSliderBlankSpeed, kSliderBlankSpot, kSliderRedOffset,
                           kSliderGreenOffset, kSliderBlueOffset, kSliderZAxisGain, kSliderZAxisOffset,
                           kSliderPointsPerFrame}) {
            SetField(*a, slider, ValueOf(slider));
        }
    }
    // The edits follow the positions even when no track is attached.
    for (int i = 0; i < kAbstractSliderCount; ++i) edits[static_cast<std::size_t>(i)] = ValueOf(i);
    Refresh();
}

int CAbstractControl::DrawNonZeroPercent() {
    int value = 0;
    // A source that only ever gives 0 must not hang the panel.
    for (int attempt = 0; value == 0 && attempt < 1000; ++attempt) value = random_() % 101;
    return value == 0 ? 1 : value;
}

void CAbstractControl::DrawChannelRates() {
    // This is only reached from OnVScroll inside its non-null track check.
    Abstract& a = *abstractTrack_;
    const double u = DrawNonZeroPercent();
    const double v = DrawNonZeroPercent();
    const double w = DrawNonZeroPercent();
    // A non-negative source gives choices 0..6. A negative result of % is mapped to choice 0 in
    // the table lookup.
    const int choice1 = random_() % 7;
    const int choice2 = random_() % 7;
    const int choice3 = random_() % 7;
    // The base is the channel's own draw and `other` is the next channel's, taken cyclically (u/v,
    // v/w, w/u). For example, choice 2 with base 20 gives 10/20 = 0.5, and choice 6 with base 20
    // and other 50 gives -2.5.
    auto rate = [](int choice, double base, double other) {
        const std::array<double, 7> rates{0.0, 1.0 / base, 10.0 / base, other / base,
                                          -1.0 / base, -10.0 / base, -other / base};
        return rates[static_cast<std::size_t>(choice < 0 ? 0 : choice)];
    };
    a.channelRate[0] = rate(choice1, u, v);
    a.channelRate[1] = rate(choice2, v, w);
    a.channelRate[2] = rate(choice3, w, u);
    LogMessage("Zr: " + RateText(a.channelRate[0]) + ", Zzr: " + RateText(a.channelRate[1]) +
               ", Zzzr: " + RateText(a.channelRate[2]));
}

void CAbstractControl::SelectFormula(int index) {
    // An out-of-range index is ignored. The radio index is 0-based, while the track field is
    // 1-based.
    if (index < 0 || index >= 8) return;
    formulaRadio = index;
    if (abstractTrack_) abstractTrack_->formula = static_cast<std::int16_t>(index + 1);
    Refresh();
}

void CAbstractControl::SelectZAxisFormula(int index) {
    if (index < 0 || index >= 8) return;
    zAxisRadio = index;
    if (abstractTrack_) abstractTrack_->zAxisFormula = static_cast<std::uint16_t>(index + 1);
    Refresh();
}

void CAbstractControl::SelectShift(int index) {
    if (index < 0 || index >= 6) return;
    shiftRadio = index;
    if (abstractTrack_) abstractTrack_->shift = static_cast<std::int16_t>(index + 1);
    Refresh();
}

void CAbstractControl::SelectEnvelope(int index) {
    if (index < 0 || index >= 2) return;
    envelopeRadio = index;
    if (abstractTrack_) abstractTrack_->envelopeType = index;
    Refresh();
}

void CAbstractControl::SetUsePalette(bool checked) {
    usePaletteChecked = checked;
    if (abstractTrack_) abstractTrack_->usePalette = checked ? 1 : 0;
    Refresh();
}

bool CAbstractControl::OnCommand(int id) {
    // Formula ids 1621..1628 and depth-formula ids 1631..1638 are contiguous ranges. The shift ids
    // are not contiguous, so their position in kAbsShiftIds gives the index. Sine (1185) maps to 0
    // and square (1186) to 1. The palette box toggles, and CLOSE falls through to false.
    if (id >= kIdAbsFormula1 && id < kIdAbsFormula1 + 8) {
        SelectFormula(id - kIdAbsFormula1);
    } else if (id >= kIdAbsZAxis1 && id < kIdAbsZAxis1 + 8) {
        SelectZAxisFormula(id - kIdAbsZAxis1);
    } else if (const auto shift = std::find(kAbsShiftIds.begin(), kAbsShiftIds.end(), id);
               shift != kAbsShiftIds.end()) {
        SelectShift(static_cast<int>(shift - kAbsShiftIds.begin()));
    } else if (id == kIdAbsSine || id == kIdAbsSquare) {
        SelectEnvelope(id - kIdAbsSine);
    } else if (id == kIdAbsUsePalette) {
        SetUsePalette(!usePaletteChecked);
    } else if (id == kIdAbsSave) {
        OnButtonAbsSave();
    } else {
        return false;
    }
    return true;
}

void CAbstractControl::OnButtonAbsSave() {
    FileDialogRequest request;
    request.title = "Save Abstract File";
    request.filters = {{"Abstract data definition files *.abs", "*.ABS"}, {"All Files *.*", "*.*"}};
    request.defaultExtension = "ABS";
    request.mustExist = false;
    // The dialog is not shown when there is no track to write.
    if (abstractTrack_ == nullptr) {
        // The track it edited is gone; there is nothing left to save.
        LogMessage("CAbstractControl::OnButtonAbsSave(): No abstract track to save.");
        return;
    }
    const std::optional<std::string> path = host_.SaveFileDialog(request);
    // A cancelled dialog, an empty path and a path over 500 characters are all rejected.
    if (!path || path->empty() || path->size() > kMaxSavePath) {
        LogMessage("OnButtonAbsSave(): GetSaveFileName() failed.");
        return;
    }
    // The title changes only when the write succeeds; WriteDefinitionFile logs its own failures.
    if (abstractTrack_->WriteDefinitionFile(*path, programDirectory_, usePaletteChecked, durability_) == 1) {
        host_.SetDocumentTitle(*path);
    }
}

}  // namespace vyr
