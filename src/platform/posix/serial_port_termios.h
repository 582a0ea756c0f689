#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/host.h"
#include "platform/serial_port.h"

namespace vyr {

// The device a port name stands for: "COM1".."COM4" are /dev/ttyS0../dev/ttyS3
// unless VYR_SERIAL_COM1..VYR_SERIAL_COM4 name another device (a USB adapter,
// a pseudo-terminal). Empty for any other name.
std::string SerialDevicePath(const std::string& portName);

// A serial port on a POSIX terminal device (Linux termios). Open takes the
// device exclusively (TIOCEXCL, and an flock that holds for root as well),
// puts it into raw mode with non-blocking reads, and starts a listener
// thread that waits with poll() on the device and on an eventfd used to wake
// it. Each notification is handed to the user-interface thread through
// `host`; Read there re-arms the listener for the next one, so a burst of
// characters costs one notification per read, not a busy loop.
//
// 1.5 stop bits exist on the UART only with 5 data bits (the same setting
// as 2 stop bits there), so 1.5 is taken with 5 data bits and 2 is refused
// with them; 1.5 with 6..8 data bits is refused too (EINVAL). Hardware
// handshaking is RTS/CTS (the platform has no DSR flow control) with DTR
// raised. Devices without modem lines (pseudo-terminals) skip the DTR and
// RTS part. Queue sizes given to Open are not used: the driver keeps its own.
class CSerialWnd final : public SerialPort {
public:
    explicit CSerialWnd(Host& host) : host_(host) {}
    ~CSerialWnd() override;
    CSerialWnd(const CSerialWnd&) = delete;
    CSerialWnd& operator=(const CSerialWnd&) = delete;

    long Open(const std::string& portName, SerialHandler handler, std::intptr_t userValue = 0,
              std::size_t inputQueue = 0, std::size_t outputQueue = 0) override;
    long Close() override;
    bool IsOpen() const override { return fd_ >= 0; }
    long Setup(int baudRate, int dataBits, int parity, int stopBits) override;
    long SetupHandshaking(int handshake) override;
    long Read(void* buffer, std::size_t size, std::size_t& count) override;
    int GetBaudRate() const override;
    int GetDataBits() const override;
    int GetParity() const override;
    int GetStopBits() const override;
    int GetHandshaking() const override;
    long LastError() const override { return lastError_; }

    // Why the listener ended on its own (0 while it runs or after a hang-up).
    long ListenerError() const { return listenerError_.load(); }

private:
    // Where notifications go. Only the user-interface thread looks at
    // `active`: Close clears it, so nothing posted before is handled after.
    struct Target {
        SerialHandler handler;
        std::intptr_t userValue = 0;
        bool active = true;
    };

    long Fail(long error) { return lastError_ = error; }
    void Listen(std::shared_ptr<Target> target);
    void Post(const std::shared_ptr<Target>& target, std::uint32_t notification);
    void Wake();

    Host& host_;
    int fd_ = -1;
    int wakeFd_ = -1;
    std::thread listener_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> receiveArmed_{true};
    std::atomic<long> listenerError_{0};
    std::shared_ptr<Target> target_;
    long lastError_ = 0;
};

}  // namespace vyr
