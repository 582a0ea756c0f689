/*
 * Finds the player's configuration and log folders on POSIX. It gathers the environment variables,
 * the home folder and the executable's folder, and lets ResolvePlayerPaths choose. For per-user
 * installs it then creates the chosen folders.
 */
#include "platform/program_directory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace vyr {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string HomeDirectory() {
    std::string home = Environment("HOME");
    if (!home.empty()) return home;
    // A service or a cron job may run without HOME; the account still has one.
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return {};
}

// Makes `dir` and its missing parents with mode 0700, as the XDG rules ask;
// an existing folder is left as it is.
bool MakeFolder(const std::string& dir, std::string& reason) {
    std::string partial;
    // Starting past index 0 skips a leading slash: "/a/b" makes "/a" and then "/a/b", and EEXIST
    // is accepted at each step.
    std::size_t from = 1;
    while (true) {
        const std::size_t slash = dir.find('/', from);
        partial = dir.substr(0, slash);
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            reason = std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    struct stat info {};
    // mkdir reports EEXIST for a plain file too, so this final stat tells a folder apart from a
    // file of that name.
    if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        reason = "it exists and is not a folder";
        return false;
    }
    return true;
}

}  // namespace

std::string ExecutableDirectory() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, the current folder is used instead.
    if (ec) return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
}

bool LocatePlayerPaths(PlayerPaths& paths, std::vector<std::string>& problems) {
    PathFacts facts;
    facts.playerHome = Environment("VYR_PLAYER_HOME");
    facts.xdgConfigHome = Environment("XDG_CONFIG_HOME");
    facts.xdgStateHome = Environment("XDG_STATE_HOME");
    facts.home = HomeDirectory();
    facts.executableDirectory = ExecutableDirectory();
    // Only regular files count; folders, missing paths and errors all give false.
    facts.fileExists = [](const std::string& path) {
        std::error_code ec;
        return std::filesystem::is_regular_file(path, ec);
    };
    std::string problem;
    if (!ResolvePlayerPaths(facts, paths, problem)) {
        problems.push_back(problem);
        return false;
    }
    // A folder that cannot be made is added to problems, but the call still returns true; only a
    // failed resolution returns false.
    if (paths.perUser) {
        std::string reason;
        if (!MakeFolder(paths.configDirectory, reason)) {
            problems.push_back("cannot create the configuration folder " + paths.configDirectory + ": " + reason);
        }
        if (!MakeFolder(paths.logDirectory, reason)) {
            problems.push_back("cannot create the log folder " + paths.logDirectory + ": " + reason);
        }
    }
    return true;
}

}  // namespace vyr
