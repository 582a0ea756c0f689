// What an Ether Dream (or anything pretending to be one) sends: the status
// broadcast and replies, decoded on their own and fed as a whole reply stream
// to the real sender. Whatever comes, nothing crashes, hangs or reads out of
// bounds, and what decodes encodes back to the same bytes.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "netdac_harness.h"
#include "platform/dac_network.h"
#include "render/device_netdac.h"
#include "render/etherdream_protocol.h"
#include "render/etherdream_sender.h"

namespace {

using namespace vyr;

// A connection whose replies are the fuzzer's bytes; then it is closed.
class FuzzConnection final : public StreamConnection {
public:
    FuzzConnection(const std::uint8_t* data, std::size_t size, std::atomic<bool>& done)
        : bytes_(data, data + size), done_(done) {}
    ~FuzzConnection() override { done_ = true; }
    NetResult SendAll(const std::uint8_t*, std::size_t, std::chrono::milliseconds) override { return NetResult::kOk; }
    NetResult ReceiveExactly(std::uint8_t* data, std::size_t size, std::chrono::milliseconds) override {
        if (bytes_.size() - at_ < size) {
            done_ = true;
            return NetResult::kClosed;
        }
        std::memcpy(data, bytes_.data() + at_, size);
        at_ += size;
        return NetResult::kOk;
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;
    std::atomic<bool>& done_;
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

    std::atomic<bool> done{false};
    fuzz::OneShotNetwork network(std::make_unique<FuzzConnection>(data, size, done));
    EtherDreamSenderFactory senders(network, EtherDreamTarget{NetEndpoint{"127.0.0.1", 7765}}, "fuzz",
                                    std::chrono::milliseconds(5));
    Device_NetDac device(kDeviceEtherDream, 100000, "fuzz", senders);
    device.SetOutputRate(100000);
    fuzz::PlayOneFrame(device, 64, ColourBytes{255, 0, 0, 255}, done);
    return 0;
}
