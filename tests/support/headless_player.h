#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/ilda_bytes.h"
#include "support/player_process.h"
#include "support/riya_trace.h"
#include "support/temp_home.h"
#include <thread>
#include <functional>
#include <chrono>

namespace vyr::test {

#ifdef VYR_PLAYER_PATH

// What a run of a program left: its exit status, standard output and error.
struct PlayerRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The real vyr-player, run headless in a home directory of its own (`home_`,
// inside the test's temporary directory, whose log is the test process's own)
// with the simulated DAC and without MIDI, so that a machine with a MIDI
// sequencer runs the same as one without. Standard output and error of the
// last run are in temp_.File("stdout.txt") and temp_.File("stderr.txt").
// `Base` is the test's gtest base (a parameterised test's own).
template <typename Base = ::testing::Test>
class HeadlessPlayerRig : public Base {
protected:
    void SetUp() override {
        if (!RiyaSimEnvironment::Available()) GTEST_SKIP() << "simulated DAC library not built";
        home_ = temp_.File("home");
        std::filesystem::create_directories(home_);
        riya_ = std::make_unique<RiyaSimEnvironment>(temp_);
    }

    std::string HomeFile(const std::string& name) const { return home_ + "/" + name; }

    // The environment, program and arguments of a run: the player with
    // `arguments` after --headless, its output going to the files above.
    // `environment` ("NAME=value ...") comes after the rig's own and so wins
    // over it (VYR_MIDI_API for a test about MIDI).
    std::string PlayerLine(const std::string& arguments, const std::string& environment = {}) const {
        return "env VYR_MIDI_API=none VYR_PLAYER_HOME='" + home_ + "' " + environment + " '" + VYR_PLAYER_PATH +
               "' --headless " + arguments + " >'" + temp_.File("stdout.txt") + "' 2>'" + temp_.File("stderr.txt") +
               "'";
    }
    // The shell command that runs the player from `workingDirectory`.
    std::string PlayerCommand(const std::string& arguments, const std::string& workingDirectory = "/",
                              const std::string& environment = {}) const {
        return "cd '" + workingDirectory + "' && " + PlayerLine(arguments, environment);
    }
    // Runs the player to its end.
    PlayerRun RunPlayer(const std::string& arguments, const std::string& workingDirectory = "/",
                        const std::string& environment = {}) {
        const int raw = std::system(PlayerCommand(arguments, workingDirectory, environment).c_str());
        PlayerRun run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = ReadFileBytes(temp_.File("stdout.txt"));
        run.err = ReadFileBytes(temp_.File("stderr.txt"));
        return run;
    }
    // Starts the player in the background, as player_; the test ends it
    // with player_.Stop() (a termination request) or lets the rig do it.
    bool Launch(const std::string& arguments, const std::string& environment = {}) {
        return player_.Start(PlayerLine(arguments, environment));
    }
    // Polls `done` every 10 ms while the launched player runs, `tries` times at most.
    bool WaitFor(const std::function<bool()>& done, int tries = 1000) {
        for (int i = 0; i < tries && player_.Running(); ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    std::string LogText() const { return ReadFileBytes(HomeFile(kPlayerLogName)); }
    std::vector<std::string> Log() const { return CrLfLines(LogText()); }
    // The configuration file written at the last shutdown, key by key.
    std::map<std::string, std::string> Config() const {
        std::map<std::string, std::string> values;
        for (const std::string& line : CrLfLines(ReadFileBytes(HomeFile(kPlayerIniName)))) {
            const std::size_t eq = line.find('=');
            if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return values;
    }
    // Changes one key of the configuration file the last run wrote.
    void SetConfig(const std::string& key, const std::string& value) {
        ASSERT_TRUE(SetConfigurationValue(HomeFile(kPlayerIniName), key, value)) << key;
    }
    // A first run of one tick writes the default configuration; the laser is
    // then switched on and shows are read from `contentDirectory` (made here).
    void ConfigureLaserAndContent(const std::string& contentDirectory) {
        std::filesystem::create_directories(contentDirectory);
        ASSERT_EQ(RunPlayer("--ticks 1").status, 0) << ReadFileBytes(temp_.File("stderr.txt"));
        SetConfig("DISPLAY_LASER", "1");
        SetConfig("CONTENT_DIRECTORY_NAME", contentDirectory);
    }
    // The show a remote control plays: the laser on, content in home/shows,
    // and show.clv in the home with an idle button 1 on page 1 and button 3
    // of page 2 ("Three") showing a square. The DAC's trace starts empty.
    void WriteCueShow() {
        ConfigureLaserAndContent(HomeFile("shows/"));
        WriteFileBytes(HomeFile("shows/square.ild"), SquareIlda(2));
        WriteFileBytes(HomeFile("shows/idle.cts"), "VYR_PLAYER_SCRIPT\r\nJD 1000\r\n");
        WriteFileBytes(HomeFile("shows/cue.cts"), "VYR_PLAYER_SCRIPT\r\nRIF 1 square.ild 1\r\nSCF 1 1.0 JD 1000\r\n");
        WriteFileBytes(HomeFile("show.clv"),
                       "VYR_PLAYER_LIVE_CONTROL\r\nPAGE 1\r\n1 idle.cts Idle\r\nPAGE 2\r\n3 cue.cts Three\r\n");
        std::filesystem::remove(riya_->TracePath());
    }
    // The frames the simulated DAC was given.
    std::vector<RiyaCall> Frames() const { return CallsOf(riya_->Trace(), "RiSetShowCadr"); }

    static constexpr const char* kPlayerLogName = "VYR_Player_log.txt";
    static constexpr const char* kPlayerIniName = "VYR_Player.ini";

    TempHome temp_;
    std::string home_;
    std::unique_ptr<RiyaSimEnvironment> riya_;
    PlayerProcess player_;
};

class HeadlessPlayerTest : public HeadlessPlayerRig<> {};

#endif

}  // namespace vyr::test
