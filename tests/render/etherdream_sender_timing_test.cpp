// The Ether Dream sender's judgement of the DAC's buffer, on the test's
// thread in a time of the test's own: a DAC reduced to its buffer (filled by
// data, drained at the point rate), and a machine that holds the sender up
// now and then, in the middle of a send or on waking. Whatever the hold-ups
// shorter than the buffer, the DAC is never overfilled (it would refuse the
// whole top-up, a hole in the drawing) and never runs dry.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

#include "core/settings.h"
#include "platform/null/dac_network_null.h"
#include "render/etherdream_protocol.h"
#include "render/etherdream_sender.h"
#include "render/netdac_frame.h"

namespace vyr {
namespace {

using namespace etherdream;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

struct HoldUps {
    int everyNthSend = 0;  // 0: never
    Seconds midSend{0};    // the machine stops between the send's start and the DAC taking it in
    int everyNthWake = 0;
    Seconds onWaking{0};  // a pause that ends this much late
};

// The time of the test: it passes only when the sender pauses or the
// machine holds it up; the run ends after `length`.
class TestTime final : public SenderTime {
public:
    TestTime(Seconds length, HoldUps holdUps) : end_(now_ + Convert(length)), holdUps_(holdUps) {}
    Clock::time_point Now() override { return now_; }
    void Pause(Seconds duration) override {
        now_ += Convert(duration);
        if (holdUps_.everyNthWake > 0 && ++wakes_ % holdUps_.everyNthWake == 0) now_ += Convert(holdUps_.onWaking);
        if (now_ >= end_ && sender != nullptr) sender->Stop();
    }
    void HoldUpMidSend() {
        if (holdUps_.everyNthSend > 0 && ++sends_ % holdUps_.everyNthSend == 0) now_ += Convert(holdUps_.midSend);
    }
    static Clock::duration Convert(Seconds s) { return std::chrono::duration_cast<Clock::duration>(s); }

    EtherDreamSender* sender = nullptr;

private:
    Clock::time_point now_{};
    Clock::time_point end_;
    HoldUps holdUps_;
    int wakes_ = 0;
    int sends_ = 0;
};

// An Ether Dream reduced to its buffer and state; it answers every command
// as it takes it in.
class BufferDac final : public StreamConnection {
public:
    explicit BufferDac(TestTime& time) : time_(time), last_(time.Now()) { Answer(kAck, kPing); }

    NetResult SendAll(const std::uint8_t* data, std::size_t size, std::chrono::milliseconds) override {
        time_.HoldUpMidSend();
        Drain();
        std::size_t at = 0;
        while (at < size) {
            const std::uint8_t command = data[at];
            switch (command) {
                case kPrepare:
                    state_ = kPrepared;
                    fullness_ = 0;
                    Answer(kAck, command);
                    at += 1;
                    break;
                case kBegin:
                    rate_ = static_cast<std::uint32_t>(data[at + 3] | (data[at + 4] << 8) | (data[at + 5] << 16)) |
                            (static_cast<std::uint32_t>(data[at + 6]) << 24);
                    state_ = kPlaying;
                    Answer(kAck, command);
                    at += 7;
                    break;
                case kQueueRate:
                    Answer(kAck, command);
                    at += 5;
                    break;
                case kData: {
                    const int count = data[at + 1] | (data[at + 2] << 8);
                    at += kDataHeaderSize + kPointSize * static_cast<std::size_t>(count);
                    if (state_ == kIdle) {
                        Answer(kNakInvalid, command);
                    } else if (fullness_ + count > kDefaultBufferCapacity) {
                        ++overflows;
                        Answer(kNakFull, command);
                    } else {
                        fullness_ += count;
                        Answer(kAck, command);
                    }
                    break;
                }
                case kStop:
                    state_ = kIdle;
                    Answer(kAck, command);
                    at += 1;
                    break;
                default:
                    Answer(kAck, command);
                    at += 1;
                    break;
            }
        }
        return NetResult::kOk;
    }
    NetResult ReceiveExactly(std::uint8_t* data, std::size_t size, std::chrono::milliseconds) override {
        if (answers_.size() < size) return NetResult::kTimeout;
        std::copy_n(answers_.begin(), size, data);
        answers_.erase(answers_.begin(), answers_.begin() + static_cast<std::ptrdiff_t>(size));
        return NetResult::kOk;
    }
    NetResult ReceiveAvailable(std::uint8_t* data, std::size_t capacity, std::size_t& size) override {
        size = std::min(capacity, answers_.size());
        return ReceiveExactly(data, size, std::chrono::milliseconds(0));
    }

