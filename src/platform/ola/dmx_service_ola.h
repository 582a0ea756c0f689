#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/dmx_service.h"
#include "platform/host.h"
#include "remote/show_control_inbox.h"

namespace vyr {

// The port of olad's RPC server: VYR_OLA_RPC_PORT when set (tests run their
// own olad on a free port), else OLA's default 9010.
int OlaRpcPortFromEnvironment();

// DMX input through the local olad, with OLA's C++ client. A thread of the
// service's own connects to olad on the loopback address, registers for the
// universe and runs OLA's select loop in short turns, so that Close ends it
// promptly; a lost or refused connection is tried again every half second.
// Frames go into a latch that keeps the newest one; the user-interface thread
// is asked to take it once per new frame, never more than one request waiting.
class OlaDmxService final : public DmxService {
public:
    OlaDmxService(Host& host, int rpcPort) : host_(host), rpcPort_(rpcPort) {}
    ~OlaDmxService() override { Close(); }
    OlaDmxService(const OlaDmxService&) = delete;
    OlaDmxService& operator=(const OlaDmxService&) = delete;

    void Open(unsigned universe, DmxHandlers handlers) override;
    void Close() override;
    bool IsOpen() const override { return worker_.joinable(); }

private:
    struct Target {
        DmxHandlers handlers;
        DmxLatch latch;
        bool active = true;  // user-interface thread only
    };
    void Run(std::shared_ptr<Target> target, unsigned universe);
    bool Session(const std::shared_ptr<Target>& target, unsigned universe);
    void PostState(const std::shared_ptr<Target>& target, DmxLinkState state, const std::string& detail);
    void PostFrame(const std::shared_ptr<Target>& target);

    Host& host_;
    const int rpcPort_;
    std::thread worker_;
    std::shared_ptr<Target> target_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;  // guarded by mutex_
    std::atomic<bool> stopping_{false};
};

}  // namespace vyr
