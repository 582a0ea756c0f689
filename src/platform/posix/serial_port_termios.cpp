/*
 * Drives Linux serial devices behind COM port names. Open maps the name to a device, locks it,
 * switches it to raw mode and starts a listener thread that polls both the device and an eventfd.
 * The listener posts event and error notifications to the user-interface thread, which fetches the
 * bytes with Read, and Read re-arms the listener. Setup and SetupHandshaking rewrite the termios2
 * settings, and the getters read them back, giving -1 with no port open. Close wakes and joins the
 * listener before closing the descriptors.
 */
#include "platform/posix/serial_port_termios.h"

// termios2 (any baud rate, 14400 and 56000 included) comes from the kernel's
// own header, which cannot live beside <termios.h> in one file.
#include <asm/termbits.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace vyr {

namespace {

bool GetAttributes(int fd, termios2& attributes) { return ::ioctl(fd, TCGETS2, &attributes) == 0; }

long SetAttributes(int fd, const termios2& attributes) {
    return ::ioctl(fd, TCSETS2, &attributes) == 0 ? 0 : errno;
}

// DTR and RTS on or off. A device without modem lines says so with ENOTTY or
// EINVAL; it has nothing to set, which is not a failure.
long SetModemLines(int fd, bool on) {
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &lines) == 0) return 0;
    return errno == ENOTTY || errno == EINVAL ? 0 : errno;
}

struct LineCounters {
    int frame = 0;
    int overrun = 0;
    int parity = 0;
    int brk = 0;
    int bufferOverrun = 0;
};

// The driver's running counts of line errors; false where the driver keeps
// none (pseudo-terminals, some USB adapters).
bool ReadLineCounters(int fd, LineCounters& counters) {
    serial_icounter_struct icount{};
    if (::ioctl(fd, TIOCGICOUNT, &icount) != 0) return false;
    // The driver's counts only ever add up, so Listen compares successive readings and only a
    // change matters.
    counters = LineCounters{icount.frame, icount.overrun, icount.parity, icount.brk, icount.buf_overrun};
    return true;
}

}  // namespace

std::string SerialDevicePath(const std::string& portName) {
    // Only "COM1" to "COM4" are accepted; "COM5", "com1" or "COM10" give an empty path, which Open
    // reports as ENOENT.
    if (portName.size() != 4 || portName.compare(0, 3, "COM") != 0) return {};
    const char digit = portName[3];
    if (digit < '1' || digit > '4') return {};
    const std::string variable = std::string("VYR_SERIAL_COM") + digit;
    if (const char* device = std::getenv(variable.c_str()); device != nullptr && *device != '\0') return device;
    // "COM2" with VYR_SERIAL_COM2 unset or empty maps to /dev/ttyS1: the digit minus one.
    return std::string("/dev/ttyS") + static_cast<char>(digit - 1);
}

CSerialWnd::~CSerialWnd() { Close(); }

