#include "render/etherdream_sender.h"

#include <algorithm>

#include "core/log.h"

namespace vyr {

namespace {

using Clock = std::chrono::steady_clock;
using namespace etherdream;

std::string Describe(NetResult r) {
    switch (r) {
        case NetResult::kOk: return "ok";
        case NetResult::kTimeout: return "no answer";
        case NetResult::kClosed: return "connection closed";
        case NetResult::kError: return "network error";
    }
    return "network error";
}

Point WirePoint(const NetPoint& p, bool rateChange) {
    return Point{static_cast<std::uint16_t>(rateChange ? kControlRateChange : 0), p.x, p.y, p.r, p.g, p.b, p.i, 0, 0};
}

}  // namespace

EtherDreamSender::EtherDreamSender(DacNetwork& network, EtherDreamTarget target, std::string name,
                                   FrameMailbox& mailbox, NetDacCounters& counters,
                                   std::chrono::milliseconds bufferTarget, std::uint32_t pointRate)
    : EtherDreamSender(std::move(target), std::move(name), mailbox, counters, bufferTarget, pointRate, network,
                       nullptr) {
    thread_ = std::thread([this] { Run(); });
}

EtherDreamSender::EtherDreamSender(EtherDreamTarget target, std::string name, FrameMailbox& mailbox,
                                   NetDacCounters& counters, std::chrono::milliseconds bufferTarget,
                                   std::uint32_t pointRate, DacNetwork& network, SenderTime& time)
    : EtherDreamSender(std::move(target), std::move(name), mailbox, counters, bufferTarget, pointRate, network,
                       &time) {}

EtherDreamSender::EtherDreamSender(EtherDreamTarget target, std::string name, FrameMailbox& mailbox,
                                   NetDacCounters& counters, std::chrono::milliseconds bufferTarget,
                                   std::uint32_t pointRate, DacNetwork& network, SenderTime* time)
    : network_(network),
      target_(std::move(target)),
      name_(std::move(name)),
      mailbox_(mailbox),
      counters_(counters),
      bufferTarget_(bufferTarget),
      time_(time),
      requestedRate_(pointRate) {
    out_.reserve(kDataHeaderSize + kPointSize * target_.bufferCapacity + 16);
}

EtherDreamSender::~EtherDreamSender() { Stop(); }

Clock::time_point EtherDreamSender::Now() const { return time_ != nullptr ? time_->Now() : Clock::now(); }

void EtherDreamSender::Pause(std::chrono::duration<double> duration, bool untilStop) {
    if (time_ != nullptr) {
        time_->Pause(duration);
        return;
    }
    if (!untilStop) {
        std::this_thread::sleep_for(duration);
        return;
    }
    stop_.Wait(duration);
}

void EtherDreamSender::Stop() {
    stop_.Request();
    if (thread_.joinable()) thread_.join();
}

bool EtherDreamSender::Locate() {
    std::vector<std::unique_ptr<DatagramSocket>> listeners;
    std::string error;
    for (const NetEndpoint& listen : target_.discovery) {
        if (auto socket = network_.OpenDatagram(listen, error)) listeners.push_back(std::move(socket));
    }
    if (listeners.empty()) return false;
    // The DAC broadcasts once a second.
    const auto deadline = Clock::now() + std::chrono::milliseconds(1500);
    std::uint8_t bytes[512];
    while (Clock::now() < deadline && !stop_.Requested()) {
        for (auto& listener : listeners) {
            std::size_t size = 0;
            NetEndpoint from;
            if (listener->ReceiveFrom(bytes, sizeof bytes, size, from, std::chrono::milliseconds(20)) != NetResult::kOk) {
                continue;
            }
            const std::optional<Broadcast> b = DecodeBroadcast(std::span(bytes, size));
            if (!b || target_.unitId != UnitId(b->mac).data()) continue;
            target_.endpoint.host = from.host;
            target_.bufferCapacity = b->bufferCapacity;
            target_.maxPointRate = b->maxPointRate;
            return true;
        }
    }
    return false;
}

void EtherDreamSender::Report(const std::string& text) { LogMessage("Device_EtherDream: " + name_ + " " + text); }

void EtherDreamSender::Run() {
    EnterSenderThread(network_, "vyr-etherdream");
    RetryBackOff backOff;
    while (!stop_.Requested()) {
        std::string error;
        if (!target_.unitId.empty() && !Locate()) {
            if (stop_.Requested()) break;
            if (!troubleLogged_) Report("not found (no status broadcast from it), retrying in the background.");
            troubleLogged_ = true;
            stop_.Wait(backOff.Next(false));
            continue;
        }
        std::unique_ptr<StreamConnection> connection = network_.Connect(target_.endpoint, kReplyTimeout, error);
        if (connection == nullptr) {
            if (!troubleLogged_) Report("unreachable (" + error + "), retrying in the background.");
            troubleLogged_ = true;
        } else if (Stream(*connection)) {
            break;
        }
        stop_.Wait(backOff.Next(counters_.connected.exchange(false, std::memory_order_acq_rel)));
    }
    counters_.connected.store(false, std::memory_order_release);
}

bool EtherDreamSender::ReadReply(StreamConnection& connection, std::uint8_t expectedCommand, Reply& reply) {
    std::uint8_t bytes[kReplySize];
    const NetResult r = connection.ReceiveExactly(bytes, sizeof bytes, kReplyTimeout);
    if (r != NetResult::kOk) {
        if (!troubleLogged_) Report("lost (" + Describe(r) + "), reconnecting.");
        troubleLogged_ = true;
        return false;
    }
    const std::optional<Reply> decoded = DecodeReply(bytes);
    if (!decoded || decoded->command != expectedCommand) {
        Report("sent a malformed reply, closing the connection.");
        troubleLogged_ = true;
        return false;
    }
    reply = *decoded;
    return true;
}

bool EtherDreamSender::SendOut(StreamConnection& connection, SendSpan& sent) {
    sent.from = Now();
    const NetResult r = connection.SendAll(out_.data(), out_.size(), kReplyTimeout);
    sent.until = Now();
    out_.clear();
    if (r != NetResult::kOk) {
        if (!troubleLogged_) Report("lost (" + Describe(r) + "), reconnecting.");
        troubleLogged_ = true;
        return false;
    }
    return true;
}

bool EtherDreamSender::Exchange(StreamConnection& connection, std::uint8_t command, Reply& reply) {
    return SendOut(connection, exchangeSent_) && ReadReply(connection, command, reply);
}

int EtherDreamSender::TakeAnswer(StreamConnection& connection, bool wait, Reply& reply) {
    std::uint8_t* const rest = answer_ + answerHave_;
    const std::size_t missing = kReplySize - answerHave_;
    std::size_t got = 0;
    NetResult r = NetResult::kOk;
    if (wait) {
        r = connection.ReceiveExactly(rest, missing, kReplyTimeout);
        if (r == NetResult::kOk) got = missing;
    } else {
        r = connection.ReceiveAvailable(rest, missing, got);
    }
    if (r != NetResult::kOk) {
        if (!troubleLogged_) Report("lost (" + Describe(r) + "), reconnecting.");
        troubleLogged_ = true;
        return -1;
    }
    answerHave_ += got;
    if (answerHave_ < kReplySize) return 0;
    answerHave_ = 0;
    const std::optional<Reply> decoded = DecodeReply(answer_);
    if (!decoded || decoded->command != unanswered_.front().command) {
        Report("sent a malformed reply, closing the connection.");
        troubleLogged_ = true;
        return -1;
    }
    reply = *decoded;
    return 1;
}

NetPoint EtherDreamSender::NextPoint() {
    // Looked at before it is taken: an exchange on every point would cost
    // more than the point itself.
    if (cut_.load(std::memory_order_relaxed) && cut_.exchange(false, std::memory_order_acq_rel)) {
        if (mailbox_.TakeNewest()) haveFrame_ = true;
        cursor_ = 0;
    }
    if (!haveFrame_ || cursor_ >= mailbox_.Front().count) {
        if (mailbox_.TakeNewest()) haveFrame_ = true;
        cursor_ = 0;
    }
    const NetFrame& frame = mailbox_.Front();
    // Before the first frame (and for an empty one) the beam rests dark at the centre.
    if (!haveFrame_ || frame.count == 0) return NetPoint{};
    return frame.points[cursor_++];
}

void EtherDreamSender::AppendPoints(int count, bool flagFirst) {
    EncodeDataHeader(static_cast<std::uint16_t>(count), out_);
    // The points go straight into their place in the command: a top-up
    // encodes hundreds of them on every wake-up.
    const std::size_t at = out_.size();
    out_.resize(at + kPointSize * static_cast<std::size_t>(count));
    std::uint8_t* to = out_.data() + at;
    for (int n = 0; n < count; ++n, to += kPointSize) EncodePoint(WirePoint(NextPoint(), flagFirst && n == 0), to);
}

bool EtherDreamSender::Stream(StreamConnection& connection) {
    Reply reply;
    // The DAC greets every connection with its status, as if pinged. A DAC
    // serving another program hangs up instead.
    {
        std::uint8_t bytes[kReplySize];
        const NetResult r = connection.ReceiveExactly(bytes, sizeof bytes, kReplyTimeout);
        if (r == NetResult::kClosed) {
            if (!troubleLogged_) Report("is busy (another program is connected), retrying in the background.");
            troubleLogged_ = true;
            return false;
        }
        if (r != NetResult::kOk) {
            if (!troubleLogged_) Report("did not answer (" + Describe(r) + "), retrying in the background.");
            troubleLogged_ = true;
            return false;
        }
        const std::optional<Reply> greeting = DecodeReply(bytes);
        if (!greeting) {
            Report("sent a malformed reply, closing the connection.");
            troubleLogged_ = true;
            return false;
        }
        reply = *greeting;
    }

    if (reply.status.lightEngineState == kLightEmergencyStop) {
        EncodeSimple(kClearEmergencyStop, out_);
        if (!Exchange(connection, kClearEmergencyStop, reply)) return false;
    }
    if (reply.status.playbackState != kIdle) {
        // Left running by an earlier connection: start from a clean state.
        EncodeSimple(kStop, out_);
        if (!Exchange(connection, kStop, reply)) return false;
    }

    bool prepared = false;
    bool playing = false;
    std::uint32_t rate = std::clamp<std::uint32_t>(requestedRate_.load(std::memory_order_relaxed), 1, target_.maxPointRate);
    double fullness = 0;
    // The DAC measured `fullness` somewhere within this span.
    SendSpan fullnessAt{Now(), Now()};
    unanswered_.clear();
    answerHave_ = 0;
    // Points sent whose answer has not been read yet: they are in the DAC's
    // buffer or on their way to it.
    double inFlight = 0;

    // The rate the buffer drains at: a queued rate takes effect only when its
    // flagged point plays, so the DAC's own figure is the one to trust.
    std::uint32_t drainRate = rate;
    // A rate queued but not yet reported: until the DAC plays the flagged
    // point the buffer drains at the old rate, after it at the new one. The
    // need for points is judged at the faster of the two, what fits at the
    // slower, so that neither an underrun nor an overflow can come of it.
    std::uint32_t pendingRate = 0;
    // `at` is when the DAC gave the figures: while the command was being
    // sent (a DAC answers as soon as a command has arrived), however late
    // the answer is read.
    auto track = [&](const Reply& r, const SendSpan& at) {
        fullness = r.status.bufferFullness;
        fullnessAt = at;
        playing = r.status.playbackState == kPlaying;
        prepared = r.status.playbackState != kIdle;
        if (playing && r.status.pointRate != 0) drainRate = r.status.pointRate;
        if (pendingRate != 0 && (!playing || r.status.pointRate == pendingRate)) {
            if (playing) drainRate = pendingRate;
            pendingRate = 0;
        }
    };
    // Takes in the answers that have come (all of them, waiting, when
    // `settle`); false when the connection is no longer usable.
    auto takeAnswers = [&](bool settle) {
        // Beyond a few unanswered commands the DAC is stalling: wait for it.
        constexpr std::size_t kMostUnanswered = 4;
        while (!unanswered_.empty()) {
            const bool wait = settle || !playing || unanswered_.size() >= kMostUnanswered;
            const int taken = TakeAnswer(connection, wait, reply);
            if (taken < 0) return false;
            if (taken == 0) return true;
            const Unanswered command = unanswered_.front();
            unanswered_.pop_front();
            if (command.command != kData) continue;
            inFlight -= command.points;
            counters_.pointsSent.fetch_add(static_cast<std::uint64_t>(command.points), std::memory_order_relaxed);
            const bool wasPlaying = playing;
            const bool wasPrepared = prepared;
            track(reply, command.sent);
            if (reply.response != kAck) {
                if (reply.status.playbackState == kIdle) {
                    // The buffer ran dry and the DAC went idle; it takes data
                    // again only once prepared (the data sent after this was
                    // refused too, and is no underrun of its own).
                    if (wasPrepared && ((reply.status.playbackFlags & kPlaybackUnderflow) != 0 || wasPlaying)) {
                        counters_.underruns.fetch_add(1, std::memory_order_relaxed);
                        if (!underrunLogged_) Report("ran out of points (underrun), preparing again.");
                        underrunLogged_ = true;
                    }
                    prepared = false;
                    playing = false;
                    continue;
                }
                if (reply.response == kNakStopCondition) {
                    Report("is in an emergency stop.");
                    troubleLogged_ = true;
                    return false;
                }
                // Full: the reply's fullness says what was kept.
            }
            if (!counters_.connected.load(std::memory_order_relaxed)) {
                counters_.connected.store(true, std::memory_order_release);
                Report(troubleLogged_ ? "is back, streaming again." : "connected.");
                troubleLogged_ = false;
            }
        }
        return true;
    };

    while (!stop_.Requested()) {
        if (!takeAnswers(false)) return false;
        if (!prepared) {
            EncodeSimple(kPrepare, out_);
            if (!Exchange(connection, kPrepare, reply)) return false;
            if (reply.response != kAck) {
                if (!troubleLogged_) Report("cannot be prepared (light engine not ready), retrying.");
                troubleLogged_ = true;
                return false;
            }
            track(reply, exchangeSent_);
            prepared = true;
            rate = std::clamp<std::uint32_t>(requestedRate_.load(std::memory_order_relaxed), 1, target_.maxPointRate);
        }

        const std::uint32_t wanted = std::clamp<std::uint32_t>(requestedRate_.load(std::memory_order_relaxed), 1, target_.maxPointRate);
        const double capacity = target_.bufferCapacity;
        const double target =
            std::clamp(static_cast<double>(wanted) * static_cast<double>(bufferTarget_.count()) / 1000.0, 1.0,
                       capacity - 1.0);
        if (!playing && fullness >= std::max(1.0, target - 1.0)) {
            // The rate asked for now, not the one when the DAC was prepared.
            rate = wanted;
            drainRate = rate;
            EncodeBegin(0, rate, out_);
            if (!Exchange(connection, kBegin, reply)) return false;
            track(reply, exchangeSent_);
            if (reply.response != kAck) prepared = reply.status.playbackState != kIdle;
            continue;
        }

        // The fewest points the DAC can have left judges the need, the most
        // it can hold the room: the figures were measured at the earliest
        // when the command's send began, at the latest when it ended.
        const Clock::time_point now = Now();
        const double fastRate = std::max(drainRate, pendingRate);
        const double slowRate = pendingRate != 0 ? std::min(drainRate, pendingRate) : drainRate;
        const double drainedAtMost = std::chrono::duration<double>(now - fullnessAt.from).count() * fastRate;
        const double drainedAtLeast = std::chrono::duration<double>(now - fullnessAt.until).count() * slowRate;
        const double estimate = (playing ? std::max(0.0, fullness - drainedAtMost) : fullness) + inFlight;
        const double upperEstimate = (playing ? std::max(0.0, fullness - drainedAtLeast) : fullness) + inFlight;
        // The command still has the network to cross after the send: keep
        // half a millisecond of points in hand so that a top-up never
        // overfills (the DAC would refuse all of it).
        const double allowance = playing ? std::min(capacity / 8.0, slowRate * 0.0005) : 0.0;
        // Every top-up costs a wake-up, and a wake-up from idle is most of
        // the sender's processor time: let 4 ms of points drain before
        // topping up again (a quarter of the target when that is less).
        // What drains between two top-ups is margin given up against a late
        // wake-up, so the chunk stays that small at every rate: an Ether
        // Dream's 1799 points last 18 ms at 100 kpps, and 13.5 ms of them
        // are still buffered when the sender wakes.
        const double smallest = std::max(1.0, std::min(target / 4.0, wanted * 0.004));
        const double want = std::min(target - estimate, capacity - 1.0 - allowance - upperEstimate);

        if (want >= smallest || (!playing && want >= 1.0)) {
            const int count = static_cast<int>(want);
            const bool rateChange = playing && wanted != rate;
            if (rateChange) EncodeQueueRate(wanted, out_);
            AppendPoints(count, rateChange);
            SendSpan sent;
            if (!SendOut(connection, sent)) return false;
            if (rateChange) {
                unanswered_.push_back({kQueueRate, sent, 0});
                rate = wanted;
                pendingRate = wanted;
            }
            unanswered_.push_back({kData, sent, count});
            inFlight += count;
            continue;
        }
        // Sleep until about a top-up's worth has been played, but never long:
        // a new rate must be seen soon (a stop wakes the sleep at once).
        const double seconds = std::clamp((smallest - want) / std::max<std::uint32_t>(drainRate, 1), 0.0002, 0.004);
        Pause(std::chrono::duration<double>(seconds));
    }
    if (!takeAnswers(true)) return true;
    if (playing) {
        // What may still be buffered: the dark points must fit.
        const double elapsed = std::chrono::duration<double>(Now() - fullnessAt.until).count();
        Finish(connection, std::max(0.0, fullness - elapsed * drainRate), drainRate);
    } else {
        Finish(connection, -1.0, drainRate);
    }
    return true;
}

void EtherDreamSender::Finish(StreamConnection& connection, double fullness, std::uint32_t drainRate) {
    // The last frame handed over is the dark one of the shutdown: cut to it,
    // let the lit points still buffered play out, follow them with about
    // 10 ms of darkness, and stop the output while that is playing (before
    // the buffer runs dry, which the DAC would report as an underrun).
    cut_.store(true, std::memory_order_release);
    Reply reply;
    if (fullness >= 0) {
        const double rate = std::max<std::uint32_t>(1, drainRate);
        const int dark = static_cast<int>(std::clamp(rate / 100.0, 2.0, target_.bufferCapacity / 2.0));
        const auto deadline = Now() + std::chrono::milliseconds(250);
        int sent = 0;
        Clock::time_point at = Now();
        while (sent < dark && Now() < deadline) {
            const double estimate =
                std::max(0.0, fullness - std::chrono::duration<double>(Now() - at).count() * rate);
            const int room = static_cast<int>(target_.bufferCapacity - 1 - estimate);
            const int n = std::min(room, dark - sent);
            if (n < 1) {
                Pause(std::chrono::milliseconds(1), false);
                continue;
            }
            AppendPoints(n, false);
            if (!Exchange(connection, kData, reply)) return;
            counters_.pointsSent.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_relaxed);
            sent += n;
            fullness = reply.status.bufferFullness;
            at = Now();
        }
        const double left = std::max(0.0, fullness - dark / 2.0);
        Pause(std::chrono::duration<double>(std::min(0.25, left / rate)), false);
    }
    EncodeSimple(kStop, out_);
    Exchange(connection, kStop, reply);
}

}  // namespace vyr
