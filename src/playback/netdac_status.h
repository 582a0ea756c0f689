#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/host.h"
#include "render/device_setup.h"

namespace vyr {

// The network DACs on the status bar, refreshed with the rate pane: pane 5
// shows how many of them stream ("DAC: 2/2", "DAC: 1/2 (lost 10.0.0.7)"),
// and the rate pane shows the points actually streamed per second rather
// than the points drawn. Without a network DAC nothing is shown or changed.
class NetDacStatus {
public:
    static constexpr int kPane = 6;
    static constexpr int kRatePane = 2;

    NetDacStatus(Host& host, const DeviceSlots& devices) : host_(host), devices_(devices) {}

    // Every POINTS_PER_SECOND_TIMER period (`periodMs`), after the rate pane was set.
    void Refresh(int periodMs);

    // "10.0.0.7" from "etherdream:10.0.0.7:7765", "::1" from "idn:[::1]:7255/2".
    static std::string HostOf(const std::string& name);

private:
    Host& host_;
    const DeviceSlots& devices_;
    std::array<std::uint64_t, DeviceSlots::kSlotCount> lastSent_{};
    bool shown_ = false;
};

}  // namespace vyr
