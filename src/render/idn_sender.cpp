/*
 * Streams frames to one IDN unit over UDP and backs off between sessions when the unit fails. Run
 * opens a socket and runs Session on it. Session takes the newest mailbox frame, sends it through
 * SendFrame (which builds datagrams with FrameMessages and Send), adds a configuration every
 * kConfigInterval and reads acknowledgements with ReadReplies. counters_.connected, troubleLogged_
 * and busy_ are shared across these steps so that trouble is reported once until the unit answers
 * again. Timestamps count microseconds from epoch_ and are kept rising across frames through
 * lastTimestamp_; on Stop, Close sends a last frame, a closing configuration and a session close.
 */
#include "render/idn_sender.h"

#include <algorithm>
#include <cstdio>

#include "core/log.h"

namespace vyr {

namespace {

using Clock = std::chrono::steady_clock;
using namespace idn;

// Builds the configuration for discrete graphic mode on the target service, using the tags of
// kSampleTags that describe the 8-byte samples EncodeSample writes.
idn::ChannelConfig StreamConfig(std::uint8_t serviceId) {
    idn::ChannelConfig config;
    // Open (route) the channel with every configuration, so that a unit that
    // restarted takes the stream up again.
    config.flags = kConfigRouting;
    config.serviceId = serviceId;
    config.serviceMode = kModeGraphicDiscrete;
    config.tags.assign(kSampleTags.begin(), kSampleTags.end());
    return config;
}

// Formats a byte as 0x plus two upper-case hex digits, e.g. 235 as 0xEB; the buffer holds those 4
// characters and the terminator.
std::string Hex(std::uint8_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", v);
    return text;
}

}  // namespace

// The thread starts in the body, after the delegated constructor has set every member that Run
// uses.
IdnSender::IdnSender(DacNetwork& network, IdnTarget target, std::string name, FrameMailbox& mailbox,
                     NetDacCounters& counters, std::uint32_t pointRate)
    : IdnSender(std::move(target), std::move(name), mailbox, counters, pointRate, network, nullptr) {
    thread_ = std::thread([this] { Run(); });
}

IdnSender::IdnSender(IdnTarget target, std::string name, FrameMailbox& mailbox, NetDacCounters& counters,
                     std::uint32_t pointRate, DacNetwork& network, SenderTime& time)
    : IdnSender(std::move(target), std::move(name), mailbox, counters, pointRate, network, &time) {}

IdnSender::IdnSender(IdnTarget target, std::string name, FrameMailbox& mailbox, NetDacCounters& counters,
                     std::uint32_t pointRate, DacNetwork& network, SenderTime* time)
    : network_(network),
      target_(std::move(target)),
      name_(std::move(name)),
      mailbox_(mailbox),
      counters_(counters),
      requestedRate_(pointRate),
      time_(time) {
    datagram_.reserve(kMaxDatagram);
    samples_.reserve(NetFrame::kMaxPoints);
}

IdnSender::~IdnSender() { Stop(); }

// With a SenderTime, every timeout, timestamp and configuration interval follows that clock
// instead of the steady clock.
Clock::time_point IdnSender::Now() const { return time_ != nullptr ? time_->Now() : Clock::now(); }

// Requesting the stop first lets Run and Session see it and return, so the join can finish; a
// sender without a thread has nothing to join.
void IdnSender::Stop() {
    stop_.Request();
    if (thread_.joinable()) thread_.join();
}

void IdnSender::Report(const std::string& text) { LogMessage("Device_IDN: " + name_ + " " + text); }

// Microseconds since the sender was made, truncated to 32 bits, so the value wraps after about
// 71.6 minutes.
std::uint32_t IdnSender::Timestamp() const {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Now() - epoch_).count());
}

void IdnSender::Run() {
    EnterSenderThread(network_, "vyr-idn");
    // A host containing a colon is taken as IPv6, and the socket is bound to the matching
    // any-address with port 0 so the system picks the local port.
    const bool v6 = target_.endpoint.host.find(':') != std::string::npos;
    RetryBackOff backOff;
    while (!stop_.Requested()) {
        std::string error;
        std::unique_ptr<DatagramSocket> socket = network_.OpenDatagram(NetEndpoint{v6 ? "::" : "0.0.0.0", 0}, error);
        if (socket == nullptr) {
            if (!troubleLogged_) Report("cannot be reached (" + error + "), retrying in the background.");
            troubleLogged_ = true;
        } else if (Session(*socket)) {
            break;
        }
        // The back-off is told whether the last session had reached the connected state, and the
        // exchange clears that flag for the next attempt.
        stop_.Wait(backOff.Next(counters_.connected.exchange(false, std::memory_order_acq_rel)));
    }
    counters_.connected.store(false, std::memory_order_release);
}

