#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "abstract/abstract.h"
#include "app/command_line.h"
#include "app/config_file.h"
#include "app/serial_com_settings.h"
#include "app/show_control_settings.h"
#include "app/file_commands.h"
#include "app/view_midi_target.h"
#include "app/window_placement.h"
#include "core/settings.h"
#include "content/font_list.h"
#include "content/ilda_recorder.h"
#include "model/track_list.h"
#include "panels/live_control.h"
#include "panels/live_control_commands.h"
#include "panels/live_control_window.h"
#include "panels/dialog_commands.h"
#include "panels/main_form.h"
#include "panels/motion_commands.h"
#include "platform/dac_network.h"
#include "platform/host.h"
#include "platform/midi_service.h"
#include "platform/null/show_control_null.h"
#include "platform/show_control_services.h"
#include "platform/serial_port.h"
#include "platform/shared_library.h"
#include "playback/main_loop.h"
#include "playback/mouse_drag.h"
#include "model/track_manipulation.h"
#include "playback/netdac_status.h"
#include "render/device_setup.h"
#include "render/frame_renderer.h"
#include "render/play_state.h"
#include "remote/serial_lines.h"
#include "remote/serial_link.h"
#include "remote/serial_remote.h"
#include "remote/show_control.h"
#include "render/segment_renderer.h"
#include "remote/midi.h"
#include "remote/midi_control.h"
#include "script/script_interpreter.h"
#include "content/script_state.h"

namespace vyr {

// The player's one view. It owns the track list, the devices, the settings,
// the form's values and the script state, and builds the components that work
// on them; the front end creates it, runs its first update, feeds it commands,
// timer ticks and repaints, and destroys it when the main window closes.
class COrbit3DView final : private TickClient, private FocusFollower {
public:
    // `libraries` loads the DAC library, `midiService` offers the MIDI input
    // devices, `syncFile` makes the configuration
    // file durable, `programDirectory` holds the configuration file, `fontPath`
    // names the default font. `commandLine` is the record the application start parsed;
    // the first update applies it and then clears its flags. `serialPort` is
    // the remote-control port (closed); the view opens it at start-up when the
    // configuration enables it and closes it at shutdown. `dacNetwork` reaches
    // the network DACs the configuration names. `liveWindows` puts up
    // the live control panel's window; null in a run without windows.
    // `showControl` offers OSC and DMX input; a missing service stays off.
    COrbit3DView(Host& host, SharedLibraryLoader& libraries, MidiService& midiService, FileDurability durability,
                 std::string programDirectory, std::string fontPath, CommandLineOptions& commandLine,
                 SerialPort& serialPort, DacNetwork& dacNetwork, LiveControlWindowFactory* liveWindows = nullptr,
                 ShowControlServices showControl = {});
    // Shutdown: saves the settings, darkens and releases the devices, ends the log.
    ~COrbit3DView();
    COrbit3DView(const COrbit3DView&) = delete;
    COrbit3DView& operator=(const COrbit3DView&) = delete;

    // The front end's maker of dialog windows; null (the default) runs the
    // dialogs without windows. Set before the first update.
    void SetDialogWindows(DialogWindowFactory* windows) { dialogWindows_ = windows; }
    // Replaces the source the abstract panel draws its channel rates from;
    // set before the first update.
    void SetRandomSource(RandomSource random) { random_ = std::move(random); }

    void OnInitialUpdate();

    // A menu, toolbar or key command. Returns false for a number the view
    // does not know.
    bool OnCommand(int command);
    void OnTimer(int id);
    // The window was repainted.
    void OnPaint() { loop_->OnPaint(); }

    // The left mouse button over the view, in view client pixels.
    void OnLButtonDown(int x, int y);
    void OnMouseMove(int x, int y) {
        if (drag_) drag_->OnMouseMove(x, y);
    }
    void OnLButtonUp() {
        if (drag_) drag_->OnLButtonUp();
    }

    void OnDisplayPlay() { loop_->OnDisplayPlay(); }
    void OnDisplayPause() { loop_->OnDisplayPause(); }
    void OnFileCloseTrackList();
    // Ends the current show script (the live control panel closing, a
    // failure). An empty text ends it without a message.
    void StopScript(std::string_view text) { interpreter_->StopScript(text); }
    // The record command: asks for a file and records the display into it.
    void OnDisplayRecord();

    // A notification of the remote-control port (events and line errors).
    void OnSerialMessage(std::uint32_t notification) { serialRemote_->OnSerialMessage(notification); }
    // The remote-control line as assembled so far (bytes taken, the line under way).
    const SerialLineBuffer& SerialLine() const { return serialLine_; }

    // The application start gave up: shutdown releases the devices but
    // writes no configuration file.
    void AbandonSettings() { saveSettingsAtShutdown_ = false; }

