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
#include "bench_host.h"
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
using bench::QueueHost;
using bench::TimeRoundTrips;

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

#if defined(VYR_RIYA_SIM_PATH)

// A started view with a live control file of two buttons on page 1; each
// iteration cues the other one, so every cue is a real press.
void BM_SerialCueLatency(benchmark::State& state) {
    const bench::BenchHome home("serial");
    if (home.dir.empty()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const BenchLine line;
    if (!line.Ok()) {
        state.SkipWithError("no pseudo-terminals");
        return;
    }
    Settings configured;
    configured.USE_SERIAL_PORT = 1;
    configured.COM_PORT_INDEX = 0;
    home.Configure(configured);

    QueueHost host;
    CSerialWnd port(host);
    {
        const std::unique_ptr<SharedLibraryLoader> libraries = MakePlayerLibraryLoader();
        NullMidiService midi;
        Application application(host, *libraries, midi, FileDurability{}, home.dir, nullptr, &port);
        if (!application.Start({}) || !port.IsOpen()) {
            state.SkipWithError("start-up did not open the line");
        } else {
            COrbit3DView& view = *application.View();
            view.files().OnOpenIldaFile(std::string(VYR_ASSETS_DIR) + "/demo.ild");
            view.files().Open(kCmdOpenClv, home.dir + "cue.clv");
            CLiveControl* panel = view.liveControl();
            if (panel == nullptr) {
                state.SkipWithError("the live control file did not load");
            } else {
                int cue = 1;
                TimeRoundTrips(state, [&]() -> const char* {
                    cue = 3 - cue;
                    if (!line.Write("CUE=" + std::to_string(cue) + "\r")) return "write failed";
                    return host.RunUntil([&] { return panel->queButton == cue; }) ? nullptr : "the cue did not arrive";
                });
            }
        }
        application.Close();
    }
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

    int cue = 0;
    TimeRoundTrips(state, [&]() -> const char* {
        cue = cue % 48 + 1;
        const std::string command = "CUE=" + std::to_string(cue) + "\r";
        delivered = 0;
        if (!pty.Write(command)) return "write failed";
        host.RunUntil([&] { return delivered == cue; });
        return nullptr;
    });
    port.Close();
}
BENCHMARK(BM_SerialCueToHandler)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
