/*
 * Chooses a run's folders from gathered facts in a fixed order: an explicit home first, then a
 * portable folder recognised by files beside the executable, then per-user XDG folders. The XDG
 * folders come from the environment or the home folder. Every file check goes through the given
 * fileExists, and a missing callback counts every file as absent.
 */
#include "core/player_paths.h"

#include <filesystem>

namespace vyr {

namespace {

constexpr const char* kFontName = "default_font.ild";
constexpr const char* kConfigurationName = "VYR_Player.ini";
constexpr const char* kFolderName = "vyr-player";

std::string WithoutTrailingSlashes(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// The XDG rules ignore a relative value, as if it were not set.
bool UsableBase(const std::string& value) { return !value.empty() && value.front() == '/'; }

std::string Join(const std::string& dir, const std::string& name) {
    // Joining to the root avoids a double slash: "/" and "x" give "/x".
    return dir == "/" ? "/" + name : dir + "/" + name;
}

}  // namespace

bool ResolvePlayerPaths(const PathFacts& facts, PlayerPaths& paths, std::string& problem) {
    const std::string exeDir = WithoutTrailingSlashes(facts.executableDirectory);
    const auto exists = [&facts](const std::string& path) { return facts.fileExists && facts.fileExists(path); };
    // A set home wins outright: no file is checked and no XDG folder is used.
    if (!facts.playerHome.empty()) {
        paths = PlayerPaths(WithoutTrailingSlashes(facts.playerHome));
        return true;
    }
    if (exists(Join(exeDir, kConfigurationName)) || exists(Join(exeDir, kFontName))) {
        paths = PlayerPaths(exeDir);
        return true;
    }

    const std::string home = WithoutTrailingSlashes(facts.home);
    const bool homeUsable = UsableBase(home);
    std::string configBase = WithoutTrailingSlashes(facts.xdgConfigHome);
    std::string stateBase = WithoutTrailingSlashes(facts.xdgStateHome);
    // An unusable XDG value falls back to the home folder, or to empty when the home is not
    // absolute, which the next check refuses. For example, XDG_CONFIG_HOME "cfg" with HOME
    // "/home/u" gives "/home/u/.config".
    if (!UsableBase(configBase)) configBase = homeUsable ? Join(home, ".config") : "";
    if (!UsableBase(stateBase)) stateBase = homeUsable ? Join(home, ".local/state") : "";
    if (configBase.empty() || stateBase.empty()) {
        problem = "no folder for the configuration and the log: HOME is not set (or set VYR_PLAYER_HOME)";
        return false;
    }

    paths = PlayerPaths{};
    paths.perUser = true;
    paths.configDirectory = Join(configBase, kFolderName);
    paths.logDirectory = Join(stateBase, kFolderName);
    // <prefix>/share/vyr-player beside <prefix>/bin, wherever the tree was put.
    const std::string shipped =
        std::filesystem::path(Join(exeDir, "../share/vyr-player")).lexically_normal().string();
    const std::string userFont = Join(paths.configDirectory, kFontName);
    paths.fontPath = exists(userFont) ? userFont : Join(shipped, kFontName);
    return true;
}

}  // namespace vyr
