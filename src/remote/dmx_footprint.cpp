/*
 * Reads the player's eight DMX channels from a frame with FootprintOf, and turns their changes
 * into actions with DmxChangeFilter::Take, which compares each frame with the values of the frame
 * before.
 */
#include "remote/dmx_footprint.h"

namespace vyr {

std::optional<DmxFootprintValues> FootprintOf(const std::uint8_t* data, std::size_t size, int startChannel) {
    if (startChannel < kDmxFirstStartChannel || startChannel > kDmxLastStartChannel) return std::nullopt;
    DmxFootprintValues values{};
    // Start channel 1 maps to data[0]. For example, start channel 505 reads data[504] to
    // data[511].
    const std::size_t first = static_cast<std::size_t>(startChannel - 1);
    for (std::size_t i = 0; i < kDmxFootprint; ++i) {
        const std::size_t at = first + i;
        values[i] = (data != nullptr && at < size) ? data[at] : 0;
    }
    return values;
}

DmxActions DmxChangeFilter::Take(const DmxFootprintValues& values) {
    DmxActions actions;
    auto changed = [&](std::size_t channel) { return values[channel] != last_[channel]; };
    // A change to an out-of-range page or cue, such as 0, is still stored in last_ but does
    // nothing, so a later return to a valid value acts again.
    if (changed(kDmxPage) && values[kDmxPage] >= 1 && values[kDmxPage] <= 12) actions.page = values[kDmxPage];
    if (changed(kDmxCue) && values[kDmxCue] >= 1 && values[kDmxCue] <= 48) actions.cue = values[kDmxCue];
    if (changed(kDmxDimmer)) actions.dimmer = static_cast<float>(values[kDmxDimmer]) / 255.0f;
    // Enable acts only when the value crosses 128. For example, 200 then 150 does nothing, and 200
    // then 100 disables output.
    if (changed(kDmxEnable) && (values[kDmxEnable] >= 128) != (last_[kDmxEnable] >= 128)) {
        actions.enabled = values[kDmxEnable] >= 128;
    }
    if (changed(kDmxSpeed)) actions.speed = values[kDmxSpeed];
    // Every value is stored, including those that caused no action.
    last_ = values;
    return actions;
}

}  // namespace vyr
