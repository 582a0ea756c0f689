#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace vyr {

// What a line from the show controller asks for.
enum RemoteKind : int { kRemoteNothing = 0, kRemotePage = 1, kRemoteCue = 2 };

struct RemoteCommand {
    int kind = kRemoteNothing;
    int number = 0;  // page 1..12 or cue (button) 1..48
};

inline constexpr int kRemotePages = 12;
inline constexpr int kRemoteCues = 48;

// A line "PAGE=n" or "CUE=n": the letters before the first '=' name the
// command (the first four "PAGE", else the first three "CUE", in any case;
// other characters there are skipped), the digits after it give the number
// (other characters skipped). Anything else, and numbers out of range, give
// kRemoteNothing.
RemoteCommand ParseRemoteCommand(std::string_view line);

// The line being received: bytes are collected until a carriage return or a
// line feed ends the line. Bytes that are neither printable nor white space
// become '.'. A line holds at most kSize - 1 characters with its line end; a
// longer one is logged once and dropped up to its line end, so that the line
// after it is received whole.
class SerialLineBuffer {
public:
    static constexpr std::size_t kSize = 100;

    // Takes one chunk as read from the port and calls `onLine` with every line
    // it completes, in order, each with its line end. A partial line at the
    // end of the chunk waits for the next one.
    void Take(const char* bytes, std::size_t count, const std::function<void(std::string_view line)>& onLine);

    std::string_view Pending() const { return {line_.data(), length_}; }
    std::size_t Length() const { return length_; }
    // Bytes taken since the start, lines ends and dropped bytes included.
    std::size_t Taken() const { return taken_; }
    void Clear() {
        length_ = 0;
        discarding_ = false;
    }

private:
    std::array<char, kSize> line_{};
    std::size_t length_ = 0;
    bool discarding_ = false;  // the rest of an overlong line is still arriving
    std::size_t taken_ = 0;
};

}  // namespace vyr
