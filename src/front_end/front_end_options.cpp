/*
 * Splits the command line into the front end's own "--" options, which are checked and stored in
 * FrontEndOptions, and every other word, which is passed on unchanged and in order for the
 * program's own parser. Number values go through one strict count parser, and sizes and timed
 * commands build their formats on top of it. File paths are made absolute as they are read.
 */
#include "front_end/front_end_options.h"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace vyr {

namespace {

// Accepts only text that is, as a whole, a non-negative decimal fitting 64 bits. "12" passes,
// while "", "12a", " 12", "+5", "-3" and a twenty-digit number all fail.
bool ParseCount(const std::string& text, std::int64_t& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc{} && result.ptr == end && value >= 0;
}

bool ParseSize(const std::string& text, int& width, int& height) {
    // Splits at the first x or X: "800x600" gives 800 by 600, while "800x" fails because the empty
    // height does not parse.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    std::int64_t w = 0, h = 0;
    if (!ParseCount(text.substr(0, x), w) || !ParseCount(text.substr(x + 1), h)) return false;
    // Width and height are written only when both lie in 1..16384, so a failed parse leaves them
    // as they were.
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// The player moves to its home directory during start-up, so a path the user
// typed is made absolute now, against the directory the run started in.
std::string FromStartDirectory(const std::string& path) {
    // An empty path stays empty, and a path that cannot be made absolute is kept as typed.
    // Otherwise "out/../shot.png", given while in /home/u, becomes "/home/u/shot.png".
    if (path.empty()) return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// "TICK:COMMAND", a tick from 1 and a command number.
bool ParseTimedCommand(const std::string& text, TimedCommand& timed) {
    // Only the first colon splits the text. "12:300" gives tick 12 and command 300, while "1:2:3"
    // fails because "2:3" is not a whole count. A tick of 0 is rejected here, and a negative
    // command already fails in ParseCount.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    std::int64_t tick = 0, command = 0;
    if (!ParseCount(text.substr(0, colon), tick) || !ParseCount(text.substr(colon + 1), command)) return false;
    if (tick < 1 || command > 65535) return false;
    timed.tick = tick;
    timed.command = static_cast<int>(command);
    return true;
}

}  // namespace

bool ParseFrontEndOptions(const std::vector<std::string>& arguments, FrontEndOptions& options,
                          std::vector<std::string>& programWords, std::string& error) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        // Any word not starting with "--", including "-x", "/s" and a lone "-", is handed on as a
        // program word. A bare "--" is read as an option and rejected as unknown.
        if (word.size() < 2 || word.compare(0, 2, "--") != 0) {
            programWords.push_back(word);
            continue;
        }
        // Takes the next word as the value whatever it looks like, so "--snapshot --headless"
        // saves to a file named --headless. When no word follows, it sets the error instead.
        auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size()) {
                error = word + " needs a value";
                return false;
            }
            out = arguments[++i];
            return true;
        };
        std::string text;
        if (word == "--headless") {
            options.headless = true;
        } else if (word == "--realtime") {
            options.realtime = true;
        } else if (word == "--print-status") {
            options.printStatus = true;
        } else if (word == "--help") {
            options.help = true;
        } else if (word == "--version") {
            options.version = true;
        } else if (word == "--list-dacs") {
            options.listDacs = true;
            // An optional number of seconds to listen (1..60).
            if (i + 1 < arguments.size()) {
                std::int64_t seconds = 0;
                if (ParseCount(arguments[i + 1], seconds)) {
                    if (seconds < 1 || seconds > 60) {
                        error = "--list-dacs listens 1..60 seconds, not " + arguments[i + 1];
                        return false;
                    }
                    options.listSeconds = static_cast<int>(seconds);
                    ++i;
                }
            }
        } else if (word == "--ticks") {
            std::int64_t n = 0;
            if (!value(text)) return false;
            if (!ParseCount(text, n)) {
                error = "--ticks needs a count of 0 or more, not \"" + text + "\"";
                return false;
            }
            options.ticks = n;
        } else if (word == "--snapshot") {
            if (!value(text)) return false;
            options.snapshotPath = FromStartDirectory(text);
        } else if (word == "--record") {
            if (!value(text)) return false;
            // Unlike --snapshot, an empty record name is refused here, since FromStartDirectory
            // would pass it through empty.
            if (text.empty()) {
                error = "--record needs a file name";
                return false;
            }
            options.recordPath = FromStartDirectory(text);
        } else if (word == "--at") {
            TimedCommand timed;
            if (!value(text)) return false;
            if (!ParseTimedCommand(text, timed)) {
                error = "--at needs TICK:COMMAND (a tick from 1, a command number 0..65535), not \"" + text + "\"";
                return false;
            }
            // Each --at adds an entry in command-line order, while other options given twice keep
            // the last value.
            options.commands.push_back(timed);
        } else if (word == "--osc-port" || word == "--dmx-universe") {
            std::int64_t n = 0;
            if (!value(text)) return false;
            // Both limits fit std::int32_t, so the cast below keeps the value. For example,
            // "--osc-port 70000" fails here.
            const std::int64_t limit = word == "--osc-port" ? 65535 : 2147483647;
            if (!ParseCount(text, n) || n > limit) {
                error = word + " needs a number 0.." + std::to_string(limit) + ", not \"" + text + "\"";
                return false;
            }
            (word == "--osc-port" ? options.oscPort : options.dmxUniverse) = static_cast<std::int32_t>(n);
        } else if (word == "--size") {
            if (!value(text)) return false;
            if (!ParseSize(text, options.width, options.height)) {
                error = "--size needs WIDTHxHEIGHT (1..16384 each), not \"" + text + "\"";
                return false;
            }
        } else {
            // Parsing stops at the first error. Options read before it stay set in options, and
            // words already passed on stay in programWords.
            error = "unknown option " + word;
            return false;
        }
    }
    return true;
}

