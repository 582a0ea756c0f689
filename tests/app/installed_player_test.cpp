// The player installed into a prefix of its own and run from there, as a user
// whose home is a temporary folder: where its files go, and what it finds.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/log_lines.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

#if defined(VYR_PLAYER_PATH) && defined(VYR_CMAKE_COMMAND)

namespace fs = std::filesystem;

// The exit status and captured output of one run of an installed program.
struct InstalledRun {
    int status = -1;  // -1: did not exit normally (a crash)
    std::string out;
    std::string err;
};

// Collects every file and directory below root, recursively, as full path strings. Two calls can
// then be compared as sets.
std::set<std::string> FilesUnder(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) files.insert(entry.path().string());
    return files;
}

class InstalledPlayer : public ::testing::Test {
protected:
    // Installs the build once for the whole suite into a prefix inside its own temporary root. The
    // install output goes to install.txt, and installed_ records whether the install succeeded.
    static void SetUpTestSuite() {
        root_ = new test::TempHome();
        prefix_ = root_->File("prefix");
        const std::string command = std::string("'") + VYR_CMAKE_COMMAND + "' --install '" + VYR_BUILD_ROOT +
                                    "' --prefix '" + prefix_ + "' >'" + root_->File("install.txt") + "' 2>&1";
        installed_ = std::system(command.c_str()) == 0;
    }
    // root_ was created with new in SetUpTestSuite and is deleted here once every test has run.
    static void TearDownTestSuite() {
        delete root_;
        root_ = nullptr;
    }

    // When the install failed, every test stops here and shows the install log. Otherwise each
    // test gets an empty home and a listing of the prefix taken before it runs.
    void SetUp() override {
        ASSERT_TRUE(installed_) << test::ReadFileBytes(root_->File("install.txt"));
        home_ = temp_.File("home");
        fs::create_directory(home_);
        before_ = FilesUnder(prefix_);
    }
    void TearDown() override {
        // The prefix listing after the test must equal the one taken before it, so no file was
        // added to or removed from the installed tree.
        if (installed_) {
            EXPECT_EQ(FilesUnder(prefix_), before_) << "the run wrote into the prefix";
        }
    }

    // Runs `program` with HOME set to the test's home, every folder variable
    // of the player unset, and then `environment` (NAME=value words).
    InstalledRun Start(const std::string& program, const std::string& environment, const std::string& arguments) {
        const std::string out = temp_.File("stdout.txt");
        const std::string err = temp_.File("stderr.txt");
        // The run starts in / so that no relative path resolves against the test's own directory.
        // MIDI is turned off. The caller's environment words come after the defaults, so they can
        // set any variable again.
        const std::string command = "cd / && env -u VYR_PLAYER_HOME -u XDG_CONFIG_HOME -u XDG_STATE_HOME "
                                    "-u VYR_RIYA_LIBRARY HOME='" + home_ + "' VYR_MIDI_API=none " + environment +
                                    " '" + program + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
        const int raw = std::system(command.c_str());
        InstalledRun run;
        // As in the headless tests, a run that did not end with exit() is reported as -1.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = test::ReadFileBytes(out);
        run.err = test::ReadFileBytes(err);
        return run;
    }
    InstalledRun Play(const std::string& environment, const std::string& arguments = "") {
        // Every run is headless, lasts ten ticks and writes shot.png. ExpectFolders uses that
        // snapshot as evidence that the run got as far as drawing.
        return Start(Installed("bin/vyr-player"), environment,
                     "--headless --ticks 10 --snapshot '" + temp_.File("shot.png") + "' " + arguments);
    }

