#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vyr {

// What the OSC and DMX services hand over, as plain data; the remote layer
// reads meaning into it.

// One argument of an OSC message as the player sees it: its type tag and its
// value. Numbers (int32 'i', float32 'f', double 'd', int64 'h', char 'c')
// and the booleans 'T' and 'F' (1 and 0) are held as a double; strings ('s',
// 'S') as text. Other types carry only their tag.
struct OscArgument {
    char type = 'i';
    double number = 0.0;
    std::string text;

    bool IsNumber() const {
        switch (type) {
            case 'i':
            case 'f':
            case 'd':
            case 'h':
            case 'c':
            case 'T':
            case 'F': return true;
            default: return false;
        }
    }
};

struct OscMessage {
    std::string address;
    std::vector<OscArgument> arguments;
};

// Where a message came from, or where feedback goes.
struct OscEndpoint {
    std::string host;
    int port = 0;
    bool operator==(const OscEndpoint&) const = default;
};

struct OscReceived {
    OscMessage message;
    OscEndpoint from;
};

// What the OSC receiving thread has collected for the user-interface thread.
struct OscBatch {
    std::vector<OscReceived> messages;  // in the order they arrived
    std::uint64_t malformed = 0;        // packets that could not be read
    std::uint64_t dropped = 0;          // messages that found the inbox full
};

inline constexpr std::size_t kDmxUniverseSize = 512;

// A DMX universe as last received.
struct DmxFrame {
    std::array<std::uint8_t, kDmxUniverseSize> channels{};
    std::size_t size = 0;
};

}  // namespace vyr
