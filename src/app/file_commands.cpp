/*
 * Opens show content, either from a menu command or from a path given directly. OnFileOpenCommand
 * picks the log text for a cancelled dialog, asks the host for a file and hands the path to Open.
 * Open dispatches on the command: ILDA, abstract and text files go through LoadTrackContent and
 * then AddLoadedTrack, script files replace the running script, and live control files go to the
 * live control commands. Every loader that fails shows a message box and leaves the track list and
 * the document title as they were, except that a failed script open drops the old script.
 */
#include "app/file_commands.h"

#include <cstdio>

#include "abstract/abstract.h"
#include "abstract/track_loader.h"
#include "core/log.h"
#include "app/main_window.h"
#include "content/ilda_reader.h"
#include "content/text_scroll.h"
#include "model/frame_sequence.h"
#include "render/palettes.h"

namespace vyr {

void SetupNewTrack(Track& track, TrackType kind, const CommandLineOptions& commandLine) {
    track.camera = Camera{};
    track.trackType = kind;
    track.outputDevice = 0;
    track.settings = TrackSettings{};
    // A palette given on the command line overrides the per-kind default for every kind of track.
    if (commandLine.Has(CommandLineOptions::kPalette)) {
        track.settings.palette = PaletteByNumber(commandLine.paletteIndex);
    } else {
        // Abstract tracks get kPaletteLaserIllusions; frame sequences and text scrolls get
        // kPalettePangolin.
        track.settings.palette = PaletteByNumber(kind == kTrackAbstract ? kPaletteLaserIllusions : kPalettePangolin);
    }
}

bool FileCommands::OnFileOpenCommand(int command) {
    const char* failure = nullptr;
    // The failure text is used only when the dialog returns no path. A command outside the five
    // open commands returns false before anything else happens.
    switch (command) {
        case kCmdOpenIlda: failure = "OnOpenIldaFile(): GetOpenFileName() failed."; break;
        case kCmdOpenAbs: failure = "OnOpenAbsFile(): GetOpenFileName() failed."; break;
        case kCmdOpenText: failure = "OnOpenTextFile(): GetOpenFileName() failed."; break;
        case kCmdOpenCts: failure = "OnOpenCtsFile(): GetOpenFileName() failed."; break;
        case kCmdOpenClv: failure = "OnOpenClvFile(): GetOpenFileName() failed."; break;
        default: return false;
    }
    if (command == kCmdOpenClv) LogMessage("Entering OnOpenClvFile()");
    // Text tracks need the font, so without it no dialog is shown. The command still counts as
    // handled and returns true.
    if (command == kCmdOpenText && !fonts_.HasFontInfo()) {
        static constexpr const char* kNoFont = "Font not properly initialized; scrolling text is disabled.";
        host_.MessageBox(kNoFont, MessageIcon::kInformation);
        LogMessage(kNoFont);
        return true;
    }
    const std::optional<std::string> path = host_.OpenFileDialog(OpenDialogFor(command));
    // A cancelled or failed dialog is only logged, and the status pane is left untouched.
    if (!path) {
        LogMessage(failure);
        return true;
    }
    // The status reads "Loading" during the load and "Okay" afterwards, whether or not the load
    // succeeded.
    SetStatusText("Loading");
    Open(command, *path);
    SetStatusText("Okay");
    return true;
}

void FileCommands::Open(int command, const std::string& path) {
    switch (command) {
        case kCmdOpenIlda: OnOpenIldaFile(path); break;
        case kCmdOpenAbs: OnOpenAbsFile(path); break;
        case kCmdOpenText: OnOpenTextFile(path); break;
        case kCmdOpenCts: OnOpenCtsFile(path); break;
        // Live control files never become tracks; they go to the live control commands.
        case kCmdOpenClv: live_.OnOpenClvFile(path); break;
        default: break;
    }
}

void FileCommands::OnOpenIldaFile(const std::string& path) {
    std::unique_ptr<Track> track;
    // Every load failure gets this one message. The track stays null and the title is not changed.
    if (LoadTrackContent(kTrackFrameSequence, path, programDirectory_, fonts_, track) != LoadFailure::kNone) {
        host_.MessageBox("OnOpenIldaFile(): Unable to open or read ILDA file.", MessageIcon::kInformation);
        return;
    }
    host_.SetDocumentTitle(path);
    AddLoadedTrack(std::move(track), kTrackFrameSequence);
}

void FileCommands::OnOpenAbsFile(const std::string& path) {
    std::unique_ptr<Track> track;
    switch (LoadTrackContent(kTrackAbstract, path, programDirectory_, fonts_, track)) {
        case LoadFailure::kNone:
            break;
        case LoadFailure::kAbstractPattern:
            // The file itself was read: its name is the document's.
            host_.SetDocumentTitle(path);
            host_.MessageBox("OnOpenAbsFile(): Call to\tAbstract::SetPattern() failed.", MessageIcon::kInformation);
            return;
        default:
            host_.MessageBox("OnOpenAbsFile(): Unable to correctly initialize Abstract object.",
                             MessageIcon::kInformation);
            return;
    }
    host_.SetDocumentTitle(path);
    AddLoadedTrack(std::move(track), kTrackAbstract);
}

void FileCommands::OnOpenTextFile(const std::string& path) {
    std::unique_ptr<Track> track;
    switch (LoadTrackContent(kTrackTextScroll, path, programDirectory_, fonts_, track)) {
        case LoadFailure::kNone:
            break;
        // A file that could not be opened gets its own message; every other failure counts as
        // unreadable.
        case LoadFailure::kTextUnopened:
            host_.MessageBox("OnOpenTextFile(): failed to open file for reading.", MessageIcon::kInformation);
            return;
        default:
            host_.MessageBox("OnOpenTextFile(): Unable to read Text file.", MessageIcon::kInformation);
            return;
    }
    host_.SetDocumentTitle(path);
    AddLoadedTrack(std::move(track), kTrackTextScroll);
}

void FileCommands::OnOpenCtsFile(const std::string& path) {
    std::unique_ptr<ScriptStream> stream = ScriptStream::Open(path);
    if (stream == nullptr) {
        // The old script is dropped even though the new one failed to open, so a failed open also
        // ends the running script.
        script_.Replace(nullptr);
        host_.MessageBox("OnOpenCtsFile(): failed to open file for reading.", MessageIcon::kInformation);
        return;
    }
    script_.Replace(std::move(stream));
    host_.SetDocumentTitle(path);
    // These flags are set only after Replace has installed the new stream.
    script_.headerPending = true;
    script_.playing = true;
    if (onScriptOpened_) onScriptOpened_();
}

void FileCommands::AddLoadedTrack(std::unique_ptr<Track> track, TrackType kind) {
    // The raw pointer is taken before ownership moves. It stays valid once the list owns the track
    // and is cleared again if the list refuses it.
    state_.currentTrack = track.get();
    SetupNewTrack(*track, kind, commandLine_);
    SetStatusText("Okay");
    // The code expects the new track to land in the 1-based slot count + 1; with 2 tracks loaded
    // it goes to slot 3. The slot is checked for emptiness before AddTrack fills it.
    const int slot = tracks_.count + 1;
    const bool slotWasEmpty = tracks_.GetTrack(slot) == nullptr;
    std::unique_ptr<Track> pending = std::move(track);
    // Only a return of 1 counts as success.
    if (tracks_.AddTrack(pending) != 1) {
        // A full list drops the new content without a word.
        state_.currentTrack = nullptr;
        return;
    }
    // The very first track is armed and its display is toggled on at once.
    if (tracks_.count == 1) {
        form_.SetTrackArmState(1, 1);
        form_.ToggleTrackDisplay(1);
    } else if (slotWasEmpty) {
        // Later files wait unarmed, as the form shows them, until the operator
        // arms them: a dark track that is still drawn would take scan time
        // from the lit ones on every tick. A slot a script had filled keeps
        // the settings its new content inherits.
        form_.SetTrackArmState(slot, 0);
    }
    // Every successfully added track takes the focus.
    form_.FocusLoadedTrack(slot);
}

}  // namespace vyr