long CSerialWnd::Open(const std::string& portName, SerialHandler handler, std::intptr_t userValue, std::size_t,
                      std::size_t) {
    if (fd_ >= 0) return Fail(EBUSY);
    const std::string path = SerialDevicePath(portName);
    if (path.empty()) return Fail(ENOENT);

    // O_NONBLOCK keeps open from waiting for carrier detect and lets Read return at once when
    // nothing is waiting; O_NOCTTY keeps the port from becoming the controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Fail(errno);
    // Closes the descriptor and passes the error through, for failures that happen before the port
    // is stored in fd_.
    auto giveUp = [fd](long error) {
        ::close(fd);
        return error;
    };
    // TIOCEXCL does not stop root; the lock stops every other player.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return Fail(giveUp(errno == EWOULDBLOCK ? EBUSY : errno));
    termios2 attributes{};
    if (!GetAttributes(fd, attributes)) return Fail(giveUp(errno));
    if (::ioctl(fd, TIOCEXCL) != 0) return Fail(giveUp(errno));

    // Raw bytes, as the line sends them: no echo back to the sender, no line
    // editing, no signals, no character translation, no modem-status hang-up.
    // Speed, frame and handshaking stay as the system has them until Setup.
    attributes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                                 IXOFF | IXANY);
    attributes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    attributes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    attributes.c_cflag |= CREAD | CLOCAL;
    // VMIN and VTIME of 0 make read return whatever is buffered, possibly nothing, without
    // waiting.
    attributes.c_cc[VMIN] = 0;
    attributes.c_cc[VTIME] = 0;
    if (const long error = SetAttributes(fd, attributes); error != 0) {
        ::ioctl(fd, TIOCNXCL);
        return Fail(giveUp(error));
    }

    const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        const long error = errno;
        ::ioctl(fd, TIOCNXCL);
        return Fail(giveUp(error));
    }

    fd_ = fd;
    wakeFd_ = wakeFd;
    // All of these are set before the thread starts, because the listener reads them from its
    // first poll on.
    stop_ = false;
    receiveArmed_ = true;
    listenerError_ = 0;
    target_ = std::make_shared<Target>(Target{std::move(handler), userValue, true});
    try {
        listener_ = std::thread([this, target = target_] { Listen(target); });
    } catch (const std::system_error& error) {
        target_.reset();
        ::close(wakeFd_);
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
        fd_ = wakeFd_ = -1;
        // A system_error with code 0 is reported as EAGAIN, so a failed start never reads as
        // success.
        return Fail(error.code().value() != 0 ? error.code().value() : EAGAIN);
    }
    return Fail(0);
}

long CSerialWnd::Close() {
    // Closing a port that is not open succeeds.
    if (fd_ < 0) return Fail(0);
    stop_ = true;
    // The eventfd signal ends the listener's indefinite poll. The join must come before the
    // descriptors are closed, since the listener still polls them.
    Wake();
    if (listener_.joinable()) listener_.join();
    if (target_) target_->active = false;
    target_.reset();
    ::close(wakeFd_);
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = wakeFd_ = -1;
    stop_ = false;
    return Fail(0);
}

