#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dac_network.h"
#include "render/device_netdac.h"
#include "render/etherdream_protocol.h"
#include "render/netdac_frame.h"
#include "render/netdac_sender_thread.h"

namespace vyr {

struct EtherDreamTarget {
    EtherDreamTarget() = default;
    explicit EtherDreamTarget(NetEndpoint address, std::uint16_t capacity = etherdream::kDefaultBufferCapacity,
                              std::uint32_t maxRate = etherdream::kDefaultMaxPointRate, std::string id = {},
                              std::vector<NetEndpoint> listen = {})
        : endpoint(std::move(address)),
          bufferCapacity(capacity),
          maxPointRate(maxRate),
          unitId(std::move(id)),
          discovery(std::move(listen)) {}

    NetEndpoint endpoint;  // with a unit ID, only its port counts: the address comes from the broadcast
    std::uint16_t bufferCapacity = etherdream::kDefaultBufferCapacity;
    std::uint32_t maxPointRate = etherdream::kDefaultMaxPointRate;
    // A DAC named by its ID ("abcdef") is found by its status broadcast,
    // listened for where `discovery` says, before every connection; the
    // broadcast also gives its buffer size and highest rate.
    std::string unitId;
    std::vector<NetEndpoint> discovery;
};

// Keeps one Ether Dream fed from its own thread: connects, prepares, fills
// the DAC's buffer up to the target, begins, and then tops the buffer up from
// the newest frame the display tick handed over, repeating the current frame
// until a new one has come and switching only where a frame ends. Fullness is
// tracked from every reply. A NAK after an underrun prepares again; a lost or
// busy DAC is retried with a growing pause; a reply that makes no sense closes
// the connection. Nothing here ever waits on the display thread, and the
// display thread never waits on this one.
class EtherDreamSender final : public NetDacSender {
public:
    static constexpr std::chrono::milliseconds kReplyTimeout{1000};

    // `name` is how the log calls the DAC. The thread starts at once.
    EtherDreamSender(DacNetwork& network, EtherDreamTarget target, std::string name, FrameMailbox& mailbox,
                     NetDacCounters& counters, std::chrono::milliseconds bufferTarget, std::uint32_t pointRate);
    // Without a thread of its own: StreamOn runs the sender's logic on the
    // caller's thread, with `time` as its clock.
    EtherDreamSender(EtherDreamTarget target, std::string name, FrameMailbox& mailbox, NetDacCounters& counters,
                     std::chrono::milliseconds bufferTarget, std::uint32_t pointRate, DacNetwork& network,
                     SenderTime& time);
    // Stops as Stop does.
    ~EtherDreamSender() override;
    EtherDreamSender(const EtherDreamSender&) = delete;
    EtherDreamSender& operator=(const EtherDreamSender&) = delete;

    // Display thread, without waiting: the rate for the points still to be
    // sent (already clamped to 1..the DAC's maximum).
    void SetPointRate(std::uint32_t rate) override { requestedRate_.store(rate, std::memory_order_relaxed); }
    // Display thread: drop the rest of the frame being sent and go to the
    // newest one at once (a blank frame was just handed over).
    void CutToNewest() override { cut_.store(true, std::memory_order_release); }

    // Sends dark points, stops the DAC's output and closes the connection;
    // bounded by the reply time-out. Idempotent.
    void Stop() override;

    // One connection streamed on the caller's thread, from the DAC's first
    // status to a loss or Stop (true when Stop ended it). Only for a sender
    // made without a thread.
    bool StreamOn(StreamConnection& connection) { return Stream(connection); }

private:
    // When a command was sent: from just before the send call to just after
    // it. The DAC took the command in within that span (plus the way across
    // the network), so the figures of its answer were measured within it; a
    // machine that holds the sender up mid-send stretches the span.
    struct SendSpan {
        std::chrono::steady_clock::time_point from;
        std::chrono::steady_clock::time_point until;
    };

