// Network show control in a whole started view: from an OSC cue sent on the
// loopback address to the live button pressed (its script's first frame drawn
// at once; target: median under 1 ms, as the serial cue), and from a DMX frame
// handed over by the receiving thread to the master dimmer applied (target:
// under 1 ms). Both go through the real hand-over to the user-interface thread.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "bench_host.h"
#include "support/player_process.h"
#include "app/config_file.h"
#include "core/log.h"
#include "platform/dmx_service.h"
#include "platform/liblo/osc_service_liblo.h"
#include "platform/null/midi_service_null.h"
#include "platform/posix/shared_library_dlopen.h"

namespace {

using namespace vyr;
using bench::QueueHost;
using bench::TimeRoundTrips;

// A DMX service whose "receiving thread" is the benchmark's sender: frames go
// through the same latch and one posted task as OLA's frames do.
class HandOverDmx final : public DmxService {
public:
    explicit HandOverDmx(Host& host) : host_(host) {}
    // Each Open makes a fresh Target and ignores the universe number, so tasks posted before a
    // reopen never reach the new handlers.
    void Open(unsigned, DmxHandlers handlers) override {
        target_ = std::make_shared<Target>();
        target_->handlers = std::move(handlers);
    }
    // active is cleared before the reset because posted tasks hold their own copy of the Target,
    // and it keeps them from calling the handlers after Close.
    void Close() override {
        if (target_) target_->active = false;
        target_.reset();
    }
    bool IsOpen() const override { return target_ != nullptr; }
    // Called from another thread.
    void Receive(const std::uint8_t* data, std::size_t size) {
        // Receive needs Open first, since target is used without a null check; the posted task
        // captures this copy, so the Target lives until the task runs.
        std::shared_ptr<Target> target = target_;
        // A task is posted only when Put returns true; the task hands on whatever Take returns
        // when it runs on the user-interface thread.
        if (target->latch.Put(data, size)) {
            host_.PostToUiThread([target] {
                if (!target->active) return;
                if (auto frame = target->latch.Take()) target->handlers.frame(*frame);
            });
        }
    }

private:
    // Shared between this service and every task it has posted.
    struct Target {
        DmxHandlers handlers;
        DmxLatch latch;
        bool active = true;
    };
    Host& host_;
    std::shared_ptr<Target> target_;
};

#if defined(VYR_RIYA_SIM_PATH)

void BM_OscCueLatency(benchmark::State& state) {
    const bench::BenchHome home("show");
    Settings configured;
    // Start opens the port written into the configuration, and the sender below reads it back
    // through osc.Port().
    configured.OSC_PORT = test::FreeLoopbackPort();
    home.Configure(configured);
    QueueHost host;
    LibloOscService osc(host);
    {
        const std::unique_ptr<SharedLibraryLoader> libraries = MakePlayerLibraryLoader();
        NullMidiService midi;
        Application application(host, *libraries, midi, FileDurability{}, home.dir, nullptr, nullptr,
                                ShowControlServices{&osc, nullptr});
        if (!application.Start({}) || !osc.IsOpen()) {
            state.SkipWithError("start-up did not open the OSC port");
        } else {
            COrbit3DView& view = *application.View();
            view.files().OnOpenIldaFile(std::string(VYR_ASSETS_DIR) + "/demo.ild");
            view.files().Open(kCmdOpenClv, home.dir + "cue.clv");
            CLiveControl* panel = view.liveControl();
            lo_address player = lo_address_new("127.0.0.1", std::to_string(osc.Port()).c_str());
            int cue = 1;
            TimeRoundTrips(state, [&]() -> const char* {
                // Cues alternate 2, 1, 2, and so on, so each send names a button other than the
                // current one and the wait can only end on a real change.
                cue = 3 - cue;
                // The result of lo_send is not checked; a lost datagram shows up as the error
                // below.
                lo_send(player, "/vyr/cue", "i", cue);
                // A panel that failed to load is reported in every iteration rather than once.
                if (panel == nullptr || !host.RunUntil([&] { return panel->queButton == cue; })) {
                    return "the cue did not arrive";
                }
                return nullptr;
            });
            lo_address_free(player);
        }
        // Close runs inside this block, and the application is destroyed before the libraries and
        // the MIDI service it was built on.
        application.Close();
    }
}
BENCHMARK(BM_OscCueLatency)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_DmxDimmerLatency(benchmark::State& state) {
    const bench::BenchHome home("show");
    Settings configured;
    // A universe is configured so that Start opens the DMX input, which IsOpen confirms.
    configured.DMX_UNIVERSE = 1;
    home.Configure(configured);
    QueueHost host;
    HandOverDmx dmx(host);
    {
        const std::unique_ptr<SharedLibraryLoader> libraries = MakePlayerLibraryLoader();
        NullMidiService midi;
        Application application(host, *libraries, midi, FileDurability{}, home.dir, nullptr, nullptr,
                                ShowControlServices{nullptr, &dmx});
        if (!application.Start({}) || !dmx.IsOpen()) {
            state.SkipWithError("start-up did not open the DMX input");
        } else {
            COrbit3DView& view = *application.View();
            // Channels past the first five start at zero; channel 2 carries the dimmer, which is
            // expected to become level / 255 (for example, 100 gives about 0.392).
            std::uint8_t frame[512] = {0, 0, 255, 255, 128};
            std::uint8_t level = 255;
            TimeRoundTrips(state, [&]() -> const char* {
                // The level alternates 100, 255, 100, so every frame must change the dimmer.
                level = level == 255 ? 100 : 255;
                frame[2] = level;
                const float expected = static_cast<float>(level) / 255.0f;
                std::thread console([&] { dmx.Receive(frame, sizeof frame); });
                // The comparison is exact, so the applied dimmer must equal level / 255.0f bit for
                // bit.
                const bool applied = host.RunUntil([&] { return view.playState().laserGate.dimmer == expected; });
                // The join comes after the wait because RunUntil drains, on this thread, the task
                // that Receive posts; frame is not touched again until the sender has finished.
                console.join();
                return applied ? nullptr : "the frame did not arrive";
            });
        }
        application.Close();
    }
}
BENCHMARK(BM_DmxDimmerLatency)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

#endif

}  // namespace
