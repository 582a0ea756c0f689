#pragma once

// What the remote-control benchmarks share: a host whose user-interface
// thread is the benchmark's own, a temporary home with the simulated DAC and
// a live control file of two buttons, and the latency counters they report.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/config_file.h"
#include "core/log.h"
#include "core/settings.h"
#include "platform/host.h"

namespace vyr::bench {

// Posted work waits in a queue until the benchmark's thread runs it.
class QueueHost final : public Host {
public:
    void SetStatusPane(int, const std::string&) override {}
    void MessageBox(const std::string&, MessageIcon) override {}
    std::optional<std::string> OpenFileDialog(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest&) override { return std::nullopt; }
    void SetDocumentTitle(const std::string&) override {}
    bool SetTimer(int, int) override { return true; }
    void KillTimer(int) override {}
    Canvas* PreviewCanvas() override { return nullptr; }  // no preview: the laser path only
    std::optional<ScreenRect> MainWindowRect() const override { return std::nullopt; }
    void MoveMainWindow(const ScreenRect&) override {}

    void PostToUiThread(std::function<void()> work) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(work));
        }
        wake_.notify_one();
    }

    // Runs posted work until `done` is true; false when nothing was posted
    // for five seconds.
    template <typename Done>
    bool RunUntil(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            std::function<void()> work;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (!wake_.wait_until(lock, deadline, [this] { return !queue_.empty(); })) return false;
                work = std::move(queue_.front());
                queue_.pop_front();
            }
            work();
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
};

// The median and 99th percentile of `latencies` (microseconds).
inline void Report(benchmark::State& state, std::vector<double>& latencies) {
    if (latencies.empty()) return;
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_us"] = latencies[latencies.size() / 2];
    state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
}

// Times one round trip per iteration: `trip` sends a message and waits for
// its effect, and returns null, or why the benchmark cannot go on. The times
// go to the benchmark (manual time) and to the median and p99 counters.
template <class Trip>
void TimeRoundTrips(benchmark::State& state, Trip trip) {
    std::vector<double> latencies;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (const char* error = trip()) {
            state.SkipWithError(error);
            break;
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        latencies.push_back(elapsed.count() * 1e6);
    }
    Report(state, latencies);
}

#if defined(VYR_RIYA_SIM_PATH)

// Points the player at the simulated DAC: one device, always ready, no trace.
inline void UseSimulatedDac() {
    setenv("VYR_RIYA_LIBRARY", VYR_RIYA_SIM_PATH, 1);
    unsetenv("RIYA_SIM_OUT");
    setenv("RIYA_SIM_DEVICES", "1", 1);
    setenv("RIYA_SIM_NOT_READY", "0", 1);
}

// In the home `dir` (with its slash): the configuration `configured` with
// the laser on and `dir` as the content directory, and the live control file
// `clv`, buttons 1 and 2 of page 1, each running the script `lights`.
inline void WriteTwoButtonShow(const std::string& dir, Settings configured, const std::string& lights,
                               const std::string& clv) {
    configured.DISPLAY_LASER = 1;
    configured.CONTENT_DIRECTORY_NAME = dir;
    WriteConfiguration(dir + kConfigurationFileName, configured);
    std::ofstream(dir + "one.cts", std::ios::binary) << lights;
    std::ofstream(dir + "two.cts", std::ios::binary) << lights;
    std::ofstream(dir + clv, std::ios::binary) << "VYR_PLAYER_LIVE_CONTROL\nPAGE 1\n1 one.cts One\n2 two.cts Two\n";
}

// A temporary home (`dir`, with its slash) for a started view on the
// simulated DAC; the log is closed and the home removed at the end.
struct BenchHome {
    explicit BenchHome(const std::string& name) {
        std::string pattern = (std::filesystem::temp_directory_path() / ("vyr-bench-" + name + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr) dir = pattern + "/";
        UseSimulatedDac();
    }
    ~BenchHome() {
        Log::Instance().Close();
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;

    // `configured` and cue.clv, whose two buttons each light track 1.
    void Configure(const Settings& configured) const {
        WriteTwoButtonShow(dir, configured, "VYR_PLAYER_SCRIPT\nSCF 1 1.0\nJD 100\nES\n", "cue.clv");
    }
    std::string dir;
};

#endif

}  // namespace vyr::bench