    // Everything but the thread; `time` null: the real clock.
    EtherDreamSender(EtherDreamTarget target, std::string name, FrameMailbox& mailbox, NetDacCounters& counters,
                     std::chrono::milliseconds bufferTarget, std::uint32_t pointRate, DacNetwork& network,
                     SenderTime* time);
    void Run();
    // One connection, from the DAC's first status to a loss or Stop; returns
    // true when it ended because of Stop.
    bool Stream(StreamConnection& connection);
    // Sends `bytes` and reads one reply; false (after logging) when the
    // connection is no longer usable.
    bool Exchange(StreamConnection& connection, std::uint8_t command, etherdream::Reply& reply);
    bool ReadReply(StreamConnection& connection, std::uint8_t expectedCommand, etherdream::Reply& reply);
    // Sends `out_`; `sent` tells when it left.
    bool SendOut(StreamConnection& connection, SendSpan& sent);
    // The answer to the oldest unanswered command: 1 when it is in `reply`,
    // 0 when it has not fully arrived (only when not `wait`), -1 when the
    // connection is no longer usable.
    int TakeAnswer(StreamConnection& connection, bool wait, etherdream::Reply& reply);
    void AppendPoints(int count, bool flagFirst);
    NetPoint NextPoint();
    // `fullness` is the estimated number of points buffered, negative when the
    // DAC is not playing.
    void Finish(StreamConnection& connection, double fullness, std::uint32_t drainRate);
    // Listens (bounded) for the broadcast of the DAC with the target's ID;
    // true when it came, with the address and the DAC's figures taken in.
    bool Locate();
    void Report(const std::string& text);
    std::chrono::steady_clock::time_point Now() const;
    // Sleeps `duration`, or until Stop when `untilStop` (the shutdown's own
    // pauses run to their end).
    void Pause(std::chrono::duration<double> duration, bool untilStop = true);

    DacNetwork& network_;
    EtherDreamTarget target_;  // the address and figures change only on the sender thread
    const std::string name_;
    FrameMailbox& mailbox_;
    NetDacCounters& counters_;
    const std::chrono::milliseconds bufferTarget_;
    SenderTime* const time_;  // null: the real clock

    std::atomic<std::uint32_t> requestedRate_;
    std::atomic<bool> cut_{false};
    StopSignal stop_;

    // Sender thread only.
    std::vector<std::uint8_t> out_;
    SendSpan exchangeSent_{};
    // While playing, a top-up's answer is read at the next wake-up, not
    // waited for; these are the commands still unanswered, oldest first,
    // and the part of the next answer already read.
    struct Unanswered {
        std::uint8_t command;
        SendSpan sent;
        int points;
    };
    std::deque<Unanswered> unanswered_;
    std::uint8_t answer_[etherdream::kReplySize] = {};
    std::size_t answerHave_ = 0;
    std::size_t cursor_ = 0;
    bool haveFrame_ = false;
    // Problems are logged once until the DAC streams again.
    bool troubleLogged_ = false;
    bool underrunLogged_ = false;

    std::thread thread_;
};

// Makes the sender of a Device_NetDac that drives an Ether Dream.
class EtherDreamSenderFactory final : public Device_NetDac::SenderFactory {
public:
    EtherDreamSenderFactory(DacNetwork& network, EtherDreamTarget target, std::string name,
                            std::chrono::milliseconds bufferTarget)
        : network_(network), target_(std::move(target)), name_(std::move(name)), bufferTarget_(bufferTarget) {}
    std::unique_ptr<NetDacSender> Make(FrameMailbox& mailbox, NetDacCounters& counters,
                                       std::uint32_t pointRate) override {
        return std::make_unique<EtherDreamSender>(network_, target_, name_, mailbox, counters, bufferTarget_,
                                                  pointRate);
    }

private:
    DacNetwork& network_;
    EtherDreamTarget target_;
    std::string name_;
    std::chrono::milliseconds bufferTarget_;
};

}  // namespace vyr
