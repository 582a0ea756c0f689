/*
 * Runs an OSC server on a UDP socket bound to one literal address. A receiving thread polls that
 * socket together with an eventfd, decodes each packet with liblo into the inbox of a shared
 * Target, and posts a task to the user-interface thread whenever the inbox asks to be taken. Open
 * has to succeed before Send or Close do anything. Close wakes and joins the thread before it
 * marks the Target inactive, and Send writes its encoded replies out of the same socket without
 * waiting.
 */
#include "platform/liblo/osc_service_liblo.h"

#include <arpa/inet.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vyr {

namespace {

// The largest datagram UDP carries; anything larger never arrives whole.
constexpr std::size_t kMaxDatagram = 65536;

// IPv4 is tried first, then IPv6, and "localhost" is the only name accepted, mapped to 127.0.0.1.
// Any other host name fails. `length` is set to the size of whichever family matched.
bool ToSocketAddress(const std::string& host, int port, sockaddr_storage& address, socklen_t& length) {
    std::memset(&address, 0, sizeof address);
    const std::string literal = host == "localhost" ? "127.0.0.1" : host;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    if (::inet_pton(AF_INET, literal.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        length = sizeof(sockaddr_in);
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    if (::inet_pton(AF_INET6, literal.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        length = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

// A family other than IPv4 or IPv6 yields an empty endpoint with port 0.
OscEndpoint FromSocketAddress(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        return OscEndpoint{text, ntohs(v4->sin_port)};
    }
    if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        return OscEndpoint{text, ntohs(v6->sin6_port)};
    }
    return {};
}

// Fails only when liblo cannot deserialise the span. The loop stops at argc or at the end of the
// type string, whichever comes first. Types not listed below are still appended, with their
// default number and text.
bool Decode(const OscSpan& span, OscMessage& out) {
    int result = 0;
    lo_message message = lo_message_deserialise(const_cast<std::uint8_t*>(span.data), span.size, &result);
    if (message == nullptr) return false;
    const char* path = lo_get_path(const_cast<std::uint8_t*>(span.data), static_cast<ssize_t>(span.size));
    out.address = path != nullptr ? path : "";
    const char* types = lo_message_get_types(message);
    lo_arg** argv = lo_message_get_argv(message);
    const int argc = lo_message_get_argc(message);
    for (int i = 0; i < argc && types != nullptr && types[i] != '\0'; ++i) {
        OscArgument argument;
        argument.type = types[i];
        // liblo's arguments point into the message at 4-byte steps, short of
        // the union's own alignment: each value is copied out, not read in place.
        const auto* raw = reinterpret_cast<const unsigned char*>(argv[i]);
        auto read = [raw](auto value) {
            std::memcpy(&value, raw, sizeof value);
            return value;
        };
        switch (types[i]) {
            case LO_INT32: argument.number = read(std::int32_t{}); break;
            case LO_FLOAT: argument.number = read(float{}); break;
            case LO_DOUBLE: argument.number = read(double{}); break;
            case LO_INT64: argument.number = static_cast<double>(read(std::int64_t{})); break;
            // Going through unsigned char makes byte 0xFF read as 255, not -1.
            case LO_CHAR: argument.number = static_cast<unsigned char>(read(char{})); break;
            case LO_TRUE: argument.number = 1.0; break;
            case LO_FALSE: argument.number = 0.0; break;
            case LO_STRING:
            case LO_SYMBOL: argument.text = reinterpret_cast<const char*>(raw); break;
            default: break;
        }
        out.arguments.push_back(std::move(argument));
    }
    lo_message_free(message);
    return true;
}

}  // namespace

// Decoding stops at the first span that fails. If the split or any decode fails, no message
// reaches the inbox and one malformed packet is counted.
bool LibloOscService::TakePacket(const std::uint8_t* data, std::size_t size, const OscEndpoint& from,
                                 OscInbox& inbox) {
    std::vector<OscSpan> spans;
    std::vector<OscMessage> messages;
    bool ok = SplitOscPacket(data, size, spans);
    for (const OscSpan& span : spans) {
        if (!ok) break;
        OscMessage message;
        ok = Decode(span, message);
        messages.push_back(std::move(message));
    }
    if (!ok) return inbox.CountMalformed();
    bool wake = false;
    // `|| wake` comes last so that Push runs for every message; with `wake ||` first,
    // short-circuiting would skip the rest once one push asked to wake.
    for (OscMessage& message : messages) wake = inbox.Push(OscReceived{std::move(message), from}) || wake;
    return wake;
}

std::string LibloOscService::Open(const std::string& bindAddress, int port, OscBatchHandler handler) {
    // A second Open is refused rather than leaking the first socket.
    if (fd_ >= 0) return "already open";
    sockaddr_storage address;
    socklen_t length = 0;
    if (port < 0 || port > 65535 || !ToSocketAddress(bindAddress, port, address, length)) {
        return "not an IP address: " + bindAddress;
    }
    // The socket is non-blocking, so the receive loop's recvfrom ends with an error once the queue
    // is empty, instead of waiting.
    const int fd = ::socket(address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return std::strerror(errno);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        const std::string error = std::strerror(errno);
        ::close(fd);
        return error;
    }
    // getsockname reports the port actually bound, so a request for port 0 leaves port_ holding
    // the port the system chose.
    sockaddr_storage bound;
    socklen_t boundLength = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        const std::string error = std::strerror(errno);
        ::close(fd);
        return error;
    }
    // Members are set only after every resource has been obtained; each failure path above closes
    // what it opened.
    fd_ = fd;
    wakeFd_ = wakeFd;
    family_ = address.ss_family;
    port_ = FromSocketAddress(bound).port;
    target_ = std::make_shared<Target>();
    target_->handler = std::move(handler);
    // The thread holds its own reference to the Target, so the Target outlives Close's reset for
    // as long as the thread or a posted task still uses it.
    receiver_ = std::thread([this, target = target_] { Receive(target); });
    return {};
}

void LibloOscService::Close() {
    if (fd_ < 0) return;
    // The eventfd write makes the thread's poll return. Joining before the descriptors are closed
    // keeps the thread from ever using a closed or reused descriptor.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
    if (receiver_.joinable()) receiver_.join();
    // Batches already posted find their target inactive and do nothing.
    target_->active = false;
    target_.reset();
    ::close(fd_);
    ::close(wakeFd_);
    fd_ = wakeFd_ = -1;
    port_ = 0;
}

void LibloOscService::Receive(std::shared_ptr<Target> target) {
    std::vector<std::uint8_t> buffer(kMaxDatagram);
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Any event on the wake descriptor ends the thread, even with datagrams still queued.
        if (fds[1].revents != 0) return;
        // Everything waiting, then back to the wait.
        for (;;) {
            sockaddr_storage from;
            socklen_t fromLength = sizeof from;
            // MSG_TRUNC makes recvfrom return the datagram's full length, so a datagram longer
            // than the buffer shows up as got > buffer.size() and is counted as malformed.
            const ssize_t got = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_TRUNC,
                                           reinterpret_cast<sockaddr*>(&from), &fromLength);
            // EAGAIN, meaning the queue is drained, ends the inner loop and returns to poll.
            if (got < 0) break;
            const OscEndpoint sender = FromSocketAddress(from);
            const bool wake = static_cast<std::size_t>(got) > buffer.size()
                                  ? target->inbox.CountMalformed()
                                  : TakePacket(buffer.data(), static_cast<std::size_t>(got), sender, target->inbox);
            if (wake) {
                // Take hands the handler everything queued so far as one batch. The active check
                // runs on the user-interface thread, where Close clears it.
                host_.PostToUiThread([target] {
                    if (target->active) target->handler(target->inbox.Take());
                });
            }
        }
    }
}