    const Settings& settings() const { return settings_; }
    const TrackList& tracks() const { return tracks_; }
    const FormValues& form() const { return form_; }
    const PlaybackLoop& loop() const { return *loop_; }
    const ScriptState& script() const { return script_; }
    const InterpreterState& scriptRun() const { return scriptRun_; }
    ScriptInterpreter& interpreter() { return *interpreter_; }
    FileCommands& files() { return *files_; }
    MainForm& mainForm() { return mainForm_; }
    const RecorderState& recording() const { return recording_; }
    // The live control panel while it is open, else null.
    CLiveControl* liveControl() { return live_ ? live_->Panel() : nullptr; }
    void OnOpenClvFile(const std::string& path) { live_->OnOpenClvFile(path); }
    // The MIDI input, null when no device could be used.
    const Midi* midi() const { return midi_.get(); }
    const MouseDrag& drag() const { return *drag_; }
    const PlayState& playState() const { return state_; }
    DialogCommands& dialogs() { return *dialogs_; }
    const DeviceSlots& devices() const { return devices_; }
    // OSC and DMX show control; null before the first update.
    ShowControl* showControl() { return showControl_.get(); }
    // The show control preferences changed: rebind, re-register.
    void ApplyShowControl() {
        if (showControl_) showControl_->Apply();
    }

private:
    void CreateMidi();
    void WriteSettingsAtShutdown();

    // What the display tick calls beyond drawing.
    void ReadCtsFile() override { interpreter_->ReadCtsFile(); }
    bool PollMidi() override { return midiControl_ != nullptr && midiControl_->OnDisplayTick(); }
    void StartMidi() override {
        if (midi_) midi_->Start();
    }
    void StopMidi() override {
        if (midi_) midi_->Stop();
    }
    bool NewLiveSelection() const override { return live_ != nullptr && live_->NewSelection(); }
    void ClearNewLiveSelection() override {
        if (live_) live_->ClearNewSelection();
    }
    void PreviewRecomputed() override { placement_.OnPreviewRecomputed(); }
    void PointsPerSecondTick() override {
        drag_->DragRateReset();
        dacStatus_->Refresh(kPointsPerSecondPeriod);
    }

    // The abstract control panel follows the form's focus once the first
    // update is done; the form's first showing does not open it.
    bool AbstractPanelOpen() const override { return !dialogs_ || dialogs_->abstractControl() != nullptr; }
    void OnFocusAbstract(Track& track) override {
        if (focusFollowed_) dialogs_->OnFocusAbstract(static_cast<Abstract&>(track));
    }
    void OnFocusOtherKind() override {
        if (focusFollowed_) dialogs_->ResetAbstractControl();
    }

    OscStatus ShowControlStatus() const;

    Host& host_;
    SharedLibraryLoader& libraries_;
    MidiService& midiService_;
    FileDurability durability_;
    const std::string programDirectory_;
    const std::string fontPath_;
    CommandLineOptions& commandLine_;
    SerialPort& serialPort_;
    DacNetwork& dacNetwork_;
    LiveControlWindowFactory* liveWindows_;
    NullOscService noOsc_;
    NullDmxService noDmx_;
    OscService& osc_;
    DmxService& dmx_;

    Settings settings_;
    TrackList tracks_;
    PlayState state_;
    DeviceSlots devices_;
    Device_Screen spareScreen_;  // the preview's transform when the screen object could not be made
    FormValues form_;
    MainForm mainForm_;
    ScriptState script_;
    InterpreterState scriptRun_;
    FontList fonts_;
    RecorderState recording_;
    std::string comPortName_;  // "COM1".."COM4" once a port was chosen
    SerialLineBuffer serialLine_;
    WindowPlacement placement_;

    std::unique_ptr<IldaRecorder> recorder_;
    std::unique_ptr<TrackManipulator> manipulator_;
    std::unique_ptr<SegmentRenderer> segments_;
    std::unique_ptr<FrameRenderer> renderer_;
    std::unique_ptr<PlaybackLoop> loop_;
    std::unique_ptr<FileCommands> files_;
    std::unique_ptr<Midi> midi_;
    std::unique_ptr<ViewMidiTarget> midiTarget_;
    std::unique_ptr<MidiControl> midiControl_;
    std::unique_ptr<ScriptInterpreter> interpreter_;
    std::unique_ptr<LiveControlCommands> live_;
    std::unique_ptr<MotionCommands> motion_;
    std::unique_ptr<MouseDrag> drag_;
    std::unique_ptr<NetDacStatus> dacStatus_;
    std::unique_ptr<SerialRemote> serialRemote_;
    std::unique_ptr<SerialLink> serialLink_;
    std::unique_ptr<ShowControl> showControl_;
    std::unique_ptr<ViewShowControlSettings> showControlSettings_;
    DialogWindowFactory* dialogWindows_ = nullptr;
    RandomSource random_ = DefaultRandomSource();
    std::unique_ptr<SerialComSettings> comSettings_;
    // Last of the components: its windows go before anything they show.
    std::unique_ptr<DialogCommands> dialogs_;

    bool saveSettingsAtShutdown_ = true;
    bool shuttingDown_ = false;
    bool focusFollowed_ = false;
};

}  // namespace vyr
