#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/config_file.h"
#include "app/file_commands.h"
#include "app/view_parts.h"
#include "app/window_placement.h"
#include "content/font_list.h"
#include "content/ilda_recorder.h"
#include "content/script_state.h"
#include "core/settings.h"
#include "model/track_list.h"
#include "panels/dialog_commands.h"
#include "panels/live_control.h"
#include "panels/live_control_window.h"
#include "panels/main_form.h"
#include "platform/dac_network.h"
#include "platform/host.h"
#include "platform/midi_service.h"
#include "platform/null/show_control_null.h"
#include "platform/serial_port.h"
#include "platform/shared_library.h"
#include "platform/show_control_services.h"
#include "playback/main_loop.h"
#include "playback/mouse_drag.h"
#include "render/device_setup.h"
#include "render/play_state.h"
#include "remote/midi.h"
#include "remote/show_control.h"
#include "script/script_interpreter.h"

namespace vyr {

// The player's one view. It owns the track list, the devices, the settings,
// the form's values and the script state, and builds the components that work
// on them (`ViewParts`) at its first update; the front end creates it, runs
// its first update, feeds it commands, timer ticks and repaints, and destroys
// it when the main window closes.
class COrbit3DView final : private FocusFollower, private FormObserver, private ViewRouting {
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
    bool OnCommand(int command) override;
    void OnTimer(int id);
    // The window was repainted.
    void OnPaint() { parts_->loop.OnPaint(); }

    // The left mouse button over the view, in view client pixels.
    void OnLButtonDown(int x, int y);
    void OnMouseMove(int x, int y) {
        if (parts_) parts_->drag.OnMouseMove(x, y);
    }
    void OnLButtonUp() {
        if (parts_) parts_->drag.OnLButtonUp();
    }

    void OnDisplayPlay() { parts_->loop.OnDisplayPlay(); }
    void OnFileCloseTrackList() override;
    // The record command: asks for a file and records the display into it.
    void OnDisplayRecord();

    // The application start gave up: shutdown releases the devices but
    // writes no configuration file.
    void AbandonSettings() { saveSettingsAtShutdown_ = false; }

    const Settings& settings() const { return settings_; }
    const TrackList& tracks() const { return tracks_; }
    const FormValues& form() const { return form_; }
    const PlaybackLoop& loop() const { return parts_->loop; }
    const ScriptState& script() const { return script_; }
    ScriptInterpreter& interpreter() { return parts_->interpreter; }
    FileCommands& files() { return parts_->files; }
    MainForm& mainForm() { return mainForm_; }
    const RecorderState& recording() const { return recording_; }
    // The live control panel while it is open, else null.
    CLiveControl* liveControl() { return parts_ ? parts_->live.Panel() : nullptr; }
    // The MIDI input, null when no device could be used.
    const Midi* midi() const { return parts_ && parts_->midi ? &parts_->midi->midi : nullptr; }
    const MouseDrag& drag() const { return parts_->drag; }
    const PlayState& playState() const { return state_; }
    DialogCommands& dialogs() { return parts_->dialogs; }
    const DeviceSlots& devices() const { return devices_; }
    // OSC and DMX show control; null before the first update.
    ShowControl* showControl() { return parts_ ? &parts_->showControl : nullptr; }

private:
    void WriteSettingsAtShutdown();

    // The abstract control panel follows the form's focus once the first
    // update is done; the form's first showing does not open it.
    bool AbstractPanelOpen() const override { return !parts_ || parts_->dialogs.abstractControl() != nullptr; }
    void OnFocusAbstract(Track& track) override {
        if (focusFollowed_) parts_->dialogs.OnFocusAbstract(static_cast<Abstract&>(track));
    }
    void OnFocusOtherKind() override {
        if (focusFollowed_) parts_->dialogs.ResetAbstractControl();
    }
    // The window shows the form again.
    void OnFormChanged() override { host_.RefreshForm(); }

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
    WindowPlacement placement_;
    DialogWindowFactory* dialogWindows_ = nullptr;
    RandomSource random_ = DefaultRandomSource();
    // The components, from the first update on; they go before the data
    // they work on.
    std::unique_ptr<ViewParts> parts_;

    bool saveSettingsAtShutdown_ = true;
    bool shuttingDown_ = false;
    bool focusFollowed_ = false;
};

}  // namespace vyr
