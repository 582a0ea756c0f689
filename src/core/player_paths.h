#pragma once

#include <functional>
#include <string>

namespace vyr {

// Where one run of the player keeps its files.
struct PlayerPaths {
    PlayerPaths() = default;
    // One folder holds everything: a home named by VYR_PLAYER_HOME, a
    // portable copy, a build folder, a test's temporary directory.
    PlayerPaths(std::string oneDirectory)  // NOLINT(google-explicit-constructor): a home is a directory
        : configDirectory(oneDirectory), logDirectory(oneDirectory), fontPath(oneDirectory + "/default_font.ild") {}

    // The program directory: the configuration file, the working directory
    // while settings are read and written, and the name the log starts with.
    std::string configDirectory;
    std::string logDirectory;
    std::string fontPath;
    // True when the two folders follow the XDG rules and may have to be made.
    bool perUser = false;
};

// What the rules look at; the platform gathers it.
struct PathFacts {
    std::string playerHome;      // VYR_PLAYER_HOME
    std::string xdgConfigHome;   // XDG_CONFIG_HOME
    std::string xdgStateHome;    // XDG_STATE_HOME
    std::string home;            // the user's home folder
    std::string executableDirectory;
    std::function<bool(const std::string& path)> fileExists;
};

// The folders of a run:
// - VYR_PLAYER_HOME, when set, holds the configuration, the log and the font;
// - else a portable copy (a VYR_Player.ini beside the executable, or the
//   program's data beside it as in a build folder) keeps them beside the
//   executable;
// - else the configuration goes to $XDG_CONFIG_HOME/vyr-player (default
//   ~/.config/vyr-player), the log to $XDG_STATE_HOME/vyr-player (default
//   ~/.local/state/vyr-player), and the font comes from the configuration
//   folder when the user put one there, else from the shipped data in
//   <prefix>/share/vyr-player beside <prefix>/bin.
// Returns false with `problem` set when no folder can be named (no home).
bool ResolvePlayerPaths(const PathFacts& facts, PlayerPaths& paths, std::string& problem);

}  // namespace vyr
