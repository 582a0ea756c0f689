#pragma once

#include <string>
#include <vector>

#include "core/player_paths.h"

namespace vyr {

// The directory of the running executable.
std::string ExecutableDirectory();

// The folders of this run, from the environment and the executable's place
// (see ResolvePlayerPaths). Per-user folders that do not exist yet are made,
// readable by the user alone. Each folder that could not be made, and a
// missing home, adds a sentence to `problems`; false when no folder could be
// named at all.
bool LocatePlayerPaths(PlayerPaths& paths, std::vector<std::string>& problems);

}  // namespace vyr
