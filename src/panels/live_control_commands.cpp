#include "panels/live_control_commands.h"

#include "core/log.h"

namespace vyr {

LiveControlCommands::LiveControlCommands(Host& host, Settings& settings, ScriptState& script, PlayState& play,
                                         PlaybackLoop& loop, std::unique_ptr<CLiveControl>& panel,
                                         LiveControlWindowFactory* windows, StopScriptFunction stopScript)
    : host_(host),
      settings_(settings),
      script_(script),
      play_(play),
      loop_(loop),
      panel_(panel),
      windows_(windows),
      stopScript_(std::move(stopScript)) {}

LiveControlCommands::~LiveControlCommands() { DestroyPanel(); }

void LiveControlCommands::OnOpenClvFile(const std::string& path) {
    LogMessage("Entering OpenClvFile()");
    const bool created = panel_ == nullptr;
    if (created) {
        LogMessage("OnOpenClvFile(): Creating dialog");
        panel_ = std::make_unique<CLiveControl>(host_, settings_, script_, play_, loop_, stopScript_);
        loop_.liveNewSelection = &panel_->newSelection;
    }
    // The script stops before the buttons go, so the view never holds a
    // stream of a button that is gone; the stop only lets a button's stream go.
    if (script_.StreamPresent() && stopScript_) stopScript_("");
    if (!created) panel_->ClearButtons();
    if (created) {
        panel_->LoadGlobalSettings();
        if (windows_ != nullptr) panel_->AttachWindow(windows_->CreateLiveControlWindow(*panel_));
    }
    if (panel_->ReadCLVFile(path)) {
        host_.SetDocumentTitle(path);
        if (refreshAbstractPanel) refreshAbstractPanel();
        return;
    }
    host_.MessageBox("OnOpenClvFile(): failed to open file for reading.", MessageIcon::kInformation);
    DestroyPanel();
}

void LiveControlCommands::ClosePanel() {
    if (!panel_) return;
    panel_->OnClose();
    host_.SetDocumentTitle("");
    DestroyPanel();
}

void LiveControlCommands::DestroyPanel() {
    if (!panel_) return;
    loop_.liveNewSelection = nullptr;
    panel_.reset();
}

bool LiveControlCommands::OnCommand(int command) {
    const bool button = command >= kCmdLiveButtonFirst && command <= kCmdLiveButtonLast;
    if (!button && command != kCmdLiveClose && command != kCmdLiveNextPage && command != kCmdLivePreviousPage) {
        return false;
    }
    if (!panel_) return true;
    if (button) {
        panel_->PressButton(command - kCmdLiveButtonFirst + 1);
    } else if (command == kCmdLiveNextPage) {
        panel_->NextPage();
    } else if (command == kCmdLivePreviousPage) {
        panel_->PreviousPage();
    } else {
        ClosePanel();
    }
    return true;
}

}  // namespace vyr
