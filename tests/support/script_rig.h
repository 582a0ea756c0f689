#pragma once

#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/file_commands.h"
#include "content/font_list.h"
#include "core/settings.h"
#include "model/track_list.h"
#include "panels/main_form.h"
#include "platform/host.h"
#include "playback/main_loop.h"
#include "model/track_manipulation.h"
#include "render/device_setup.h"
#include "render/frame_renderer.h"
#include "render/output_device.h"
#include "render/play_state.h"
#include "render/segment_renderer.h"
#include "script/script_interpreter.h"
#include "content/script_state.h"

namespace vyr::test {

// The parts of the view a show script drives, wired as the view wires them,
// around a host of the caller's. Device slots stay empty, so nothing reaches
// a DAC. Every display tick leaves one letter in `timeline`:
//   'S' the interpreter ran and a frame was drawn,
//   '-' the interpreter ran and nothing was drawn,
//   'D' the tracks were drawn without the interpreter,
//   '.' nothing ran.
struct ScriptRig final : TickClient {
    explicit ScriptRig(Host& host, std::string programDirectory = ".")
        : segments(settings, state, preview, host.PreviewCanvas()),
          renderer(tracks, settings, state, manipulator, segments, devices.slots, preview, fonts,
                   host.PreviewCanvas()),
          loop(host, settings, state, renderer, devices, script, *this),
          interpreter(host, settings, tracks, state, script, run, mainForm, fonts, manipulator, loop,
                      [](Track& track, TrackType kind) { SetupNewTrack(track, kind); }, std::move(programDirectory)) {}
    ScriptRig(const ScriptRig&) = delete;
    ScriptRig& operator=(const ScriptRig&) = delete;

    void PreviewRecomputed() override { ++drawn; }
    void ReadCtsFile() override {
        interpreterRan = true;
        interpreter.ReadCtsFile();
    }

    // The new-track set-up without a palette from the command line.
    static void SetupNewTrack(Track& track, TrackType kind) {
        static const CommandLineOptions none;
        vyr::SetupNewTrack(track, kind, none);
    }

    // Makes a script of the given text current, as opening a file does.
    void Load(std::string text) {
        script.Replace(std::make_unique<ScriptStream>(std::move(text)));
        script.headerPending = true;
        script.playing = true;
    }
    void Tick() {
        interpreterRan = false;
        const int before = drawn;
        loop.OnTimer(DISPLAY_TIMER);
        const bool drew = drawn != before;
        timeline += interpreterRan ? (drew ? 'S' : '-') : (drew ? 'D' : '.');
    }
    // `n` ticks; returns the letters they added.
    std::string Ticks(int n) {
        const std::size_t from = timeline.size();
        for (int i = 0; i < n; ++i) Tick();
        return timeline.substr(from);
    }

    Settings settings;
    PlayState state;
    TrackList tracks;
    FormValues form;
    MainForm mainForm{tracks, settings, form};
    TrackManipulator manipulator{tracks, state.currentTrackNumber, state.camera, state.settings, form.rotateAboutZero};
    Device_Screen preview;
    DeviceSlots devices;
    FontList fonts;
    SegmentRenderer segments;
    FrameRenderer renderer;
    ScriptState script;
    InterpreterState run;
    PlaybackLoop loop;
    ScriptInterpreter interpreter;

    int drawn = 0;
    bool interpreterRan = false;
    std::string timeline;
};

}  // namespace vyr::test
