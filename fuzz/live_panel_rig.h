#pragma once

// The live control panel's surroundings as the view builds them, for the
// fuzzers that drive a panel: a content directory of its own holding the
// scripts a.cts, b.cts and c.cts, a host that writes everything down, the
// rendering machinery and the playback loop.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "panels/live_control.h"
#include "panels/live_control_commands.h"
#include "playback/main_loop.h"
#include "render/device_setup.h"
#include "support/fake_host.h"
#include "support/playback_hooks.h"
#include "support/render_stack.h"

namespace vyr::fuzz {

struct LivePanelRig {
    // `name` tells the temporary content directories of the fuzzers apart.
    explicit LivePanelRig(const std::string& name) {
        std::string pattern = (std::filesystem::temp_directory_path() / ("vyr-fuzz-" + name + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        dir = pattern;
        stack.settings.CONTENT_DIRECTORY_NAME = dir + "/";
        for (const char* file : {"a.cts", "b.cts", "c.cts"}) {
            std::ofstream(dir + "/" + file, std::ios::binary) << "VYR_PLAYER_SCRIPT\nJD 2\nES\n";
        }
    }

    std::string dir;
    test::FakeHost host;
    test::RenderStack stack{&host.canvas};
    DeviceSlots devices;
    ScriptState script;
    test::TickHooks tick;
    PlaybackLoop loop{host, stack.settings, stack.state, stack.renderer, devices, script, tick};
    LiveControlCommands live{host, stack.settings, script, stack.state, loop, nullptr,
                             [this](std::string_view) {
                                 script.Close();
                                 script.playing = false;
                             }};
};

}  // namespace vyr::fuzz
