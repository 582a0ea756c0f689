/*
 * Tests ResolvePlayerPaths, which turns a PathFacts (environment values, the executable's folder
 * and a file-existence check) into configuration, log and font paths plus a per-user flag, or
 * fails with a problem text. FactsOf builds the facts from a table row, and its existence check
 * answers only from the row's file set, so the real disk is never consulted. The rows fix the
 * order of precedence: VYR_PLAYER_HOME first, then a portable copy beside the executable, then
 * absolute XDG values, then HOME.
 */
#include "core/player_paths.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace vyr {
namespace {

struct PathCase {
    const char* name;
    std::string playerHome, xdgConfig, xdgState, home;
    std::string exeDir;
    std::set<std::string> files;
    std::string config, log, font;
    bool perUser;
};

PathFacts FactsOf(const PathCase& c) {
    PathFacts facts;
    facts.playerHome = c.playerHome;
    facts.xdgConfigHome = c.xdgConfig;
    facts.xdgStateHome = c.xdgState;
    facts.home = c.home;
    facts.executableDirectory = c.exeDir;
    // The init capture copies the row's set into the function, so the check does not depend on the
    // row staying alive.
    facts.fileExists = [files = c.files](const std::string& path) { return files.count(path) != 0; };
    return facts;
}

TEST(PlayerPaths, FoldersFollowHomePortableCopyAndXdgRules) {
    // The shipped font is looked for under share/vyr-player in the parent of the executable's
    // folder. So /opt/vyr/bin gives this path and /bin gives /share/vyr-player; rows that leave it
    // out of the file set still expect it.
    const std::string shippedFont = "/opt/vyr/share/vyr-player/default_font.ild";
    // Trailing slashes are dropped, as "/x/conf/" and "/tmp/h//" show. A portable copy, found by
    // an ini or a font beside the executable, puts configuration, log and font in that one folder
    // and clears perUser.
    const PathCase cases[] = {
        {"installed, XDG unset", "", "", "", "/home/ann", "/opt/vyr/bin", {shippedFont},
         "/home/ann/.config/vyr-player", "/home/ann/.local/state/vyr-player", shippedFont, true},
        {"installed, XDG set", "", "/x/conf/", "/x/state", "/home/ann", "/opt/vyr/bin", {},
         "/x/conf/vyr-player", "/x/state/vyr-player", shippedFont, true},
        {"relative XDG values count as unset", "", "conf", "state", "/home/ann", "/opt/vyr/bin", {},
         "/home/ann/.config/vyr-player", "/home/ann/.local/state/vyr-player", shippedFont, true},
        {"the user's font wins over the shipped one", "", "", "", "/home/ann", "/opt/vyr/bin",
         {shippedFont, "/home/ann/.config/vyr-player/default_font.ild"}, "/home/ann/.config/vyr-player",
         "/home/ann/.local/state/vyr-player", "/home/ann/.config/vyr-player/default_font.ild", true},
        {"an ini beside the executable is a portable copy", "", "/x/conf", "", "/home/ann", "/media/usb/vyr",
         {"/media/usb/vyr/VYR_Player.ini"}, "/media/usb/vyr", "/media/usb/vyr", "/media/usb/vyr/default_font.ild",
         false},
        {"the data beside the executable (a build folder) too", "", "", "", "/home/ann", "/src/vyr/build/default",
         {"/src/vyr/build/default/default_font.ild"}, "/src/vyr/build/default", "/src/vyr/build/default",
         "/src/vyr/build/default/default_font.ild", false},
        {"VYR_PLAYER_HOME wins over everything", "/tmp/h//", "/x/conf", "/x/state", "/home/ann", "/media/usb/vyr",
         {"/media/usb/vyr/VYR_Player.ini", "/x/conf/vyr-player/default_font.ild"}, "/tmp/h", "/tmp/h",
         "/tmp/h/default_font.ild", false},
        {"installed at the root of the file system", "", "", "", "/root", "/bin", {}, "/root/.config/vyr-player",
         "/root/.local/state/vyr-player", "/share/vyr-player/default_font.ild", true},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPaths paths;
        std::string problem;
        ASSERT_TRUE(ResolvePlayerPaths(FactsOf(c), paths, problem));
        EXPECT_EQ(paths.configDirectory, c.config);
        EXPECT_EQ(paths.logDirectory, c.log);
        EXPECT_EQ(paths.fontPath, c.font);
        EXPECT_EQ(paths.perUser, c.perUser);
        EXPECT_TRUE(problem.empty());
    }
}

TEST(PlayerPaths, WithoutAHomeOnlyAnAbsoluteXdgPairWillDo) {
    PathCase noHome{"no home", "", "", "", "", "/usr/bin", {}, "", "", "", true};
    PlayerPaths paths;
    std::string problem;
    EXPECT_FALSE(ResolvePlayerPaths(FactsOf(noHome), paths, problem));
    // With neither HOME nor any XDG value, the call fails and its problem text names HOME.
    EXPECT_NE(problem.find("HOME"), std::string::npos);

    // Absolute values for both XDG variables are enough to succeed, and the font still comes from
    // the parent of /usr/bin.
    noHome.xdgConfig = "/c";
    noHome.xdgState = "/s";
    problem.clear();
    ASSERT_TRUE(ResolvePlayerPaths(FactsOf(noHome), paths, problem));
    EXPECT_EQ(paths.configDirectory, "/c/vyr-player");
    EXPECT_EQ(paths.logDirectory, "/s/vyr-player");
    EXPECT_EQ(paths.fontPath, "/usr/share/vyr-player/default_font.ild");
}

}  // namespace
}  // namespace vyr