bool IdnSender::Send(DatagramSocket& socket, std::uint8_t command, const std::vector<std::uint8_t>& message) {
    datagram_.clear();
    // Each datagram takes the next 16-bit sequence number, wrapping at 65536; Session starts it
    // again at 0.
    EncodePacketHeader(PacketHeader{command, 0, sequence_++}, datagram_);
    datagram_.insert(datagram_.end(), message.begin(), message.end());
    return socket.SendTo(datagram_.data(), datagram_.size(), target_.endpoint) == NetResult::kOk;
}

// Colours are narrowed from 16 to 8 bits by keeping the high byte, so 0xFF80 becomes 0xFF.
bool IdnSender::SendFrame(DatagramSocket& socket, const NetFrame& frame, bool withConfig) {
    samples_.clear();
    for (std::uint16_t n = 0; n < frame.count; ++n) {
        const NetPoint& p = frame.points[n];
        samples_.push_back(Sample{p.x, p.y, static_cast<std::uint8_t>(p.r >> 8), static_cast<std::uint8_t>(p.g >> 8),
                                  static_cast<std::uint8_t>(p.b >> 8), static_cast<std::uint8_t>(p.i >> 8)});
    }
    // A frame needs two samples at least (its start and one more); a single
    // point, the blank frame's, is held there.
    while (samples_.size() < 2) samples_.push_back(samples_.empty() ? Sample{} : samples_.back());
    // A rate of 0 is treated as 1. The duration is rounded to the nearest microsecond and kept
    // within 1 to 0xFFFFFF; for example, 600 samples at 30000 points per second give (600000000 +
    // 15000) / 30000 = 20000.
    const std::uint32_t rate = std::max<std::uint32_t>(1, requestedRate_.load(std::memory_order_relaxed));
    const std::uint32_t duration = static_cast<std::uint32_t>(
        std::clamp<std::uint64_t>((samples_.size() * 1000000ULL + rate / 2) / rate, 1, 0xFFFFFF));
    // Timestamps must rise, so the clock value is used only when it passes the last timestamp
    // sent, including those of the previous frame's sequels.
    std::uint32_t timestamp = std::max(Timestamp(), lastTimestamp_ + 1);
    const ChannelConfig config = StreamConfig(target_.serviceId);
    const auto messages = FrameMessages(0, timestamp, withConfig ? &config : nullptr, 0, duration, samples_);
    // The sequels used timestamp+1 onward, so the last timestamp used is timestamp plus the
    // message count minus one.
    lastTimestamp_ = timestamp + static_cast<std::uint32_t>(messages.size() - 1);
    for (std::size_t i = 0; i < messages.size(); ++i) {
        // The configuration asks for an acknowledgement: the unit's answer is
        // how we know it is there and takes the stream.
        if (!Send(socket, withConfig && i == 0 ? kRtMessageAck : kRtMessage, messages[i])) return false;
    }
    // The count includes the samples added to pad a short frame.
    counters_.pointsSent.fetch_add(samples_.size(), std::memory_order_relaxed);
    return true;
}

