/*
 * Turns OSC traffic into player actions and builds the feedback sent back. SplitOscPacket breaks a
 * packet into message spans, recursing through bundles. Each decoded message goes to
 * ParseOscCommand, which picks Trigger, Numbered or the blackout check by the name after "/vyr/".
 * The result is an OscCommand that carries error text only when it is kInvalid. LogRateLimit keeps
 * per-window counters that throttle those error lines. OscStatusMessages compares two status
 * snapshots, and ParseOscEndpoint reads the "host:port" text that names where feedback goes.
 */
#include "remote/osc_commands.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "core/log.h"

namespace vyr {

namespace {

constexpr std::string_view kPrefix = "/vyr/";

// Builds a kInvalid log line: "Wrong arguments for" and "/vyr/page" give "OnOscMessage(): Wrong
// arguments for /vyr/page".
std::string Invalid(const std::string& address, const char* why) {
    return "OnOscMessage(): " + std::string(why) + " " + address;
}

// A whole number from a numeric argument; false for a fraction, a value out
// of the int range, not-a-number or a non-numeric argument.
bool WholeNumber(const OscArgument& argument, int& out) {
    if (!argument.IsNumber()) return false;
    const double v = argument.number;
    // The range test comes before the cast because converting an out-of-range double to int is
    // undefined behaviour. isfinite rejects infinities and NaN, and the trunc comparison rejects
    // fractions. So 3.0 gives 3, 3.5 fails, and 2147483648.0 fails.
    if (!std::isfinite(v) || v != std::trunc(v) || v < -2147483648.0 || v > 2147483647.0) return false;
    out = static_cast<int>(v);
    return true;
}

bool AllNumbers(const OscMessage& message) {
    for (const OscArgument& a : message.arguments) {
        if (!a.IsNumber()) return false;
    }
    return true;
}

// /vyr/play, /vyr/pause, /vyr/rewind, /vyr/subscribe: no argument, or one
// number whose 0 is the release of a surface's button.
OscCommand Trigger(const OscMessage& message, OscAction action) {
    OscCommand command;
    const auto& args = message.arguments;
    // Either no argument or exactly one numeric one is accepted; a string argument or a second
    // number makes the message invalid.
    if (args.size() > 1 || !AllNumbers(message)) {
        command.action = OscAction::kInvalid;
        command.error = Invalid(message.address, "Wrong arguments for");
        return command;
    }
    // Only an exact zero is a release (-0.0 compares equal too); any other number, such as 0.5 or
    // -1, triggers the action.
    command.action = (args.size() == 1 && args[0].number == 0.0) ? OscAction::kNothing : action;
    return command;
}

// /vyr/page, /vyr/cue and /vyr/command: whole numbers in their ranges.
OscCommand Numbered(const OscMessage& message, OscAction action, std::size_t minArgs, std::size_t maxArgs) {
    OscCommand command;
    const auto& args = message.arguments;
    // Callers pass maxArgs of 1 or 2, so the argument count checked above keeps every index within
    // these two slots.
    int values[2] = {0, 0};
    bool ok = args.size() >= minArgs && args.size() <= maxArgs;
    // Stops at the first argument that is not a whole number, leaving ok false.
    for (std::size_t i = 0; ok && i < args.size(); ++i) ok = WholeNumber(args[i], values[i]);
    if (!ok) {
        command.action = OscAction::kInvalid;
        command.error = Invalid(message.address, "Wrong arguments for");
        return command;
    }
    // A surface's release sends its button's number as 0.
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A zero anywhere returns the default command, kNothing, before any range check. So
        // "/vyr/cue 3 0" is a release, not an error.
        if (values[i] == 0) return command;
    }
    // Two arguments to /vyr/cue mean page and button. "/vyr/cue 2 5" becomes kPageCue, while
    // "/vyr/cue 13 5" fails below because 13 exceeds kOscPages.
    if (action == OscAction::kCue && args.size() == 2) action = OscAction::kPageCue;
    bool inRange = true;
    switch (action) {
        case OscAction::kPage: inRange = values[0] >= 1 && values[0] <= kOscPages; break;
        case OscAction::kCue: inRange = values[0] >= 1 && values[0] <= kOscCues; break;
        case OscAction::kPageCue:
            inRange = values[0] >= 1 && values[0] <= kOscPages && values[1] >= 1 && values[1] <= kOscCues;
            break;
        // Negative numbers are not zero, so they reach these tests and are reported as out of
        // range.
        case OscAction::kCommand: inRange = values[0] >= 1 && values[0] <= 65535; break;
        default: break;
    }
    if (!inRange) {
        command.action = OscAction::kInvalid;
        command.error = Invalid(message.address, "Number out of range for");
        return command;
    }
    command.action = action;
    command.first = values[0];
    command.second = values[1];
    return command;
}

// Reads the 32-bit size that precedes each bundle element: bytes 00 00 00 14 give 20.
std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Appends the message spans of one packet or bundle element to `out`. On failure it may already
// have appended some, which is why SplitOscPacket works on a scratch vector.
bool Split(const std::uint8_t* data, std::size_t size, int depth, std::vector<OscSpan>& out) {
    // OSC data comes in four-byte units. Rejecting size 0 also makes the data[0] read below safe,
    // and it fails any zero-length bundle element.
    if (size == 0 || size % 4 != 0) return false;
    static constexpr char kBundle[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0'};
    if (size >= 8 && std::memcmp(data, kBundle, 8) == 0) {
        // The depth limit bounds the recursion. 16 bytes is the 8-byte "#bundle\0" plus the 8-byte
        // time tag, so a bundle of exactly 16 bytes is valid and yields no messages.
        if (depth >= kMaxBundleDepth || size < 16) return false;
        std::size_t at = 16;  // past the name and the time tag
        while (at < size) {
            // Fewer than four bytes left cannot hold an element size.
            if (size - at < 4) return false;
            const std::uint32_t length = BigEndian32(data + at);
            at += 4;
            // Compared against the remaining byte count rather than computing at + length, so a
            // huge length cannot wrap around.
            if (length > size - at) return false;
            if (!Split(data + at, length, depth + 1, out)) return false;
            at += length;
        }
        return true;
    }
    // A non-bundle element counts as a message when it starts with '/'. The rest of its layout is
    // decoded by whoever reads the span.
    if (data[0] != '/') return false;
    out.push_back(OscSpan{data, size});
    return true;
}

}  // namespace

OscCommand ParseOscCommand(const OscMessage& message) {
    const std::string& address = message.address;
    // compare returns nonzero when the address is shorter than the prefix, so short addresses fall
    // through to the unknown case. Names after the prefix must match exactly, so "/vyr/page/" is
    // unknown.
    if (address.compare(0, kPrefix.size(), kPrefix) == 0) {
        const std::string_view name = std::string_view(address).substr(kPrefix.size());
        if (name == "page") return Numbered(message, OscAction::kPage, 1, 1);
        if (name == "cue") return Numbered(message, OscAction::kCue, 1, 2);
        if (name == "command") return Numbered(message, OscAction::kCommand, 1, 1);
        if (name == "play") return Trigger(message, OscAction::kPlay);
        if (name == "pause") return Trigger(message, OscAction::kPause);
        if (name == "rewind") return Trigger(message, OscAction::kRewind);
        if (name == "subscribe") return Trigger(message, OscAction::kSubscribe);
        if (name == "unsubscribe") return Trigger(message, OscAction::kUnsubscribe);
        if (name == "blackout") {
            OscCommand command;
            // NaN is refused because it compares unequal to 0.0 and would otherwise switch
            // blackout on.
            if (message.arguments.size() != 1 || !message.arguments[0].IsNumber() ||
                std::isnan(message.arguments[0].number)) {
                command.action = OscAction::kInvalid;
                command.error = Invalid(address, "Wrong arguments for");
                return command;
            }
            command.action = OscAction::kBlackout;
            // Any nonzero value, negative ones included, switches blackout on.
            command.on = message.arguments[0].number != 0.0;
            return command;
        }
    }
    OscCommand command;
    command.action = OscAction::kInvalid;
    // An address is the sender's text: only its printable part, and not all of a long one, goes to the log.
    std::string shown;
    // Where char is signed, bytes of 0x80 and above are negative, fail the test and show as '.'.
    for (char c : address.substr(0, 64)) shown += (c >= 0x20 && c < 0x7F) ? c : '.';
    command.error = "OnOscMessage(): Unknown address " + shown;
    return command;
}

bool SplitOscPacket(const std::uint8_t* packet, std::size_t size, std::vector<OscSpan>& messages) {
    std::vector<OscSpan> found;
    // Splitting into a local vector leaves `messages` untouched on failure. On success the new
    // spans are appended after whatever the caller already holds.
    if (packet == nullptr || !Split(packet, size, 0, found)) return false;
    messages.insert(messages.end(), found.begin(), found.end());
    return true;
}

// The window starts at the first line after the previous window has expired, not on a fixed grid.
// With perWindow 5 and a 1 s window, eight lines in the first second log five and hold three. The
// next line after that second first logs "3 further messages were not logged.", which does not
// count against used_. held_ carries over windows until a line gets through; suppressedTotal_ is
// never reset.
void LogRateLimit::Write(const std::string& line, Clock::time_point now) {
    if (!started_ || now - windowStart_ >= window_) {
        started_ = true;
        windowStart_ = now;
        used_ = 0;
    }
    if (used_ >= perWindow_) {
        ++held_;
        ++suppressedTotal_;
        return;
    }
    ++used_;
    if (held_ > 0) {
        LogMessage("OnOscMessage(): " + std::to_string(held_) + " further messages were not logged.");
        held_ = 0;
    }
    LogMessage(line);
}

// Messages come out in a fixed order: page, cue, playing, script.
std::vector<OscMessage> OscStatusMessages(const OscStatus& before, const OscStatus& now, bool everything) {
    std::vector<OscMessage> out;
    // Numbers go out tagged 'i' (int32); the text argument of the cue message is tagged 's'.
    auto number = [](int v) { return OscArgument{'i', static_cast<double>(v), {}}; };
    if (everything || before.page != now.page) out.push_back({"/vyr/status/page", {number(now.page)}});
    // A label change alone also resends the cue, because both travel in one message.
    if (everything || before.cue != now.cue || before.label != now.label) {
        out.push_back({"/vyr/status/cue", {number(now.cue), OscArgument{'s', 0.0, now.label}}});
    }
    if (everything || before.playing != now.playing) {
        out.push_back({"/vyr/status/playing", {number(now.playing ? 1 : 0)}});
    }
    if (everything || before.script != now.script) {
        out.push_back({"/vyr/status/script", {number(now.script ? 1 : 0)}});
    }
    return out;
}

// Splitting at the last ':' lets bare IPv6 hosts through: "::1:9000" gives host "::1" and port
// 9000. A leading ':' (no host) is refused.
bool ParseOscEndpoint(std::string_view text, OscEndpoint& endpoint) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    int port = 0;
    const char* begin = text.data() + colon + 1;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(begin, end, port);
    // from_chars must use up the whole port text, so "host:", "host:80x" and "host: 80" all fail.
    // `endpoint` is written only on success.
    if (r.ec != std::errc{} || r.ptr != end || port < 1 || port > 65535) return false;
    std::string_view host = text.substr(0, colon);
    // "[::1]:9000" names an IPv6 host.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // "[]:9000" leaves an empty host once the brackets are stripped.
    if (host.empty()) return false;
    endpoint = OscEndpoint{std::string(host), port};
    return true;
}

}  // namespace vyr
