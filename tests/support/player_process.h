#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vyr::test {

// A program run by the test, with its process id, so that the test can end
// it the way a user ends a headless player (SIGTERM) and wait for it,
// bounded in time.
class PlayerProcess {
public:
    // Runs `command` through the shell, which execs the last program of it
    // (so the id is that program's own when the command is one "exec ...").
    bool Start(const std::string& command) {
        const std::string line = "exec " + command;
        const char* argv[] = {"/bin/sh", "-c", line.c_str(), nullptr};
        return ::posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) == 0;
    }
    ~PlayerProcess() { Stop(); }

    bool Running() {
        if (pid_ <= 0) return false;
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            Finished(status);
            return false;
        }
        return true;
    }

    // SIGTERM, then SIGKILL if it has not ended within `grace`. The exit
    // status, or -1 when it was killed or never ran.
    int Stop(std::chrono::milliseconds grace = std::chrono::seconds(10)) {
        if (pid_ <= 0) return status_;
        ::kill(pid_, SIGTERM);
        return Wait(grace);
    }
    int Wait(std::chrono::milliseconds grace) {
        const auto deadline = std::chrono::steady_clock::now() + grace;
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            if (!Running()) return status_;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            status_ = -1;
        }
        return status_;
    }
    pid_t Pid() const { return pid_; }

private:
    void Finished(int status) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
    }
    pid_t pid_ = -1;
    int status_ = -1;
};

// A UDP port on 127.0.0.1 that was free a moment ago (the kernel's pick for
// port 0), for a server the test starts itself.
inline int FreeLoopbackPort(int type = SOCK_DGRAM) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int port = 0;
    socklen_t n = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0) {
        port = ntohs(a.sin_port);
    }
    ::close(fd);
    return port;
}

}  // namespace vyr::test
