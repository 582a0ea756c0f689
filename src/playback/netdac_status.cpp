/*
 * Shows the network DACs on the status bar. Refresh walks the device slots, counts the network
 * DACs and how many are connected, and lists the hosts of those that are not. It adds up the
 * points each one has sent since the previous call, using per-slot counters kept in lastSent_, and
 * turns that into a rate over the period. HostOf cuts the host out of a device name.
 */
#include "playback/netdac_status.h"

#include "playback/main_loop.h"
#include "render/device_netdac.h"
#include "render/netdac_setup.h"

namespace vyr {

// Everything after the first colon is kept, or the whole name if it has none. A bracketed host
// returns what is inside the brackets, or everything after '[' if there is no ']'. Otherwise the
// host runs up to the next ':' or '/'.
std::string NetDacStatus::HostOf(const std::string& name) {
    const std::size_t colon = name.find(':');
    std::string rest = colon == std::string::npos ? name : name.substr(colon + 1);
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        return close == std::string::npos ? rest.substr(1) : rest.substr(1, close - 1);
    }
    return rest.substr(0, rest.find_first_of(":/"));
}

void NetDacStatus::Refresh(int periodMs) {
    int total = 0;
    int streaming = 0;
    std::string lost;
    std::uint64_t streamed = 0;
    for (std::size_t n = 0; n < devices_.slots.size(); ++n) {
        const Device_NetDac* dac = AsNetDac(devices_.slots[n].get());
        if (dac == nullptr) continue;
        ++total;
        const std::uint64_t sent = dac->Counters().pointsSent.load(std::memory_order_relaxed);
        // The counter of every network DAC is updated, whether it is connected or not.
        streamed += sent - lastSent_[n];
        lastSent_[n] = sent;
        if (dac->Counters().connected.load(std::memory_order_acquire)) {
            ++streaming;
        } else {
            lost += (lost.empty() ? "" : ", ") + HostOf(dac->Name());
        }
    }
    if (total == 0) {
        // The pane is cleared only once, when the last network DAC is gone.
        if (shown_) host_.SetStatusPane(kPane, "");
        shown_ = false;
        return;
    }
    shown_ = true;
    std::string text = "DAC: " + std::to_string(streaming) + "/" + std::to_string(total);
    if (!lost.empty()) text += " (lost " + lost + ")";
    host_.SetStatusPane(kPane, text);
    if (periodMs > 0) {
        // For example, 250 points sent in a 500 ms period show as 250 * 1000 / 500 = 500 per
        // second. A period of 0 or less leaves the rate pane as it was.
        host_.SetStatusPane(kRatePane, PpsText(static_cast<std::int64_t>(streamed * 1000 / static_cast<std::uint64_t>(periodMs))));
    }
}

}  // namespace vyr
