// A Device_NetDac streaming to the test IDN unit over loopback: a sender
// thread, real sockets, real time. Every wait is bounded.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "render/device_netdac.h"
#include "render/idn_sender.h"
#include "support/idn_receiver.h"
#include "support/log_lines.h"
#include "support/netdac_stream_rig.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

using namespace std::chrono_literals;
using test::Occurrences;
using test::IdnReceiver;
using Stats = IdnReceiver::Stats;

// The upper bound on every wait on the receiver, so a stuck sender fails the test instead of
// hanging it.
constexpr auto kPatience = 10s;

// A NetDacStreamRig wired to the IDN sender and aimed at the loopback receiver's port and service
// 0, with the matching idn: key text.
struct Rig : test::NetDacStreamRig<IdnSenderFactory> {
    explicit Rig(IdnReceiver& receiver)
        : NetDacStreamRig(kDeviceIdn, "test unit", IdnTarget{NetEndpoint{"127.0.0.1", receiver.Port()}, 0},
                          "idn:127.0.0.1:" + std::to_string(receiver.Port())) {}
};

TEST(IdnThreads, StreamsWholeFramesInFrameModeAndClosesTheChannelAtTheEnd) {
    test::TempHome home;
    IdnReceiver receiver;
    // Frame sizes vary, and two of them are 4096, so both single-message frames and split frames
    // go out.
    const std::vector<int> counts = {2, 300, 4096, 1000, 179, 4096};
    {
        Rig rig(receiver);
        rig.device->SetOutputRate(30000);
        for (std::size_t k = 0; k < counts.size(); ++k) {
            // Frame k's samples carry x = k + 1 (checked below), which is how the received frames
            // are matched back to k.
            rig.HandOver(static_cast<int>(k), counts[k]);
            // Each frame is taken before the next comes.
            ASSERT_TRUE(receiver.WaitFor(
                [&](const Stats& s) {
                    for (const auto& f : receiver.Frames()) {
                        if (f.samples.front().x == static_cast<int>(k) + 1) return true;
                    }
                    // The wait also ends once more than 1000 frames have arrived, so the loop
                    // moves on even if frame k was never recognised.
                    return s.frames > 1000;
                },
                kPatience));
        }
        // The output is blanked before the rig goes out of scope. Leaving the block destroys the
        // device, after which the receiver is expected to see the channel and the session close.
        rig.device->BlankOutput(0, 0);
    }
    // This waits after the device is gone, for the single session close.
    ASSERT_TRUE(receiver.WaitFor([](const Stats& s) { return s.sessionCloses == 1; }, kPatience));
    const Stats stats = receiver.GetStats();
    EXPECT_EQ(stats.sequenceErrors, 0u);
    EXPECT_EQ(stats.fragmentErrors, 0u);
    EXPECT_EQ(stats.badMessages, 0u);
    EXPECT_EQ(stats.closedChannelMessages, 0u);
    // Exactly one open and one close: the whole stream used one channel.
    EXPECT_EQ(stats.channelOpens, 1u);
    EXPECT_EQ(stats.channelCloses, 1u);
    EXPECT_EQ(stats.serviceMode, idn::kModeGraphicDiscrete);
    EXPECT_GE(stats.acknowledgementRequests, 1u);
    EXPECT_NE(home.LogText().find(" connected."), std::string::npos);

    std::vector<bool> seen(counts.size(), false);
    const std::vector<IdnReceiver::Frame> frames = receiver.Frames();
    ASSERT_FALSE(frames.empty());
    for (const IdnReceiver::Frame& f : frames) {
        const int k = f.samples.front().x - 1;
        // An x of 0 gives k = -1, which is a dark frame rather than one that was handed over.
        if (k < 0) {
            // The dark frame before the first one and at the end: the centre, twice.
            EXPECT_EQ(f.samples.size(), 2u);
            EXPECT_EQ(f.samples.front(), idn::Sample{});
            continue;
        }
        ASSERT_LT(k, static_cast<int>(counts.size()));
        seen[static_cast<std::size_t>(k)] = true;
        ASSERT_EQ(f.samples.size(), static_cast<std::size_t>(counts[static_cast<std::size_t>(k)]));
        for (std::size_t i = 0; i < f.samples.size(); ++i) {
            ASSERT_EQ(f.samples[i], (idn::Sample{static_cast<std::int16_t>(k + 1), static_cast<std::int16_t>(i), 255,
                                                 128, 1, 255}))
                << "frame " << k << " sample " << i;
        }
        // The frame's duration is its points at the point rate, in microseconds.
        EXPECT_EQ(f.duration, (f.samples.size() * 1000000 + 15000) / 30000);
    }
    for (std::size_t k = 0; k < counts.size(); ++k) EXPECT_TRUE(seen[k]) << "frame " << k;
    EXPECT_EQ(frames.back().samples.front(), idn::Sample{}) << "the stream ends dark at the centre";
}

