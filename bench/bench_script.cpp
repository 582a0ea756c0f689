// The show script interpreter on a loop of setting commands that never
// yield: how many commands a second one core runs, and that running them
// takes nothing from the heap.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "alloc_counter.h"
#include "model/frame_sequence.h"
#include "platform/host.h"
#include "support/script_rig.h"

namespace {

using namespace vyr;

// A host without a window: no preview surface, timers always install.
class QuietHost final : public Host {
public:
    void SetStatusPane(int, const std::string&) override {}
    void MessageBox(const std::string&, MessageIcon) override { ++messages; }
    std::optional<std::string> OpenFileDialog(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest&) override { return std::nullopt; }
    void SetDocumentTitle(const std::string&) override {}
    bool SetTimer(int, int) override { return true; }
    void KillTimer(int) override {}
    void PostToUiThread(std::function<void()> work) override { work(); }
    Canvas* PreviewCanvas() override { return nullptr; }
    std::optional<ScreenRect> MainWindowRect() const override { return std::nullopt; }
    void MoveMainWindow(const ScreenRect&) override {}

    int messages = 0;
};

// Ten setting commands on track 1 and two on the global scales, repeated
// for as long as any benchmark runs.
constexpr const char* kScript =
    "VYR_PLAYER_SCRIPT\n"
    "BL 2000000000\n"
    "  SCF 1 0.75  SCB 1 1.0 0.5 0.25  STD 1 0  SBD 1 4  STS 1 90\n"
    "  SCP 1 2  SGD 0  SLS 50  SFP 1 0.0 0.0 80000.0  SAP 1 0 0 0\n"
    "EL\n";

constexpr std::uint32_t kCommandsPerCall = 100000;

void BM_ReadCtsFile(benchmark::State& state) {
    QuietHost host;
    test::ScriptRig rig(host);
    rig.settings.DISPLAY_SCREEN = 0;
    rig.interpreter.maxCommandsPerCall = kCommandsPerCall;

    auto sequence = std::make_unique<FrameSequence>();
    Frame frame;
    frame.AddPoint(Point(0, 0, 0, Point::kBlankBit));
    frame.AddPoint(Point(1000, 1000, 0, 1));
    frame.pointCount = 1;
    sequence->AddFrame(std::move(frame));
    test::ScriptRig::SetupNewTrack(*sequence, kTrackFrameSequence);
    rig.tracks.SetTrack(1, std::move(sequence));

    rig.Load(kScript);
    rig.interpreter.ReadCtsFile();  // warm up: the header and the first calls
    const std::uint64_t allocationsBefore = bench::AllocationCount();
    std::int64_t calls = 0;
    for (auto _ : state) {
        rig.interpreter.ReadCtsFile();
        ++calls;
    }
    const std::uint64_t allocations = bench::AllocationCount() - allocationsBefore;
    if (host.messages != 0 || !rig.script.playing) state.SkipWithError("the script stopped");
    const std::int64_t commands = calls * kCommandsPerCall;
    state.SetItemsProcessed(commands);
    state.counters["commands_per_second"] =
        benchmark::Counter(static_cast<double>(commands), benchmark::Counter::kIsRate);
    state.counters["allocations_per_command"] =
        benchmark::Counter(commands > 0 ? static_cast<double>(allocations) / static_cast<double>(commands) : 0.0);
}
BENCHMARK(BM_ReadCtsFile)->Unit(benchmark::kMillisecond);

}  // namespace