    int overflows = 0;
    int underruns = 0;

private:
    void Drain() {
        const Clock::time_point now = time_.Now();
        if (state_ == kPlaying) {
            fullness_ -= Seconds(now - last_).count() * rate_;
            if (fullness_ < 0) {
                ++underruns;
                fullness_ = 0;
                state_ = kIdle;
            }
        }
        last_ = now;
    }
    void Answer(std::uint8_t response, std::uint8_t command) {
        Status status;
        status.lightEngineState = kLightReady;
        status.playbackState = state_;
        status.bufferFullness = static_cast<std::uint16_t>(fullness_);
        status.pointRate = rate_;
        std::vector<std::uint8_t> bytes;
        EncodeReply(Reply{response, command, status}, bytes);
        answers_.insert(answers_.end(), bytes.begin(), bytes.end());
    }

    TestTime& time_;
    Clock::time_point last_;
    std::uint8_t state_ = kIdle;
    double fullness_ = 0;
    std::uint32_t rate_ = 0;
    std::deque<std::uint8_t> answers_;
};

struct Case {
    const char* name;
    std::uint32_t rate;
    HoldUps holdUps;
};

TEST(EtherDreamSenderTiming, NeitherOverfillsNorRunsDryWhenTheMachineHoldsTheSenderUp) {
    using std::chrono::microseconds;
    // At 100 kpps the sender wakes with 13.5 ms of points still in the
    // DAC; the hold-ups of a case add up to less than that.
    const Case cases[] = {
        {"steady, 100 kpps", 100000, {}},
        {"steady, 30 kpps", 30000, {}},
        // The figures of the answer were measured after the hold-up: dated
        // at the send's start, the buffer would seem 150 points emptier.
        {"held 1.5 ms mid-send, 100 kpps", 100000, {7, microseconds(1500), 0, {}}},
        {"held 4 ms mid-send, 100 kpps", 100000, {5, microseconds(4000), 0, {}}},
        {"woken 10 ms late, 100 kpps", 100000, {0, {}, 13, microseconds(10000)}},
        {"woken 30 ms late, 30 kpps", 30000, {0, {}, 13, microseconds(30000)}},
        {"both, 100 kpps", 100000, {3, microseconds(2000), 11, microseconds(6000)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NullDacNetwork network;
        FrameMailbox mailbox;
        NetDacCounters counters;
        TestTime time(Seconds(2.0), c.holdUps);
        EtherDreamSender sender(EtherDreamTarget{NetEndpoint{"127.0.0.1", kStreamPort}}, "timing", mailbox, counters,
                                std::chrono::milliseconds(Settings::kDefaultDacBufferMs), c.rate, network, time);
        time.sender = &sender;
        BufferDac dac(time);
        sender.StreamOn(dac);
        EXPECT_EQ(dac.overflows, 0);
        EXPECT_EQ(dac.underruns, 0);
        EXPECT_EQ(counters.underruns.load(), 0u);
        // Two seconds' worth went out, give or take the buffer.
        EXPECT_NEAR(static_cast<double>(counters.pointsSent.load()), 2.0 * c.rate, 2.0 * kDefaultBufferCapacity);
    }
}

}  // namespace
}  // namespace vyr
