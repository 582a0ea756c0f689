/*
 * Provides TCP connections and UDP sockets for the network DACs on POSIX, plus thread naming and
 * real-time priority. Connect and OpenDatagram resolve the endpoint, create a non-blocking socket
 * held by Fd, and hand ownership to PosixStream or PosixDatagram. Every bounded wait goes through
 * WaitFor, which polls against a deadline fixed once per call, so retries after EINTR or EAGAIN
 * never extend the overall timeout. Results come back as NetResult values, and the reason text
 * goes into the caller's error string.
 */
#include "platform/posix/dac_network_posix.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vyr {

namespace {

using Clock = std::chrono::steady_clock;

// Owns one descriptor and closes it on destruction, so every early return in Connect and
// OpenDatagram closes the socket; release hands it over to the stream or datagram object.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Clamps to 0 once the deadline has passed, so poll then checks without blocking; a negative value
// would make it wait for ever.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(left);
}

// Waits for `events` on fd until the deadline; false on time-out or error.
NetResult WaitFor(int fd, short events, Clock::time_point deadline) {
    while (true) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, RemainingMs(deadline));
        // An error is returned only when POLLERR or POLLNVAL comes without any requested event;
        // otherwise the caller retries its send, recv or SO_ERROR check and gets the precise
        // failure from that.
        if (n > 0) return (p.revents & (POLLERR | POLLNVAL)) != 0 && (p.revents & events) == 0 ? NetResult::kError
                                                                                           : NetResult::kOk;
        if (n == 0) return NetResult::kTimeout;
        // After EINTR the loop polls again with the time left recomputed from the same deadline.
        if (errno != EINTR) return NetResult::kError;
    }
}

bool Resolve(const NetEndpoint& endpoint, int socketType, sockaddr_storage& address, socklen_t& length,
             std::string& error) {
    // AF_UNSPEC accepts both IPv4 and IPv6 hosts, and AI_NUMERICSERV applies because the port is
    // passed as digits. Only the first address found is used.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = socketType;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(endpoint.port);
    const int rc = ::getaddrinfo(endpoint.host.c_str(), port.c_str(), &hints, &found);
    if (rc != 0 || found == nullptr) {
        error = std::string("cannot resolve ") + endpoint.host + ": " + ::gai_strerror(rc);
        return false;
    }
    std::memcpy(&address, found->ai_addr, found->ai_addrlen);
    length = found->ai_addrlen;
    ::freeaddrinfo(found);
    return true;
}

NetEndpoint EndpointOf(const sockaddr_storage& address) {
    // Zero-filled, so an address family other than IPv4 or IPv6 yields an empty host.
    char text[INET6_ADDRSTRLEN] = {};
    NetEndpoint e;
    if (address.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        e.port = ntohs(a->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        e.port = ntohs(a->sin6_port);
    }
    e.host = text;
    return e;
}

class PosixStream final : public StreamConnection {
public:
    explicit PosixStream(int fd) : fd_(fd) {}

    NetResult SendAll(const std::uint8_t* data, std::size_t size, std::chrono::milliseconds timeout) override {
        // One deadline covers the whole call, not each chunk: a 100 ms timeout bounds all the
        // waits together.
        const auto deadline = Clock::now() + timeout;
        while (size > 0) {
            // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of a SIGPIPE that
            // would end the process.
            const ssize_t n = ::send(fd_.get(), data, size, MSG_NOSIGNAL);
            if (n > 0) {
                data += n;
                size -= static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // The socket is non-blocking, so a full send buffer waits for POLLOUT until the
            // deadline, then sending resumes where it stopped.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (const NetResult r = WaitFor(fd_.get(), POLLOUT, deadline); r != NetResult::kOk) return r;
                continue;
            }
            return errno == EPIPE || errno == ECONNRESET ? NetResult::kClosed : NetResult::kError;
        }
        return NetResult::kOk;
    }

    NetResult ReceiveExactly(std::uint8_t* data, std::size_t size, std::chrono::milliseconds timeout) override {
        const auto deadline = Clock::now() + timeout;
        while (size > 0) {
            const ssize_t n = ::recv(fd_.get(), data, size, 0);
            if (n > 0) {
                data += n;
                size -= static_cast<std::size_t>(n);
                continue;
            }
            // Zero from recv is an orderly close; bytes already stored in data stay there, but the
            // call reports kClosed.
            if (n == 0) return NetResult::kClosed;
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (const NetResult r = WaitFor(fd_.get(), POLLIN, deadline); r != NetResult::kOk) return r;
                continue;
            }
            return errno == ECONNRESET ? NetResult::kClosed : NetResult::kError;
        }
        return NetResult::kOk;
    }

    // Never waits: with nothing pending it returns kOk and size 0, and only size tells that apart
    // from data.
    NetResult ReceiveAvailable(std::uint8_t* data, std::size_t capacity, std::size_t& size) override {
        size = 0;
        while (true) {
            const ssize_t n = ::recv(fd_.get(), data, capacity, MSG_DONTWAIT);
            if (n > 0) {
                size = static_cast<std::size_t>(n);
                return NetResult::kOk;
            }
            if (n == 0) return NetResult::kClosed;
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return NetResult::kOk;
            return errno == ECONNRESET ? NetResult::kClosed : NetResult::kError;
        }
    }

private:
    Fd fd_;
};

