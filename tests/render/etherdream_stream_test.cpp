// A Device_NetDac streaming to the test Ether Dream over loopback: a sender
// thread, real sockets, real time. Every wait is bounded.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "render/device_netdac.h"
#include "render/etherdream_sender.h"
#include "support/etherdream_receiver.h"
#include "support/log_lines.h"
#include "support/netdac_stream_rig.h"
#include "support/player_process.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

using namespace std::chrono_literals;
using test::Occurrences;
using test::EtherDreamReceiver;
using Stats = EtherDreamReceiver::Stats;

// Bounds every wait on the receiver or the log, so a stalled stream fails an ASSERT after ten
// seconds instead of hanging the suite.
constexpr auto kPatience = 10s;
// The dark tail a sender plays before it stops the DAC at 30000 points a second.
constexpr std::uint64_t kShutdownDarkPoints = 300;

struct Rig : test::NetDacStreamRig<EtherDreamSenderFactory> {
    explicit Rig(EtherDreamReceiver& receiver, std::chrono::milliseconds bufferTarget = 50ms)
        : NetDacStreamRig(kDeviceEtherDream, "test DAC",
                          EtherDreamTarget{NetEndpoint{"127.0.0.1", receiver.Port()}, 1799, 100000},
                          "etherdream:127.0.0.1:" + std::to_string(receiver.Port()), bufferTarget) {}
};

// Only colour and intensity count; position is ignored, so the dark centre point and the dark tail
// both pass, while every point FramesIn expects from a frame is lit.
bool Dark(const etherdream::Point& p) { return p.r == 0 && p.g == 0 && p.b == 0 && p.i == 0; }

// Splits the played stream into runs of frames and checks that each run is
// one handed-over frame from its first point on, in order; returns the frame
// numbers seen, in order.
std::vector<int> FramesIn(const std::vector<etherdream::Point>& played, const std::vector<int>& counts) {
    std::vector<int> frames;
    std::size_t at = 0;
    while (at < played.size() && Dark(played[at])) ++at;  // dark centre before the first frame
    // Each pass takes one lit run as one frame; the first dark point after the lead-in ends the
    // whole scan.
    while (at < played.size() && !Dark(played[at])) {
        const etherdream::Point& first = played[at];
        // A frame's points carry k + 1 in x and their own index in y, so frame 0 has x 1 and is
        // never confused with the dark centre at x 0.
        const int k = first.x - 1;
        EXPECT_TRUE(k >= 0 && k < static_cast<int>(counts.size())) << "at " << at;
        // A bad k would index counts out of range, so the scan stops once the failure is recorded.
        if (k < 0 || k >= static_cast<int>(counts.size())) break;
        EXPECT_EQ(first.y, 0) << "frame " << k << " does not start at its first point (at " << at << ")";
        const int count = counts[static_cast<std::size_t>(k)];
        // Stops early at a dark point or at the end of what was recorded, so a frame cut off by
        // the end of the capture is not a failure; points beyond counts[k] start a new run whose
        // first y is not 0.
        for (int i = 0; i < count && at < played.size() && !Dark(played[at]); ++i, ++at) {
            const etherdream::Point& p = played[at];
            const etherdream::Point expected{0, static_cast<std::int16_t>(k + 1), static_cast<std::int16_t>(i),
                                             0xFFFF, 128 * 257, 257, 0xFFFF, 0, 0};
            // Control is zeroed on the copy because the sender may set bits there, such as the
            // rate-change flag, on any point; everything else must match exactly.
            if (etherdream::Point{0, p.x, p.y, p.r, p.g, p.b, p.i, p.u1, p.u2} != expected) {
                ADD_FAILURE() << "point " << at << " is (" << p.x << ", " << p.y << ") where point " << i
                              << " of frame " << k << " belongs";
                // After one wrong point the rest of the stream is not parsed; the frames found so
                // far are returned.
                return frames;
            }
        }
        // Equal numbers pass, so a frame played several times in a row is fine; only a step back
        // to an older frame fails.
        if (!frames.empty()) {
            EXPECT_GE(k, frames.back()) << "frames out of order";
        }
        frames.push_back(k);
    }
    return frames;
}

