/*
 * Handles the operator form's commands. Each handler changes the shared FormValues and, where a
 * track is involved, the track that the TrackList holds in that slot, then calls Refresh so the
 * observer shows the values again. OnCommand is the entry point: SlotOf maps the per-slot id
 * blocks, and a switch maps the single ids. The focused slot is kept as values_.focus (slot minus
 * one). Handlers look the focused track up on each call and leave it alone when the slot is empty.
 * SetTrackFocus copies a track's settings into the slider values and OnHScroll copies them back,
 * so the two must stay field-for-field consistent.
 */
#include "panels/main_form.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "core/log.h"
#include "core/truncation.h"
#include "render/palettes.h"

namespace vyr {

namespace {

// Slot n of a command in a block of four ids starting at `first`, or 0.
int SlotOf(int command, int first) { return command >= first && command < first + TrackList::kSlots ? command - first + 1 : 0; }

// Any value other than 1, a stray 2 or -1 included, becomes 1, and 1 becomes 0, so the box always
// ends at 0 or 1.
void Flip(int& value) { value = value == 1 ? 0 : 1; }

}  // namespace

// Linear search over the eight entries of kFormSliders; an unknown id gives null, which
// SetSliderValue turns into false.
const FormSlider* FindFormSlider(int id) {
    for (const FormSlider& slider : kFormSliders) {
        if (slider.id == id) return &slider;
    }
    return nullptr;
}

// Must cover every id in kFormSliders, since SetSliderValue dereferences the result once
// FindFormSlider has found the id.
std::int32_t* FormValues::SliderValue(int id) {
    switch (id) {
        case kIdTrackDelaySlider: return &trackDelay;
        case kIdBlankingDelaySlider: return &blankingDelay;
        case kIdTrackScaleSlider: return &trackScale;
        case kIdFrameRepeatSlider: return &frameRepeat;
        case kIdCameraAngleSlider: return &cameraAngle;
        case kIdRedSlider: return &red;
        case kIdGreenSlider: return &green;
        case kIdBlueSlider: return &blue;
        default: return nullptr;
    }
}

void MainForm::SetTrackArmState(int slot, int mode) {
    // Slots are 1..4 here; 0 or 5 is logged and nothing changes.
    if (slot < 1 || slot > TrackList::kSlots) {
        LogMessage("SetTrackArmState(): Invalid track number " + std::to_string(slot));
        return;
    }
    Track* track = tracks_.GetTrack(slot);
    if (track == nullptr) {
        LogMessage("SetTrackArmState(): NULL Track pointer track " + std::to_string(slot));
        return;
    }
    const std::size_t i = static_cast<std::size_t>(slot - 1);
    // Mode 2 arms unless the box already reads exactly 1, so a box at 0, or at any other value,
    // arms. Mode 1 arms, and every other mode, 0 included, disarms.
    const bool arm = mode == 2 ? values_.trackArm[i] != 1 : mode == 1;
    if (arm) {
        track->settings.displayFlags |= TrackSettings::kArmed;
    } else {
        // The cast is needed because ~ promotes to int; only the kArmed bit is cleared and the
        // other display flags are kept.
        track->settings.displayFlags &= static_cast<std::uint16_t>(~TrackSettings::kArmed);
    }
    values_.trackArm[i] = arm ? 1 : 0;
    // Track Effects follows arming both ways: arming a slot ticks its Track Effects box and
    // disarming clears it.
    values_.trackEffects[i] = arm ? 1 : 0;
    Refresh();
}

void MainForm::ToggleTrackDisplay(int slot) {
    if (slot < 1 || slot > TrackList::kSlots) return;
    const std::size_t i = static_cast<std::size_t>(slot - 1);
    TrackCommand fade;
    fade.frameCount = settings_.NUMBER_FADE_IN_FRAMES;
    fade.started = 0;
    fade.code = kCommandFade;
    // A box at 0 sends fade direction 0 and becomes 1; any other value sends direction 1 and
    // becomes 0.
    if (values_.trackDisplay[i] == 0) {
        fade.fadeDirection = 0;
        values_.trackDisplay[i] = 1;
    } else {
        fade.fadeDirection = 1;
        values_.trackDisplay[i] = 0;
    }
    // The box flips whether or not the slot holds a track; only the fade command needs one.
    if (Track* track = tracks_.GetTrack(slot)) IssueReplacingCommand(*track, fade);
    Refresh();
}

void MainForm::FocusLoadedTrack(int slot) {
    const Track* track = tracks_.GetTrack(slot);
    if (track != nullptr && track->trackType == kTrackAbstract && follower_ != nullptr &&
        !follower_->AbstractPanelOpen()) {
        // The flag is raised only around this call so that SetTrackFocus skips OnFocusAbstract and
        // a closed panel stays closed. It is cleared at once so that the operator's own focusing
        // still reaches the panel. An open panel, a non-abstract track or a missing follower takes
        // the plain path below.
        followSuspended_ = true;
        SetTrackFocus(slot);
        followSuspended_ = false;
        return;
    }
    SetTrackFocus(slot);
}

void MainForm::SetTrackFocus(int slot) {
    // The focus moves even to an empty slot; the sliders then keep the previous track's values.
    values_.focus = slot - 1;
    Track* track = tracks_.GetTrack(slot);
    if (track != nullptr) {
        if (track->trackType == kTrackAbstract) {
            if (follower_ != nullptr && !followSuspended_) follower_->OnFocusAbstract(*track);
        } else if (follower_ != nullptr) {
            follower_->OnFocusOtherKind();
        }
        const TrackSettings& s = track->settings;
        values_.trackDelay = s.delay;
        values_.frameRepeat = s.frameRepeat;
        values_.blankingDelay = s.blankingDelay;
        values_.trackScale = s.trackScale;
        // Colour balance is held as a fraction and shown as a percentage: 0.85 shows 85 and 0.857
        // truncates to 85. OnHScroll reverses this with * 0.01.
        values_.red = SaturatingTrunc(s.colorBalance[0] * 100.0f);
        values_.green = SaturatingTrunc(s.colorBalance[1] * 100.0f);
        values_.blue = SaturatingTrunc(s.colorBalance[2] * 100.0f);
        values_.cameraAngle = SaturatingTrunc(track->camera.cameraAngle);
        values_.paletteIndex = PaletteNumberOf(s.palette);
        values_.pointsOnly = s.PointsMode();
        // Only a field equal to exactly 1 ticks the box.
        values_.reverse = s.reverse == 1;
        values_.beamView = s.beamView == 1;
    }
    Refresh();
}

void MainForm::ToggleTrackEffects(int slot) {
    if (slot < 1 || slot > TrackList::kSlots) return;
    // Only the box changes; no track field is touched here.
    Flip(values_.trackEffects[static_cast<std::size_t>(slot - 1)]);
    Refresh();
}

void MainForm::ToggleRotateAboutZero(int slot) {
    if (slot < 1 || slot > TrackList::kSlots) return;
    Flip(values_.rotateAboutZero[static_cast<std::size_t>(slot - 1)]);
    Refresh();
}

void MainForm::TogglePointsOnly() {
    if (Track* track = FocusedTrack()) {
        // XOR flips just the points-mode bit; the box is then read back from the track, so it
        // always matches it. With no focused track only Refresh runs.
        track->settings.displayFlags ^= TrackSettings::kPointsMode;
        values_.pointsOnly = track->settings.PointsMode();
    }
    Refresh();
}

void MainForm::ToggleBeamView() {
    if (Track* track = FocusedTrack()) {
        track->settings.beamView = track->settings.beamView == 1 ? 0 : 1;
        values_.beamView = track->settings.beamView == 1;
    }
    Refresh();
}

void MainForm::ToggleReverse() {
    if (Track* track = FocusedTrack()) {
        track->settings.reverse = track->settings.reverse == 1 ? 0 : 1;
        values_.reverse = track->settings.reverse == 1;
    }
    Refresh();
}

void MainForm::SelectPalette(int index) {
    // An out-of-range index is ignored entirely. With an empty focused slot the radio index still
    // changes.
    if (index < 0 || index >= kPaletteCount) return;
    if (Track* track = FocusedTrack()) track->settings.palette = PaletteByNumber(index);
    values_.paletteIndex = index;
    Refresh();
}

bool MainForm::SetSliderValue(int id, int value) {
    const FormSlider* slider = FindFormSlider(id);
    if (slider == nullptr) return false;
    *values_.SliderValue(id) = std::clamp(value, slider->minimum, slider->maximum);
    OnHScroll();
    return true;
}

void MainForm::OnHScroll() {
    // With no focused track the values stay in the form only and reach a track at the next write
    // after it is focused.
    if (Track* track = FocusedTrack()) {
        // The values either came from this track or were set within their
        // sliders' ranges, so each fits its field.
        TrackSettings& s = track->settings;
        s.delay = values_.trackDelay;
        s.frameRepeat = values_.frameRepeat;
        s.blankingDelay = static_cast<std::int16_t>(values_.blankingDelay);
        s.trackScale = static_cast<std::uint16_t>(values_.trackScale);
        // Percent back to fraction: 85 becomes 0.85.
        s.colorBalance = {static_cast<float>(values_.red) * 0.01f, static_cast<float>(values_.green) * 0.01f,
                          static_cast<float>(values_.blue) * 0.01f};
        track->camera.cameraAngle = static_cast<float>(values_.cameraAngle);
    }
    Refresh();
}

std::int16_t MainForm::OnDisplayIncreaseDelay() {
    Track* track = FocusedTrack();
    if (track == nullptr) {
        LogMessage("OnDisplayIncreaseDelay(): NULL Track pointer.");
        return 0;
    }
    // Returns 0 only when no track has the focus. A delay above 9800 stays and still returns 1, so
    // a step of 200 never passes the slider's maximum: 9800 becomes 10000, while 9801 stays.
    if (track->settings.delay > 9800) return 1;
    track->settings.delay += 200;
    values_.trackDelay = track->settings.delay;
    Refresh();
    return 1;
}

std::int16_t MainForm::OnDisplayDecreaseDelay() {
    Track* track = FocusedTrack();
    if (track == nullptr) {
        LogMessage("OnDisplayDecreaseDelay(): NULL Track pointer.");
        return 0;
    }
    // Below 200 the delay stays, so it never goes negative: 200 becomes 0, while 150 stays.
    if (track->settings.delay < 200) return 1;
    track->settings.delay -= 200;
    values_.trackDelay = track->settings.delay;
    Refresh();
    return 1;
}

std::int16_t MainForm::StepFocusedValue(std::int32_t FormValues::*value, int step, int lo, int hi,
                                        const char* name) {
    Track* track = FocusedTrack();
    if (track == nullptr) {
        LogMessage(std::string(name) + "(): NULL Track pointer.");
        return 0;
    }
    // A value already at or past the limit (a script may have put it there)
    // stays where it is; only values inside the range move, so nothing wraps.
    std::int32_t& v = values_.*value;
    // Frame Repeat's slider reaches -1 but its one-step floor is 0, so at -1 a decrease does
    // nothing and an increase moves it to 0.
    if (step > 0 ? v >= hi : v <= lo) return 1;
    v += step;
    TrackSettings& s = track->settings;
    // Pointer-to-member comparison picks which one track field gets the stepped form value; Frame
    // Repeat is stored as it is, and the other two are narrowed.
    if (value == &FormValues::frameRepeat) s.frameRepeat = v;
    if (value == &FormValues::blankingDelay) s.blankingDelay = static_cast<std::int16_t>(v);
    if (value == &FormValues::trackScale) s.trackScale = static_cast<std::uint16_t>(v);
    Refresh();
    return 1;
}

std::int16_t MainForm::OnDisplayIncreaseFocusRepeat() {
    return StepFocusedValue(&FormValues::frameRepeat, 1, 0, 100, "OnDisplayIncreaseFocusRepeat");
}
std::int16_t MainForm::OnDisplayDecreaseFocusRepeat() {
    return StepFocusedValue(&FormValues::frameRepeat, -1, 0, 100, "OnDisplayDecreaseFocusRepeat");
}
std::int16_t MainForm::OnDisplayIncreaseBlankingDelay() {
    return StepFocusedValue(&FormValues::blankingDelay, 1, 0, 100, "OnDisplayIncreaseBlankingDelay");
}
std::int16_t MainForm::OnDisplayDecreaseBlankingDelay() {
    return StepFocusedValue(&FormValues::blankingDelay, -1, 0, 100, "OnDisplayDecreaseBlankingDelay");
}
std::int16_t MainForm::OnDisplayIncreaseTrackScale() {
    return StepFocusedValue(&FormValues::trackScale, 1, 1, 100, "OnDisplayIncreaseTrackScale");
}
std::int16_t MainForm::OnDisplayDecreaseTrackScale() {
    return StepFocusedValue(&FormValues::trackScale, -1, 1, 100, "OnDisplayDecreaseTrackScale");
}

std::int16_t MainForm::OnButtonReset() {
    Track* track = FocusedTrack();
    if (track == nullptr) {
        LogMessage("OnButtonReset(): NULL Track pointer.");
        return 0;
    }
    track->camera.Reset();
    // The angle slider is reloaded from the reset camera, truncated toward zero by the cast.
    values_.cameraAngle = static_cast<std::int32_t>(track->camera.cameraAngle);
    Refresh();
    return 1;
}

void MainForm::ToggleDisplayCoordinates() {
    if (values_.displayCoordinates) {
        values_.displayCoordinates = false;
        // Turning the display off zeroes the shown points so that turning it on again shows zeros
        // until ShowCameraOf supplies the camera.
        values_.fromPoint = Vec3{};
        values_.atPoint = Vec3{};
    } else {
        values_.displayCoordinates = true;
    }
    Refresh();
}

void MainForm::ShowCameraOf(int slot, const Camera& camera) {
    // The camera of any slot other than the focused one is ignored, so ticks for other tracks
    // cause no Refresh.
    if (!values_.displayCoordinates || slot != values_.focus + 1) return;
    values_.fromPoint = camera.fromPoint;
    values_.atPoint = camera.atPoint;
    Refresh();
}

bool MainForm::OnCommand(int command) {
    // The slot blocks are tried first, and SlotOf gives 1..4 or 0, so an id inside a block never
    // reaches the switch. Arm clicks use mode 2 and toggle.
    if (const int slot = SlotOf(command, kIdTrackArm1)) {
        SetTrackArmState(slot, 2);
    } else if (const int display = SlotOf(command, kIdTrackDisplay1)) {
        ToggleTrackDisplay(display);
    } else if (const int focus = SlotOf(command, kIdTrackFocus1)) {
        SetTrackFocus(focus);
    } else if (const int effects = SlotOf(command, kIdTrackEffects1)) {
        ToggleTrackEffects(effects);
    } else if (const int about = SlotOf(command, kIdRotateAboutZero1)) {
        ToggleRotateAboutZero(about);
    } else {
        switch (command) {
            case kIdPointsOnly: TogglePointsOnly(); break;
            case kIdReverse: ToggleReverse(); break;
            case kIdBeamView: ToggleBeamView(); break;
            case kIdPalettePangolin: SelectPalette(kPalettePangolin); break;
            case kIdPaletteLaserIllusions: SelectPalette(kPaletteLaserIllusions); break;
            case kIdPaletteIlda: SelectPalette(kPaletteIlda); break;
            case kIdPaletteX29: SelectPalette(kPaletteX29); break;
            case kIdDisplayCoordinates: ToggleDisplayCoordinates(); break;
            // The one-step handlers' results are dropped; a known id returns true even when no
            // track has the focus.
            case kCmdIncreaseDelay: OnDisplayIncreaseDelay(); break;
            case kCmdDecreaseDelay: OnDisplayDecreaseDelay(); break;
            case kCmdIncreaseFrameRepeat: OnDisplayIncreaseFocusRepeat(); break;
            case kCmdDecreaseFrameRepeat: OnDisplayDecreaseFocusRepeat(); break;
            case kCmdIncreaseBlankingDelay: OnDisplayIncreaseBlankingDelay(); break;
            case kCmdDecreaseBlankingDelay: OnDisplayDecreaseBlankingDelay(); break;
            case kCmdIncreaseTrackScale: OnDisplayIncreaseTrackScale(); break;
            case kCmdDecreaseTrackScale: OnDisplayDecreaseTrackScale(); break;
            case kCmdResetCamera: OnButtonReset(); break;
            default: return false;
        }
    }
    return true;
}

}  // namespace vyr
