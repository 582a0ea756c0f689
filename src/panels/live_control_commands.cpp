/*
 * Owns at most one CLiveControl, creating it on the first file open and destroying it when a load
 * fails or the panel is closed, and routes menu command numbers and remote page and cue commands
 * into it. Loading into a panel that already exists stops the current script and clears its
 * buttons; a new panel takes the global settings before it gets its window. The display tick reads
 * and clears the panel's new-selection flag through NewSelection and ClearNewSelection.
 */
#include "panels/live_control_commands.h"

#include "core/log.h"

namespace vyr {

LiveControlCommands::LiveControlCommands(Host& host, Settings& settings, ScriptState& script, PlayState& play,
                                         PlaybackLoop& loop, LiveControlWindowFactory* windows,
                                         StopScriptFunction stopScript)
    : host_(host),
      settings_(settings),
      script_(script),
      play_(play),
      loop_(loop),
      windows_(windows),
      stopScript_(std::move(stopScript)) {}

// Unlike ClosePanel this neither stops the script through stopScript_ nor clears the title; the
// panel's own destructor still discards its buttons.
LiveControlCommands::~LiveControlCommands() { DestroyPanel(); }

void LiveControlCommands::OnOpenClvFile(const std::string& path) {
    LogMessage("Entering OpenClvFile()");
    // Records whether this call made the panel, since later steps differ for a new and a reused
    // one.
    const bool created = panel_ == nullptr;
    if (created) {
        LogMessage("OnOpenClvFile(): Creating dialog");
        panel_ = std::make_unique<CLiveControl>(host_, settings_, script_, play_, loop_, stopScript_);
    }
    // The script stops before the buttons go, so the view never holds a
    // stream of a button that is gone; the stop only lets a button's stream go.
    if (script_.StreamPresent() && stopScript_) stopScript_("");
    // A new panel has no buttons, so only a reused one is cleared.
    if (!created) panel_->ClearButtons();
    if (created) {
        // The settings are loaded before the window is attached, so the Refresh in AttachWindow
        // already shows them.
        panel_->LoadGlobalSettings();
        if (windows_ != nullptr) panel_->AttachWindow(windows_->CreateLiveControlWindow(*panel_));
    }
    // On success the file's path becomes the document title.
    if (panel_->ReadCLVFile(path)) {
        host_.SetDocumentTitle(path);
        if (refreshAbstractPanel) refreshAbstractPanel();
        return;
    }
    host_.MessageBox("OnOpenClvFile(): failed to open file for reading.", MessageIcon::kInformation);
    // A failed load destroys the panel even if it existed before, together with any buttons read
    // before the failure.
    DestroyPanel();
}

void LiveControlCommands::ClosePanel() {
    if (!panel_) return;
    panel_->OnClose();
    host_.SetDocumentTitle("");
    // The title is cleared only after OnClose has stopped the script and released the buttons.
    DestroyPanel();
}

void LiveControlCommands::DestroyPanel() {
    panel_.reset();
}

bool LiveControlCommands::OnCommand(int command) {
    // The button range maps to buttons 1..48: kCmdLiveButtonFirst + 4 presses button 5.
    const bool button = command >= kCmdLiveButtonFirst && command <= kCmdLiveButtonLast;
    if (!button && command != kCmdLiveClose && command != kCmdLiveNextPage && command != kCmdLivePreviousPage) {
        return false;
    }
    // Live commands are taken even with no panel, so they are not passed on elsewhere.
    if (!panel_) return true;
    if (button) {
        panel_->PressButton(command - kCmdLiveButtonFirst + 1);
    } else if (command == kCmdLiveNextPage) {
        panel_->NextPage();
    } else if (command == kCmdLivePreviousPage) {
        panel_->PreviousPage();
    } else {
        // The only command left at this point is kCmdLiveClose.
        ClosePanel();
    }
    return true;
}

void LiveControlCommands::OnRemoteCommand(const RemoteCommand& command) {
    if (command.kind == kRemoteNothing) return;
    // The panel's flag says whether the command made a script current.
    bool newSelection = false;
    if (panel_) {
        if (command.kind == kRemotePage) panel_->SelectPage(command.number);
        if (command.kind == kRemoteCue) panel_->PressButton(command.number);
        // Read after the page or cue has been applied; a page change alone does not set it.
        newSelection = panel_->newSelection != 0;
    }
    // Called even with no panel open, then with false.
    loop_.ShowSelectionNow(newSelection);
    // Shown now, the selection is not the next tick's news any more.
    ClearNewSelection();
}

}  // namespace vyr
