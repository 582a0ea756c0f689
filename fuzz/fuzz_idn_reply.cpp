// What an IDN unit (or anything on its port) sends back: scan replies,
// service maps and acknowledgements decoded on their own, channel messages
// decoded as the test unit does, and the same bytes fed as datagrams to the
// sender's logic (on this thread, in a time of the harness's own, so that an
// input takes microseconds). Nothing crashes, hangs or reads out of bounds.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "netdac_frame_fuzz.h"
#include "platform/dac_network.h"
#include "platform/null/dac_network_null.h"
#include "render/idn_protocol.h"
#include "render/idn_sender.h"

namespace {

using namespace vyr;

constexpr std::uint16_t kUnitPort = 7255;

// Time that moves on by a configuration interval at every look, so that
// acknowledgements are asked for and missed answers noticed at once.
class FuzzTime final : public SenderTime {
public:
    std::chrono::steady_clock::time_point Now() override { return now_ += IdnSender::kConfigInterval; }
    void Pause(std::chrono::duration<double>) override {}

private:
    std::chrono::steady_clock::time_point now_{};
};

// The fuzzer's bytes as datagrams: each a length byte and that many bytes,
// one per look; when they are used up, the sender is stopped.
class FuzzSocket final : public DatagramSocket {
public:
    FuzzSocket(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    NetResult SendTo(const std::uint8_t*, std::size_t, const NetEndpoint&) override { return NetResult::kOk; }
    NetResult ReceiveFrom(std::uint8_t* data, std::size_t capacity, std::size_t& size, NetEndpoint& from,
                          std::chrono::milliseconds) override {
        if (at_ >= size_) {
            if (sender != nullptr) sender->Stop();
            return NetResult::kTimeout;
        }
        // One datagram per look, so that the sender's own steps come between.
        if ((gap_ = !gap_)) return NetResult::kTimeout;
        const std::size_t n = std::min({static_cast<std::size_t>(data_[at_]), size_ - at_ - 1, capacity});
        std::memcpy(data, data_ + at_ + 1, n);
        at_ += 1 + n;
        size = n;
        from = NetEndpoint{"127.0.0.1", kUnitPort};
        return NetResult::kOk;
    }
    IdnSender* sender = nullptr;

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool gap_ = false;
};

void Decode(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto scan = idn::DecodeScanReply(bytes)) {
        if (scan->unitId.size() > 15 || scan->hostName.size() > 20) std::abort();
    }
    if (const auto map = idn::DecodeServiceMap(bytes)) {
        if (map->relays.size() > 255 || map->services.size() > 255) std::abort();
    }
    (void)idn::DecodeAcknowledgement(bytes);
    if (const auto message = idn::DecodeChannelMessage(bytes)) {
        for (std::size_t at = 0; at + idn::kSampleSize <= message->data.size(); at += idn::kSampleSize) {
            if (!idn::DecodeSample(std::span(message->data).subspan(at))) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Decode(data, size);
    if (size > 4096) return 0;

    // The sender's logic on this thread, with a frame to stream, until the
    // datagrams are used up or the unit is given up.
    NullDacNetwork network;
    FrameMailbox mailbox;
    NetDacCounters counters;
    HandOverFuzzFrame(mailbox, 300);
    FuzzTime time;
    IdnSender sender(IdnTarget{NetEndpoint{"127.0.0.1", kUnitPort}, 0}, "fuzz", mailbox, counters, 100000, network,
                     time);
    FuzzSocket socket(data, size);
    socket.sender = &sender;
    sender.SessionOn(socket);
    return 0;
}
