// Serial remote control: from a complete "CUE=n\r" written to the far end of
// the line (a pseudo-terminal's master) to the parsed cue handed to the
// view's command handler on the user-interface thread, through the real
// termios port, its listener thread, the posting and the line buffer.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/posix/serial_port_termios.h"
#include "remote/serial_lines.h"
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
    Canvas* PreviewCanvas() override { return nullptr; }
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

void BM_SerialCueLatency(benchmark::State& state) {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminals");
        return;
    }
    ::setenv("VYR_SERIAL_COM1", name, 1);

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
        if (::write(master, command.data(), command.size()) != static_cast<ssize_t>(command.size())) {
            state.SkipWithError("write failed");
            break;
        }
        host.RunUntil([&] { return delivered == cue; });
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        latencies.push_back(elapsed.count() * 1e6);
    }
    port.Close();
    ::close(master);
    ::close(slave);
    ::unsetenv("VYR_SERIAL_COM1");

    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        state.counters["median_us"] = latencies[latencies.size() / 2];
        state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
    }
}
BENCHMARK(BM_SerialCueLatency)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
