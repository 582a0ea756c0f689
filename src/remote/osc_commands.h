#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/show_control_messages.h"

namespace vyr {

// What an OSC message asks of the player.
enum class OscAction {
    kNothing,    // a release (a surface's 0 after its 1): nothing happens, nothing is logged
    kInvalid,    // unknown address, wrong arguments or numbers out of range: logged, nothing happens
    kPage,       // select page `first`
    kCue,        // press button `first` of the current page
    kPageCue,    // select page `first`, then press button `second`
    kCommand,    // run command number `first`, as the menu or a key would
    kPlay,
    kPause,
    kRewind,
    kBlackout,   // laser output off while `on`
    kSubscribe,  // the sender wants the status messages
    kUnsubscribe,
};

struct OscCommand {
    OscAction action = OscAction::kNothing;
    int first = 0;
    int second = 0;
    bool on = false;
    std::string error;  // kInvalid: the log line
};

inline constexpr int kOscPages = 12;
inline constexpr int kOscCues = 48;

// Interprets one message of the player's address space:
//   /vyr/page i, /vyr/cue i, /vyr/cue i j, /vyr/command n, /vyr/play,
//   /vyr/pause, /vyr/rewind, /vyr/blackout f, /vyr/subscribe, /vyr/unsubscribe.
// Numbers may come as int32 or float32 (or double, int64, T/F); a float must
// be a whole number. A 0 where a page, button or command number belongs, or a
// single 0 after /vyr/play, /vyr/pause, /vyr/rewind or /vyr/subscribe, is a
// surface's release and does nothing.
OscCommand ParseOscCommand(const OscMessage& message);

// Splits a received packet into its messages, in order: a plain message is
// itself; a bundle ("#bundle", a time tag, then elements each preceded by its
// 32-bit big-endian size) gives its elements' messages depth first. False,
// with nothing taken, for a packet that is not well formed: empty, not a
// multiple of four bytes, an element running past its bundle, bundles nested
// deeper than kMaxBundleDepth. The spans point into `packet`.
struct OscSpan {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};
inline constexpr int kMaxBundleDepth = 8;
bool SplitOscPacket(const std::uint8_t* packet, std::size_t size, std::vector<OscSpan>& messages);

// Lets at most `perWindow` lines through in each window of time, so that a
// flood of bad packets cannot fill the disk; the count of the lines held back
// is logged with the first line let through after them.
class LogRateLimit {
public:
    using Clock = std::chrono::steady_clock;
    LogRateLimit(int perWindow, std::chrono::milliseconds window) : perWindow_(perWindow), window_(window) {}

    // Writes `line` to the log unless the window's lines are used up.
    void Write(const std::string& line, Clock::time_point now);
    std::uint64_t Suppressed() const { return suppressedTotal_; }

private:
    int perWindow_;
    std::chrono::milliseconds window_;
    Clock::time_point windowStart_{};
    bool started_ = false;
    int used_ = 0;
    std::uint64_t held_ = 0;
    std::uint64_t suppressedTotal_ = 0;
};

// The status a control surface mirrors.
struct OscStatus {
    int page = 0;         // the live control panel's page, 0 without a panel
    int cue = 0;          // the button pressed last, 0 none
    std::string label;    // its label
    bool playing = false; // the display timers run
    bool script = false;  // a show script plays
    bool operator==(const OscStatus&) const = default;
};

// The feedback messages for what changed from `before` to `now`; all of them
// when `everything` (a new subscriber).
std::vector<OscMessage> OscStatusMessages(const OscStatus& before, const OscStatus& now, bool everything);

// "host:port" (a port 1..65535); false for anything else.
bool ParseOscEndpoint(std::string_view text, OscEndpoint& endpoint);

}  // namespace vyr
