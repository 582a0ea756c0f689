#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/show_control_messages.h"

namespace vyr {

// The player's eight channels in a DMX universe, from DMX_START_CHANNEL on.
enum DmxChannel : std::size_t {
    kDmxPage = 0,     // 0 no change, 1..12 select that page
    kDmxCue = 1,      // 0 none; a change to 1..48 presses that button once
    kDmxDimmer = 2,   // 0..255 scales the laser colours; 255 = unchanged
    kDmxEnable = 3,   // below 128 blanks every laser output
    kDmxSpeed = 4,    // display speed; 128 (and 0) = unchanged
    kDmxReserved1 = 5,
    kDmxReserved2 = 6,
    kDmxReserved3 = 7,
};
inline constexpr std::size_t kDmxFootprint = 8;
inline constexpr int kDmxFirstStartChannel = 1;
inline constexpr int kDmxLastStartChannel = 505;  // the footprint ends at channel 512

using DmxFootprintValues = std::array<std::uint8_t, kDmxFootprint>;

// The footprint's values in a frame of `size` channels (channel 1 at
// data[0]). Channels the frame does not reach read 0, as a console that
// sends a short universe means them. `startChannel` outside 1..505 gives
// nothing.
std::optional<DmxFootprintValues> FootprintOf(const std::uint8_t* data, std::size_t size, int startChannel);

// What a frame asks of the player, once "act on change only" has been applied.
struct DmxActions {
    std::optional<int> page;       // select this page
    std::optional<int> cue;        // press this button
    std::optional<float> dimmer;   // new laser colour scale, 0..1
    std::optional<bool> enabled;   // laser output allowed
    std::optional<int> speed;      // new speed value (PlaybackLoop::SetSpeed)
    bool Any() const { return page || cue || dimmer || enabled || speed; }
};

// A lighting console resends its whole frame many times a second; only the
// channels whose value changed since the frame before act. The first frame
// acts on every channel whose value differs from the idle state (page and cue
// 0, dimmer 255, enable 255, speed 128).
class DmxChangeFilter {
public:
    DmxActions Take(const DmxFootprintValues& values);
    const DmxFootprintValues& Last() const { return last_; }

private:
    DmxFootprintValues last_{0, 0, 255, 255, 128, 0, 0, 0};
};

}  // namespace vyr