void CSerialWnd::Wake() {
    const std::uint64_t one = 1;
    // An eventfd counter only grows, and a full counter still leaves it readable, so a write that
    // fails loses no wake-up.
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

void CSerialWnd::Listen(std::shared_ptr<Target> target) {
    LineCounters seen;
    // Takes a baseline so that counts from before Open are not reported; where the driver keeps no
    // counters, line errors are never reported.
    const bool counted = ReadLineCounters(fd_, seen);
    for (;;) {
        // Received characters are watched only until the user-interface
        // thread has read them; the device stays readable until then and
        // would wake the wait at once, again and again.
        pollfd waits[2] = {{wakeFd_, POLLIN, 0}, {fd_, static_cast<short>(receiveArmed_.load() ? POLLIN : 0), 0}};
        // With no timeout, only the eventfd, device data or a hang-up ends the wait.
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            listenerError_ = errno;
            return;
        }
        // Checked after every wake, so Close is answered even when device events arrive at the
        // same time.
        if (stop_.load()) return;
        if (waits[0].revents & POLLIN) {
            std::uint64_t count = 0;
            // Reading resets the eventfd counter, so several Wake calls cost one loop turn.
            [[maybe_unused]] const ssize_t drained = ::read(wakeFd_, &count, sizeof count);
        }

        std::uint32_t events = 0;
        std::uint32_t errors = 0;
        if (waits[1].revents & POLLIN) {
            // The watch stays disarmed until Read re-arms it, so one received notification covers
            // every byte until the user-interface thread reads.
            receiveArmed_ = false;
            events |= kSerialEventReceived;
        }
        LineCounters now;
        if (counted && ReadLineCounters(fd_, now)) {
            // A change in the break count sets both an event and an error bit. Frame, parity,
            // overrun and buffer-overflow changes set error bits plus one error event; for
            // example, a frame count going from 3 to 5 sets kSerialErrorFrame and
            // kSerialEventError.
            if (now.brk != seen.brk) {
                events |= kSerialEventBreak;
                errors |= kSerialErrorBreak;
            }
            if (now.frame != seen.frame) errors |= kSerialErrorFrame;
            if (now.parity != seen.parity) errors |= kSerialErrorParity;
            if (now.overrun != seen.overrun) errors |= kSerialErrorOverrun;
            if (now.bufferOverrun != seen.bufferOverrun) errors |= kSerialErrorOverflow;
            if (errors & ~kSerialErrorBreak) events |= kSerialEventError;
            seen = now;
        }
        // A device that hung up stays "ready" for ever: report it once and
        // stop watching, or this loop would spin.
        const bool gone = (waits[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
        if (gone) {
            events |= kSerialEventError;
            errors |= kSerialErrorPortGone;
        }
        // A turn that only drained the eventfd posts nothing.
        if (events != 0) Post(target, SerialNotification(events, errors));
        if (gone) return;
    }
}

void CSerialWnd::Post(const std::shared_ptr<Target>& target, std::uint32_t notification) {
    host_.PostToUiThread([target, notification] {
        // Runs on the user-interface thread; once Close has cleared active, notifications still
        // queued reach no handler.
        if (target->active) target->handler(notification, target->userValue);
    });
}

long CSerialWnd::Setup(int baudRate, int dataBits, int parity, int stopBits) {
    if (fd_ < 0) return Fail(EBADF);
    // Checked before the device is touched, so a bad value leaves the current settings as they
    // are.
    if (baudRate <= 0 || dataBits < 5 || dataBits > 8 || parity < kParityNone || parity > kParitySpace) {
        return Fail(EINVAL);
    }
    // The UART's second stop-bit setting is 1.5 bits at 5 data bits and 2 bits otherwise.
    if (stopBits == kStopBitsOneAndHalf ? dataBits != 5 : (stopBits == kStopBitsTwo && dataBits == 5)) {
        return Fail(EINVAL);
    }
    if (stopBits != kStopBitsOne && stopBits != kStopBitsOneAndHalf && stopBits != kStopBitsTwo) return Fail(EINVAL);

    termios2 attributes{};
    if (!GetAttributes(fd_, attributes)) return Fail(errno);
    attributes.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT) | CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
    // BOTHER, with the speed in c_ispeed and c_ospeed, sets any rate, including nonstandard ones;
    // the IBSHIFT copy sets the input speed the same way.
    attributes.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    attributes.c_ispeed = static_cast<speed_t>(baudRate);
    attributes.c_ospeed = static_cast<speed_t>(baudRate);
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    // Indexed by dataBits minus 5, already checked to be 5 to 8: 7 gives CS7.
    attributes.c_cflag |= kSizes[dataBits - 5];
    if (stopBits != kStopBitsOne) attributes.c_cflag |= CSTOPB;
    switch (parity) {
        case kParityOdd: attributes.c_cflag |= PARENB | PARODD; break;
        case kParityEven: attributes.c_cflag |= PARENB; break;
        // CMSPAR makes the parity bit fixed: with PARODD it is always 1 (mark), and without it
        // always 0 (space).
        case kParityMark: attributes.c_cflag |= PARENB | PARODD | CMSPAR; break;
        case kParitySpace: attributes.c_cflag |= PARENB | CMSPAR; break;
        default: break;
    }
    // A character with a parity error is received as a NUL byte.
    if (parity != kParityNone) {
        attributes.c_iflag |= INPCK;
        // Clearing IGNPAR and PARMRK keeps the bad character instead of dropping it or marking it
        // with extra bytes.
        attributes.c_iflag &= ~static_cast<tcflag_t>(IGNPAR | PARMRK);
    } else {
        attributes.c_iflag &= ~static_cast<tcflag_t>(INPCK);
    }
    return Fail(SetAttributes(fd_, attributes));
}

long CSerialWnd::SetupHandshaking(int handshake) {
    if (fd_ < 0) return Fail(EBADF);
    if (handshake != kHandshakeOff && handshake != kHandshakeHardware && handshake != kHandshakeSoftware) {
        return Fail(EINVAL);
    }
    termios2 attributes{};
    if (!GetAttributes(fd_, attributes)) return Fail(errno);
    attributes.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    attributes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (handshake == kHandshakeHardware) attributes.c_cflag |= CRTSCTS;
    // Software flow control both obeys XON/XOFF from the peer and sends them itself.
    if (handshake == kHandshakeSoftware) attributes.c_iflag |= IXON | IXOFF;
    if (const long error = SetAttributes(fd_, attributes); error != 0) return Fail(error);
    // DTR and RTS are raised only for hardware handshaking and lowered for the other two modes.
    return Fail(SetModemLines(fd_, handshake == kHandshakeHardware));
}

long CSerialWnd::Read(void* buffer, std::size_t size, std::size_t& count) {
    count = 0;
    if (fd_ < 0) return Fail(EBADF);
    const ssize_t got = ::read(fd_, buffer, size);
    long error = 0;
    if (got > 0) count = static_cast<std::size_t>(got);
    // EAGAIN means nothing was waiting: count 0 and no error.
    if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) error = errno;
    // Whatever was left is reported again by the listener.
    if (!receiveArmed_.exchange(true)) Wake();
    return Fail(error);
}

