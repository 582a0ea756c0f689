#pragma once

#include <cstdint>
#include <string>

#include "content/script_state.h"
#include "core/settings.h"
#include "platform/host.h"
#include "render/device_setup.h"
#include "render/frame_renderer.h"
#include "render/play_state.h"

namespace vyr {

// Timer ids of the view.
enum TimerId : int {
    DISPLAY_TIMER = 1,
    POINTS_PER_SECOND_TIMER = 2,
    CLEAN_DISPLAY_TIMER = 3,
    PLAYBACK_TIMER = 4,
};

inline constexpr int kPointsPerSecondPeriod = 500;
inline constexpr int kCleanDisplayPeriod = 10;
inline constexpr int kPlaybackClockPeriod = 10;

// The elapsed-time pane text for a count of hundredths of a second.
std::string ElapsedText(std::uint32_t hundredths);
std::string PpsText(std::int64_t rate);

// What the display tick and the transport call beyond drawing. Each call does
// nothing here; the view, which owns the parts behind them, overrides them, as
// tests do for the calls they watch.
class TickClient {
public:
    virtual ~TickClient() = default;
    // The show script's turn of a display tick.
    virtual void ReadCtsFile() {}
    // The MIDI poll and hold-repeat of a display tick: true when it acted on an event.
    virtual bool PollMidi() { return false; }
    // The MIDI input's part of Play and Pause, done first.
    virtual void StartMidi() {}
    virtual void StopMidi() {}
    // The open live control panel's new-selection flag, false while no panel
    // is open. A press sets it; the display tick reads it and then clears it.
    virtual bool NewLiveSelection() const { return false; }
    virtual void ClearNewLiveSelection() {}
    // After every drawn tick and every clearing of the preview, the moments
    // the preview area is recomputed.
    virtual void PreviewRecomputed() {}
    // Every tick of the rate timer.
    virtual void PointsPerSecondTick() {}
};

// The display timer as the Display Timer page reaches it.
class DisplayTimer {
public:
    virtual ~DisplayTimer() = default;
    // While playing, installs the display timer again with the configured
    // period (nothing to do while paused); false when it could not be installed.
    virtual bool ReinstallDisplayTimer() = 0;
};

// Playback is driven by the view's timers, all on the user-interface thread:
// the display tick, the half-second rate report, the 10 ms clock and the
// one-shot clean-up after a repaint. This installs and removes them and
// handles their ticks.
class PlaybackLoop final : public DisplayTimer {
public:
    PlaybackLoop(Host& host, const Settings& settings, PlayState& state, FrameRenderer& renderer,
                 DeviceSlots& devices, const ScriptState& script, TickClient& client)
        : host_(host),
          settings_(settings),
          state_(state),
          renderer_(renderer),
          devices_(devices),
          script_(script),
          client_(client) {}

    void OnDisplayPlay();
    void OnDisplayPause();
    // The timer part of closing the track list: timers off, clock to zero,
    // preview cleared, rate 0, every device dark.
    void StopForClose();
    // Display, rate and clock timers off, the show clock back to zero and
    // shown. Tracks and devices are left as they are.
    void StopTimersAndClock();

    void OnTimer(int id);
    // Repaint: clear the preview now and once more 10 ms later.
    void OnPaint();
    void SetCleanDisplayTimer();
    // A new display period while playing: the display timer is installed
    // again with it. False when the timer could not be installed.
    bool ReinstallDisplayTimer() override;
    // Every timer off, at shutdown.
    void KillAllTimers();

    // Blanks the output of every device slot.
    void BlankAllDevices();
    // One frame of every track, as a display tick draws it.
    void DrawTracks();
    // Clears the preview and shows it cleared.
    void ClearPreview();

    // A remote selection shows at once, not at the next tick: the script's
    // turn when the selection made a script current and it plays, else one
    // drawn frame. Inside a display tick (a message box of the tick let it
    // in) nothing is done: the tick under way draws anyway.
    void ShowSelectionNow(bool newSelection);

    std::int16_t playing = 0;
    std::uint32_t elapsed = 0;  // hundredths of a second


private:
    void DisplayTick();

    Host& host_;
    const Settings& settings_;
    PlayState& state_;
    FrameRenderer& renderer_;
    DeviceSlots& devices_;
    const ScriptState& script_;
    TickClient& client_;
    bool inDisplayTick_ = false;
};

}  // namespace vyr
