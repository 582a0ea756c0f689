#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vyr {

// What a port notification carries: the events in the low 16 bits, the line
// errors fetched with them in the high 16 bits. The bit values are those of
// the Windows communications API (EV_RXCHAR, EV_BREAK, EV_ERR; CE_RXOVER ...),
// so a notification means the same whatever the platform.
inline constexpr std::uint32_t kSerialEventReceived = 0x0001;  // characters arrived
inline constexpr std::uint32_t kSerialEventBreak = 0x0040;     // a break on the line
inline constexpr std::uint32_t kSerialEventError = 0x0080;     // a line error (see the error bits)

inline constexpr std::uint32_t kSerialErrorOverflow = 0x0001;  // the input queue overflowed
inline constexpr std::uint32_t kSerialErrorOverrun = 0x0002;   // the receiver lost a character
inline constexpr std::uint32_t kSerialErrorParity = 0x0004;
inline constexpr std::uint32_t kSerialErrorFrame = 0x0008;
inline constexpr std::uint32_t kSerialErrorBreak = 0x0010;
// The device hung up or went away (a USB adapter pulled, the far end of a
// pseudo-terminal closed). The port is no longer watched after this one.
inline constexpr std::uint32_t kSerialErrorPortGone = 0x8000;

inline constexpr std::uint32_t SerialNotification(std::uint32_t events, std::uint32_t errors) {
    return (events & 0xFFFFu) | (errors << 16);
}
inline constexpr std::uint32_t SerialEvents(std::uint32_t notification) { return notification & 0xFFFFu; }
inline constexpr std::uint32_t SerialErrors(std::uint32_t notification) { return notification >> 16; }

// Line setting values as the port takes them and reads them back. Plain ints,
// so that a wrong value can be handed in and refused.
enum SerialParity : int { kParityNone = 0, kParityOdd = 1, kParityEven = 2, kParityMark = 3, kParitySpace = 4 };
enum SerialStopBits : int { kStopBitsOne = 0, kStopBitsOneAndHalf = 1, kStopBitsTwo = 2 };
enum SerialHandshake : int { kHandshakeOff = 0, kHandshakeHardware = 1, kHandshakeSoftware = 2 };

// Receives a port's notifications on the user-interface thread: the
// notification word and the user value given to Open.
using SerialHandler = std::function<void(std::uint32_t notification, std::intptr_t userValue)>;

// A serial (COM) port that a listener watches while it is open. Every
// operation returns 0 or a platform error code, which it also keeps as the
// last error. All calls come from the user-interface thread; the listener
// only waits on the port and posts notifications to that thread.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Opens "COM1".."COM4" for reading and writing, exclusively, with
    // non-blocking reads, and starts the listener, which watches for received
    // characters, breaks and line errors and posts each to `handler`. Fails
    // when a port is already open. Queue sizes of 0 keep the driver's own.
    virtual long Open(const std::string& portName, SerialHandler handler, std::intptr_t userValue = 0,
                      std::size_t inputQueue = 0, std::size_t outputQueue = 0) = 0;
    // Stops and joins the listener, drops notifications not yet handled,
    // closes the port. Nothing happens when it is not open.
    virtual long Close() = 0;
    virtual bool IsOpen() const = 0;

    // Line settings of the open port; parity checking is on exactly when the
    // parity is not none.
    virtual long Setup(int baudRate, int dataBits, int parity, int stopBits) = 0;
    virtual long SetupHandshaking(int handshake) = 0;

    // Up to `size` bytes that have arrived, without waiting; `count` says how many.
    virtual long Read(void* buffer, std::size_t size, std::size_t& count) = 0;

    // The settings in force, -1 each when the port is not open.
    virtual int GetBaudRate() const = 0;
    virtual int GetDataBits() const = 0;
    virtual int GetParity() const = 0;  // none when parity checking is off
    virtual int GetStopBits() const = 0;
    virtual int GetHandshaking() const = 0;

    virtual long LastError() const = 0;
};

}  // namespace vyr
