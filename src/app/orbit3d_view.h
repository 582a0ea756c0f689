#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/config_file.h"
#include "app/serial_com_settings.h"
#include "app/file_commands.h"
#include "app/view_midi_target.h"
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
#include "platform/serial_port.h"
#include "platform/shared_library.h"
#include "playback/main_loop.h"
#include "playback/mouse_drag.h"
#include "playback/netdac_status.h"
#include "playback/track_manipulation.h"
#include "render/device_setup.h"
#include "render/frame_renderer.h"
#include "render/play_state.h"
#include "remote/serial_lines.h"
#include "remote/serial_link.h"
#include "remote/serial_remote.h"
#include "render/segment_renderer.h"
#include "remote/midi.h"
#include "remote/midi_control.h"
#include "script/script_interpreter.h"
#include "script/script_state.h"

namespace vyr {

// The player's one view. It owns the track list, the devices, the settings,
// the form's values and the script state, and builds the components that work
// on them; the front end creates it, runs its first update, feeds it commands,
// timer ticks and repaints, and destroys it when the main window closes.
class COrbit3DView {
public:
    // `libraries` loads the DAC library, `midiService` offers the MIDI input
    // devices, `syncFile` makes the configuration
    // file durable, `programDirectory` holds the configuration file and the
    // default font. `commandLine` is the record the application start parsed;
    // the first update applies it and then clears its flags. `serialPort` is
    // the remote-control port (closed); the view opens it at start-up when the
    // configuration enables it and closes it at shutdown. `dacNetwork` reaches
    // the network DACs the configuration names. `liveWindows` puts up
    // the live control panel's window; null in a run without windows.
    COrbit3DView(Host& host, SharedLibraryLoader& libraries, MidiService& midiService, SyncFileFunction syncFile,
                 std::string programDirectory, CommandLineOptions& commandLine, SerialPort& serialPort,
                 DacNetwork& dacNetwork, LiveControlWindowFactory* liveWindows = nullptr);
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
    void OnTimer(int id) { loop_->OnTimer(id); }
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
    // The COM settings page's Apply, with the page's choices.
    void OnButtonComApply(const SerialLineIndices& page) { serialLink_->Apply(page); }
    // The COM settings page's "COM Control Enabled" check box.
    void SetComControlEnabled(bool enabled) { settings_.USE_SERIAL_PORT = enabled ? 1 : 0; }
    // The port's settings as the COM settings page shows them when it opens.
    SerialLineIndices ComSettings() const { return serialLink_->Current(); }
    const std::string& ComPortName() const { return comPortName_; }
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
    CLiveControl* liveControl() { return liveControl_.get(); }
    void OnOpenClvFile(const std::string& path) { live_->OnOpenClvFile(path); }
    // The MIDI input, null when no device could be used.
    const Midi* midi() const { return midi_.get(); }
    const MouseDrag& drag() const { return *drag_; }
    const PlayState& playState() const { return state_; }
    DialogCommands& dialogs() { return *dialogs_; }
    const DeviceSlots& devices() const { return devices_; }

private:
    void CreateMidi();
    void ApplyCommandLine();
    void PreviewRecomputed();
    void WriteSettingsAtShutdown();
    void CarryOutRemoteCommand(const RemoteCommand& command);

    Host& host_;
    SharedLibraryLoader& libraries_;
    MidiService& midiService_;
    SyncFileFunction syncFile_;
    const std::string programDirectory_;
    CommandLineOptions& commandLine_;
    SerialPort& serialPort_;
    DacNetwork& dacNetwork_;
    LiveControlWindowFactory* liveWindows_;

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
    // The panel goes before the loop whose tick reads its flag.
    std::unique_ptr<CLiveControl> liveControl_;
    std::unique_ptr<LiveControlCommands> live_;
    std::unique_ptr<MotionCommands> motion_;
    std::unique_ptr<MouseDrag> drag_;
    std::unique_ptr<NetDacStatus> dacStatus_;
    std::unique_ptr<SerialRemote> serialRemote_;
    std::unique_ptr<SerialLink> serialLink_;
    DialogWindowFactory* dialogWindows_ = nullptr;
    RandomSource random_ = DefaultRandomSource();
    std::unique_ptr<SerialComSettings> comSettings_;
    // Last of the components: its windows go before anything they show.
    std::unique_ptr<DialogCommands> dialogs_;

    bool windowPlacementPending_ = true;
    bool firstRefreshPending_ = true;
    bool saveSettingsAtShutdown_ = true;
};

}  // namespace vyr
