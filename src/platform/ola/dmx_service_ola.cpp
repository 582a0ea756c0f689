/*
 * Receives DMX frames from a local olad on a worker thread and passes them, along with link-state
 * changes, to the user-interface thread. Open starts the worker, and Run loops over Session: each
 * Session connects over TCP, registers for one universe and turns OLA's select loop until the link
 * drops or Close raises the stop flags. Run then reports what happened and waits out the retry
 * interval. Frames and states cross threads only as posted closures holding the shared Target,
 * which Close marks inactive after joining.
 */
#include "platform/ola/dmx_service_ola.h"

#include <ola/Callback.h>
#include <ola/Clock.h>
#include <ola/DmxBuffer.h>
#include <ola/client/ClientTypes.h>
#include <ola/client/OlaClient.h>
#include <ola/io/SelectServer.h>
#include <ola/network/IPV4Address.h>
#include <ola/network/SocketAddress.h>
#include <ola/network/TCPSocket.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vyr {

namespace {

constexpr int kDefaultRpcPort = 9010;
constexpr auto kRetryInterval = std::chrono::milliseconds(500);
// One turn of OLA's select loop; Close is seen between turns.
constexpr int kTurnMicroseconds = 50000;

// What OLA's callbacks report into, on the service's thread.
class SessionEvents {
public:
    // Holds the frame sink and the flags the session loop reads; OLA runs these callbacks inside
    // RunOnce on the worker thread, so the flags need no lock.
    explicit SessionEvents(std::function<void(const std::uint8_t*, std::size_t)> frame) : frame_(std::move(frame)) {}
    void OnDmx(const ola::client::DMXMetadata&, const ola::DmxBuffer& buffer) {
        frame_(buffer.GetRaw(), buffer.Size());
    }
    void OnRegistered(const ola::client::Result& result) {
        registered = result.Success();
        if (!result.Success()) error = result.Error();
        answered = true;
    }
    void OnClosed() { closed = true; }

    bool answered = false;
    bool registered = false;
    bool closed = false;
    std::string error;

private:
    std::function<void(const std::uint8_t*, std::size_t)> frame_;
};

}  // namespace

int OlaRpcPortFromEnvironment() {
    const char* text = std::getenv("VYR_OLA_RPC_PORT");
    if (text == nullptr || *text == '\0') return kDefaultRpcPort;
    int port = 0;
    const char* end = text + std::strlen(text);
    // "8000" gives 8000. "80x" stops parsing before the end, and "0" and "70000" fall outside 1 to
    // 65535, so all three fall back to 9010.
    const auto r = std::from_chars(text, end, port);
    return (r.ec == std::errc{} && r.ptr == end && port > 0 && port <= 65535) ? port : kDefaultRpcPort;
}

void OlaDmxService::Open(unsigned universe, DmxHandlers handlers) {
    // Closing first joins any earlier worker, so a second Open replaces the first session instead
    // of running two threads.
    Close();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // stop_ is the condition variable's flag and needs the mutex; stopping_ is read by the
        // session loop between turns without locking.
        stop_ = false;
    }
    stopping_ = false;
    target_ = std::make_shared<Target>();
    target_->handlers = std::move(handlers);
    worker_ = std::thread([this, target = target_, universe] { Run(target, universe); });
}

void OlaDmxService::Close() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    stopping_ = true;
    wake_.notify_all();
    worker_.join();
    // This is set only after the join, so no more posts can come; closures already queued see
    // false and drop their state or frame.
    target_->active = false;
    target_.reset();
}

void OlaDmxService::PostState(const std::shared_ptr<Target>& target, DmxLinkState state, const std::string& detail) {
    host_.PostToUiThread([target, state, detail] {
        if (target->active && target->handlers.state) target->handlers.state(state, detail);
    });
}

void OlaDmxService::PostFrame(const std::shared_ptr<Target>& target) {
    host_.PostToUiThread([target] {
        if (!target->active) return;
        if (const std::optional<DmxFrame> frame = target->latch.Take(); frame && target->handlers.frame) {
            target->handlers.frame(*frame);
        }
    });
}

bool OlaDmxService::Session(const std::shared_ptr<Target>& target, unsigned universe) {
    ola::io::SelectServer selectServer;
    std::unique_ptr<ola::network::TCPSocket> socket(ola::network::TCPSocket::Connect(
        ola::network::IPV4SocketAddress(ola::network::IPV4Address::Loopback(), static_cast<std::uint16_t>(rpcPort_))));
    if (!socket) return false;
    socket->SetNoDelay();
    SessionEvents events([this, target](const std::uint8_t* data, std::size_t size) {
        // Runs on the worker thread inside RunOnce; the user-interface thread is asked to take a
        // frame only when Put returns true.
        if (target->latch.Put(data, size)) PostFrame(target);
    });
    auto client = std::make_unique<ola::client::OlaClient>(socket.get());
    if (!client->Setup()) return false;
    // A single-use callback deletes itself when it runs; OLA's client neither
    // runs nor deletes its close handler when the session ends from this side,
    // so that case is cleaned up below.
    ola::SingleUseCallback0<void>* closeHandler = ola::NewSingleCallback(&events, &SessionEvents::OnClosed);
    client->SetCloseHandler(closeHandler);
    selectServer.AddReadDescriptor(socket.get());
    client->SetDMXCallback(ola::NewCallback(&events, &SessionEvents::OnDmx));
    client->RegisterUniverse(universe, ola::client::REGISTER,
                             ola::NewSingleCallback(&events, &SessionEvents::OnRegistered));
    bool reported = false;
    // Each turn waits at most 50 ms, so a Close is noticed within about one turn even when olad
    // sends nothing.
    while (!stopping_ && !events.closed) {
        selectServer.RunOnce(ola::TimeInterval(0, kTurnMicroseconds));
        if (events.answered && !reported) {
            reported = true;
            // A refused registration ends the session at once; its error is posted after teardown.
            if (!events.registered) break;
            PostState(target, DmxLinkState::kConnected, "");
        }
    }
    // The descriptor leaves the select server, and the client is destroyed before the socket it
    // uses is closed.
    selectServer.RemoveReadDescriptor(socket.get());
    client->Stop();
    client.reset();
    socket->Close();
    // If OLA ran the close handler, the handler has already deleted itself, so it is deleted here
    // only when it never ran.
    if (!events.closed) delete closeHandler;
    if (events.answered && !events.registered) {
        PostState(target, DmxLinkState::kConnecting, "universe " + std::to_string(universe) + ": " + events.error);
        return false;
    }
    // True only when olad accepted the registration; that is what makes Run report a loss rather
    // than a failed try.
    return reported;
}

void OlaDmxService::Run(std::shared_ptr<Target> target, unsigned universe) {
    // The user-interface thread hears once of each outage, not of every try.
    bool told = false;
    for (;;) {
        const bool hadSession = Session(target, universe);
        // A Close during the session ends the worker without posting anything.
        if (stopping_) return;
        if (hadSession) {
            PostState(target, DmxLinkState::kLost, "");
            told = true;
        } else if (!told) {
            PostState(target, DmxLinkState::kConnecting, "");
            told = true;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        // Returns at once when Close has set stop_, even if the notify came before this wait
        // began; otherwise it tries again after 500 ms.
        if (wake_.wait_for(lock, kRetryInterval, [this] { return stop_; })) return;
    }
}

}  // namespace vyr