TEST(IdnThreads, BusyUnitIsReportedOnceAndNotRetriedInATightLoop) {
    test::TempHome home;
    // A receiver that answers every request as occupied.
    IdnReceiver receiver(IdnReceiver::Mode::kOccupied);
    {
        Rig rig(receiver);
        ASSERT_TRUE(receiver.WaitFor([](const Stats& s) { return s.acknowledgementRequests >= 2; }, kPatience));
        // Keeps the device alive a while longer, so that any retries in that time are counted.
        std::this_thread::sleep_for(600ms);
    }
    // At most six requests over the wait plus 600 ms rules out a tight retry loop.
    EXPECT_LE(receiver.GetStats().acknowledgementRequests, 6u);
    EXPECT_EQ(Occurrences(home.LogText(), "is busy (another client has it)"), 1u);
    EXPECT_EQ(receiver.GetStats().frames, 0u);
}

TEST(IdnThreads, GarbageRepliesCloseTheConnectionWithALogLine) {
    test::TempHome home;
    // A receiver that replies with bytes the sender cannot decode.
    IdnReceiver receiver(IdnReceiver::Mode::kGarbage);
    Rig rig(receiver);
    ASSERT_TRUE(receiver.WaitFor([](const Stats& s) { return s.acknowledgementRequests >= 2; }, kPatience));
    EXPECT_NE(home.LogText().find("sent a malformed reply, closing the connection."), std::string::npos);
}

TEST(IdnThreads, LostUnitIsLoggedOnceAndStreamsAgainWhenItReturns) {
    test::TempHome home;
    IdnReceiver receiver;
    Rig rig(receiver);
    rig.HandOver(0, 100);
    ASSERT_TRUE(receiver.WaitFor([](const Stats& s) { return s.frames >= 1; }, kPatience));
    // Waits until the device reports itself connected, so the loss below is the loss of a
    // connected unit.
    ASSERT_TRUE(receiver.WaitFor([&](const Stats&) { return rig.device->Counters().connected.load(); }, kPatience));
    receiver.Kill();
    const auto lostBy = std::chrono::steady_clock::now() + kPatience;
    // Frames keep being handed over while the unit is dead, until the loss is logged or kPatience
    // runs out.
    while (home.LogText().find(" lost (no answer)") == std::string::npos && std::chrono::steady_clock::now() < lostBy) {
        rig.HandOver(0, 100);
        std::this_thread::sleep_for(20ms);
    }
    // Brings the receiver back; after this the device must reopen the channel and stream again by
    // itself.
    receiver.Restart();
    ASSERT_TRUE(receiver.WaitFor([](const Stats& s) { return s.channelOpen && s.frames >= 1; }, kPatience));
    ASSERT_TRUE(receiver.WaitFor([&](const Stats&) { return rig.device->Counters().connected.load(); }, kPatience));
    const std::string log = home.LogText();
    // Each of the two log lines appears once, however many frames were handed over while the unit
    // was gone.
    EXPECT_EQ(Occurrences(log, " lost (no answer)"), 1u) << log;
    EXPECT_EQ(Occurrences(log, "is back, streaming again."), 1u) << log;
}

}  // namespace
}  // namespace vyr
