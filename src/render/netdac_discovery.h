#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dac_network.h"

namespace vyr {

// Where to look for DACs: the address and port on which Ether Dream status
// broadcasts are listened for, and the addresses IDN scan requests go to.
// The configuration key DAC_DISCOVERY lists them, comma-separated:
//   etherdream:LISTEN_ADDRESS[:PORT]   (default etherdream:0.0.0.0:7654)
//   idn:SCAN_ADDRESS[:PORT]            (default idn:255.255.255.255:7255)
// so that an operator can keep discovery to one interface, and tests to
// loopback.
struct DiscoverySetup {
    std::vector<NetEndpoint> etherDreamListen;
    std::vector<NetEndpoint> idnScan;
};

// An empty text gives the defaults; nullopt (with the reason) for a bad entry.
std::optional<DiscoverySetup> ParseDiscoverySetup(std::string_view text, std::string& error);

struct FoundDac {
    std::string kind;     // "etherdream" or "idn"
    std::string id;       // Ether Dream: last three MAC octets; IDN: the unit ID in hex
    std::string name;     // IDN: host name and service; Ether Dream: hardware and software revision
    NetEndpoint address;  // what an OUTPUT_DEVICE_n key names
    std::uint32_t bufferCapacity = 0;  // points; 0 when the unit does not say
    std::uint32_t maxPointRate = 0;    // 0 when the unit does not say
    std::string state;    // idle / prepared / playing / e-stop, busy, occupied ...

    // One line of the DAC list: kind, ID, name, address, buffer, rate.
    std::string Line() const;
};

// Listens and scans for `duration` (or until `*cancel` turns true), then
// returns every DAC found once.
std::vector<FoundDac> DiscoverDacs(DacNetwork& network, const DiscoverySetup& setup,
                                   std::chrono::milliseconds duration, const std::atomic<bool>* cancel = nullptr);

// What an OUTPUT_DEVICE_n key names to drive the DAC `dac` ("etherdream:10.0.0.7:7765").
std::string ChoiceTextOf(const FoundDac& dac);

}  // namespace vyr
