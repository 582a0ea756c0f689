#pragma once

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace vyr::test {

// A pseudo-terminal pair standing in for a serial line: the player opens the
// slave by its path (VYR_SERIAL_COMn names it), the test writes to the master
// as the show controller would.
class PtyPair {
public:
    PtyPair() {
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
        // A player started by the test must not inherit the master: closing
        // it here would then not hang the line up.
        ::fcntl(master_, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
        path_ = name;
    }
    ~PtyPair() {
        CloseMaster();
        if (slave_ >= 0) ::close(slave_);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool Ok() const { return !path_.empty(); }
    const std::string& SlavePath() const { return path_; }

    bool Write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(master_, bytes.data(), bytes.size());
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // The controller hangs up: the slave side sees the line go away.
    void CloseMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }
    // The slave descriptor the pair was made with. Held open so the pair
    // outlives the player's own opening and closing of the slave.
    void CloseSlave() {
        if (slave_ >= 0) ::close(slave_);
        slave_ = -1;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// Points VYR_SERIAL_COMn at a device for one test.
class ComPortVariable {
public:
    ComPortVariable(int number, const std::string& device) : name_("VYR_SERIAL_COM" + std::to_string(number)) {
        ::setenv(name_.c_str(), device.c_str(), 1);
    }
    ~ComPortVariable() { ::unsetenv(name_.c_str()); }
    ComPortVariable(const ComPortVariable&) = delete;
    ComPortVariable& operator=(const ComPortVariable&) = delete;

private:
    std::string name_;
};

}  // namespace vyr::test