    static std::string Installed(const std::string& relative) { return prefix_ + "/" + relative; }
    static std::vector<std::string> LogIn(const std::string& dir) {
        return test::CrLfLines(test::ReadFileBytes(dir + "/VYR_Player_log.txt"));
    }
    // The run used `config` for its settings and `log` for its log, found the
    // shipped font and left the other folders alone.
    void ExpectFolders(const InstalledRun& run, const std::string& config, const std::string& log) {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::is_regular_file(config + "/VYR_Player.ini")) << config;
        // The log is split on CR LF, the line ending the player writes.
        const std::vector<std::string> lines = LogIn(log);
        ASSERT_FALSE(lines.empty()) << log;
        const auto starting = std::find(lines.begin(), lines.end(), "Starting program VYR_Player from directory");
        ASSERT_NE(starting, lines.end());
        ASSERT_NE(starting + 1, lines.end());
        // The line after "Starting program" names the folder the player works from, which must be
        // the configuration folder.
        EXPECT_EQ(*(starting + 1), config);
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find("Unable to successfully read in font file"), std::string::npos) << line;
        }
        EXPECT_EQ(lines.back(), "Terminating program VYR_Player...");
        EXPECT_TRUE(fs::is_regular_file(temp_.File("shot.png")));
    }

    static test::TempHome* root_;
    static std::string prefix_;
    static bool installed_;
    test::TempHome temp_;
    std::string home_;
    std::set<std::string> before_;
};

test::TempHome* InstalledPlayer::root_ = nullptr;
std::string InstalledPlayer::prefix_;
bool InstalledPlayer::installed_ = false;

