#pragma once

#include <arpa/inet.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vyr::test {

// A UDP socket of the test's own on 127.0.0.1, standing for a control surface:
// sends raw packets and liblo-encoded messages, and decodes what comes back.
class OscSurface {
public:
    OscSurface() {
        // Port zero in the address below lets the kernel choose a free port; getsockname then
        // reads the chosen one back into port_.
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
    }
    ~OscSurface() { ::close(fd_); }
    int Port() const { return port_; }

    bool SendTo(int port, const void* data, std::size_t size) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        // Only a send of the whole datagram counts as success; a short or failed send returns
        // false.
        return ::sendto(fd_, data, size, 0, reinterpret_cast<sockaddr*>(&a), sizeof a) == static_cast<ssize_t>(size);
    }
    bool SendMessage(int port, lo_message m, const char* path) {
        std::size_t size = 0;
        void* bytes = lo_message_serialise(m, path, nullptr, &size);
        const bool ok = SendTo(port, bytes, size);
        std::free(bytes);
        // The message is freed whether or not the send worked, so the caller must not use `m`
        // afterwards.
        lo_message_free(m);
        return ok;
    }
    // The next datagram within `waitMs`, decoded; false when none came.
    bool Receive(std::string& path, std::vector<int>& numbers, std::string& text, int& fromPort, int waitMs = 1000) {
        pollfd p{fd_, POLLIN, 0};
        // A timeout (0) and a poll error (-1) both return false, and the outputs stay untouched.
        if (::poll(&p, 1, waitMs) != 1) return false;
        std::vector<char> buffer(4096);
        sockaddr_in from{};
        socklen_t n = sizeof from;
        const ssize_t got = ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &n);
        if (got <= 0) return false;
        // Set before decoding, so it changes even when the datagram turns out not to be a message
        // and false is returned.
        fromPort = ntohs(from.sin_port);
        int result = 0;
        lo_message m = lo_message_deserialise(buffer.data(), static_cast<std::size_t>(got), &result);
        if (m == nullptr) return false;
        path = lo_get_path(buffer.data(), got);
        const char* types = lo_message_get_types(m);
        lo_arg** argv = lo_message_get_argv(m);
        // Only the numbers are cleared. `text` keeps its earlier value when no 's' argument
        // arrives, and of several strings the last one wins.
        numbers.clear();
        for (int i = 0; types[i] != '\0'; ++i) {
            // liblo's arguments sit at 4-byte steps: copied out, not read through its union.
            const auto* raw = reinterpret_cast<const char*>(argv[i]);
            if (types[i] == 'i') {
                std::int32_t v = 0;
                std::memcpy(&v, raw, sizeof v);
                numbers.push_back(v);
            }
            if (types[i] == 's') text = raw;
        }
        lo_message_free(m);
        return true;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace vyr::test