TEST(EtherDreamThreads, StreamsWholeFramesInOrderWithoutUnderrunAndEndsDark) {
    test::TempHome home;
    EtherDreamReceiver receiver;
    std::vector<int> counts;
    // Kept outside the block so they outlive the rig; leaving the block destroys the rig, which is
    // what makes the sender play its dark tail and stop the DAC.
    std::uint64_t sentByDevice = 0;
    {
        Rig rig(receiver);
        rig.device->SetOutputRate(30000);
        // Frames are handed over only once the DAC has seen its begin, so the first frames are not
        // lost to connection setup.
        ASSERT_TRUE(receiver.WaitFor([](const Stats& s) { return s.begins == 1; }, kPatience));
        // About ten display ticks a second for two seconds, frames of varying size.
        for (int k = 0; k < 20; ++k) {
            // Sizes cycle 200, 650, 1100, 1550, 2000; the largest takes 2000 / 30000 ≈ 67 ms to
            // play, under the 100 ms between hand-overs.
            counts.push_back(200 + (k % 5) * 450);
            rig.HandOver(k, counts.back());
            std::this_thread::sleep_for(100ms);
        }
        rig.device->BlankOutput(0, 0);
        // Read before the rig is torn down, so the dark tail sent at shutdown is not in this count
        // and is added separately below.
        sentByDevice = rig.device->Counters().pointsSent.load();
    }
    const Stats stats = receiver.GetStats();
    EXPECT_EQ(stats.underruns, 0u);
    // Everything sent was taken (no NAK) and the dark tail came after.
    EXPECT_GE(stats.pointsReceived, sentByDevice + kShutdownDarkPoints);
    EXPECT_EQ(stats.naks, 0u);
    EXPECT_EQ(stats.stops, 1u) << "the sender stops the DAC's output at the end";
    EXPECT_EQ(stats.rate, 30000u);
    const std::vector<etherdream::Point> played = receiver.Played();
    ASSERT_FALSE(played.empty());
    const std::vector<int> frames = FramesIn(played, counts);
    // At 30000 points a second every frame of at most 2000 points is played
    // at least once when a new one comes every 100 ms.
    std::vector<int> distinct = frames;
    // unique only merges neighbours, which is enough because FramesIn has already checked that the
    // numbers never go down.
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(distinct.size(), counts.size());
    EXPECT_TRUE(Dark(played.back())) << "the last point played is dark";
    // The stream ends on the dark centre, at x 0 and y 0.
    EXPECT_EQ(played.back().x, 0);
    EXPECT_EQ(played.back().y, 0);
}

TEST(EtherDreamThreads, RateChangeTakesEffectOnTheFlaggedPointAndIsCappedAtTheMaximum) {
    test::TempHome home;
    EtherDreamReceiver receiver;
    Rig rig(receiver);
    rig.device->SetOutputRate(30000);
    rig.HandOver(0, 1000);
    ASSERT_TRUE(receiver.WaitFor([](const Stats& s) { return s.begins == 1 && s.rate == 30000; }, kPatience));
    // 250000 is above the target's 100000, so the device caps it at once and logs the cap, as
    // checked below.
    rig.device->SetOutputRate(250000);
    EXPECT_EQ(rig.device->PointRate(), 100000u);
    ASSERT_TRUE(receiver.WaitFor([](const Stats& s) { return s.rate == 100000; }, kPatience));
    const std::vector<etherdream::Point> played = receiver.Played();
    // One flagged point for one change; the first rate of 30000 went out with the begin command
    // and carried no flag.
    EXPECT_EQ(std::count_if(played.begin(), played.end(),
                            [](const etherdream::Point& p) { return (p.control & etherdream::kControlRateChange) != 0; }),
              1);
    const Stats stats = receiver.GetStats();
    EXPECT_EQ(stats.naks, 0u) << "a rate above the DAC's maximum is never sent";
    // A single begin shows the new rate took effect on a point in the running stream rather than
    // through a restart.
    EXPECT_EQ(stats.begins, 1u) << "the rate changed without a restart";
    const std::string log = home.LogText();
    EXPECT_NE(log.find("plays at most 100000 points per second; OUTPUT_PPS 250000 is capped there."),
              std::string::npos);
}

TEST(EtherDreamThreads, AFourThousandPointFrameAtOneHundredThousandPointsPerSecond) {
    test::TempHome home;
    EtherDreamReceiver receiver;
    std::vector<int> counts;
    {
        Rig rig(receiver);
        rig.device->SetOutputRate(100000);
        for (int k = 0; k < 5; ++k) {
            counts.push_back(4096);
            // 4106 points are handed over but counts holds 4096, so FramesIn fails if any extra
            // point reaches the DAC, since that point would open a run whose y is 4096 rather than
            // 0.
            rig.HandOver(k, 4096 + 10);  // the points past 4096 are dropped
            std::this_thread::sleep_for(100ms);
        }
        // More than 20000 points is at least 0.2 s of output at 100000 points a second.
        ASSERT_TRUE(receiver.WaitFor([](const Stats& s) { return s.pointsPlayed > 20000; }, kPatience));
        rig.device->BlankOutput(0, 0);
    }
    EXPECT_EQ(receiver.GetStats().underruns, 0u);
    const std::vector<int> frames = FramesIn(receiver.Played(), counts);
    // Which frames show up depends on timing; at least one whole frame must be found.
    EXPECT_FALSE(frames.empty());
}

