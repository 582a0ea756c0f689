#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/host.h"
#include "platform/osc_service.h"
#include "remote/show_control_inbox.h"

namespace vyr {

// The OSC server on a UDP socket of its own, bound to the configured address
// only (liblo's server binds every interface, which would expose the player to
// the network), with liblo decoding and encoding the messages. A receiving
// thread waits with poll() on the socket and on an eventfd that wakes it to
// stop; what it decodes goes through a bounded inbox and one posted task per
// batch to the user-interface thread. Feedback goes out from the same socket,
// without waiting.
class LibloOscService final : public OscService {
public:
    explicit LibloOscService(Host& host) : host_(host) {}
    ~LibloOscService() override { Close(); }
    LibloOscService(const LibloOscService&) = delete;
    LibloOscService& operator=(const LibloOscService&) = delete;

    std::string Open(const std::string& bindAddress, int port, OscBatchHandler handler) override;
    void Close() override;
    bool IsOpen() const override { return fd_ >= 0; }
    int Port() const override { return port_; }
    bool Send(const OscEndpoint& to, const OscMessage& message) override;

    // Decodes one packet into `inbox` (all of its messages, or none and one
    // malformed count); true when the user-interface thread must be asked to
    // take. Shared with the fuzzer.
    static bool TakePacket(const std::uint8_t* data, std::size_t size, const OscEndpoint& from, OscInbox& inbox);

private:
    struct Target {
        OscBatchHandler handler;
        OscInbox inbox;
        bool active = true;  // user-interface thread only
    };
    void Receive(std::shared_ptr<Target> target);

    Host& host_;
    int fd_ = -1;
    int wakeFd_ = -1;
    int family_ = 0;
    int port_ = 0;
    std::thread receiver_;
    std::shared_ptr<Target> target_;
};

}  // namespace vyr
