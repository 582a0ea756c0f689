#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dac_network.h"
#include "render/device_netdac.h"
#include "render/idn_protocol.h"
#include "render/netdac_frame.h"
#include "render/netdac_sender_thread.h"

namespace vyr {

struct IdnTarget {
    NetEndpoint endpoint;
    std::uint8_t serviceId = 0;  // 0: the unit's default laser projector service
};

// Feeds one IDN unit from its own thread: a realtime channel in frame mode
// (discrete laser graphics) with X, Y, red, green, blue and intensity
// samples. Each new frame is sent as soon as the sender sees it (fragmented
// when it does not fit a datagram) with its duration from the point rate;
// the unit repeats it until the next one. The channel configuration goes out
// with the first frame and every 200 ms after, each time asking for an
// acknowledgement: that is how a unit that is gone, busy with another client
// or talking nonsense is found out. At the end a dark frame, then the channel
// and the session are closed.
class IdnSender final : public NetDacSender {
public:
    static constexpr std::chrono::milliseconds kConfigInterval{200};
    static constexpr std::chrono::milliseconds kLostAfter{1000};
    // How often a new frame is looked for (the unit's answers wake the
    // sender at once). Each look costs a wake-up, which is most of the
    // sender's processor time; a frame waits at most this long, against a
    // display tick of tens of milliseconds.
    static constexpr std::chrono::milliseconds kFrameLook{5};

    IdnSender(DacNetwork& network, IdnTarget target, std::string name, FrameMailbox& mailbox,
              NetDacCounters& counters, std::uint32_t pointRate);
    // Without a thread of its own: SessionOn runs the sender's logic on the
    // caller's thread, with `time` as its clock.
    IdnSender(IdnTarget target, std::string name, FrameMailbox& mailbox, NetDacCounters& counters,
              std::uint32_t pointRate, DacNetwork& network, SenderTime& time);
    ~IdnSender() override;
    IdnSender(const IdnSender&) = delete;
    IdnSender& operator=(const IdnSender&) = delete;

    void SetPointRate(std::uint32_t rate) override { requestedRate_.store(rate, std::memory_order_relaxed); }
    void CutToNewest() override { cut_.store(true, std::memory_order_release); }
    void Stop() override;

    // One session on `socket` on the caller's thread, until the unit is
    // given up or Stop (true). Only for a sender made without a thread.
    bool SessionOn(DatagramSocket& socket) { return Session(socket); }

private:
    // Everything but the thread; `time` null: the real clock.
    IdnSender(IdnTarget target, std::string name, FrameMailbox& mailbox, NetDacCounters& counters,
              std::uint32_t pointRate, DacNetwork& network, SenderTime* time);
    void Run();
    // One session on one socket; true when it ended because of Stop.
    bool Session(DatagramSocket& socket);
    bool SendFrame(DatagramSocket& socket, const NetFrame& frame, bool withConfig);
    bool Send(DatagramSocket& socket, std::uint8_t command, const std::vector<std::uint8_t>& message);
    // Reads what the unit sent; false when the session is to be given up.
    bool ReadReplies(DatagramSocket& socket, std::chrono::milliseconds wait);
    void Close(DatagramSocket& socket);
    std::uint32_t Timestamp() const;
    void Report(const std::string& text);
    std::chrono::steady_clock::time_point Now() const;

    DacNetwork& network_;
    const IdnTarget target_;
    const std::string name_;
    FrameMailbox& mailbox_;
    NetDacCounters& counters_;
    std::atomic<std::uint32_t> requestedRate_;
    std::atomic<bool> cut_{false};
    StopSignal stop_;

    SenderTime* const time_;  // null: the real clock

    // Sender thread only.
    const std::chrono::steady_clock::time_point epoch_ = Now();
    std::uint16_t sequence_ = 0;
    std::uint32_t lastTimestamp_ = 0;
    std::chrono::steady_clock::time_point firstUnanswered_{};
    bool awaiting_ = false;
    bool troubleLogged_ = false;
    bool busy_ = false;
    std::vector<std::uint8_t> datagram_;
    std::vector<idn::Sample> samples_;

    std::thread thread_;
};

class IdnSenderFactory final : public Device_NetDac::SenderFactory {
public:
    IdnSenderFactory(DacNetwork& network, IdnTarget target, std::string name)
        : network_(network), target_(std::move(target)), name_(std::move(name)) {}
    std::unique_ptr<NetDacSender> Make(FrameMailbox& mailbox, NetDacCounters& counters,
                                       std::uint32_t pointRate) override {
        return std::make_unique<IdnSender>(network_, target_, name_, mailbox, counters, pointRate);
    }

private:
    DacNetwork& network_;
    IdnTarget target_;
    std::string name_;
};

}  // namespace vyr
