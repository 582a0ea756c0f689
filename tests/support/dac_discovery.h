#pragma once

namespace vyr::test {

// DAC_DISCOVERY for a player under test whose Output page may scan: no
// listening for broadcasts, and IDN scans to a loopback port where nothing
// answers, so that a test never sends a broadcast nor binds every interface.
inline constexpr const char* kLoopbackDacDiscovery = "idn:127.0.0.1:9";

}  // namespace vyr::test
