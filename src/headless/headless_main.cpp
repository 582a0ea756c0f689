#include "headless/headless_main.h"

#include <csignal>
#include <cstdio>
#include <algorithm>
#include <limits>
#include <vector>

#include "app/application.h"
#include "app/config_file.h"
#include "render/netdac_discovery.h"
#include "app/main_window.h"
#include "headless/headless_host.h"
#include "platform/file_sync.h"
#include "platform/liblo/osc_service_liblo.h"
#include "platform/ola/dmx_service_ola.h"
#include "platform/posix/dac_network_posix.h"
#include "platform/posix/serial_port_termios.h"
#include "platform/posix/shared_library_dlopen.h"
#include "platform/rtmidi/midi_service_rtmidi.h"
#include "platform/program_directory.h"
#include "playback/main_loop.h"

namespace vyr {

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

}  // namespace

int ListDacs(const FrontEndOptions& options) {
    PlayerPaths paths;
    std::vector<std::string> problems;
    Settings settings;
    // Where the configuration would be; a folder not made yet holds no DAC settings.
    if (LocatePlayerPaths(paths, problems)) {
        ReadConfiguration(paths.configDirectory + "/" + kConfigurationFileName, settings);
    }
    std::string error;
    const std::optional<DiscoverySetup> setup = ParseDiscoverySetup(settings.DAC_DISCOVERY, error);
    if (!setup) {
        std::fprintf(stderr, "vyr-player: DAC_DISCOVERY %s\n", error.c_str());
        return 2;
    }
    PosixDacNetwork network;
    const std::vector<FoundDac> found = DiscoverDacs(network, *setup, std::chrono::seconds(options.listSeconds));
    for (const FoundDac& dac : found) std::printf("%s\n", dac.Line().c_str());
    if (found.empty()) std::printf("no DACs found in %d s\n", options.listSeconds);
    return 0;
}

int RunHeadless(const FrontEndOptions& options, const std::vector<std::string>& programWords) {
    PlayerPaths paths;
    std::vector<std::string> problems;
    const bool located = LocatePlayerPaths(paths, problems);
    for (const std::string& problem : problems) std::fprintf(stderr, "vyr-player: %s\n", problem.c_str());
    if (!located) return 1;
    HeadlessHost host(options.width, options.height, options.realtime);
    const std::unique_ptr<SharedLibraryLoader> libraries = MakePlayerLibraryLoader();
    const std::unique_ptr<MidiService> midi = MakeMidiService();
    CSerialWnd serialPort(host);
    LibloOscService osc(host);
    OlaDmxService dmx(host, OlaRpcPortFromEnvironment());
    PosixDacNetwork dacNetwork;
    Application application(host, *libraries, *midi, SystemFileDurability(), paths, nullptr, &serialPort,
                            ShowControlServices{&osc, &dmx}, &dacNetwork);
    application.SetShowControlOverrides(options.oscPort, options.dmxUniverse);
    if (!application.Start(programWords)) return 1;

    COrbit3DView& view = *application.View();
    host.onTimer = [&view](int id) { view.OnTimer(id); };
    view.OnPaint();
    if (!options.recordPath.empty()) {
        // The record command with its dialog answered: the first display tick
        // writes the first frame.
        host.AnswerNextSaveDialog(options.recordPath);
        view.OnCommand(kCmdRecord);
    }

    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    // The run's length and the commands' ticks are counted in display
    // periods as the settings stand once start-up, the configuration and the
    // command line are through: display tick k falls at k periods.
    const std::int64_t period = std::max(1, view.settings().FRAME_DISPLAY_TIMER_VALUE);
    auto periodsToMs = [period](std::int64_t periods) {
        // A count too large to reach is as good as no end at all.
        constexpr std::int64_t kLongest = std::numeric_limits<std::int64_t>::max() / 2;
        return periods > kLongest / period ? kLongest : periods * period;
    };
    std::optional<std::int64_t> endMs;
    if (options.ticks) endMs = periodsToMs(*options.ticks);
    const auto stop = [] { return stopRequested != 0; };

    std::vector<TimedCommand> commands = options.commands;
    std::stable_sort(commands.begin(), commands.end(),
                     [](const TimedCommand& a, const TimedCommand& b) { return a.tick < b.tick; });
    for (const TimedCommand& timed : commands) {
        // Everything due before the tick, then the command, then the tick.
        const std::int64_t before = periodsToMs(timed.tick) - 1;
        if (endMs && before >= *endMs) break;
        host.Run(before, stop);
        if (stop()) break;
        if (!view.OnCommand(timed.command)) {
            std::fprintf(stderr, "vyr-player: --at %lld:%d: no such command\n", static_cast<long long>(timed.tick),
                         timed.command);
        }
    }
    host.Run(endMs, stop);

    int status = 0;
    if (!options.snapshotPath.empty() && !host.Surface().SavePng(options.snapshotPath)) {
        std::fprintf(stderr, "vyr-player: cannot write the snapshot %s\n", options.snapshotPath.c_str());
        status = 1;
    }
    // Closing the main window: the view saves its settings and ends the log.
    application.Close();
    // A render whose show could not be opened or played must not look done.
    if (host.MessagesShown() > 0) status = 1;

    if (options.printStatus) {
        for (int pane = 0; pane < 5; ++pane) std::printf("pane %d: %s\n", pane, host.StatusPane(pane).c_str());
        // Show control's pane (5) and the network DACs' (6) exist only while
        // they are in use.
        for (int pane = 5; pane < 7; ++pane) {
            if (!host.StatusPane(pane).empty()) std::printf("pane %d: %s\n", pane, host.StatusPane(pane).c_str());
        }
        std::printf("title: %s\n", host.DocumentTitle().c_str());
    }
    return status;
}

}  // namespace vyr
