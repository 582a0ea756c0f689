#pragma once

#include "platform/dac_network.h"

namespace vyr {

// The network DACs' sockets on POSIX: TCP and UDP over IPv4 and IPv6 with
// poll() for every wait, and SCHED_FIFO for the sender threads.
class PosixDacNetwork final : public DacNetwork {
public:
    std::unique_ptr<StreamConnection> Connect(const NetEndpoint& to, std::chrono::milliseconds timeout,
                                              std::string& error) override;
    std::unique_ptr<DatagramSocket> OpenDatagram(const NetEndpoint& local, std::string& error) override;
    bool RaiseThreadPriority(std::string& error) override;
    void NameThread(const std::string& name) override;
};

}  // namespace vyr
