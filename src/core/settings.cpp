/*
 * Builds the default content directory as Laser/ under HOME, or a bare relative Laser/ when HOME
 * is unset or empty.
 */
#include "core/settings.h"

#include <cstdlib>

namespace vyr {

std::string Settings::DefaultContentDirectory() {
    const char* home = std::getenv("HOME");
    std::string dir = (home != nullptr && *home != '\0') ? std::string(home) : std::string();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    dir += "Laser/";
    // A long HOME is cut here, and may lose the trailing separator.
    return dir.substr(0, kContentDirectoryMax);
}

}  // namespace vyr
