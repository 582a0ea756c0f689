// Network DACs. Targets:
// - Flush on the display thread: under 20 us for a 4096-point frame (it only
//   hands the frame over);
// - the sender: under 2 % of one core per 100 kpps stream, and four streams
//   at 100 kpps each sustained (no underrun);
// - latency from Flush to the frame's first point on the wire: under the
//   buffer target plus one frame period (p50 and p99 reported).
// The DACs are the tests' Ether Dream and IDN unit on 127.0.0.1.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "platform/null/dac_network_null.h"
#include "platform/posix/dac_network_posix.h"
#include "render/device_netdac.h"
#include "render/etherdream_sender.h"
#include "render/idn_sender.h"
#include "support/etherdream_receiver.h"
#include "support/idn_receiver.h"

namespace {

using namespace vyr;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

void FillFrame(Device_NetDac& device, int count, float x) {
    device.BeginFrame();
    for (int i = 0; i < count; ++i) {
        device.AddPoint(x, static_cast<float>(i) / static_cast<float>(count), ColourBytes{255, 128, 0, 255}, 0);
    }
}

// Flush alone, timed by hand: the frame is drawn outside the measurement.
void BM_NetDacFlush4096(benchmark::State& state) {
    NullDacNetwork network;
    EtherDreamSenderFactory senders(network, EtherDreamTarget{NetEndpoint{"127.0.0.1", 7765}}, "bench", 50ms);
    Device_NetDac device(kDeviceEtherDream, 100000, "bench", senders);
    device.SetDeviceViewport(device.minCoord, device.maxCoord, device.minCoord, device.maxCoord);
    for (auto _ : state) {
        FillFrame(device, NetFrame::kMaxPoints, 0.5f);
        const auto start = Clock::now();
        device.Flush();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["target_us"] = 20;
}
BENCHMARK(BM_NetDacFlush4096)->UseManualTime()->Unit(benchmark::kMicrosecond);

// CPU time of this process's threads named `name`, in seconds: the
// scheduler's own count in nanoseconds where the system keeps it, else the
// clock ticks of /proc (10 ms each, coarse against a 2 % share).
double ThreadCpuSeconds(const std::string& name) {
    double seconds = 0;
    const long ticks = sysconf(_SC_CLK_TCK);
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr) return 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string task = std::string("/proc/self/task/") + entry->d_name;
        std::ifstream comm(task + "/comm");
        std::string threadName;
        std::getline(comm, threadName);
        if (threadName != name) continue;
        std::ifstream schedstat(task + "/schedstat");
        if (double onCpuNs = 0; schedstat >> onCpuNs) {
            seconds += onCpuNs / 1e9;
            continue;
        }
        std::ifstream stat(task + "/stat");
        std::string line;
        std::getline(stat, line);
        // Fields after the parenthesised name: state is 3rd, utime 14th, stime 15th.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
        if (f.size() > 12) seconds += (std::stod(f[11]) + std::stod(f[12])) / static_cast<double>(ticks);
    }
    closedir(dir);
    return seconds;
}

