#pragma once

#include <cerrno>

#include "platform/serial_port.h"

namespace vyr {

// For tests and runs without serial ports: no port can be opened, so every
// setting is refused and reads back as -1.
class NullSerialPort final : public SerialPort {
public:
    long Open(const std::string&, SerialHandler, std::intptr_t, std::size_t, std::size_t) override {
        return lastError_ = ENODEV;
    }
    long Close() override { return lastError_ = 0; }
    bool IsOpen() const override { return false; }
    long Setup(int, int, int, int) override { return lastError_ = EBADF; }
    long SetupHandshaking(int) override { return lastError_ = EBADF; }
    long Read(void*, std::size_t, std::size_t& count) override {
        count = 0;
        return lastError_ = EBADF;
    }
    int GetBaudRate() const override { return -1; }
    int GetDataBits() const override { return -1; }
    int GetParity() const override { return -1; }
    int GetStopBits() const override { return -1; }
    int GetHandshaking() const override { return -1; }
    long LastError() const override { return lastError_; }

private:
    long lastError_ = 0;
};

}  // namespace vyr