bool IdnSender::ReadReplies(DatagramSocket& socket, std::chrono::milliseconds wait) {
    std::uint8_t bytes[kMaxDatagram];
    std::size_t size = 0;
    NetEndpoint from;
    while (socket.ReceiveFrom(bytes, sizeof bytes, size, from, wait) == NetResult::kOk) {
        // After the first datagram the wait drops to zero, so the loop drains what has already
        // arrived and then returns without blocking again.
        wait = std::chrono::milliseconds(0);
        // Only the unit's own port answers; anything else is not ours.
        if (from.port != target_.endpoint.port) continue;
        const std::span<const std::uint8_t> datagram(bytes, size);
        const std::optional<PacketHeader> header = DecodePacketHeader(datagram);
        const std::optional<Acknowledgement> ack =
            header && header->command == kRtAcknowledge ? DecodeAcknowledgement(datagram.subspan(kPacketHeaderSize))
                                                        : std::nullopt;
        // Anything that is not a well-formed acknowledgement from the unit's port ends the
        // session.
        if (!ack) {
            Report("sent a malformed reply, closing the connection.");
            troubleLogged_ = true;
            counters_.connected.store(false, std::memory_order_release);
            return false;
        }
        // Any acknowledgement, even a refusal, answers the outstanding configuration.
        awaiting_ = false;
        if (ack->result == kAckOccupied || ack->result == kAckExcluded) {
            if (!busy_) Report("is busy (another client has it), retrying in the background.");
            busy_ = true;
            troubleLogged_ = true;
            counters_.connected.store(false, std::memory_order_release);
            return false;
        }
        if (ack->result != kAckOk) {
            if (!troubleLogged_) Report("refused the stream (result " + Hex(ack->result) + "), retrying.");
            troubleLogged_ = true;
            counters_.connected.store(false, std::memory_order_release);
            return false;
        }
        busy_ = false;
        // Only the change to connected is logged, and it clears troubleLogged_ so the next trouble
        // is reported.
        if (!counters_.connected.exchange(true, std::memory_order_acq_rel)) {
            Report(troubleLogged_ ? "is back, streaming again." : "connected.");
            troubleLogged_ = false;
        }
    }
    // Reaching here means no further datagram arrived within the wait.
    return true;
}

bool IdnSender::Session(DatagramSocket& socket) {
    sequence_ = 0;
    awaiting_ = false;
    bool haveFrame = false;
    NetFrame dark;
    // Starting a full interval in the past makes the first pass send a configuration at once.
    auto lastConfig = Now() - kConfigInterval;
    while (!stop_.Requested()) {
        cut_.store(false, std::memory_order_relaxed);
        const bool fresh = mailbox_.TakeNewest();
        if (fresh) haveFrame = true;
        const auto now = Now();
        const bool configDue = now - lastConfig >= kConfigInterval;
        // Until a frame arrives, the default dark frame is sent, so the configuration still goes
        // out and the unit has something to acknowledge.
        if (fresh || configDue) {
            if (!SendFrame(socket, haveFrame ? mailbox_.Front() : dark, configDue)) {
                if (!troubleLogged_) Report("cannot be reached (send failed), retrying in the background.");
                troubleLogged_ = true;
                return false;
            }
            if (configDue) {
                lastConfig = now;
                // firstUnanswered_ keeps the time of the oldest unanswered configuration, so
                // configurations sent later do not restart the loss timer.
                if (!awaiting_) firstUnanswered_ = now;
                awaiting_ = true;
            }
        }
        if (!ReadReplies(socket, kFrameLook)) return false;
        // After kLostAfter without an answer the unit is marked disconnected, but the session goes
        // on; resetting firstUnanswered_ waits another full period before the next check.
        if (awaiting_ && Now() - firstUnanswered_ > kLostAfter) {
            if (!troubleLogged_) {
                Report(counters_.connected.load() ? "lost (no answer), waiting for it to return."
                                                  : "does not answer, retrying in the background.");
            }
            troubleLogged_ = true;
            counters_.connected.store(false, std::memory_order_release);
            firstUnanswered_ = Now();
        }
    }
    // Close is reached only when the loop ends because of Stop.
    Close(socket);
    return true;
}

void IdnSender::Close(DatagramSocket& socket) {
    // Dark at the centre, then the channel closed (a configuration with the
    // close flag and no data), then the session.
    NetFrame dark;
    // Sends the newest frame if one is waiting, otherwise the default dark frame; a failed send
    // here does not stop the close that follows.
    if (mailbox_.TakeNewest()) {
        SendFrame(socket, mailbox_.Front(), false);
    } else {
        SendFrame(socket, dark, false);
    }
    ChannelMessage close;
    close.chunkType = kChunkVoid;
    // The closing message keeps the timestamp rising past the last frame.
    close.timestamp = std::max(Timestamp(), lastTimestamp_ + 1);
    // A void chunk with CCLF set carries only the configuration, here with the close flag and no
    // tags.
    close.config = ChannelConfig{kConfigClose, target_.serviceId, kModeGraphicDiscrete, {}};
    std::vector<std::uint8_t> message;
    EncodeChannelMessage(close, message);
    Send(socket, kRtMessage, message);
    // The session close is a packet header with no message.
    Send(socket, kRtClose, {});
}

}  // namespace vyr
