#pragma once

#include <string>
#include <vector>

#include "front_end/front_end_options.h"

namespace vyr {

// Runs the player without a window; returns the process exit status.
int RunHeadless(const FrontEndOptions& options, const std::vector<std::string>& programWords);

// --list-dacs: looks for network DACs where the configuration's DAC_DISCOVERY
// allows, prints one line per DAC found and returns the exit status.
int ListDacs(const FrontEndOptions& options);

}  // namespace vyr
