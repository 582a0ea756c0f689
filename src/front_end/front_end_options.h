#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vyr {

// Options of the front ends, which begin with "--". They are taken out of the
// command line before the program's own parser sees the remaining words.
// A command run by a headless player before the given display tick, as if
// chosen from the menu or pressed as a key.
struct TimedCommand {
    std::int64_t tick = 1;  // counted from 1, in display periods
    int command = 0;
};

struct FrontEndOptions {
    bool headless = false;
    std::optional<std::int64_t> ticks;  // end after this many display periods
    bool realtime = false;
    std::string snapshotPath;           // PNG of the view at the end of the run
    std::string recordPath;             // ILDA file that records the display from the first tick
    int width = 610;                    // the view's client area
    int height = 435;
    bool printStatus = false;
    std::vector<TimedCommand> commands;  // --at, in the order given
    bool help = false;
    std::optional<std::int32_t> oscPort;      // --osc-port: the OSC server's port for this run
    std::optional<std::int32_t> dmxUniverse;  // --dmx-universe: the DMX universe for this run
    bool version = false;
    bool listDacs = false;             // --list-dacs [SECONDS]: look for DACs, print them, end
    int listSeconds = 2;
};

// Splits argv (without the program name) into front-end options and the
// program's words. Returns false with a one-line message for an unknown
// option or a bad value.
bool ParseFrontEndOptions(const std::vector<std::string>& arguments, FrontEndOptions& options,
                          std::vector<std::string>& programWords, std::string& error);

// The usage text: the program's own options and the front end's, one a line.
const char* FrontEndUsage();

}  // namespace vyr
