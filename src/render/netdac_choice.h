#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dac_network.h"

namespace vyr {

// What drives one output slot, as an OUTPUT_DEVICE_n key names it:
//   riya                        the RIYA library's DAC (the default)
//   none                        nothing (the slot's points go nowhere)
//   etherdream:HOST[:PORT]      an Ether Dream by address (port 7765)
//   etherdream:ID               an Ether Dream by the ID its broadcast gives
//                               (six hex digits: the end of its MAC)
//   idn:HOST[:PORT][/SERVICE]   an IDN unit by address (port 7255, its default service)
// HOST is a name, an IPv4 address or an IPv6 address in brackets ("[::1]:7765").
struct OutputChoice {
    enum class Kind { kRiya, kNone, kEtherDream, kIdn };
    Kind kind = Kind::kRiya;
    NetEndpoint endpoint;
    std::uint8_t idnService = 0;  // 0: the unit's default laser projector service
    std::string unitId;           // an Ether Dream named by its ID (then no host)

    bool IsNetwork() const { return kind == Kind::kEtherDream || kind == Kind::kIdn; }
    // Two choices naming the same DAC (same kind, address and port).
    bool SameDac(const OutputChoice& other) const;
    // The choice written back as a key value.
    std::string Text() const;
};

// Empty text means the default (riya). nullopt, with the reason in `error`,
// for anything else not listed above.
std::optional<OutputChoice> ParseOutputChoice(std::string_view text, std::string& error);

}  // namespace vyr
