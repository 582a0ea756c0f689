// Feeds arbitrary text to the live control file reader through the view's
// open operation, then presses every button on every page, steps through the
// pages and closes the panel. Scripts a.cts, b.cts and c.cts exist in the
// content directory. An odd first byte puts the header in front of the rest,
// so the entries are reached without the fuzzer finding the header first.
// Afterwards no descriptor may be left open.

#include <dirent.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "live_panel_rig.h"
#include "panels/live_control.h"

namespace {

using namespace vyr;

int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr) ++count;
        closedir(dir);
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::LivePanelRig rig("clv");
    if (size == 0) return 0;
    std::string text;
    if ((data[0] & 1) != 0) text = "VYR_PLAYER_LIVE_CONTROL\n";
    text.append(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string path = rig.dir + "/input.clv";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }

    const int descriptors = OpenDescriptors();
    rig.live.OnOpenClvFile(path);
    if (CLiveControl* panel = rig.live.Panel()) {
        // The display tick takes the panel's new selection, as the view's does.
        rig.tick.liveNewSelection = &panel->newSelection;
        for (int page = 0; page <= CLiveControl::kPages + 1; ++page) {
            panel->SelectPage(page);
            for (int button = 0; button <= CLiveControl::kButtons + 1; ++button) {
                panel->PressButton(button);
                if (panel->newSelection != 0) {
                    // A press that took: the view runs that button's script.
                    const LiveButton* pressed = panel->Button(panel->currentPage, button);
                    if (pressed == nullptr || rig.script.stream != pressed->stream.get()) std::abort();
                }
                rig.loop.OnTimer(DISPLAY_TIMER);
                if (panel->newSelection != 0) std::abort();
            }
            panel->NextPage();
            panel->PreviousPage();
        }
        rig.live.OnCommand(kCmdLiveClose);
        rig.tick.liveNewSelection = nullptr;
    }
    if (rig.live.Panel() != nullptr || rig.script.stream != nullptr) std::abort();
    if (OpenDescriptors() != descriptors) std::abort();
    rig.host.canvas.Clear();
    rig.host.messages.clear();
    return 0;
}
