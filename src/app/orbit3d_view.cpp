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

bool ChangeDirectory(const std::string& directory) {
    std::error_code error;
    std::filesystem::current_path(directory, error);
    return !error;
}

}  // namespace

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
          if (!shuttingDown_ && dialogs_) dialogs_->OnTrackRemoved(track);
      }),
      mainForm_(tracks_, settings_, form_, this),
      placement_(host_, settings_) {
    // Remote commands land on the live control panel, which exists from the
    // first update on; the port opens only then.
    serialRemote_ = std::make_unique<SerialRemote>(serialPort_, serialLine_, [this](const RemoteCommand& command) {
        if (live_) live_->OnRemoteCommand(command);
    });
    // The port drops notifications still queued once it is closed, and the
    // view closes it before it goes.
    serialLink_ = std::make_unique<SerialLink>(
        host_, serialPort_, settings_, comPortName_,
        [this](std::uint32_t notification, std::intptr_t) { OnSerialMessage(notification); });
}

void COrbit3DView::OnInitialUpdate() {
    host_.SetDocumentTitle("");

    CreateOutputDevices(devices_, libraries_);
    settings_.CONTENT_DIRECTORY_NAME = Settings::DefaultContentDirectory();

    Canvas* canvas = host_.PreviewCanvas();
    OutputDevice& preview = devices_.screen ? static_cast<OutputDevice&>(*devices_.screen) : spareScreen_;
    manipulator_ = std::make_unique<TrackManipulator>(tracks_, state_.currentTrackNumber, state_.camera,
                                                      state_.settings, form_.rotateAboutZero);
    // The last frame of a recording closes the track list, which finishes the file.
    recorder_ = std::make_unique<IldaRecorder>(recording_, settings_, host_, [this] { OnFileCloseTrackList(); });
    segments_ = std::make_unique<SegmentRenderer>(settings_, state_, preview, canvas, recorder_.get());
    // The drag's inertia and its end of tick around the tracks, the form's
    // coordinates after each; the drag is made below, before the first tick.
    FrameRendererHooks tickParts;
    tickParts.beforeTracks = [this] { drag_->DragInertiaStep(); };
    tickParts.afterTrack = [this](int slot, const Camera& camera) { mainForm_.ShowCameraOf(slot, camera); };
    tickParts.afterTracks = [this] { drag_->EndOfDisplayTick(); };
    renderer_ = std::make_unique<FrameRenderer>(tracks_, settings_, state_, *manipulator_, *segments_,
                                                devices_.slots, preview, fonts_, canvas, recorder_.get(),
                                                std::move(tickParts));
    loop_ = std::make_unique<PlaybackLoop>(host_, settings_, state_, *renderer_, devices_, script_,
                                           static_cast<TickClient&>(*this));
    comSettings_ = std::make_unique<SerialComSettings>(*serialLink_);
    showControl_ = std::make_unique<ShowControl>(
        host_, settings_, state_.laserGate, *loop_, osc_, dmx_,
        ShowControlHooks{[this](const RemoteCommand& command) {
                             if (live_) live_->OnRemoteCommand(command);
                         },
                         [this](int command) { return OnCommand(command); },
                         [this] { return ShowControlStatus(); }});
    showControlSettings_ = std::make_unique<ViewShowControlSettings>(*showControl_);
    dialogs_ = std::make_unique<DialogCommands>(host_, settings_, devices_, *loop_, *comSettings_, programDirectory_,
                                                dialogWindows_, random_, durability_, showControlSettings_.get(),
                                                &dacNetwork_);
    live_ = std::make_unique<LiveControlCommands>(
        host_, settings_, script_, state_, *loop_, liveWindows_, [this](std::string_view text) { StopScript(text); },
        [this] { dialogs_->ResetAbstractControl(); });
    files_ = std::make_unique<FileCommands>(host_, tracks_, state_, mainForm_, script_, fonts_, commandLine_,
                                            programDirectory_, *live_, [this] { dialogs_->ResetAbstractControl(); });
    interpreter_ = std::make_unique<ScriptInterpreter>(
        host_, settings_, tracks_, state_, script_, scriptRun_, mainForm_, form_, fonts_, *manipulator_, *loop_,
        [this](Track& track, TrackType kind) { SetupNewTrack(track, kind, commandLine_); }, programDirectory_);
    motion_ = std::make_unique<MotionCommands>(tracks_, settings_, form_.trackEffects, state_.command,
                                               [this] { renderer_->DisplayAllTracks(); });
    drag_ = std::make_unique<MouseDrag>(tracks_, settings_, form_.trackEffects, state_, *manipulator_);
    dacStatus_ = std::make_unique<NetDacStatus>(host_, devices_);

    CreateMidi();

    fonts_.SelectFont(0);
    fonts_.ClearFont();
    if (fonts_.ReadFontFile(fontPath_) != 1) LogMessage("Unable to successfully read in font file " + fontPath_);

    host_.SetStatusPane(2, PpsText(0));
    form_.Clear();
    loop_->playing = 0;
    loop_->elapsed = 0;
    state_.outputCounter = 0;
    state_.lastLaserX = 0.5f;
    state_.lastLaserY = 0.5f;

    SetupInitialTransforms(devices_);

    if (ChangeDirectory(programDirectory_) &&
        ReadConfiguration(programDirectory_ + "/" + kConfigurationFileName, settings_)) {
        serialLink_->OpenAtStartUp();
    }

    // The selected output device holds the port address the file gave.
    if (devices_.slots[0]) devices_.slots[0]->basePort = settings_.PORT_BASE_ADDRESS;

    settings_.ResetWorkingValues();
    ApplyCommandLine(commandLine_, settings_, *files_, *loop_);

    ApplyOutputChoices(devices_, settings_, dacNetwork_);
    ConfigureOutputDevices(devices_, settings_);
    dacStatus_->Refresh(0);

    // Off unless the configuration or the command line turned it on.
    showControl_->Apply();

    host_.SetStatusPane(4, ElapsedText(0));
    host_.SetStatusPane(1, "Okay");
    mainForm_.SetTrackFocus(form_.focus + 1);
    // From here on the abstract control panel follows the focus; the form's
    // first showing above does not open it.
    focusFollowed_ = true;
    loop_->SetCleanDisplayTimer();
}