TEST(EtherDreamThreads, UnderrunIsRecoveredByPreparingAgain) {
    test::TempHome home;
    EtherDreamReceiver receiver;
    Rig rig(receiver);
    rig.device->SetOutputRate(30000);
    rig.HandOver(0, 500);
    ASSERT_TRUE(receiver.WaitFor([](const Stats& s) { return s.begins == 1; }, kPatience));
    // The DAC's buffer runs dry while the host is held up.
    receiver.HoldUp(300ms);
    // A 1799-point buffer at 30000 points a second holds about 60 ms, far less than the 300 ms
    // hold-up, so an underrun must happen.
    ASSERT_TRUE(receiver.WaitFor([](const Stats& s) { return s.underruns >= 1; }, kPatience));
    // Recovery shows as a second begin and playback state 2, the playing value of the status byte.
    ASSERT_TRUE(receiver.WaitFor([](const Stats& s) { return s.begins >= 2 && s.playbackState == 2; }, kPatience));
    EXPECT_GE(receiver.GetStats().prepares, 2u);
    EXPECT_GE(rig.device->Counters().underruns.load(), 1u);
    const std::string log = home.LogText();
    EXPECT_NE(log.find("ran out of points (underrun), preparing again."), std::string::npos);
}

TEST(EtherDreamThreads, LostDacIsLoggedOnceAndReconnectsWhenItReturns) {
    test::TempHome home;
    EtherDreamReceiver receiver;
    Rig rig(receiver);
    rig.device->SetOutputRate(30000);
    rig.HandOver(0, 500);
    ASSERT_TRUE(receiver.WaitFor([](const Stats& s) { return s.begins == 1; }, kPatience));
    receiver.Kill();
    // The show goes on meanwhile: frames are handed over without waiting.
    for (int k = 1; k < 30; ++k) {
        rig.HandOver(0, 500);
        std::this_thread::sleep_for(20ms);
    }
    receiver.Restart();
    ASSERT_TRUE(receiver.WaitFor([](const Stats& s) { return s.begins >= 1 && s.playbackState == 2; }, kPatience));
    const std::string log = home.LogText();
    // The loss and the return are logged once each, however many reconnect attempts happen in
    // between.
    EXPECT_EQ(Occurrences(log, " lost ("), 1u) << log;
    EXPECT_EQ(Occurrences(log, "is back, streaming again."), 1u) << log;
}

TEST(EtherDreamThreads, GarbageRepliesCloseTheConnectionWithALogLine) {
    test::TempHome home;
    EtherDreamReceiver receiver(EtherDreamReceiver::Options{EtherDreamReceiver::Mode::kGarbage});
    Rig rig(receiver);
    rig.HandOver(0, 100);
    // A second connection shows the sender dropped the first after the malformed reply and tried
    // again.
    ASSERT_TRUE(receiver.WaitFor([](const Stats& s) { return s.connections >= 2; }, kPatience));
    EXPECT_NE(home.LogText().find("sent a malformed reply, closing the connection."), std::string::npos);
    EXPECT_FALSE(rig.device->Counters().connected.load());
}

