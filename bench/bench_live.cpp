// The live control panel: a file of twelve pages of 48 buttons, each with its
// own small script, read into a panel (target: the whole file in under
// 50 ms); and a press followed by the display tick that runs the new script
// on four loaded tracks (target: under 1 ms).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/config_file.h"
#include "bench_host.h"
#include "core/log.h"
#include "panels/live_control.h"
#include "panels/live_control_commands.h"
#include "playback/main_loop.h"
#include "render/device_setup.h"
#include "platform/null/midi_service_null.h"
#include "platform/posix/shared_library_dlopen.h"
#include "support/fake_host.h"
#include "support/playback_hooks.h"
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
    test::TickHooks tick;
    PlaybackLoop loop(host, stack.settings, stack.state, stack.renderer, devices, script, tick);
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

#if defined(VYR_RIYA_SIM_PATH)

// Two buttons whose scripts light the four tracks and hold; each iteration
// presses the other one and runs the tick that reads its first commands and
// draws the four tracks.
void BM_PressButton(benchmark::State& state) {
    const FullLiveFile scratch;  // a temporary home for the view
    const std::string home = scratch.Directory();
    bench::UseSimulatedDac();
    bench::WriteTwoButtonShow(home, Settings{},
                              "VYR_PLAYER_SCRIPT\nSCF 1 1.0\nSCF 2 1.0\nSCF 3 1.0\nSCF 4 1.0\nJD 100\nES\n", "press.clv");

    test::FakeHost host;
    const std::unique_ptr<SharedLibraryLoader> libraries = MakePlayerLibraryLoader();
    NullMidiService midi;
    Application application(host, *libraries, midi, FileDurability{}, home);
    if (!application.Start({})) {
        state.SkipWithError("start-up failed");
        return;
    }
    COrbit3DView& view = *application.View();
    for (int i = 0; i < 4; ++i) view.files().OnOpenIldaFile(std::string(VYR_ASSETS_DIR) + "/demo.ild");
    view.files().Open(kCmdOpenClv, home + "press.clv");
    if (view.liveControl() == nullptr || view.tracks().count != 4) {
        state.SkipWithError("the show did not load");
        return;
    }
    int button = 1;
    for (auto _ : state) {
        button = 3 - button;
        view.OnCommand(kCmdLiveButtonFirst + button - 1);
        view.OnTimer(DISPLAY_TIMER);
    }
    state.SetItemsProcessed(state.iterations());
    // The fourth track was loaded dark; only the scripts light it.
    if (view.tracks().GetTrack(4)->settings.colorFactor != 1.0f) state.SkipWithError("the scripts did not run");
    application.Close();
    Log::Instance().Close();
}
BENCHMARK(BM_PressButton)->Unit(benchmark::kMicrosecond)->UseRealTime();

#endif

}  // namespace
