/*
 * The main view owns the settings, track list, output devices and play state. OnInitialUpdate
 * builds ViewParts, which share references to all of these. Until then parts_ is null, and the
 * handlers that check it ignore input. Commands, timers and mouse clicks are forwarded to those
 * parts. The destructor closes dialogs, network input, timers and the recording, then saves the
 * configuration, releases the output devices and closes the log last.
 */
#include "app/orbit3d_view.h"

#include <filesystem>
#include <system_error>

#include "abstract/abstract.h"
#include "app/apply_command_line.h"
#include "app/config_file.h"
#include "core/log.h"
#include "app/main_window.h"
#include "render/netdac_setup.h"

namespace vyr {

namespace {

// The error_code overload reports failure as false instead of throwing.
bool ChangeDirectory(const std::string& directory) {
    std::error_code error;
    std::filesystem::current_path(directory, error);
    return !error;
}

}  // namespace

// A missing OSC or DMX service is replaced by the view's own noOsc_ or noDmx_, so osc_ and dmx_
// are always bound.
COrbit3DView::COrbit3DView(Host& host, SharedLibraryLoader& libraries, MidiService& midiService,
                           FileDurability durability, std::string programDirectory, std::string fontPath,
                           CommandLineOptions& commandLine, SerialPort& serialPort, DacNetwork& dacNetwork,
                           LiveControlWindowFactory* liveWindows, ShowControlServices showControl)
    : host_(host),
      libraries_(libraries),
      midiService_(midiService),
      durability_(durability),
      programDirectory_(std::move(programDirectory)),
      fontPath_(std::move(fontPath)),
      commandLine_(commandLine),
      serialPort_(serialPort),
      dacNetwork_(dacNetwork),
      liveWindows_(liveWindows),
      osc_(showControl.osc != nullptr ? *showControl.osc : noOsc_),
      dmx_(showControl.dmx != nullptr ? *showControl.dmx : noDmx_),
      // A track leaving the list lets go of the abstract panel that shows it,
      // until shutdown begins.
      tracks_([this](const Track& track) {
          // Tracks can leave the list before parts_ exists or while the view is being destroyed;
          // in both cases the callback does nothing.
          if (!shuttingDown_ && parts_) parts_->dialogs.OnTrackRemoved(track);
      }),
      mainForm_(tracks_, settings_, form_, this, this),
      placement_(host_, settings_) {}

void COrbit3DView::OnInitialUpdate() {
    host_.SetDocumentTitle("");

    CreateOutputDevices(devices_, libraries_);
    // The default content directory is set before the configuration is read, so a value from the
    // file replaces it.
    settings_.CONTENT_DIRECTORY_NAME = Settings::DefaultContentDirectory();

    // Without a screen device, the preview draws on spareScreen_.
    OutputDevice& preview = devices_.screen ? static_cast<OutputDevice&>(*devices_.screen) : spareScreen_;
    // ViewParts holds references to these view members, which is why the destructor tears parts
    // down before the members go.
    parts_ = std::make_unique<ViewParts>(ViewContext{.host = host_,
                                                     .midiService = midiService_,
                                                     .serialPort = serialPort_,
                                                     .osc = osc_,
                                                     .dmx = dmx_,
                                                     .dacNetwork = dacNetwork_,
                                                     .durability = durability_,
                                                     .programDirectory = programDirectory_,
                                                     .commandLine = commandLine_,
                                                     .liveWindows = liveWindows_,
                                                     .dialogWindows = dialogWindows_,
                                                     .random = random_,
                                                     .settings = settings_,
                                                     .tracks = tracks_,
                                                     .state = state_,
                                                     .devices = devices_,
                                                     .preview = preview,
                                                     .canvas = host_.PreviewCanvas(),
                                                     .form = form_,
                                                     .mainForm = mainForm_,
                                                     .script = script_,
                                                     .scriptRun = scriptRun_,
                                                     .fonts = fonts_,
                                                     .recording = recording_,
                                                     .placement = placement_},
                                         static_cast<ViewRouting&>(*this));
    ViewParts& parts = *parts_;

    fonts_.SelectFont(0);
    fonts_.ClearFont();
    // A failed font read is only logged; later, opening a text file reports that scrolling text is
    // disabled.
    if (fonts_.ReadFontFile(fontPath_) != 1) LogMessage("Unable to successfully read in font file " + fontPath_);

    host_.SetStatusPane(2, PpsText(0));
    form_.Clear();
    parts.loop.playing = 0;
    parts.loop.elapsed = 0;
    state_.outputCounter = 0;
    state_.lastLaserX = 0.5f;
    state_.lastLaserY = 0.5f;

    SetupInitialTransforms(devices_);

    // The configuration is read only after the move to the program directory succeeds, and the
    // serial link opens at start-up only when both steps succeed. Otherwise the defaults stay.
    if (ChangeDirectory(programDirectory_) &&
        ReadConfiguration(programDirectory_ + "/" + kConfigurationFileName, settings_)) {
        parts.serialLink.OpenAtStartUp();
    }

    // The selected output device holds the port address the file gave.
    if (devices_.slots[0]) devices_.slots[0]->basePort = settings_.PORT_BASE_ADDRESS;

    // The reset runs before ApplyCommandLine, so it cannot undo what the command line sets. The
    // output choices and device configuration after it see the final settings.
    settings_.ResetWorkingValues();
    ApplyCommandLine(commandLine_, settings_, parts.files, parts.loop);

    ApplyOutputChoices(devices_, settings_, dacNetwork_);
    ConfigureOutputDevices(devices_, settings_);
    parts.dacStatus.Refresh(0);

    // Off unless the configuration or the command line turned it on.
    parts.showControl.Apply();

    host_.SetStatusPane(4, ElapsedText(0));
    host_.SetStatusPane(1, "Okay");
    mainForm_.SetTrackFocus(form_.focus + 1);
    // From here on the abstract control panel follows the focus; the form's
    // first showing above does not open it.
    focusFollowed_ = true;
    parts.loop.SetCleanDisplayTimer();
}

void COrbit3DView::OnTimer(int id) {
    // parts_ is used unchecked because timers are started only at the end of OnInitialUpdate,
    // after parts_ exists, and are killed in the destructor.
    parts_->loop.OnTimer(id);
    // Control surfaces follow whatever changed the status: keys, MIDI, scripts, the clock.
    parts_->showControl.SendStatusChanges();
}

bool COrbit3DView::OnCommand(int command) {
    switch (command) {
        case kCmdOpenIlda:
        case kCmdOpenAbs:
        case kCmdOpenText:
        case kCmdOpenCts:
        case kCmdOpenClv:
            return parts_->files.OnFileOpenCommand(command);
        case kCmdPreferences:
            parts_->dialogs.OnOptionsPreferences();
            return true;
        case kCmdSelectPort:
            parts_->dialogs.OnOptionsSelectport();
            return true;
        case kCmdAbout:
            parts_->dialogs.OnAppAbout();
            return true;
        case kCmdRewindScript:
            parts_->interpreter.Rewind();
            return true;
        case kCmdCloseTrackList:
            OnFileCloseTrackList();
            return true;
        case kCmdRecord:
            OnDisplayRecord();
            return true;
        case kCmdPlay:
            OnDisplayPlay();
            return true;
        case kCmdPause:
            parts_->loop.OnDisplayPause();
            return true;
        default:
            // The main form is asked first, then the motion keys, then the live panel. The first
            // to claim the command wins, and false means none did.
            if (mainForm_.OnCommand(command) || (parts_ && parts_->motion.OnCommand(command))) return true;
            // The live control panel's keys and close button.
            return parts_ && parts_->live.OnCommand(command);
    }
}

void COrbit3DView::OnLButtonDown(int x, int y) {
    // Clicks before the first update are ignored.
    if (parts_) parts_->drag.OnLButtonDown(x, y, parts_->renderer.ComputePreviewRect());
}

void COrbit3DView::OnFileCloseTrackList() {
    LogMessage("Entering OnFileClosetracklist()");
    // Playback stops first, so the loop no longer touches the tracks that are deleted below.
    parts_->loop.StopForClose();
    if (parts_->recorder.Recording()) {
        // Closing ends the recording; the tracks stay for another take.
        parts_->recorder.Finish();
        return;
    }
    script_.playing = false;
    state_.tracksBusy = false;
    tracks_.DeleteTrackList();
    // currentTrack pointed into the list just deleted.
    state_.currentTrack = nullptr;
    script_.Close();
    // The per-track form arrays go back to their value-initialized state, so the next loaded track
    // starts unarmed and undisplayed.
    form_.trackArm = {};
    form_.trackDisplay = {};
    form_.trackEffects = {};
    form_.rotateAboutZero = {};
    settings_.ResetWorkingValues();
    host_.SetDocumentTitle("");
    parts_->dialogs.ResetAbstractControl();
    mainForm_.SetTrackFocus(form_.focus + 1);
}

void COrbit3DView::OnDisplayRecord() {
    if (parts_) parts_->recorder.OnDisplayRecord();
}

// Placement and serial link values are stored into settings_ before the write, because
// WriteConfiguration saves settings_. Nothing is saved when the directory change fails.
void COrbit3DView::WriteSettingsAtShutdown() {
    if (!ChangeDirectory(programDirectory_)) {
        LogMessage("~COrbit3DView(): Unable to return to root directory.");
        return;
    }
    placement_.StoreRectangle();
    parts_->serialLink.StoreSettings();
    WriteConfiguration(programDirectory_ + "/" + kConfigurationFileName, settings_, durability_);
}

// Dialogs close before shuttingDown_ is set. Setting it then turns the track list's removal
// callback into a no-op for the rest of the teardown. Timers are killed before the recording
// finishes, so the loop cannot run during the save.
COrbit3DView::~COrbit3DView() {
    // A view whose first update never ran has no parts and nothing to save.
    if (parts_) {
        // The dialogs' windows go first: nothing they hold may outlive the view.
        parts_->dialogs.CloseAll();
        shuttingDown_ = true;
        // Nothing more comes in from the network while the view goes.
        parts_->showControl.Close();
        parts_->loop.KillAllTimers();
        // A recording still running when the window closes is completed, not cut off.
        parts_->recorder.Finish();
        if (saveSettingsAtShutdown_) WriteSettingsAtShutdown();
    }
    // Set again here for a view that never built its parts.
    shuttingDown_ = true;
    ReleaseOutputDevices(devices_, settings_);
    if (parts_) {
        parts_->midi.reset();
        parts_->serialLink.Close();
    }
    LogMessage("Terminating program VYR_Player...");
    // The log is closed last so that the termination message is written.
    Log::Instance().Close();
}

}  // namespace vyr