int CSerialWnd::GetBaudRate() const {
    termios2 attributes{};
    if (fd_ < 0 || !GetAttributes(fd_, attributes)) return -1;
    // Reports the output speed; Setup always sets both speeds alike.
    return static_cast<int>(attributes.c_ospeed);
}

int CSerialWnd::GetDataBits() const {
    termios2 attributes{};
    if (fd_ < 0 || !GetAttributes(fd_, attributes)) return -1;
    switch (attributes.c_cflag & CSIZE) {
        case CS5: return 5;
        case CS6: return 6;
        case CS7: return 7;
        default: return 8;
    }
}

int CSerialWnd::GetParity() const {
    termios2 attributes{};
    if (fd_ < 0 || !GetAttributes(fd_, attributes)) return -1;
    const tcflag_t c = attributes.c_cflag;
    // Parity counts only when both PARENB and INPCK are set, as Setup writes them; if either is
    // missing it reads back as none.
    if (!(attributes.c_iflag & INPCK) || !(c & PARENB)) return kParityNone;
    if (c & CMSPAR) return (c & PARODD) ? kParityMark : kParitySpace;
    return (c & PARODD) ? kParityOdd : kParityEven;
}

int CSerialWnd::GetStopBits() const {
    termios2 attributes{};
    if (fd_ < 0 || !GetAttributes(fd_, attributes)) return -1;
    if (!(attributes.c_cflag & CSTOPB)) return kStopBitsOne;
    // CSTOPB means 1.5 bits at 5 data bits and 2 bits otherwise, matching the check in Setup.
    return (attributes.c_cflag & CSIZE) == CS5 ? kStopBitsOneAndHalf : kStopBitsTwo;
}

int CSerialWnd::GetHandshaking() const {
    termios2 attributes{};
    if (fd_ < 0 || !GetAttributes(fd_, attributes)) return -1;
    if (attributes.c_cflag & CRTSCTS) return kHandshakeHardware;
    // Software handshaking needs both IXON and IXOFF, as SetupHandshaking sets them; IXON alone
    // reads as off.
    if ((attributes.c_iflag & IXON) && (attributes.c_iflag & IXOFF)) return kHandshakeSoftware;
    return kHandshakeOff;
}

}  // namespace vyr
