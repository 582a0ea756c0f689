#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/file_commands.h"
#include "app/serial_com_settings.h"
#include "app/show_control_settings.h"
#include "app/view_midi_target.h"
#include "app/window_placement.h"
#include "content/font_list.h"
#include "content/ilda_recorder.h"
#include "content/script_state.h"
#include "core/settings.h"
#include "model/track_list.h"
#include "model/track_manipulation.h"
#include "panels/dialog_commands.h"
#include "panels/live_control_commands.h"
#include "panels/live_control_window.h"
#include "panels/main_form.h"
#include "panels/motion_commands.h"
#include "platform/host.h"
#include "platform/midi_service.h"
#include "platform/serial_port.h"
#include "platform/show_control_services.h"
#include "playback/main_loop.h"
#include "playback/mouse_drag.h"
#include "playback/netdac_status.h"
#include "render/device_setup.h"
#include "render/frame_renderer.h"
#include "render/play_state.h"
#include "render/segment_renderer.h"
#include "remote/midi.h"
#include "remote/midi_control.h"
#include "remote/serial_lines.h"
#include "remote/serial_link.h"
#include "remote/serial_remote.h"
#include "remote/show_control.h"
#include "script/script_interpreter.h"

namespace vyr {

// What the parts call back in the view that holds them: the command router
// and the closing of the track list, which stay the view's.
class ViewRouting {
public:
    virtual ~ViewRouting() = default;
    // A menu command or key by number; false for a number nobody knows.
    virtual bool OnCommand(int command) = 0;
    virtual void OnFileCloseTrackList() = 0;
};

// The view's data and the front end's services the parts work on. Everything
// here outlives the parts.
struct ViewContext {
    Host& host;
    MidiService& midiService;
    SerialPort& serialPort;
    OscService& osc;
    DmxService& dmx;
    DacNetwork& dacNetwork;  // the network DACs the Output page scans for
    FileDurability durability;
    const std::string& programDirectory;
    CommandLineOptions& commandLine;
    LiveControlWindowFactory* liveWindows;
    DialogWindowFactory* dialogWindows;
    const RandomSource& random;

    Settings& settings;
    TrackList& tracks;
    PlayState& state;
    DeviceSlots& devices;
    OutputDevice& preview;  // the screen device, or a stand-in when it could not be made
    Canvas* canvas;         // the preview's surface; null without a window
    FormValues& form;
    MainForm& mainForm;
    ScriptState& script;
    InterpreterState& scriptRun;
    FontList& fonts;
    RecorderState& recording;
    WindowPlacement& placement;
};

// The MIDI input with where its events land; made only when a device opened.
struct MidiParts {
    MidiParts(MidiService& service, const LiveControlCommands& live, ViewRouting& routing)
        : midi(service), target(live, [&routing](int command) { return routing.OnCommand(command); }),
          control(midi, target) {}

    Midi midi;
    ViewMidiTarget target;
    MidiControl control;
};

// Every component of the view, built once in dependency order: a member
// reaches only those declared before it (or, through a call made after
// construction, any other part), and they are destroyed in the reverse
// order. The parts answer the display tick's calls beyond drawing.
class ViewParts final : private TickClient {
public:
    ViewParts(const ViewContext& view, ViewRouting& routing);
    ViewParts(const ViewParts&) = delete;
    ViewParts& operator=(const ViewParts&) = delete;

    // The remote-control line as assembled so far, and the chosen port's
    // name ("COM1".."COM4" once one was chosen).
    SerialLineBuffer serialLine;
    std::string comPortName;
    SerialRemote serialRemote;
    // The port drops notifications still queued once it is closed, and the
    // view closes it before the parts go.
    SerialLink serialLink;
    TrackManipulator manipulator;
    IldaRecorder recorder;
    SegmentRenderer segments;
    FrameRenderer renderer;
    PlaybackLoop loop;
    SerialComSettings comSettings;
    ShowControl showControl;
    ViewShowControlSettings showControlSettings;
    LiveControlCommands live;
    FileCommands files;
    ScriptInterpreter interpreter;
    MotionCommands motion;
    MouseDrag drag;
    NetDacStatus dacStatus;
    // Null when no MIDI device could be used.
    std::unique_ptr<MidiParts> midi;
    // Last: its windows go before anything they show.
    DialogCommands dialogs;

private:
    // What the display tick calls beyond drawing.
    void ReadCtsFile() override { interpreter.ReadCtsFile(); }
    bool PollMidi() override { return midi != nullptr && midi->control.OnDisplayTick(); }
    void StartMidi() override {
        if (midi) midi->midi.Start();
    }
    void StopMidi() override {
        if (midi) midi->midi.Stop();
    }
    bool NewLiveSelection() const override { return live.NewSelection(); }
    void ClearNewLiveSelection() override { live.ClearNewSelection(); }
    void PreviewRecomputed() override { placement_.OnPreviewRecomputed(); }
    void PointsPerSecondTick() override {
        drag.DragRateReset();
        dacStatus.Refresh(kPointsPerSecondPeriod);
    }

    // What a control surface mirrors of the live panel and the transport.
    OscStatus ShowControlStatus() const;

    WindowPlacement& placement_;
    const ScriptState& script_;
};

}  // namespace vyr
