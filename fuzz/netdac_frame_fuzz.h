#pragma once

#include <cstdint>

#include "render/netdac_frame.h"

namespace vyr {

// A lit frame of `count` points across the middle, handed over as the
// display tick would, for a sender under fuzzing to stream.
inline void HandOverFuzzFrame(FrameMailbox& mailbox, std::uint16_t count) {
    NetFrame& frame = mailbox.Back();
    frame.count = count;
    for (std::uint16_t i = 0; i < count; ++i) {
        frame.points[i] = NetPoint{static_cast<std::int16_t>(i * 8 - 16384), 0, 65535, 65535, 0, 65535};
    }
    mailbox.Publish();
}

}  // namespace vyr