// Hands frames to `devices` for five seconds, at 30 a second as a display
// tick would; the share of one core their senders (threads named
// `senderName`) took, per device, in percent.
double StreamFiveSeconds(std::vector<std::unique_ptr<Device_NetDac>>& devices, const std::string& senderName) {
    const double cpuBefore = ThreadCpuSeconds(senderName);
    const auto start = Clock::now();
    while (Clock::now() - start < 5s) {
        for (auto& d : devices) {
            FillFrame(*d, 3000, 0.25f);
            d->Flush();
        }
        std::this_thread::sleep_for(33ms);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = ThreadCpuSeconds(senderName) - cpuBefore;
    return 100.0 * cpu / wall / static_cast<double>(devices.size());
}

// `streams` Ether Dreams at `rate` each for five seconds of streaming; reports
// the senders' CPU share of one core per stream and the underruns.
void BM_EtherDreamStreams(benchmark::State& state) {
    const int streams = static_cast<int>(state.range(0));
    const std::uint32_t rate = static_cast<std::uint32_t>(state.range(1));
    for (auto _ : state) {
        PosixDacNetwork network;
        std::vector<std::unique_ptr<test::EtherDreamReceiver>> receivers;
        std::vector<std::unique_ptr<EtherDreamSenderFactory>> factories;
        std::vector<std::unique_ptr<Device_NetDac>> devices;
        for (int n = 0; n < streams; ++n) {
            receivers.push_back(std::make_unique<test::EtherDreamReceiver>());
            factories.push_back(std::make_unique<EtherDreamSenderFactory>(
                network, EtherDreamTarget{NetEndpoint{"127.0.0.1", receivers.back()->Port()}}, "bench", 50ms));
            devices.push_back(std::make_unique<Device_NetDac>(kDeviceEtherDream, 100000, "bench", *factories.back()));
            devices.back()->SetDeviceViewport(-32768, 32767, -32768, 32767);
            devices.back()->SetOutputRate(static_cast<std::int32_t>(rate));
        }
        for (auto& r : receivers) {
            r->WaitFor([](const test::EtherDreamReceiver::Stats& s) { return s.begins >= 1; }, 5s);
        }
        const auto start = Clock::now();
        state.counters["cpu_percent_per_stream"] = StreamFiveSeconds(devices, "vyr-etherdream");
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        std::uint64_t underruns = 0;
        std::uint64_t played = 0;
        for (auto& r : receivers) {
            underruns += r->GetStats().underruns;
            played += r->GetStats().pointsPlayed;
        }
        devices.clear();
        state.counters["underruns"] = static_cast<double>(underruns);
        state.counters["points_played_per_s"] = static_cast<double>(played) / wall;
    }
    state.counters["target_cpu_percent"] = 2;
}
BENCHMARK(BM_EtherDreamStreams)->Args({1, 100000})->Args({4, 100000})->Iterations(1)->Unit(benchmark::kSecond);

// One IDN unit at 100 kpps for five seconds: the sender's CPU share and the
// frames the unit took.
void BM_IdnStream(benchmark::State& state) {
    for (auto _ : state) {
        PosixDacNetwork network;
        test::IdnReceiver unit;
        IdnSenderFactory senders(network, IdnTarget{NetEndpoint{"127.0.0.1", unit.Port()}}, "bench");
        std::vector<std::unique_ptr<Device_NetDac>> devices;
        devices.push_back(std::make_unique<Device_NetDac>(kDeviceIdn, 100000, "bench", senders));
        devices.back()->SetDeviceViewport(-32768, 32767, -32768, 32767);
        devices.back()->SetOutputRate(100000);
        unit.WaitFor([](const test::IdnReceiver::Stats& s) { return s.channelOpens >= 1; }, 5s);
        const std::uint64_t framesBefore = unit.GetStats().frames;
        state.counters["cpu_percent_per_stream"] = StreamFiveSeconds(devices, "vyr-idn");
        state.counters["frames_taken"] = static_cast<double>(unit.GetStats().frames - framesBefore);
        devices.clear();
    }
    state.counters["target_cpu_percent"] = 2;
}
BENCHMARK(BM_IdnStream)->Iterations(1)->Unit(benchmark::kSecond);

// From Flush to the frame's first point arriving at the DAC, over 100 frames
// at 30 kpps and the default buffer target; p50 and p99 in milliseconds.
void BM_EtherDreamFlushToWire(benchmark::State& state) {
    const std::uint32_t rate = 30000;
    const int points = 1500;  // a 50 ms frame
    for (auto _ : state) {
        PosixDacNetwork network;
        test::EtherDreamReceiver receiver;
        EtherDreamSenderFactory senders(network, EtherDreamTarget{NetEndpoint{"127.0.0.1", receiver.Port()}}, "bench",
                                        std::chrono::milliseconds(Settings::kDefaultDacBufferMs));
        Device_NetDac device(kDeviceEtherDream, 100000, "bench", senders);
        device.SetDeviceViewport(-32768, 32767, -32768, 32767);
        device.SetOutputRate(rate);
        receiver.WaitFor([](const test::EtherDreamReceiver::Stats& s) { return s.begins >= 1; }, 5s);
        std::vector<double> latencies;
        for (int k = 1; k <= 100; ++k) {
            // Frame k is marked by its x, which no other frame has.
            const std::int16_t x = static_cast<std::int16_t>(100 * k);
            receiver.Watch(x);
            FillFrame(device, points, (static_cast<float>(x) + 32768.0f) / 65535.0f);
            const auto flushed = Clock::now();
            device.Flush();
            const auto deadline = flushed + 2s;
            std::optional<Clock::time_point> arrived;
            while (!(arrived = receiver.WatchedArrival()) && Clock::now() < deadline) {
                std::this_thread::sleep_for(100us);
            }
            if (arrived) latencies.push_back(std::chrono::duration<double, std::milli>(*arrived - flushed).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::sort(latencies.begin(), latencies.end());
        if (!latencies.empty()) {
            state.counters["p50_ms"] = latencies[latencies.size() / 2];
            state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
        }
        state.counters["frames_seen"] = static_cast<double>(latencies.size());
        state.counters["target_ms"] = Settings::kDefaultDacBufferMs + 1000.0 * points / rate;
    }
}
BENCHMARK(BM_EtherDreamFlushToWire)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