TEST(EtherDreamThreads, BusyUnitIsReportedOnceAndNotRetriedInATightLoop) {
    test::TempHome home;
    EtherDreamReceiver receiver;
    // Another program holds the DAC.
    const int other = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(receiver.Port());
    ASSERT_EQ(::connect(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(receiver.WaitFor([](const Stats& s) { return s.connected; }, kPatience));
    {
        Rig rig(receiver);
        ASSERT_TRUE(receiver.WaitFor([](const Stats& s) { return s.refused >= 2; }, kPatience));
        // After the second refusal the rig keeps retrying for another 600 ms before it is
        // destroyed.
        std::this_thread::sleep_for(600ms);
    }
    ::close(other);
    // Retries back off (250 ms, 500 ms, 1 s ...): a handful, not thousands.
    EXPECT_LE(receiver.GetStats().refused, 6u);
    // The busy state is logged once, not once per refused attempt.
    EXPECT_EQ(Occurrences(home.LogText(), "is busy (another program is connected)"), 1u);
}

TEST(EtherDreamThreads, ADacThatStopsReadingNeverHoldsUpFlush) {
    test::TempHome home;
    EtherDreamReceiver receiver(EtherDreamReceiver::Options{EtherDreamReceiver::Mode::kStopReading});
    Rig rig(receiver);
    rig.device->SetOutputRate(30000);
    // Far more frames than the sender can take from a stalled DAC; every
    // Flush returns at once, and the frames nobody took are counted.
    for (int k = 0; k < 300; ++k) {
        rig.HandOver(0, 4096);
        // Six short pauses in 300 hand-overs; the loop runs far faster than a stalled DAC can take
        // 4096-point frames.
        if (k % 50 == 0) std::this_thread::sleep_for(10ms);
    }
    // At least 200 of the 300 frames must be counted as dropped rather than queued behind the
    // stalled connection.
    EXPECT_GE(rig.device->Counters().framesDropped.load(), 200u);
}

// A free UDP port on 127.0.0.1: taken, noted and given back.
std::uint16_t FreeUdpPort() { return static_cast<std::uint16_t>(test::FreeLoopbackPort()); }

TEST(EtherDreamThreads, ADacNamedByItsIdIsFoundByItsBroadcast) {
    test::TempHome home;
    EtherDreamReceiver receiver;
    // The sender listens for status broadcasts on this port instead of connecting to a fixed
    // address.
    const std::uint16_t listenPort = FreeUdpPort();
    std::atomic<bool> done{false};
    // The DAC's status broadcast (ten a second here), for at most 10 s; an
    // unrelated DAC's comes first.
    std::thread dac([&] {
        std::vector<std::uint8_t> other;
        std::vector<std::uint8_t> ours;
        etherdream::Broadcast b;
        b.mac = {0, 4, 0xA3, 0x11, 0x22, 0x33};
        b.bufferCapacity = 1799;
        b.maxPointRate = 100000;
        etherdream::EncodeBroadcast(b, other);
        // The last three MAC bytes give the unit id "abcdef", as UnitId gave "123456" for a MAC
        // ending 12 34 56 in the protocol test.
        b.mac = {0, 4, 0xA3, 0xAB, 0xCD, 0xEF};
        b.maxPointRate = 50000;
        etherdream::EncodeBroadcast(b, ours);
        const int out = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(listenPort);
        for (int n = 0; n < 100 && !done; ++n) {
            for (const auto* d : {&other, &ours}) {
                ::sendto(out, d->data(), d->size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            }
            std::this_thread::sleep_for(100ms);
        }
        ::close(out);
    });
    {
        PosixDacNetwork network;
        // The host is left empty; only the id "abcdef" and the broadcast endpoint say where the
        // DAC is, and the port is the receiver's.
        EtherDreamTarget target{NetEndpoint{"", receiver.Port()}, 1799, 100000, "abcdef",
                                {NetEndpoint{"127.0.0.1", listenPort}}};
        EtherDreamSenderFactory factory(network, target, "etherdream:abcdef", 50ms);
        Device_NetDac device(kDeviceEtherDream, 100000, "etherdream:abcdef", factory);
        // 80000 is under the target's 100000 but above the 50000 in the matching broadcast, which
        // is the cap that applies.
        device.SetOutputRate(80000);
        EXPECT_TRUE(receiver.WaitFor([](const Stats& s) { return s.begins == 1; }, kPatience));
        // The broadcast says 50000 at most: that is what is played.
        EXPECT_TRUE(receiver.WaitFor([](const Stats& s) { return s.rate == 50000; }, kPatience));
    }
    // Set only after the device is gone; the thread checks it every 100 ms, so the join waits
    // about that long at most.
    done = true;
    dac.join();
    EXPECT_EQ(receiver.GetStats().naks, 0u);
}

TEST(EtherDreamThreads, ADacNamedByAnIdThatNobodyBroadcastsIsReportedOnce) {
    test::TempHome home;
    {
        PosixDacNetwork network;
        // The broadcast port comes from FreeUdpPort and nothing sends to it, so no broadcast ever
        // names the unit.
        EtherDreamTarget target{NetEndpoint{"", 7765}, 1799, 100000, "abcdef", {NetEndpoint{"127.0.0.1", FreeUdpPort()}}};
        EtherDreamSenderFactory factory(network, target, "etherdream:abcdef", 50ms);
        Device_NetDac device(kDeviceEtherDream, 100000, "etherdream:abcdef", factory);
        const auto end = std::chrono::steady_clock::now() + kPatience;
        // Polls the log every 20 ms until the not-found line appears or kPatience runs out.
        while (home.LogText().find("not found") == std::string::npos && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(20ms);
        }
    }
    // Background retries go on while the device lives, yet the not-found line is logged only once.
    EXPECT_EQ(Occurrences(home.LogText(),
                          "Device_EtherDream: etherdream:abcdef not found (no status broadcast from it), retrying in "
                          "the background."),
              1u);
}

}  // namespace
}  // namespace vyr
