#pragma once

#include <cstdint>
#include <functional>

#include "platform/serial_port.h"
#include "remote/serial_lines.h"

namespace vyr {

// Turns the remote-control port's notifications into commands, on the
// user-interface thread: reads what has arrived into the view's line buffer
// and hands every page or cue command of a completed line, in order, to
// `carryOut`. Line errors are logged and the bytes still used.
class SerialRemote {
public:
    SerialRemote(SerialPort& port, SerialLineBuffer& line, std::function<void(const RemoteCommand&)> carryOut)
        : port_(port), line_(line), carryOut_(std::move(carryOut)) {}

    void OnSerialMessage(std::uint32_t notification);

    static constexpr std::size_t kChunkSize = 100;

private:
    SerialPort& port_;
    SerialLineBuffer& line_;
    std::function<void(const RemoteCommand&)> carryOut_;
};

}  // namespace vyr
