#pragma once

#include <array>
#include <cstdint>
#include <cstddef>

#include "core/command_numbers.h"
#include "core/settings.h"
#include "model/track_list.h"
#include "model/track_manipulation.h"

namespace vyr {

// A slider of the form: its id, the edit beside it, its range, the distance
// between its tick marks and its position when the form is initialised.
struct FormSlider {
    int id;
    int editId;
    int minimum;
    int maximum;
    int tickEvery;
    int initial;
};

inline constexpr std::array<FormSlider, 8> kFormSliders{{
    {kIdTrackDelaySlider, kIdTrackDelayEdit, 0, 10000, 200, 0},
    {kIdBlankingDelaySlider, kIdBlankingDelayEdit, 0, 100, 10, 20},
    {kIdTrackScaleSlider, kIdTrackScaleEdit, 1, 100, 10, 100},
    {kIdFrameRepeatSlider, kIdFrameRepeatEdit, -1, 100, 10, 0},
    {kIdCameraAngleSlider, kIdCameraAngleEdit, 45, 170, 12, 45},
    {kIdRedSlider, kIdRedEdit, 0, 100, 10, 100},
    {kIdGreenSlider, kIdGreenEdit, 0, 100, 10, 100},
    {kIdBlueSlider, kIdBlueEdit, 0, 100, 10, 100},
}};

// The slider with the given id, or null.
const FormSlider* FindFormSlider(int id);

// The palette radio buttons in palette-index order (0 Pangolin .. 3 X29).
inline constexpr std::array<int, 4> kPaletteRadioIds{kIdPalettePangolin, kIdPaletteLaserIllusions, kIdPaletteIlda,
                                                     kIdPaletteX29};

// The values the operator form shows, kept by the view. Slots are indexed
// 0..3 for slots 1..4.
struct FormValues {
    SlotFlags trackArm{};
    SlotFlags trackDisplay{};
    SlotFlags trackEffects{};
    SlotFlags rotateAboutZero{};
    int focus = 0;  // focused slot - 1
    int paletteIndex = 0;

    // The focused track's settings as the sliders show them.
    std::int32_t trackDelay = 0;
    std::int32_t blankingDelay = 20;
    std::int32_t trackScale = 100;
    std::int32_t frameRepeat = 0;
    std::int32_t cameraAngle = 45;
    std::int32_t red = 100;
    std::int32_t green = 100;
    std::int32_t blue = 100;
    bool pointsOnly = false;
    bool reverse = false;
    bool beamView = false;

    // The focused track's camera points while Display Coordinates is on.
    bool displayCoordinates = false;
    Vec3 fromPoint{0.0f, 0.0f, 0.0f};
    Vec3 atPoint{0.0f, 0.0f, 0.0f};

    // The value a slider shows; null for an id that is no slider.
    std::int32_t* SliderValue(int id);
    const std::int32_t* SliderValue(int id) const { return const_cast<FormValues*>(this)->SliderValue(id); }

    // Back to the state of a freshly initialised form.
    void Clear() { *this = FormValues{}; }
    // The per-track boxes cleared and the focus on track 1, as when every
    // track has gone: Track Arm, Track Display, Track Effects, Rotate About
    // 0, Points Only, Reverse and Beam View.
    void ClearTrackBoxes() {
        trackArm = {};
        trackDisplay = {};
        trackEffects = {};
        rotateAboutZero = {};
        pointsOnly = false;
        reverse = false;
        beamView = false;
        focus = 0;
    }
};

// The operator form's handlers: the per-slot boxes (arming, the Track Display
// fade toggle, effects, Rotate About 0, focus), and what the form does to the
// focused track (sliders, check boxes, palette, one-step changes, camera
// reset, the coordinates display). The file commands and scripts share the
// arming, fade and focus operations.
//
// The focused track is always looked up by its slot, so a track removed or
// replaced since it was focused is never touched.
// The abstract control panel as the form's focus reaches it: focusing a slot
// lets the panel follow.
class FocusFollower {
public:
    virtual ~FocusFollower() = default;
    virtual bool AbstractPanelOpen() const = 0;
    // An abstract track was focused.
    virtual void OnFocusAbstract(Track& track) = 0;
    // A track of any other kind was focused.
    virtual void OnFocusOtherKind() = 0;
};

// The window that shows the form: told whenever the values should be shown
// again.
class FormObserver {
public:
    virtual ~FormObserver() = default;
    virtual void OnFormChanged() = 0;
};

// A setting of a track as the form shows it.
enum class FormField { kDelay, kBlankingDelay, kScale, kPointsOnly, kColourBalance, kFrameRepeat, kBeamView, kReverse };

class MainForm {
public:
    // `follower`, when given, is told of every focused track; without one no
    // panel follows. `observer`, when given, shows the values again after
    // every change.
    MainForm(TrackList& tracks, const Settings& settings, FormValues& values, FocusFollower* follower = nullptr,
             FormObserver* observer = nullptr)
        : tracks_(tracks), settings_(settings), values_(values), follower_(follower), observer_(observer) {}

