#pragma once

#include <functional>
#include <memory>
#include <string>

#include "content/script_state.h"
#include "core/command_numbers.h"
#include "core/settings.h"
#include "panels/live_control.h"
#include "panels/live_control_window.h"
#include "platform/host.h"
#include "playback/main_loop.h"
#include "remote/serial_lines.h"
#include "render/play_state.h"

namespace vyr {

// The view's live control panel from its birth to its end: opening a live
// control file into it (creating it and its window when there is none),
// closing it, and what plays it: its keys and the remote's page and cue
// commands. It owns the panel; the display tick reads and clears the panel's
// new-selection flag through it.
class LiveControlCommands {
public:
    // `windows` is the front end's maker of panel windows, null for none.
    // `host` shows the failure message and the document title.
    // `refreshAbstractPanel` lets an open abstract control panel refresh its
    // controls after a load.
    LiveControlCommands(Host& host, Settings& settings, ScriptState& script, PlayState& play, PlaybackLoop& loop,
                        LiveControlWindowFactory* windows, StopScriptFunction stopScript,
                        std::function<void()> refreshAbstractPanel = {});
    ~LiveControlCommands();
    LiveControlCommands(const LiveControlCommands&) = delete;
    LiveControlCommands& operator=(const LiveControlCommands&) = delete;

    void OnOpenClvFile(const std::string& path);
    // CLOSE or the window's close box.
    void ClosePanel();
    // Commands 1401..1448, 1450, 1460 and 1461; false for any other. Without a
    // panel they are taken and do nothing.
    bool OnCommand(int command);
    // A page or cue from the remote control: taken by the panel, while one is
    // open, as the operator's click, and shown at once.
    void OnRemoteCommand(const RemoteCommand& command);

    // The panel while it is open, else null.
    CLiveControl* Panel() const { return panel_.get(); }
    // The open panel's new-selection flag; false while none is open.
    bool NewSelection() const { return panel_ != nullptr && panel_->newSelection != 0; }
    void ClearNewSelection() {
        if (panel_) panel_->newSelection = 0;
    }

private:
    void DestroyPanel();

    Host& host_;
    Settings& settings_;
    ScriptState& script_;
    PlayState& play_;
    PlaybackLoop& loop_;
    LiveControlWindowFactory* windows_;
    StopScriptFunction stopScript_;
    std::function<void()> refreshAbstractPanel_;
    std::unique_ptr<CLiveControl> panel_;
};

}  // namespace vyr
