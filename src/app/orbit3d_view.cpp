#include "app/orbit3d_view.h"

#include <filesystem>
#include <system_error>

#include "app/config_file.h"
#include "abstract/abstract.h"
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
                           SyncFileFunction syncFile, std::string programDirectory, CommandLineOptions& commandLine,
                           SerialPort& serialPort, DacNetwork& dacNetwork,
                           LiveControlWindowFactory* liveWindows)
    : host_(host),
      libraries_(libraries),
      midiService_(midiService),
      syncFile_(syncFile),
      programDirectory_(std::move(programDirectory)),
      commandLine_(commandLine),
      serialPort_(serialPort),
      dacNetwork_(dacNetwork),
      liveWindows_(liveWindows),
      mainForm_(tracks_, settings_, form_) {
    serialRemote_ = std::make_unique<SerialRemote>(
        serialPort_, serialLine_, [this](const RemoteCommand& command) { CarryOutRemoteCommand(command); });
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
    recorder_ = std::make_unique<IldaRecorder>(recording_, settings_, host_);
    // The last frame of a recording closes the track list, which finishes the file.
    recorder_->onFrameLimit = [this] { OnFileCloseTrackList(); };
    segments_ = std::make_unique<SegmentRenderer>(settings_, state_, preview, canvas, recorder_.get());
    renderer_ = std::make_unique<FrameRenderer>(tracks_, settings_, state_, *manipulator_, *segments_,
                                                devices_.slots, preview, fonts_, canvas, recorder_.get());
    loop_ = std::make_unique<PlaybackLoop>(host_, settings_, state_, *renderer_, devices_, script_);
    loop_->onPreviewRecomputed = [this] { PreviewRecomputed(); };
    live_ = std::make_unique<LiveControlCommands>(host_, settings_, script_, state_, *loop_, liveControl_,
                                                  liveWindows_,
                                                  [this](std::string_view text) { StopScript(text); });
    files_ = std::make_unique<FileCommands>(host_, tracks_, state_, mainForm_, script_, fonts_, commandLine_,
                                            programDirectory_, *live_);
    interpreter_ = std::make_unique<ScriptInterpreter>(
        host_, settings_, tracks_, state_, script_, scriptRun_, mainForm_, form_, fonts_, *manipulator_, *loop_,
        [this](Track& track, TrackType kind) { SetupNewTrack(track, kind, commandLine_); }, programDirectory_);
    loop_->readCtsFile = [this] { interpreter_->ReadCtsFile(); };
    motion_ = std::make_unique<MotionCommands>(tracks_, settings_, form_.trackEffects, state_.command);
    motion_->displayAllTracks = [this] { renderer_->DisplayAllTracks(); };
    drag_ = std::make_unique<MouseDrag>(tracks_, settings_, form_.trackEffects, state_, *manipulator_);
    renderer_->beforeTracks = [this] { drag_->DragInertiaStep(); };
    renderer_->afterTracks = [this] { drag_->EndOfDisplayTick(); };
    renderer_->afterTrack = [this](int slot, const Camera& camera) { mainForm_.ShowCameraOf(slot, camera); };
    loop_->onPointsPerSecondTick = [this] {
        drag_->DragRateReset();
        dacStatus_->Refresh(kPointsPerSecondPeriod);
    };
    dacStatus_ = std::make_unique<NetDacStatus>(host_, devices_);
    comSettings_ = std::make_unique<SerialComSettings>(*serialLink_);
    dialogs_ = std::make_unique<DialogCommands>(host_, settings_, devices_, loop_->playing, *comSettings_, programDirectory_,
                                                dialogWindows_, random_);
    tracks_.onRemove = [this](const Track& track) { dialogs_->OnTrackRemoved(track); };
    files_->onScriptOpened = [this] { dialogs_->ResetAbstractControl(); };
    live_->refreshAbstractPanel = [this] { dialogs_->ResetAbstractControl(); };
    mainForm_.abstractPanelOpen = [this] { return dialogs_->abstractControl() != nullptr; };

    CreateMidi();

    fonts_.SelectFont(0);
    fonts_.ClearFont();
    const std::string fontPath = programDirectory_ + "/default_font.ild";
    if (fonts_.ReadFontFile(fontPath) != 1) LogMessage("Unable to successfully read in font file " + fontPath);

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
    ApplyCommandLine();

    ApplyOutputChoices(devices_, settings_, dacNetwork_);
    ConfigureOutputDevices(devices_, settings_);
    dacStatus_->Refresh(0);

    host_.SetStatusPane(4, ElapsedText(0));
    host_.SetStatusPane(1, "Okay");
    mainForm_.SetTrackFocus(form_.focus + 1);
    // From here on the abstract control panel follows the focus; the form's
    // first showing above does not open it.
    mainForm_.onFocusAbstract = [this](Track& track) { dialogs_->OnFocusAbstract(static_cast<Abstract&>(track)); };
    mainForm_.onFocusOtherKind = [this] { dialogs_->ResetAbstractControl(); };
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
    midiTarget_ = std::make_unique<ViewMidiTarget>(liveControl_, [this](int command) { return OnCommand(command); });
    midiControl_ = std::make_unique<MidiControl>(*midi_, *midiTarget_);
    loop_->startMidi = [this] { midi_->Start(); };
    loop_->stopMidi = [this] { midi_->Stop(); };
    loop_->pollMidi = [this] { return midiControl_->OnDisplayTick(); };
}

