#pragma once

#include <cstdint>
#include <string>

namespace vyr {

// Result of a MIDI service operation: 0 for success, else one of the codes
// below (numbered like the multimedia service's system errors, so that a code
// in the log means the same thing on every platform).
using MidiResult = std::uint32_t;
inline constexpr MidiResult kMidiNoError = 0;
inline constexpr MidiResult kMidiError = 1;             // unspecified failure of the back end
inline constexpr MidiResult kMidiBadDeviceId = 2;       // no such device (any more)
inline constexpr MidiResult kMidiAllocated = 4;         // the device is already open
inline constexpr MidiResult kMidiInvalidHandle = 5;     // not an open input
inline constexpr MidiResult kMidiNoDriver = 6;          // no MIDI back end
inline constexpr MidiResult kMidiNoMemory = 7;
inline constexpr MidiResult kMidiInvalidParameter = 11;

// What a message delivered to an input callback is.
enum class MidiInputMessage : int {
    kOpen,       // the input was opened
    kClose,      // the input is being closed
    kData,       // a short message (status and up to two data bytes)
    kLongData,   // a system-exclusive or other long message (not delivered as bytes)
    kError,      // a short message the device reported as invalid
    kLongError,  // an invalid long message
};

// Called by the service for every message of an open input, on a thread of
// the service's own (kOpen and kClose on the thread that opens or closes).
// `message` packs a short message: status in the low byte, the first data
// byte in the next, the second in the third. `time` is in milliseconds since
// the input was started.
using MidiInputCallback = void (*)(MidiInputMessage kind, void* context, std::uint32_t message, std::uint32_t time);

using MidiInputHandle = std::uint32_t;

// What the service tells about an input device.
struct MidiInputCaps {
    std::string name;
};

// The platform's MIDI input service: numbered input devices that are opened
// with a callback, started, stopped, reset and closed. Every operation but
// the callback runs on the user-interface thread. Once Close has returned,
// the callback is not called again for that input.
class MidiService {
public:
    virtual ~MidiService() = default;

    virtual unsigned DeviceCount() = 0;
    virtual MidiResult GetDeviceCaps(unsigned device, MidiInputCaps& caps) = 0;
    virtual MidiResult Open(unsigned device, MidiInputCallback callback, void* context, MidiInputHandle& handle) = 0;
    // Messages are delivered between Start and Stop only.
    virtual MidiResult Start(MidiInputHandle handle) = 0;
    virtual MidiResult Stop(MidiInputHandle handle) = 0;
    // Stops input and drops anything the service still holds for it.
    virtual MidiResult Reset(MidiInputHandle handle) = 0;
    virtual MidiResult Close(MidiInputHandle handle) = 0;
};

}  // namespace vyr
