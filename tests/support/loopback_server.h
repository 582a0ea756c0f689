#pragma once

// What the test DACs share: a socket on 127.0.0.1 served by a thread of its
// own that a pipe wakes for its end, and a bounded wait on their counters.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace vyr::test {

// A socket of `type` bound to 127.0.0.1:`port` (0: a free port, which
// `port` then holds); a stream socket also listens. Throws `failure` when
// the address cannot be had.
inline int BindLoopback(int type, std::uint16_t& port, const std::string& failure) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (type == SOCK_STREAM && ::listen(fd, 4) != 0)) {
        ::close(fd);
        throw std::runtime_error(failure);
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// The thread of a test DAC. Its loop polls WakeFd() beside its sockets and
// returns once that becomes readable.
class ServerThread {
public:
    ServerThread() = default;
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;
    ~ServerThread() { Stop(); }

    void Start(std::function<void()> run) {
        if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe");
        thread_ = std::thread(std::move(run));
    }
    // Wakes the loop, waits for its end and closes the pipe.
    void Stop() {
        if (thread_.joinable()) {
            const char stop = 's';
            (void)!::write(wake_[1], &stop, 1);
            thread_.join();
        }
        for (int& fd : wake_) {
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
    }
    int WakeFd() const { return wake_[0]; }

private:
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

// Polls `stats()` every 5 ms until `condition` holds of it (true) or
// `timeout` has passed (false).
template <typename Stats>
bool PollUntil(const std::function<Stats()>& stats, const std::function<bool(const Stats&)>& condition,
               std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (condition(stats())) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace vyr::test
