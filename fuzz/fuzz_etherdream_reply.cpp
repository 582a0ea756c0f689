// What an Ether Dream (or anything pretending to be one) sends: the status
// broadcast and replies, decoded on their own and fed as a whole reply stream
// to the sender's logic (on this thread, in a time of the harness's own, so
// that an input takes microseconds, not the DAC's real time). Whatever comes,
// nothing crashes, hangs or reads out of bounds, and what decodes encodes
// back to the same bytes.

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
#include "render/etherdream_protocol.h"
#include "render/etherdream_sender.h"
#include "render/netdac_frame.h"

namespace {

using namespace vyr;

// A connection whose replies are the fuzzer's bytes; then it is closed.
class FuzzConnection final : public StreamConnection {
public:
    FuzzConnection(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    NetResult SendAll(const std::uint8_t*, std::size_t, std::chrono::milliseconds) override { return NetResult::kOk; }
    NetResult ReceiveExactly(std::uint8_t* data, std::size_t size, std::chrono::milliseconds) override {
        if (size_ - at_ < size) return NetResult::kClosed;
        std::memcpy(data, data_ + at_, size);
        at_ += size;
        return NetResult::kOk;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Time that passes only when the sender pauses, and then a great deal of it
// (whatever the replies claim, the buffer has drained by the next look); a
// sender that keeps pausing without asking anything is stopped.
class FuzzTime final : public SenderTime {
public:
    std::chrono::steady_clock::time_point Now() override { return now_; }
    void Pause(std::chrono::duration<double>) override {
        now_ += std::chrono::seconds(1000);
        if (++pauses_ == kMostPauses && sender != nullptr) sender->Stop();
    }
    EtherDreamSender* sender = nullptr;

private:
    static constexpr int kMostPauses = 64;
    std::chrono::steady_clock::time_point now_{};
    int pauses_ = 0;
};

void CheckRoundTrip(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto reply = etherdream::DecodeReply(bytes)) {
        std::vector<std::uint8_t> again;
        etherdream::EncodeReply(*reply, again);
        if (std::memcmp(again.data(), data, etherdream::kReplySize) != 0) std::abort();
    }
    if (const auto broadcast = etherdream::DecodeBroadcast(bytes)) {
        std::vector<std::uint8_t> again;
        etherdream::EncodeBroadcast(*broadcast, again);
        if (std::memcmp(again.data(), data, etherdream::kBroadcastSize) != 0) std::abort();
        if (broadcast->bufferCapacity == 0 || broadcast->maxPointRate == 0) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckRoundTrip(data, size);
    if (size > 22 * 64) return 0;  // a long exchange teaches nothing more

    // The sender's logic on this thread, from the DAC's greeting to the end
    // of the replies, with a frame to stream.
    NullDacNetwork network;
    FrameMailbox mailbox;
    NetDacCounters counters;
    HandOverFuzzFrame(mailbox, 64);
    FuzzTime time;
    EtherDreamSender sender(EtherDreamTarget{NetEndpoint{"127.0.0.1", 7765}}, "fuzz", mailbox, counters,
                            std::chrono::milliseconds(5), 100000, network, time);
    time.sender = &sender;
    FuzzConnection connection(data, size);
    sender.StreamOn(connection);
    return 0;
}