    // mode 0 disarms, 1 arms, 2 toggles by the Track Arm box as it stands.
    void SetTrackArmState(int slot, int mode);
    // Fades the slot's track in or out over NUMBER_FADE_IN_FRAMES ticks and
    // flips its Track Display box; an empty slot gets nothing.
    void ToggleTrackDisplay(int slot);
    // Makes the slot the focused one and loads the form from its track.
    void SetTrackFocus(int slot);
    void ToggleTrackEffects(int slot);
    void ToggleRotateAboutZero(int slot);

    void TogglePointsOnly();
    void ToggleBeamView();
    void ToggleReverse();
    // index 0 Pangolin, 1 Laser Illusions, 2 ILDA, 3 X29.
    void SelectPalette(int index);

    // A slider was moved to `value` (held within its range): the sliders'
    // values go into the focused track. False for an id that is no slider.
    bool SetSliderValue(int id, int value);
    // Writes the sliders' values into the focused track, if there is one.
    void OnHScroll();

    std::int16_t OnDisplayIncreaseDelay();
    std::int16_t OnDisplayDecreaseDelay();
    std::int16_t OnDisplayIncreaseFocusRepeat();
    std::int16_t OnDisplayDecreaseFocusRepeat();
    std::int16_t OnDisplayIncreaseBlankingDelay();
    std::int16_t OnDisplayDecreaseBlankingDelay();
    std::int16_t OnDisplayIncreaseTrackScale();
    std::int16_t OnDisplayDecreaseTrackScale();
    // The focused track's camera back to the defaults.
    std::int16_t OnButtonReset();

    void ToggleDisplayCoordinates();
    // The display tick has drawn the track in `slot`: while Display
    // Coordinates is on, the focused track's camera points go to the form.
    void ShowCameraOf(int slot, const Camera& camera);

    // Runs a form command (the ids and commands above). False for a number
    // the form does not know.
    bool OnCommand(int command);

    // A track was just loaded into `slot` and takes the focus. An open
    // abstract control panel follows it; a closed one stays closed, since
    // only the operator's focusing an abstract slot opens it.
    void FocusLoadedTrack(int slot);

    void Refresh() const {
        if (observer_ != nullptr) observer_->OnFormChanged();
    }

    // A setting of the track in `slot` changed: the form shows the new value
    // when that slot has the focus.
    void ShowTrack(int slot, FormField field);
    // The same whatever slot has the focus: the form shows the value of the
    // track that changed last.
    void ShowTrackWhateverTheFocus(int slot, FormField field);

    // Single values set from outside the form (a script); they show at the
    // next Refresh(). Slots are 1..4.
    void SetTrackDisplayBox(int slot, bool on) { values_.trackDisplay[SlotIndex(slot)] = on ? 1 : 0; }
    void SetRotateAboutZeroBox(int slot, bool on) { values_.rotateAboutZero[SlotIndex(slot)] = on ? 1 : 0; }
    // Track Arm and Track Effects of a slot whose track was just loaded.
    void SetLoadedBoxes(int slot) {
        values_.trackArm[SlotIndex(slot)] = 1;
        values_.trackEffects[SlotIndex(slot)] = 1;
    }
    // Track Arm, Track Display and Track Effects of a slot that was emptied.
    void ClearSlotBoxes(int slot) {
        values_.trackArm[SlotIndex(slot)] = 0;
        values_.trackEffects[SlotIndex(slot)] = 0;
        values_.trackDisplay[SlotIndex(slot)] = 0;
    }
    void ClearTrackBoxes() { values_.ClearTrackBoxes(); }
    void SetCameraAngle(std::int32_t angle) { values_.cameraAngle = angle; }
    void SetPaletteIndex(int index) { values_.paletteIndex = index; }
    // Whether `slot` is the one the form shows.
    bool Focused(int slot) const { return slot - 1 == values_.focus; }

private:
    static std::size_t SlotIndex(int slot) { return static_cast<std::size_t>(slot - 1); }
    void CopyField(const Track& track, FormField field);
    Track* FocusedTrack() const { return tracks_.GetTrack(values_.focus + 1); }
    // The form's Frame Repeat, Blanking Delay or Track Scale value stepped by
    // `step` while it stays within lo..hi, written into the focused track.
    std::int16_t StepFocusedValue(std::int32_t FormValues::*value, int step, int lo, int hi, const char* name);


    TrackList& tracks_;
    const Settings& settings_;
    FormValues& values_;
    FocusFollower* follower_;
    FormObserver* observer_;
    bool followSuspended_ = false;  // a load focusing its track while the panel is closed
};

}  // namespace vyr
