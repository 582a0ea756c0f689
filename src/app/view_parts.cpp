/*
 * Builds every component of the view in one constructor, wiring each to the view's data and to the
 * others through callbacks, and opens the MIDI input last before the dialogs. Members are passed
 * by reference only when declared earlier; callbacks that capture `this` may name later members
 * such as `live`, `drag`, `interpreter` or `dialogs` because they run only after construction.
 * Remote commands from the serial line and from show control both land on the live control panel,
 * and show control also sends numbered commands back through `ViewRouting`. `ShowControlStatus`
 * gathers what a control surface mirrors from the live panel, the loop and the script state.
 */
#include "app/view_parts.h"

#include <string>

#include "core/log.h"

namespace vyr {

namespace {

// The MIDI input over every device the service offers, or null when none
// could be opened (whatever did open is closed again).
std::unique_ptr<MidiParts> OpenMidi(Host& host, MidiService& service, const LiveControlCommands& live,
                                    ViewRouting& routing) {
    // The parts are built before it is known whether a device opened, so a failed open still pays
    // for their construction and then destroys them on the null return.
    auto midi = std::make_unique<MidiParts>(service, live, routing);
    if (!midi->midi.initialised) {
        LogMessage("No MIDI devices opened.");
        host.SetStatusPane(3, "MIDI: 0");
        return nullptr;
    }
    LogMessage("Midi object successfully created and initialized.");
    // With two devices opened, pane 3 reads "MIDI: 2"; with none, it reads "MIDI: 0" as set above.
    host.SetStatusPane(3, "MIDI: " + std::to_string(midi->midi.deviceCount));
    return midi;
}

}  // namespace

// The initialisers run in the header's declaration order, which this list follows, so reordering
// the members in the header changes which references are already built.
ViewParts::ViewParts(const ViewContext& view, ViewRouting& routing)
    // Remote commands land on the live control panel.
    : serialRemote(view.serialPort, serialLine, [this](const RemoteCommand& command) { live.OnRemoteCommand(command); }),
      serialLink(view.host, view.serialPort, view.settings, comPortName,
                 [this](std::uint32_t notification, std::intptr_t) { serialRemote.OnSerialMessage(notification); }),
      manipulator(view.tracks, view.state.currentTrackNumber, view.state.camera, view.state.settings,
                  view.form.rotateAboutZero),
      // The last frame of a recording closes the track list, which finishes the file.
      recorder(view.recording, view.settings, view.host, [&routing] { routing.OnFileCloseTrackList(); }),
      segments(view.settings, view.state, view.preview, view.canvas, &recorder),
      // The drag's inertia and its end of tick around the tracks, the form's
      // coordinates after each.
      renderer(view.tracks, view.settings, view.state, manipulator, segments, view.devices.slots, view.preview,
               view.fonts, view.canvas, &recorder,
               FrameRendererHooks{[this] { drag.DragInertiaStep(); },
                                  [&form = view.mainForm](int slot, const Camera& camera) {
                                      // The form shows the camera of the slot just ticked, through
                                      // the main form the view owns.
                                      form.ShowCameraOf(slot, camera);
                                  },
                                  [this] { drag.EndOfDisplayTick(); }}),
      loop(view.host, view.settings, view.state, renderer, view.devices, view.script, *this),
      comSettings(serialLink),
      showControl(view.host, view.settings, view.state.laserGate, loop, view.osc, view.dmx,
                  ShowControlHooks{[this](const RemoteCommand& command) { live.OnRemoteCommand(command); },
                                   [&routing](int command) { return routing.OnCommand(command); },
                                   [this] { return ShowControlStatus(); }}),
      showControlSettings(showControl),
      live(view.host, view.settings, view.script, view.state, loop, view.liveWindows,
           [this](std::string_view text) { interpreter.StopScript(text); },
           [this] { dialogs.ResetAbstractControl(); }),
      files(view.host, view.tracks, view.state, view.mainForm, view.script, view.fonts, view.commandLine,
            view.programDirectory, live, [this] { dialogs.ResetAbstractControl(); }),
      interpreter(view.host, view.settings, view.tracks, view.state, view.script, view.scriptRun, view.mainForm,
                  view.fonts, manipulator, loop,
                  [&commandLine = view.commandLine](Track& track, TrackType kind) {
                      // Tracks a script creates get the same set-up as new tracks, including what
                      // the command line asked for.
                      SetupNewTrack(track, kind, commandLine);
                  },
                  view.programDirectory),
      motion(view.tracks, view.settings, view.form.trackEffects, view.state.command,
             [this] { renderer.DisplayAllTracks(); }),
      drag(view.tracks, view.settings, view.form.trackEffects, view.state, manipulator),
      dacStatus(view.host, view.devices),
      midi(OpenMidi(view.host, view.midiService, live, routing)),
      dialogs(view.host, view.settings, view.devices, loop, comSettings, view.programDirectory, view.dialogWindows,
              view.random, view.durability, &showControlSettings, &view.dacNetwork),
      placement_(view.placement),
      script_(view.script) {}

OscStatus ViewParts::ShowControlStatus() const {
    OscStatus status;
    // Without an open live panel, page, cue and label keep `OscStatus`'s default values.
    if (const CLiveControl* panel = live.Panel()) {
        status.page = panel->currentPage;
        status.cue = panel->queButton;
        status.label = panel->labelText;
    }
    status.playing = loop.playing != 0;
    // A script counts as playing only while its flag is set and its stream is still present.
    status.script = script_.playing && script_.StreamPresent();
    return status;
}

}  // namespace vyr