TEST_F(InstalledPlayer, KeepsItsFilesInTheXdgFoldersOfTheHome) {
    // The shipped font draws the demo text; without it the text is refused.
    const InstalledRun run = Play("", "'" + Installed("share/vyr-player/demo/demo.txt") + "'");
    ExpectFolders(run, home_ + "/.config/vyr-player", home_ + "/.local/state/vyr-player");
    // Only the owner may read, write or enter the configuration folder.
    EXPECT_EQ(fs::status(home_ + "/.config/vyr-player").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_THAT(LogIn(home_ + "/.local/state/vyr-player"),
                test::LogHas("Command Line: Input File Name Extension is [TXT]"));
    // The configuration goes to the config folder only, never next to the log.
    EXPECT_FALSE(fs::exists(home_ + "/.local/state/vyr-player/VYR_Player.ini"));

    // A font of the user's own wins over the shipped one: a broken one is
    // read, and reported, instead of the shipped font.
    test::WriteFileBytes(home_ + "/.config/vyr-player/default_font.ild", "not an ILDA file");
    // The result is not checked. Only the log of this second run is read below.
    Play("");
    EXPECT_THAT(
        LogIn(home_ + "/.local/state/vyr-player"),
        test::LogHas("Unable to successfully read in font file " + home_ + "/.config/vyr-player/default_font.ild"));
}

TEST_F(InstalledPlayer, FollowsXdgConfigHomeAndXdgStateHome) {
    const std::string config = temp_.File("conf"), state = temp_.File("state");
    const InstalledRun run = Play("XDG_CONFIG_HOME='" + config + "' XDG_STATE_HOME='" + state + "'");
    ExpectFolders(run, config + "/vyr-player", state + "/vyr-player");
    EXPECT_FALSE(fs::exists(home_ + "/.config"));
    EXPECT_FALSE(fs::exists(home_ + "/.local"));
}

TEST_F(InstalledPlayer, APortableCopyKeepsItsOwnFolderAndVyrPlayerHomeWinsOverAll) {
    const std::string portable = temp_.File("portable");
    fs::create_directory(portable);
    fs::copy_file(Installed("bin/vyr-player"), portable + "/vyr-player");
    // An empty VYR_Player.ini beside the copied binary is enough to make that folder the portable
    // home. The XDG variables set below are then ignored.
    test::WriteFileBytes(portable + "/VYR_Player.ini", "");
    fs::copy_file(Installed("share/vyr-player/default_font.ild"), portable + "/default_font.ild");
    const std::string xdg = "XDG_CONFIG_HOME='" + temp_.File("conf") + "' XDG_STATE_HOME='" + temp_.File("state") + "'";
    const std::string snapshot = "--headless --ticks 10 --snapshot '" + temp_.File("shot.png") + "'";

    InstalledRun run = Start(portable + "/vyr-player", xdg, snapshot);
    ExpectFolders(run, portable, portable);
    // The portable run left the home empty and never created the XDG config folder.
    EXPECT_TRUE(fs::is_empty(home_));
    EXPECT_FALSE(fs::exists(temp_.File("conf")));

    const std::string own = temp_.File("own");
    fs::create_directory(own);
    fs::copy_file(Installed("share/vyr-player/default_font.ild"), own + "/default_font.ild");
    fs::remove(temp_.File("shot.png"));
    // VYR_PLAYER_HOME is added on top of the same XDG setting and the same portable copy. It wins
    // over both.
    run = Start(portable + "/vyr-player", xdg + " VYR_PLAYER_HOME='" + own + "'", snapshot);
    ExpectFolders(run, own, own);
    // The portable log still ends with the first run's closing line, so the second run did not
    // write there.
    EXPECT_EQ(LogIn(portable).back(), "Terminating program VYR_Player...") << "the portable log was kept";
    EXPECT_FALSE(fs::exists(temp_.File("conf")));
}

TEST_F(InstalledPlayer, FoldersThatCannotBeMadeAreNamedAndThePlayerDoesNotCrash) {
    const std::string blocker = temp_.File("blocker");
    test::WriteFileBytes(blocker, "a file where a folder should go");

    // Neither folder: no log can be written, and the program ends at start-up.
    InstalledRun run = Play("XDG_CONFIG_HOME='" + blocker + "' XDG_STATE_HOME='" + blocker + "/state'");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("vyr-player: cannot create the configuration folder " + blocker + "/vyr-player: "),
              std::string::npos) << run.err;
    EXPECT_NE(run.err.find("vyr-player: cannot create the log folder " + blocker + "/state/vyr-player: "),
              std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Unable to open logfile for write."), std::string::npos) << run.err;

    // Only the configuration folder: the show plays on defaults, nothing is saved.
    const std::string state = temp_.File("state");
    run = Play("XDG_CONFIG_HOME='" + blocker + "' XDG_STATE_HOME='" + state + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("cannot create the configuration folder"), std::string::npos) << run.err;
    // Without a configuration folder, the shutdown step that returns to it fails and is logged,
    // and nothing is saved.
    EXPECT_THAT(LogIn(state + "/vyr-player"), test::LogHas("~COrbit3DView(): Unable to return to root directory."));
}

TEST_F(InstalledPlayer, HelpAndVersionOfBothPrograms) {
    InstalledRun run = Start(Installed("bin/vyr-player"), "", "--help");
    EXPECT_EQ(run.status, 0);
    for (const char* option : {"/s RATE", "/d MS", "/b SHIFT", "/r ", "/p NAME", "--headless", "--ticks N",
                               "--realtime", "--snapshot FILE", "--size WxH", "--record FILE", "--at TICK:CMD",
                               "--print-status", "--help", "--version"}) {
        // Each option must start a help line indented by two spaces.
        EXPECT_NE(run.out.find("\n  " + std::string(option)), std::string::npos) << option;
    }
    run = Start(Installed("bin/vyr-player"), "", "--version");
    EXPECT_EQ(run.status, 0);
    // VYR_VERSION is a string literal that joins the neighbouring literals at compile time.
    EXPECT_EQ(run.out, "vyr-player " VYR_VERSION "\n");

    run = Start(Installed("bin/vyr-ilda"), "", "--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("usage: vyr-ilda info FILE..."), std::string::npos) << run.out;
    run = Start(Installed("bin/vyr-ilda"), "", "--version");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "vyr-ilda " VYR_VERSION "\n");
    run = Start(Installed("bin/vyr-ilda"), "", "--frobnicate");
    EXPECT_EQ(run.status, 2);
    // An unknown option gives status 2 and exactly this single line, naming the option and the
    // help.
    EXPECT_EQ(run.err, "vyr-ilda: unknown option --frobnicate (see vyr-ilda --help)\n");

    // Nothing was written anywhere by asking.
    EXPECT_TRUE(fs::is_empty(home_));
}

#endif

}  // namespace
}  // namespace vyr