bool LibloOscService::Send(const OscEndpoint& to, const OscMessage& message) {
    if (fd_ < 0) return false;
    sockaddr_storage address;
    socklen_t length = 0;
    // The destination must be the socket's own family; an IPv4 socket cannot reach an IPv6
    // literal.
    if (!ToSocketAddress(to.host, to.port, address, length) || address.ss_family != family_) return false;
    lo_message out = lo_message_new();
    if (out == nullptr) return false;
    for (const OscArgument& argument : message.arguments) {
        // Only 'i', 'f' and 's' are encoded; other arguments are left out. The int32 cast
        // truncates, so 3.9 goes out as 3.
        switch (argument.type) {
            case 'i': lo_message_add_int32(out, static_cast<std::int32_t>(argument.number)); break;
            case 'f': lo_message_add_float(out, static_cast<float>(argument.number)); break;
            case 's': lo_message_add_string(out, argument.text.c_str()); break;
            default: break;
        }
    }
    std::size_t size = 0;
    // liblo allocates the encoded bytes; they are released with std::free once sent.
    void* bytes = lo_message_serialise(out, message.address.c_str(), nullptr, &size);
    lo_message_free(out);
    if (bytes == nullptr) return false;
    const ssize_t sent = ::sendto(fd_, bytes, size, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&address), length);
    std::free(bytes);
    // True only when the whole datagram left at once. A full send buffer makes the non-blocking
    // sendto fail, and then Send returns false.
    return sent == static_cast<ssize_t>(size);
}

}  // namespace vyr
