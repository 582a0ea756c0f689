#pragma once

#include <jack/jack.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

extern char** environ;

namespace vyr::test {

// A JACK server of the test's own on the dummy back end, under a name no
// other test uses; JACK clients of this process find it through
// JACK_DEFAULT_SERVER while it runs. Stopped when the object goes.
class JackServer {
public:
    JackServer()
        : name_("vyr-test-" + std::to_string(::getpid()) + "-" + std::to_string(++serial_)),
          log_("/tmp/" + name_ + ".log") {
        const std::string& log = log_;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const char* argv[] = {"jackd", "-r", "-n", name_.c_str(), "-d", "dummy", nullptr};
        const int spawned = posix_spawnp(&pid_, "jackd", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            pid_ = -1;
            problem_ = "jackd could not be run (package jackd2)";
            return;
        }
        // Ready once a client can connect.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                problem_ = "jackd exited at once: " + LogText();
                return;
            }
            jack_status_t jackStatus{};
            jack_client_t* client = jack_client_open(
                "vyr-test-probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &jackStatus,
                name_.c_str());
            if (client != nullptr) {
                jack_client_close(client);
                setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        problem_ = "jackd did not come up within 10 s: " + LogText();
    }
    ~JackServer() {
        unsetenv("JACK_DEFAULT_SERVER");
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        ::unlink(log_.c_str());
    }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // Waits until the named port has a connection (a reader has subscribed to
    // a source, say); false after five seconds.
    bool WaitForConnection(const std::string& port) const {
        jack_status_t status{};
        jack_client_t* client = jack_client_open(
            "vyr-test-watch", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status, name_.c_str());
        if (client == nullptr) return false;
        bool connected = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!connected && std::chrono::steady_clock::now() < deadline) {
            jack_port_t* watched = jack_port_by_name(client, port.c_str());
            connected = watched != nullptr && jack_port_connected(watched) > 0;
            if (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        jack_client_close(client);
        // The connection carries data from the next process cycle on.
        if (connected) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return connected;
    }

    // What the server said so far, for a test that finds it gone.
    std::string LogText() const {
        std::ifstream in(log_);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Empty when the server runs, else why it does not.
    const std::string& Problem() const { return problem_; }
    const std::string& Name() const { return name_; }

private:
    static inline int serial_ = 0;
    std::string name_;
    std::string log_;
    pid_t pid_ = -1;
    std::string problem_;
};

}  // namespace vyr::test
