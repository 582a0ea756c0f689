#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/riya_trace.h"
#include "support/temp_home.h"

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
class HeadlessPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RiyaSimEnvironment::Available()) GTEST_SKIP() << "simulated DAC library not built";
        home_ = temp_.File("home");
        std::filesystem::create_directories(home_);
        riya_ = std::make_unique<RiyaSimEnvironment>(temp_);
    }

    std::string HomeFile(const std::string& name) const { return home_ + "/" + name; }

    // The shell command that runs the player with `arguments` after
    // --headless, from `workingDirectory`, its output going to the files above.
    std::string PlayerCommand(const std::string& arguments, const std::string& workingDirectory = "/") const {
        return "cd '" + workingDirectory + "' && VYR_MIDI_API=none VYR_PLAYER_HOME='" + home_ + "' '" +
               VYR_PLAYER_PATH + "' --headless " + arguments + " >'" + temp_.File("stdout.txt") + "' 2>'" +
               temp_.File("stderr.txt") + "'";
    }
    // Runs the player to its end.
    PlayerRun RunPlayer(const std::string& arguments, const std::string& workingDirectory = "/") {
        const int raw = std::system(PlayerCommand(arguments, workingDirectory).c_str());
        PlayerRun run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = ReadFileBytes(temp_.File("stdout.txt"));
        run.err = ReadFileBytes(temp_.File("stderr.txt"));
        return run;
    }

    std::vector<std::string> Log() const { return CrLfLines(ReadFileBytes(HomeFile("VYR_Player_log.txt"))); }
    // The configuration file written at the last shutdown, key by key.
    std::map<std::string, std::string> Config() const {
        std::map<std::string, std::string> values;
        for (const std::string& line : CrLfLines(ReadFileBytes(HomeFile("VYR_Player.ini")))) {
            const std::size_t eq = line.find('=');
            if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return values;
    }
    // Changes one key of the configuration file the last run wrote.
    void SetConfig(const std::string& key, const std::string& value) {
        ASSERT_TRUE(SetConfigurationValue(HomeFile("VYR_Player.ini"), key, value)) << key;
    }

    TempHome temp_;
    std::string home_;
    std::unique_ptr<RiyaSimEnvironment> riya_;
};

#endif

}  // namespace vyr::test
