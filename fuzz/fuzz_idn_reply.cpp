// What an IDN unit (or anything on its port) sends back: scan replies,
// service maps and acknowledgements decoded on their own, channel messages
// decoded as the test unit does, and the same bytes fed as datagrams to the
// real sender. Nothing crashes, hangs or reads out of bounds.

#include <algorithm>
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
#include "render/idn_protocol.h"
#include "render/idn_sender.h"

namespace {

using namespace vyr;

constexpr std::uint16_t kUnitPort = 7255;

// The fuzzer's bytes as datagrams: each a length byte and that many bytes.
class FuzzSocket final : public DatagramSocket {
public:
    FuzzSocket(const std::uint8_t* data, std::size_t size, std::atomic<bool>& done)
        : bytes_(data, data + size), done_(done) {}
    ~FuzzSocket() override { done_ = true; }
    NetResult SendTo(const std::uint8_t*, std::size_t, const NetEndpoint&) override { return NetResult::kOk; }
    NetResult ReceiveFrom(std::uint8_t* data, std::size_t capacity, std::size_t& size, NetEndpoint& from,
                          std::chrono::milliseconds) override {
        if (at_ >= bytes_.size()) {
            done_ = true;
            return NetResult::kTimeout;
        }
        const std::size_t n = std::min({static_cast<std::size_t>(bytes_[at_]), bytes_.size() - at_ - 1, capacity});
        std::memcpy(data, bytes_.data() + at_ + 1, n);
        at_ += 1 + n;
        size = n;
        from = NetEndpoint{"127.0.0.1", kUnitPort};
        return NetResult::kOk;
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;
    std::atomic<bool>& done_;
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

    std::atomic<bool> done{false};
    fuzz::OneShotNetwork network(std::make_unique<FuzzSocket>(data, size, done));
    IdnSenderFactory senders(network, IdnTarget{NetEndpoint{"127.0.0.1", kUnitPort}, 0}, "fuzz");
    Device_NetDac device(kDeviceIdn, 100000, "fuzz", senders);
    fuzz::PlayOneFrame(device, 300, ColourBytes{0, 255, 0, 255}, done);
    return 0;
}
