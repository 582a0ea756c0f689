/*
 * Runs the playback timers of the view and answers their ticks. OnDisplayPlay starts MIDI and the
 * display, points-per-second and playback-clock timers. OnDisplayPause and StopTimersAndClock take
 * them down again, and only the latter resets the elapsed clock. OnTimer sends each tick to its
 * work. DisplayTick, and ShowSelectionNow when called, choose between drawing the tracks and
 * reading the stream, and inDisplayTick_ keeps them from re-entering. Preview clearing is paired
 * with a timer that clears again once.
 */
#include "playback/main_loop.h"

#include <cstdio>

#include "core/log.h"
#include "platform/canvas.h"

namespace vyr {

// `c` is split as hundredths: 360000 per hour, 6000 per minute, 100 per second. For example,
// 370250 gives " 01:01:42:50 ".
std::string ElapsedText(std::uint32_t c) {
    char text[48];
    std::snprintf(text, sizeof text, " %02u:%02u:%02u:%02u ", c / 360000u, (c / 6000u) % 60u, (c / 100u) % 60u,
                  c % 100u);
    return text;
}

std::string PpsText(std::int64_t rate) {
    return "PPS: " + std::to_string(rate);
}

void PlaybackLoop::OnDisplayPlay() {
    client_.StartMidi();
    // If the display timer cannot be set, playing stays 0 and the other two timers are not tried;
    // a failure of either of those only shows a message.
    if (!host_.SetTimer(DISPLAY_TIMER, settings_.FRAME_DISPLAY_TIMER_VALUE)) {
        host_.MessageBox("OnDisplayPlay(): Can't install DISPLAY_TIMER.", MessageIcon::kInformation);
        return;
    }
    playing = 1;
    if (!host_.SetTimer(POINTS_PER_SECOND_TIMER, kPointsPerSecondPeriod)) {
        host_.MessageBox("OnDisplayPlay(): Can't install POINTS_PER_SECOND_TIMER.", MessageIcon::kInformation);
    }
    if (!host_.SetTimer(PLAYBACK_TIMER, kPlaybackClockPeriod)) {
        host_.MessageBox("OnDisplayPlay(): Can't install PLAYBACK_TIMER.", MessageIcon::kInformation);
    }
}

void PlaybackLoop::OnDisplayPause() {
    client_.StopMidi();
    host_.KillTimer(DISPLAY_TIMER);
    playing = 0;
    host_.KillTimer(POINTS_PER_SECOND_TIMER);
    host_.SetStatusPane(2, PpsText(0));
    // elapsed is kept here, so a later play carries the clock on; StopTimersAndClock resets it.
    host_.KillTimer(PLAYBACK_TIMER);
    BlankAllDevices();
}

void PlaybackLoop::StopTimersAndClock() {
    host_.KillTimer(DISPLAY_TIMER);
    host_.KillTimer(POINTS_PER_SECOND_TIMER);
    host_.KillTimer(PLAYBACK_TIMER);
    playing = 0;
    elapsed = 0;
    host_.SetStatusPane(4, ElapsedText(0));
}

void PlaybackLoop::StopForClose() {
    StopTimersAndClock();
    ClearPreview();
    host_.SetStatusPane(2, PpsText(0));
    BlankAllDevices();
}

void PlaybackLoop::BlankAllDevices() {
    for (auto& device : devices_.slots) {
        if (device) device->BlankOutput(settings_.INVERT_BLANKING, settings_.COLOR_MODE);
    }
}

void PlaybackLoop::OnTimer(int id) {
    switch (id) {
        case DISPLAY_TIMER:
            DisplayTick();
            break;
        case POINTS_PER_SECOND_TIMER:
            // The points counted since the last tick, doubled, are shown as the rate, and the
            // counter restarts at zero.
            host_.SetStatusPane(2, PpsText(static_cast<std::int64_t>(state_.outputCounter) * 2));
            state_.outputCounter = 0;
            client_.PointsPerSecondTick();
            break;
        case CLEAN_DISPLAY_TIMER:
            // Killed on its first tick, so the timer clears the preview once.
            host_.KillTimer(CLEAN_DISPLAY_TIMER);
            ClearPreview();
            break;
        case PLAYBACK_TIMER:
            ++elapsed;
            host_.SetStatusPane(4, ElapsedText(elapsed));
            break;
        default:
            break;
    }
}

void PlaybackLoop::DisplayTick() {
    // A tick that pumps the event loop (a message box inside it) must not
    // start another one.
    if (inDisplayTick_) return;
    inDisplayTick_ = true;
    const bool handled = client_.PollMidi();
    const bool newSelection = client_.NewLiveSelection();
    // A handled MIDI event that picked no new live button is only drawn. A stopped script or busy
    // tracks are drawn too. Otherwise the stream is read if there is one, and nothing happens if
    // there is none.
    if (handled && !newSelection) {
        // An event that did not pick a new live button leaves the script
        // where it is; the tracks are drawn.
        DrawTracks();
    } else if (!script_.playing || state_.tracksBusy) {
        DrawTracks();
    } else if (script_.StreamPresent()) {
        client_.ReadCtsFile();
    }
    // The new-selection flag is cleared on every tick that gets past the guard, whichever branch
    // ran.
    client_.ClearNewLiveSelection();
    inDisplayTick_ = false;
}

void PlaybackLoop::ShowSelectionNow(bool newSelection) {
    if (inDisplayTick_) return;
    inDisplayTick_ = true;
    // Reads the stream only for a new selection while the script plays and the tracks are free;
    // every other case draws.
    if (newSelection && script_.playing && !state_.tracksBusy) {
        if (script_.StreamPresent()) client_.ReadCtsFile();
    } else {
        DrawTracks();
    }
    inDisplayTick_ = false;
}

void PlaybackLoop::DrawTracks() {
    renderer_.DisplayAllTracks();
    client_.PreviewRecomputed();
}

void PlaybackLoop::ClearPreview() {
    renderer_.ClearPreview();
    if (Canvas* canvas = host_.PreviewCanvas()) canvas->Present();
    client_.PreviewRecomputed();
}

void PlaybackLoop::OnPaint() {
    // Clears at once, and again when CLEAN_DISPLAY_TIMER fires.
    ClearPreview();
    SetCleanDisplayTimer();
}

bool PlaybackLoop::ReinstallDisplayTimer() {
    // Not playing means there is no display timer to replace, which counts as success; otherwise
    // the timer is set again with the current FRAME_DISPLAY_TIMER_VALUE.
    if (playing == 0) return true;
    host_.KillTimer(DISPLAY_TIMER);
    return host_.SetTimer(DISPLAY_TIMER, settings_.FRAME_DISPLAY_TIMER_VALUE);
}

void PlaybackLoop::KillAllTimers() {
    // Unlike StopTimersAndClock, this also kills CLEAN_DISPLAY_TIMER and leaves playing, elapsed
    // and the status panes as they are.
    for (int id : {DISPLAY_TIMER, POINTS_PER_SECOND_TIMER, CLEAN_DISPLAY_TIMER, PLAYBACK_TIMER}) host_.KillTimer(id);
}

void PlaybackLoop::SetCleanDisplayTimer() {
    // A failure is only logged, so the second clear does not happen.
    if (!host_.SetTimer(CLEAN_DISPLAY_TIMER, kCleanDisplayPeriod)) {
        LogMessage("SetCleanDisplayTimer(): Can't install CLEAN_DISPLAY_TIMER.");
    }
}

}  // namespace vyr