const char* FrontEndUsage() {
    return "usage: vyr-player [OPTION]... [FILE]\n"
           "Plays laser shows: ILDA animations, abstract patterns, scrolling text, show scripts and\n"
           "live control files, in a window or (--headless) without one.\n"
           "\n"
           "  FILE             a .ild, .abs, .txt, .cts or .clv file, opened and played at once\n"
           "  /s RATE          output points per second, 1000..50000\n"
           "  /d MS            display period in milliseconds, up to 1000\n"
           "  /b SHIFT         blanking shift, -50..50\n"
           "  /r               invert blanking\n"
           "  /p NAME          palette of FILE: PANGOLIN, LASER_ILLUSIONS, ILDA or X29\n"
           "  --headless       run without a window, on a virtual clock\n"
           "  --ticks N        end after N display periods (headless)\n"
           "  --realtime       let the virtual clock follow the wall clock (headless)\n"
           "  --snapshot FILE  save the view as a PNG at the end (headless)\n"
           "  --size WxH       size of the headless view, 610x435 unless given\n"
           "  --record FILE    record the display into a new ILDA file from the first tick (headless)\n"
           "  --at TICK:CMD    run command number CMD before display tick TICK (headless, repeatable)\n"
           "  --print-status   print the status panes and the document title at the end (headless)\n"
           "  --osc-port N     listen for OSC on port N for this run (0: off)\n"
           "  --dmx-universe U take DMX universe U from olad for this run (0: off)\n"
           "  --list-dacs [S]  look for network DACs for S seconds (1..60, default 2), print them, exit\n"
           "  --help           print this text and exit\n"
           "  --version        print the version and exit\n"
           "\n"
           "The program's own options may start with / or -. Configuration: ~/.config/vyr-player/,\n"
           "log: ~/.local/state/vyr-player/ (or VYR_PLAYER_HOME, or beside a portable copy).\n"
           "See vyr-player(1).\n";
}

}  // namespace vyr