void COrbit3DView::CreateMidi() {
    midi_ = std::make_unique<Midi>(midiService_);
    if (!midi_->initialised) {
        LogMessage("No MIDI devices opened.");
        host_.SetStatusPane(3, "MIDI: 0");
        // Closes whatever devices it did open.
        midi_.reset();
        return;
    }
    LogMessage("Midi object successfully created and initialized.");
    host_.SetStatusPane(3, "MIDI: " + std::to_string(midi_->deviceCount));
    midiTarget_ = std::make_unique<ViewMidiTarget>(*live_, [this](int command) { return OnCommand(command); });
    midiControl_ = std::make_unique<MidiControl>(*midi_, *midiTarget_);
}

void COrbit3DView::OnTimer(int id) {
    loop_->OnTimer(id);
    // Control surfaces follow whatever changed the status: keys, MIDI, scripts, the clock.
    if (showControl_) showControl_->SendStatusChanges();
}

OscStatus COrbit3DView::ShowControlStatus() const {
    OscStatus status;
    if (const CLiveControl* panel = live_ ? live_->Panel() : nullptr) {
        status.page = panel->currentPage;
        status.cue = panel->queButton;
        status.label = panel->labelText;
    }
    status.playing = loop_ && loop_->playing != 0;
    status.script = script_.playing && script_.StreamPresent();
    return status;
}

bool COrbit3DView::OnCommand(int command) {
    switch (command) {
        case kCmdOpenIlda:
        case kCmdOpenAbs:
        case kCmdOpenText:
        case kCmdOpenCts:
        case kCmdOpenClv:
            return files_->OnFileOpenCommand(command);
        case kCmdPreferences:
            dialogs_->OnOptionsPreferences();
            return true;
        case kCmdSelectPort:
            dialogs_->OnOptionsSelectport();
            return true;
        case kCmdAbout:
            dialogs_->OnAppAbout();
            return true;
        case kCmdRewindScript:
            interpreter_->Rewind();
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
            OnDisplayPause();
            return true;
        default:
            if (mainForm_.OnCommand(command) || (motion_ && motion_->OnCommand(command))) return true;
            // The live control panel's keys and close button.
            return live_ != nullptr && live_->OnCommand(command);
    }
}

void COrbit3DView::OnLButtonDown(int x, int y) {
    if (drag_) drag_->OnLButtonDown(x, y, renderer_->ComputePreviewRect());
}

void COrbit3DView::OnFileCloseTrackList() {
    LogMessage("Entering OnFileClosetracklist()");
    loop_->StopForClose();
    if (recorder_->Recording()) {
        // Closing ends the recording; the tracks stay for another take.
        recorder_->Finish();
        return;
    }
    script_.playing = false;
    state_.tracksBusy = false;
    tracks_.DeleteTrackList();
    state_.currentTrack = nullptr;
    script_.Close();
    form_.trackArm = {};
    form_.trackDisplay = {};
    form_.trackEffects = {};
    form_.rotateAboutZero = {};
    settings_.ResetWorkingValues();
    host_.SetDocumentTitle("");
    dialogs_->ResetAbstractControl();
    mainForm_.SetTrackFocus(form_.focus + 1);
}

void COrbit3DView::OnDisplayRecord() {
    if (recorder_) recorder_->OnDisplayRecord();
}

void COrbit3DView::WriteSettingsAtShutdown() {
    if (!ChangeDirectory(programDirectory_)) {
        LogMessage("~COrbit3DView(): Unable to return to root directory.");
        return;
    }
    placement_.StoreRectangle();
    serialLink_->StoreSettings();
    WriteConfiguration(programDirectory_ + "/" + kConfigurationFileName, settings_, durability_);
}

COrbit3DView::~COrbit3DView() {
    // The dialogs' windows go first: nothing they hold may outlive the view.
    if (dialogs_) dialogs_->CloseAll();
    shuttingDown_ = true;
    // Nothing more comes in from the network while the view goes.
    if (showControl_) showControl_->Close();
    if (loop_) loop_->KillAllTimers();
    // A recording still running when the window closes is completed, not cut off.
    if (recorder_) recorder_->Finish();
    if (saveSettingsAtShutdown_) WriteSettingsAtShutdown();
    ReleaseOutputDevices(devices_, settings_);
    midiControl_.reset();
    midi_.reset();
    serialLink_->Close();
    LogMessage("Terminating program VYR_Player...");
    Log::Instance().Close();
}

}  // namespace vyr