void COrbit3DView::ApplyCommandLine() {
    const CommandLineOptions& options = commandLine_;
    if (options.Has(CommandLineOptions::kFileName)) {
        LogMessage("Command Line: Input File Name is [" + options.fileName + "]");
        const std::string extension = FileNameExtension(options.fileName);
        LogMessage("Command Line: Input File Name Extension is [" + extension + "]");
        int command = 0;
        if (extension == "ILD") command = kCmdOpenIlda;
        if (extension == "ABS") command = kCmdOpenAbs;
        if (extension == "TXT") command = kCmdOpenText;
        if (extension == "CTS") command = kCmdOpenCts;
        if (extension == "CLV") command = kCmdOpenClv;
        if (command != 0) files_->Open(command, options.fileName);
        if (command != 0) loop_->OnDisplayPlay();
    }
    if (options.Has(CommandLineOptions::kScanRate)) {
        const std::uint16_t rate = static_cast<std::uint16_t>(options.scanRate);
        LogMessage("Command Line: Scan Rate is " + std::to_string(rate));
        if (rate >= 1000 && rate <= 50000) settings_.OUTPUT_PPS = rate;
    }
    if (options.Has(CommandLineOptions::kFrameDelay)) {
        const std::uint16_t delay = static_cast<std::uint16_t>(options.frameDelay);
        LogMessage("Command Line: Frame Delay is " + std::to_string(delay));
        if (delay <= 1000) settings_.FRAME_DISPLAY_TIMER_VALUE = delay;
    }
    if (options.Has(CommandLineOptions::kBlankingShift)) {
        LogMessage("Command Line: Blanking Shift is " + std::to_string(options.blankingShift));
        if (options.blankingShift >= -50 && options.blankingShift <= 50) settings_.BLANKING_SHIFT = options.blankingShift;
    }
    if (options.Has(CommandLineOptions::kInvertBlanking)) {
        LogMessage("Command Line: Invert Blanking");
        settings_.INVERT_BLANKING = 1;
    }
    commandLine_.flags = 0;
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

void COrbit3DView::CarryOutRemoteCommand(const RemoteCommand& command) {
    if (!loop_ || command.kind == kRemoteNothing) return;
    // The live control panel, while it is open, takes a remote command as the
    // operator's click; its flag says whether a script was made current.
    bool newSelection = false;
    if (CLiveControl* panel = liveControl_.get()) {
        if (command.kind == kRemotePage) panel->SelectPage(command.number);
        if (command.kind == kRemoteCue) panel->PressButton(command.number);
        newSelection = panel->newSelection != 0;
    }
    loop_->ShowSelectionNow(newSelection);
    // Shown now, the selection is not the next tick's news any more.
    if (CLiveControl* panel = liveControl_.get()) panel->newSelection = 0;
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

void COrbit3DView::PreviewRecomputed() {
    if (firstRefreshPending_) {
        firstRefreshPending_ = false;
        return;
    }
    if (windowPlacementPending_) {
        host_.MoveMainWindow(ScreenRect{settings_.MAIN_WINDOW_LEFT, settings_.MAIN_WINDOW_TOP,
                                        settings_.MAIN_WINDOW_RIGHT, settings_.MAIN_WINDOW_BOTTOM});
        windowPlacementPending_ = false;
    }
}

void COrbit3DView::WriteSettingsAtShutdown() {
    if (!ChangeDirectory(programDirectory_)) {
        LogMessage("~COrbit3DView(): Unable to return to root directory.");
        return;
    }
    if (!firstRefreshPending_) {
        if (const std::optional<ScreenRect> rect = host_.MainWindowRect()) {
            settings_.MAIN_WINDOW_LEFT = rect->left;
            settings_.MAIN_WINDOW_TOP = rect->top;
            settings_.MAIN_WINDOW_RIGHT = rect->right;
            settings_.MAIN_WINDOW_BOTTOM = rect->bottom;
        }
    }
    serialLink_->StoreSettings();
    WriteConfiguration(programDirectory_ + "/" + kConfigurationFileName, settings_, syncFile_);
}

COrbit3DView::~COrbit3DView() {
    // The dialogs' windows go first: nothing they hold may outlive the view.
    if (dialogs_) dialogs_->CloseAll();
    tracks_.onRemove = nullptr;
    if (loop_) {
        for (int id : {DISPLAY_TIMER, POINTS_PER_SECOND_TIMER, CLEAN_DISPLAY_TIMER, PLAYBACK_TIMER}) {
            host_.KillTimer(id);
        }
    }
    // A recording still running when the window closes is completed, not cut off.
    if (recorder_) recorder_->Finish();
    if (saveSettingsAtShutdown_) WriteSettingsAtShutdown();
    ReleaseOutputDevices(devices_, settings_);
    if (loop_) {
        loop_->pollMidi = nullptr;
        loop_->startMidi = nullptr;
        loop_->stopMidi = nullptr;
    }
    midiControl_.reset();
    midi_.reset();
    serialLink_->Close();
    LogMessage("Terminating program VYR_Player...");
    Log::Instance().Close();
}

}  // namespace vyr
