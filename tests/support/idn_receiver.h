#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "render/idn_protocol.h"
#include "support/loopback_server.h"

namespace vyr::test {

// An IDN unit on 127.0.0.1 for tests: answers scans and service map
// requests, acknowledges realtime messages that ask for it, opens a channel
// only on a configuration with the routing flag, checks that the packet
// sequence rises by one, reassembles fragmented frames (a sequel's timestamp
// must be its predecessor's plus one) and records every whole frame.
class IdnReceiver {
public:
    enum class Mode {
        kUnit,      // as above
        kOccupied,  // another client has it: acknowledges with "occupied"
        kGarbage,   // answers acknowledgement requests with bytes no unit sends
    };

    struct Frame {
        std::vector<idn::Sample> samples;
        std::uint32_t duration = 0;
        std::uint32_t timestamp = 0;
    };

    struct Stats {
        std::uint64_t frames = 0;
        std::uint64_t acknowledgementRequests = 0;
        std::uint64_t sequenceErrors = 0;
        std::uint64_t badMessages = 0;       // would not decode, or mode/tags not as configured
        std::uint64_t closedChannelMessages = 0;
        std::uint64_t fragmentErrors = 0;
        std::uint64_t channelOpens = 0;
        std::uint64_t channelCloses = 0;
        std::uint64_t sessionCloses = 0;
        bool channelOpen = false;
        std::uint8_t serviceMode = 0;
        std::vector<std::uint16_t> tags;
    };

    explicit IdnReceiver(Mode mode = Mode::kUnit, std::uint16_t port = 0);
    ~IdnReceiver();
    IdnReceiver(const IdnReceiver&) = delete;
    IdnReceiver& operator=(const IdnReceiver&) = delete;

    std::uint16_t Port() const { return port_; }
    Stats GetStats();
    std::vector<Frame> Frames();
    bool WaitFor(const std::function<bool(const Stats&)>& condition, std::chrono::milliseconds timeout);

    // The unit goes away, and comes back (freshly started) on the same port.
    void Kill();
    void Restart();

private:
    void Start();
    void Run();
    void Handle(const std::uint8_t* data, std::size_t size, const void* from, unsigned fromLength);
    void Channel(const idn::ChannelMessage& message);

    Mode mode_;
    std::uint16_t port_ = 0;
    int fd_ = -1;
    ServerThread thread_;

    std::mutex mutex_;
    Stats stats_;
    std::vector<Frame> frames_;
    bool haveSequence_ = false;
    std::uint16_t lastSequence_ = 0;
    // A frame being put together from fragments.
    bool assembling_ = false;
    Frame partial_;
    std::vector<std::uint8_t> partialBytes_;
    std::uint32_t lastFragmentTimestamp_ = 0;
};

}  // namespace vyr::test
