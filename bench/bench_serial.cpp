// Serial remote control, through the real termios port on a pseudo-terminal,
// its listener thread, the posting to the user-interface thread and the line
// buffer: from a complete "CUE=n\r" written to the far end of the line to
// the live panel's button pressed in a whole started view (its script's
// first commands run at once), and to the parsed cue alone (target: median
// under 1 ms).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/config_file.h"
#include "core/log.h"
#include "panels/live_control.h"
#include "platform/host.h"
#include "platform/null/midi_service_null.h"
#include "platform/posix/serial_port_termios.h"
#include "remote/serial_lines.h"
#include "platform/posix/shared_library_dlopen.h"
#include "remote/serial_remote.h"

namespace {

using namespace vyr;

// The user-interface thread of the benchmark: posted work waits in a queue
// until the benchmark's own thread runs it.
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

    // Runs posted work until `done` is true.
    template <typename Done>
    void RunUntil(Done done) {
        while (!done()) {
            std::function<void()> work;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return !queue_.empty(); });
                work = std::move(queue_.front());
                queue_.pop_front();
            }
            work();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
};

// A pseudo-terminal pair whose slave is "COM1" for the benchmark.
class BenchLine {
public:
    BenchLine() {
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
        ::setenv("VYR_SERIAL_COM1", name, 1);
        ok_ = true;
    }
    ~BenchLine() {
        ::unsetenv("VYR_SERIAL_COM1");
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }
    BenchLine(const BenchLine&) = delete;
    BenchLine& operator=(const BenchLine&) = delete;
    bool Ok() const { return ok_; }
    bool Write(const std::string& bytes) const {
        return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

private:
    int master_ = -1;
    int slave_ = -1;
    bool ok_ = false;
};

void Report(benchmark::State& state, std::vector<double>& latencies) {
    if (latencies.empty()) return;
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_us"] = latencies[latencies.size() / 2];
    state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
}

#if defined(VYR_RIYA_SIM_PATH)

// A started view with a live control file of two buttons on page 1; each
// iteration cues the other one, so every cue is a real press.
void BM_SerialCueLatency(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vyr-bench-serial-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string home = pattern + "/";
    const BenchLine line;
    if (!line.Ok()) {
        state.SkipWithError("no pseudo-terminals");
        return;
    }
    setenv("VYR_RIYA_LIBRARY", VYR_RIYA_SIM_PATH, 1);
    unsetenv("RIYA_SIM_OUT");
    setenv("RIYA_SIM_DEVICES", "1", 1);
    setenv("RIYA_SIM_NOT_READY", "0", 1);
    Settings configured;
    configured.DISPLAY_LASER = 1;
    configured.USE_SERIAL_PORT = 1;
    configured.COM_PORT_INDEX = 0;
    configured.CONTENT_DIRECTORY_NAME = home;
    WriteConfiguration(home + kConfigurationFileName, configured);
    const std::string lights = "VYR_PLAYER_SCRIPT\nSCF 1 1.0\nJD 100\nES\n";
    std::ofstream(home + "one.cts", std::ios::binary) << lights;
    std::ofstream(home + "two.cts", std::ios::binary) << lights;
    std::ofstream(home + "cue.clv", std::ios::binary) << "VYR_PLAYER_LIVE_CONTROL\nPAGE 1\n1 one.cts One\n2 two.cts Two\n";

    QueueHost host;
    CSerialWnd port(host);
    {
        const std::unique_ptr<SharedLibraryLoader> libraries = MakePlayerLibraryLoader();
        NullMidiService midi;
        Application application(host, *libraries, midi, FileDurability{}, home, nullptr, &port);
        if (!application.Start({}) || !port.IsOpen()) {
            state.SkipWithError("start-up did not open the line");
        } else {
            COrbit3DView& view = *application.View();
            view.files().OnOpenIldaFile(std::string(VYR_ASSETS_DIR) + "/demo.ild");
            view.files().Open(kCmdOpenClv, home + "cue.clv");
            CLiveControl* panel = view.liveControl();
            if (panel == nullptr) {
                state.SkipWithError("the live control file did not load");
            } else {
                std::vector<double> latencies;
                int cue = 1;
                for (auto _ : state) {
                    cue = 3 - cue;
                    const auto start = std::chrono::steady_clock::now();
                    if (!line.Write("CUE=" + std::to_string(cue) + "\r")) {
                        state.SkipWithError("write failed");
                        break;
                    }
                    host.RunUntil([&] { return panel->queButton == cue; });
                    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
                    state.SetIterationTime(elapsed.count());
                    latencies.push_back(elapsed.count() * 1e6);
                }
                Report(state, latencies);
            }
        }
        application.Close();
    }
    Log::Instance().Close();
    std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_SerialCueLatency)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

#endif

// The line alone: to the parsed cue handed to the command handler.
void BM_SerialCueToHandler(benchmark::State& state) {
    const BenchLine pty;
    if (!pty.Ok()) {
        state.SkipWithError("no pseudo-terminals");
        return;
    }

    QueueHost host;
    CSerialWnd port(host);
    SerialLineBuffer line;
    int delivered = 0;
    SerialRemote remote(port, line, [&delivered](const RemoteCommand& command) {
        if (command.kind == kRemoteCue) delivered = command.number;
    });
    if (port.Open("COM1", [&remote](std::uint32_t notification, std::intptr_t) {
            remote.OnSerialMessage(notification);
        }) != 0) {
        state.SkipWithError("cannot open the pseudo-terminal");
        return;
    }

    std::vector<double> latencies;
    int cue = 0;
    for (auto _ : state) {
        cue = cue % 48 + 1;
        const std::string command = "CUE=" + std::to_string(cue) + "\r";
        delivered = 0;
        const auto start = std::chrono::steady_clock::now();
        if (!pty.Write(command)) {
            state.SkipWithError("write failed");
            break;
        }
        host.RunUntil([&] { return delivered == cue; });
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        latencies.push_back(elapsed.count() * 1e6);
    }
    port.Close();
    Report(state, latencies);
}
BENCHMARK(BM_SerialCueToHandler)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