class PosixDatagram final : public DatagramSocket {
public:
    explicit PosixDatagram(int fd) : fd_(fd) {}

    NetResult SendTo(const std::uint8_t* data, std::size_t size, const NetEndpoint& to) override {
        sockaddr_storage address{};
        socklen_t length = 0;
        std::string error;
        if (!Resolve(to, SOCK_DGRAM, address, length, error)) return NetResult::kError;
        // The address is resolved again on every send, and a datagram sent short counts as an
        // error.
        const ssize_t n = ::sendto(fd_.get(), data, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address), length);
        return n == static_cast<ssize_t>(size) ? NetResult::kOk : NetResult::kError;
    }

    NetResult ReceiveFrom(std::uint8_t* data, std::size_t capacity, std::size_t& size, NetEndpoint& from,
                          std::chrono::milliseconds timeout) override {
        const auto deadline = Clock::now() + timeout;
        while (true) {
            sockaddr_storage address{};
            socklen_t length = sizeof address;
            const ssize_t n =
                ::recvfrom(fd_.get(), data, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&address), &length);
            if (n >= 0) {
                size = static_cast<std::size_t>(n) < capacity ? static_cast<std::size_t>(n) : capacity;
                from = EndpointOf(address);
                return NetResult::kOk;
            }
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return NetResult::kError;
            if (const NetResult r = WaitFor(fd_.get(), POLLIN, deadline); r != NetResult::kOk) return r;
        }
    }

private:
    Fd fd_;
};

}  // namespace

std::unique_ptr<StreamConnection> PosixDacNetwork::Connect(const NetEndpoint& to, std::chrono::milliseconds timeout,
                                                           std::string& error) {
    sockaddr_storage address{};
    socklen_t length = 0;
    if (!Resolve(to, SOCK_STREAM, address, length, error)) return nullptr;
    // The socket is non-blocking from the start so that connect can be bounded by the timeout;
    // CLOEXEC keeps it out of child processes.
    Fd fd(::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    // Commands are small and every one waits for its reply: no batching.
    const int one = 1;
    ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), length) != 0) {
        if (errno != EINPROGRESS) {
            error = std::strerror(errno);
            return nullptr;
        }
        // A non-blocking connect has finished once the socket turns writable, and SO_ERROR then
        // holds its outcome, with 0 meaning success.
        const NetResult r = WaitFor(fd.get(), POLLOUT, Clock::now() + timeout);
        if (r == NetResult::kTimeout) {
            error = "no answer";
            return nullptr;
        }
        int soError = 0;
        socklen_t soLength = sizeof soError;
        ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &soError, &soLength);
        if (r != NetResult::kOk || soError != 0) {
            // EIO is reported when poll failed but SO_ERROR holds no error.
            error = std::strerror(soError != 0 ? soError : EIO);
            return nullptr;
        }
    }
    return std::make_unique<PosixStream>(fd.release());
}

std::unique_ptr<DatagramSocket> PosixDacNetwork::OpenDatagram(const NetEndpoint& local, std::string& error) {
    sockaddr_storage address{};
    socklen_t length = 0;
    if (!Resolve(local, SOCK_DGRAM, address, length, error)) return nullptr;
    Fd fd(::socket(address.ss_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    const int one = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::setsockopt(fd.get(), SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), length) != 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<PosixDatagram>(fd.release());
}

void PosixDacNetwork::NameThread(const std::string& name) {
    // The kernel keeps 15 characters.
    ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
}

bool PosixDacNetwork::RaiseThreadPriority(std::string& error) {
    sched_param param{};
    // On Linux the lowest SCHED_FIFO priority is 1, which gives 11. pthread functions return the
    // error number instead of setting errno, hence strerror(rc).
    param.sched_priority = sched_get_priority_min(SCHED_FIFO) + 10;
    const int rc = ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &param);
    if (rc != 0) {
        error = std::strerror(rc);
        return false;
    }
    return true;
}

}  // namespace vyr
