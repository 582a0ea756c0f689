// The live control file: twelve pages of 48 buttons, each with its own small
// script, read into a panel. Target: the whole file in under 50 ms.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "panels/live_control.h"
#include "playback/main_loop.h"
#include "render/device_setup.h"
#include "support/fake_host.h"
#include "support/render_stack.h"

namespace {

using namespace vyr;

// A temporary content directory with 576 scripts and the file naming them.
class FullLiveFile {
public:
    FullLiveFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vyr-bench-live-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        dir_ = pattern;
        std::string clv = "VYR_PLAYER_LIVE_CONTROL\r\n";
        for (int page = 1; page <= CLiveControl::kPages; ++page) {
            clv += "// page " + std::to_string(page) + "\r\nPAGE " + std::to_string(page) + "\r\n";
            for (int button = 1; button <= CLiveControl::kButtons; ++button) {
                const std::string name = "p" + std::to_string(page) + "b" + std::to_string(button) + ".cts";
                std::ofstream(dir_ / name, std::ios::binary)
                    << "VYR_PLAYER_SCRIPT\r\nCAT\r\nRIF 1 show.ild 1\r\nSTAS 1 1\r\nMFI 1 10 0\r\nJD 50\r\nES\r\n";
                clv += std::to_string(button) + " " + name + " Button_" + std::to_string(button) + "\r\n";
            }
        }
        std::ofstream(dir_ / "show.clv", std::ios::binary) << clv;
    }
    ~FullLiveFile() {
        std::error_code error;
        std::filesystem::remove_all(dir_, error);
    }
    std::string Directory() const { return dir_.string() + "/"; }
    std::string Path() const { return (dir_ / "show.clv").string(); }

private:
    std::filesystem::path dir_;
};

void BM_ReadCLVFile(benchmark::State& state) {
    const FullLiveFile file;
    test::FakeHost host;
    test::RenderStack stack(&host.canvas);
    stack.settings.CONTENT_DIRECTORY_NAME = file.Directory();
    DeviceSlots devices;
    ScriptState script;
    PlaybackLoop loop(host, stack.settings, stack.state, stack.renderer, devices, script);
    std::int64_t buttons = 0;
    for (auto _ : state) {
        CLiveControl panel(host, stack.settings, script, stack.state, loop, nullptr);
        if (!panel.ReadCLVFile(file.Path())) {
            state.SkipWithError("the live control file did not load");
            return;
        }
        benchmark::DoNotOptimize(panel.Button(12, 48));
        buttons += CLiveControl::kPages * CLiveControl::kButtons;
    }
    state.SetItemsProcessed(buttons);
}
BENCHMARK(BM_ReadCLVFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
