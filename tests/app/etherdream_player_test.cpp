// The real player, headless in real time, playing the demo show to the test
// Ether Dream over loopback; what the DAC played is compared with the frames
// the renderer drew, as the simulated RIYA DAC records them for the same show.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "render/etherdream_protocol.h"
#include "support/etherdream_receiver.h"
#include "support/headless_player.h"
#include "support/idn_receiver.h"
#include "support/log_lines.h"
#include "support/machine_stalls.h"
#include "support/riya_trace.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

#ifdef VYR_PLAYER_PATH

using namespace std::chrono_literals;
using test::Occurrences;
using test::EtherDreamReceiver;
using test::IdnReceiver;
using Frame = std::vector<std::array<int, 6>>;  // RIYA points: x y red green blue shutter

constexpr int kTicks = 100;  // ten seconds at the default display period

class EtherDreamPlayer : public test::HeadlessPlayerRig<::testing::TestWithParam<int>> {
protected:
    void SetUp() override {
        HeadlessPlayerRig::SetUp();
        if (IsSkipped()) return;
        std::filesystem::copy_file(std::string(VYR_ASSETS_DIR) + "/default_font.ild", home_ + "/default_font.ild");
        // A run of no ticks writes the default configuration.
        ASSERT_EQ(Play("--ticks 0"), 0);
        SetConfig("DISPLAY_LASER", "1");
        SetConfig("OUTPUT_PPS", std::to_string(GetParam()));
        SetConfig("CONTENT_DIRECTORY_NAME", std::string(VYR_ASSETS_DIR) + "/");
        cleanIni_ = test::ReadFileBytes(Ini());
    }

    std::string Ini() const { return HomeFile(kPlayerIniName); }

    int Play(const std::string& arguments) { return RunPlayer(arguments).status; }
    // What the last run wrote to its standard output and error.
    std::string Out() const {
        return test::ReadFileBytes(temp_.File("stdout.txt")) + test::ReadFileBytes(temp_.File("stderr.txt"));
    }

    std::string Log() const { return LogText(); }

    // The frames the renderer draws for the show, from a run on the simulated RIYA DAC.
    std::vector<Frame> ReferenceFrames() {
        test::WriteFileBytes(Ini(), cleanIni_);
        std::filesystem::remove(riya_->TracePath());
        EXPECT_EQ(Play("--ticks " + std::to_string(kTicks) + " '" + VYR_ASSETS_DIR + "/demo.cts'"), 0);
        std::vector<Frame> frames;
        for (const test::RiyaCall& call : Frames()) {
            // The start-up's two full dark buffers are not drawn frames.
            if (call.points.size() == 4096 && call.points.front()[5] == 0 && call.points.back()[5] == 0) continue;
            frames.push_back(call.points);
        }
        return frames;
    }

    // Plays the show in real time to a fresh test Ether Dream in slot 1 with
    // `play`, and again when the run was spoiled: its DAC ran dry only just
    // after a processor of the machine stood still for two thirds of the
    // time the DAC's buffer lasts (a virtual machine whose host took a
    // processor away; no sender bridges that), and was never overfilled.
    // At most three runs; the receiver of the run to judge, or null when
    // every run was spoiled.
    std::unique_ptr<EtherDreamReceiver> PlayUnspoiled(const std::function<int()>& play) {
        const std::string ini = test::ReadFileBytes(Ini());
        const std::chrono::duration<double> bufferTime(static_cast<double>(etherdream::kDefaultBufferCapacity) /
                                                       GetParam());
        for (int run = 1; run <= 3; ++run) {
            auto receiver = std::make_unique<EtherDreamReceiver>();
            test::WriteFileBytes(Ini(), ini + "OUTPUT_DEVICE_1=etherdream:127.0.0.1:" +
                                            std::to_string(receiver->Port()) + "\r\n");
            test::MachineStallWatch watch;
            const int status = play();
            EXPECT_EQ(status, 0);
            if (status != 0) return nullptr;
            const EtherDreamReceiver::Stats stats = receiver->GetStats();
            if (stats.overflows > 0 || !watch.ExplainsAll(stats.underrunTimes, bufferTime)) return receiver;
            std::cout << "run " << run << " spoiled: the DAC ran dry after a processor stood still for up to "
                      << watch.Longest().count() * 1000.0 << " ms at a time\n";
        }
        return nullptr;
    }

    std::string cleanIni_;
};

// One played point against one RIYA point of the same draw: the positions are
// the same place in the two ranges (0..4095 and -32768..32767), the colours
// widened, the beam-on byte the intensity.
bool SamePoint(const etherdream::Point& played, const std::array<int, 6>& riya) {
    const double x = -32768.0 + 65535.0 * riya[0] / 4095.0;
    const double y = -32768.0 + 65535.0 * riya[1] / 4095.0;
    // Two RIYA steps: each range truncates on its own.
    constexpr double kTolerance = 2.0 * 65535.0 / 4095.0;
    return std::abs(played.x - x) <= kTolerance && std::abs(played.y - y) <= kTolerance &&
           played.r == riya[2] * 257 && played.g == riya[3] * 257 && played.b == riya[4] * 257 &&
           played.i == riya[5] * 257;
}

bool MatchesAt(const std::vector<etherdream::Point>& played, std::size_t at, const Frame& frame) {
    if (at + frame.size() > played.size()) return false;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (!SamePoint(played[at + i], frame[i])) return false;
    }
    return true;
}

bool Resting(const Frame& frame) {
    return std::all_of(frame.begin(), frame.end(), [](const std::array<int, 6>& p) {
        return std::abs(p[0] - 2048) <= 1 && std::abs(p[1] - 2048) <= 1 && p[2] == 0 && p[3] == 0 && p[4] == 0 &&
               p[5] == 0;
    });
}

// Every lit stretch of the stream is made of the drawn frames, each from its
// first point to its last, in the order they were drawn (a tick's frame is
// repeated until the next one comes), and most drawn frames made it.
void ExpectDrawnFrames(const std::vector<etherdream::Point>& played, const std::vector<Frame>& reference) {
    ASSERT_FALSE(reference.empty());
    std::size_t at = 0;
    std::size_t last = 0;
    std::vector<bool> seen(reference.size(), false);
    std::size_t unmatched = 0;
    while (at < played.size()) {
        // The next drawn frames first, then the frames of the tick being
        // repeated (a tick draws one frame per track).
        std::vector<std::size_t> candidates;
        for (std::size_t j = last + 1; j < std::min(reference.size(), last + 64); ++j) candidates.push_back(j);
        for (std::size_t back = 0; back <= 4 && back <= last; ++back) candidates.push_back(last - back);
        bool matched = false;
        for (std::size_t j : candidates) {
            if (MatchesAt(played, at, reference[j])) {
                at += reference[j].size();
                // A frame that only rests dark at the centre could be any of
                // them; it tells nothing about where the show is.
                if (!Resting(reference[j])) {
                    last = j;
                    seen[j] = true;
                }
                matched = true;
                break;
            }
        }
        if (matched) continue;
        // Dark points at the centre before the first frame and after the last.
        const etherdream::Point& p = played[at];
        if (p.r == 0 && p.g == 0 && p.b == 0 && p.i == 0 && p.x == 0 && p.y == 0) {
            ++at;
            continue;
        }
        // The end of the run cuts the frame being played.
        if (played.size() - at < 4096 && at > played.size() / 2) break;
        ++unmatched;
        ADD_FAILURE() << "point " << at << " of " << played.size() << " is not where a drawn frame would put it";
        break;
    }
    EXPECT_EQ(unmatched, 0u);
    const auto distinct = std::count(seen.begin(), seen.end(), true);
    const auto drawn = std::count_if(reference.begin(), reference.end(), [](const Frame& f) { return !Resting(f); });
    EXPECT_GE(distinct * 2, drawn)
        << distinct << " of " << reference.size() << " drawn frames were played";
}

TEST_P(EtherDreamPlayer, PlaysTheDemoShowInRealTimeWithoutUnderrun) {
    const std::unique_ptr<EtherDreamReceiver> dac = PlayUnspoiled(
        [&] { return Play("--realtime --ticks " + std::to_string(kTicks) + " '" + VYR_ASSETS_DIR + "/demo.cts'"); });
    if (HasFailure()) return;
    if (dac == nullptr) GTEST_SKIP() << "a processor stood still too long in every run";
    EtherDreamReceiver& receiver = *dac;
    const EtherDreamReceiver::Stats stats = receiver.GetStats();
    const std::string log = Log();
    EXPECT_NE(log.find("Device_EtherDream: etherdream:127.0.0.1:" + std::to_string(receiver.Port()) + " connected."),
              std::string::npos)
        << log;
    EXPECT_EQ(stats.connections, 1u);
    EXPECT_EQ(stats.underruns, 0u);
    EXPECT_EQ(stats.naks, 0u);
    EXPECT_EQ(stats.rate, static_cast<std::uint32_t>(GetParam()));
    EXPECT_EQ(stats.stops, 1u) << "the player stops the DAC's output when it ends";
    // The configuration written at the end keeps the key.
    EXPECT_NE(test::ReadFileBytes(Ini()).find("\r\nOUTPUT_DEVICE_1=etherdream:127.0.0.1:"), std::string::npos);

    const std::vector<etherdream::Point> played = receiver.Played();
    ASSERT_FALSE(played.empty());
    EXPECT_TRUE(played.back().r == 0 && played.back().g == 0 && played.back().b == 0 && played.back().i == 0)
        << "the show ends dark";

    ExpectDrawnFrames(played, ReferenceFrames());
}

INSTANTIATE_TEST_SUITE_P(Rates, EtherDreamPlayer, ::testing::Values(30000, 100000));

// Both cores busy with other work the whole time: the sender, at its
// real-time priority where the system grants one, keeps the DAC fed at the
// default buffer target.
using LoadedEtherDreamPlayer = EtherDreamPlayer;

TEST_P(LoadedEtherDreamPlayer, NoUnderrunWhileBothCoresAreBusy) {
    const std::unique_ptr<EtherDreamReceiver> dac = PlayUnspoiled([&] {
        std::atomic<bool> done{false};
        std::vector<std::thread> hogs;
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned n = 0; n < cores; ++n) {
            hogs.emplace_back([&done] {
                // Bounded: it stops when the run is over, and after 30 s at most.
                const auto end = std::chrono::steady_clock::now() + 30s;
                volatile std::uint64_t x = 0;
                while (!done.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < end) {
                    for (int i = 0; i < 100000; ++i) x = x + static_cast<std::uint64_t>(i);
                }
            });
        }
        const int status = Play("--realtime --ticks " + std::to_string(kTicks) + " '" + VYR_ASSETS_DIR + "/demo.cts'");
        done = true;
        for (std::thread& hog : hogs) hog.join();
        return status;
    });
    if (HasFailure()) return;
    if (dac == nullptr) GTEST_SKIP() << "a processor stood still too long in every run";
    const EtherDreamReceiver::Stats stats = dac->GetStats();
    EXPECT_EQ(stats.begins, 1u);
    EXPECT_EQ(stats.underruns, 0u);
    EXPECT_EQ(stats.naks, 0u);
}

INSTANTIATE_TEST_SUITE_P(Rates, LoadedEtherDreamPlayer, ::testing::Values(30000));

// Slot 2's DAC is pulled mid-show and comes back: the loss is logged once,
// the slot streams again by itself, and slot 1's DAC never runs dry.
using RecoveringPlayer = EtherDreamPlayer;

TEST_P(RecoveringPlayer, ADacLostMidShowReconnectsWhileTheOtherPlaysOn) {
    EtherDreamReceiver steady;
    EtherDreamReceiver pulled;
    // Nothing listens on this one: the same DAC named twice, and a DAC that
    // is not there, are reported and the show goes on.
    const std::string ini = test::ReadFileBytes(Ini());
    test::WriteFileBytes(Ini(), ini + "OUTPUT_DEVICE_1=etherdream:127.0.0.1:" + std::to_string(steady.Port()) +
                                    "\r\nOUTPUT_DEVICE_2=etherdream:127.0.0.1:" + std::to_string(pulled.Port()) +
                                    "\r\nOUTPUT_DEVICE_3=etherdream:127.0.0.1:" + std::to_string(steady.Port()) +
                                    "\r\nOUTPUT_DEVICE_4=none\r\n");
    int status = -1;
    std::thread player([&] {
        status = Play("--realtime --print-status --ticks 60 '" + std::string(VYR_ASSETS_DIR) + "/demo.cts'");
    });
    const bool streaming =
        pulled.WaitFor([](const EtherDreamReceiver::Stats& s) { return s.begins == 1; }, 10s);
    std::this_thread::sleep_for(500ms);
    pulled.Kill();
    std::this_thread::sleep_for(1500ms);
    pulled.Restart();
    const bool back = pulled.WaitFor([](const EtherDreamReceiver::Stats& s) { return s.begins == 2 && s.connected; }, 10s);
    player.join();
    ASSERT_TRUE(streaming);
    ASSERT_TRUE(back);
    ASSERT_EQ(status, 0);
    const std::string log = Log();
    const std::string name = "etherdream:127.0.0.1:" + std::to_string(pulled.Port());
    EXPECT_EQ(Occurrences(log, "Device_EtherDream: " + name + " lost ("), 1u) << log;
    EXPECT_EQ(Occurrences(log, "Device_EtherDream: " + name + " is back, streaming again."), 1u) << log;
    EXPECT_NE(log.find("OnInitialUpdate(): OUTPUT_DEVICE_3 names the DAC of OUTPUT_DEVICE_1"), std::string::npos);
    EXPECT_EQ(steady.GetStats().connections, 1u);
    EXPECT_EQ(steady.GetStats().underruns, 0u);
    EXPECT_EQ(steady.GetStats().begins, 1u) << "the other DAC never stopped";
    EXPECT_EQ(pulled.GetStats().stops, 1u);
    const std::string out = Out();
    EXPECT_NE(out.find("pane 6: DAC: 2/2\n"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Rates, RecoveringPlayer, ::testing::Values(30000));

// A DAC that is not there at start-up is reported and tried again in the
// background; the run ends as usual.
TEST_P(RecoveringPlayer, AnUnreachableDacIsReportedAndTheShowGoesOn) {
    std::uint16_t port = 0;
    {
        EtherDreamReceiver gone;
        port = gone.Port();
    }
    const std::string ini = test::ReadFileBytes(Ini());
    test::WriteFileBytes(Ini(), ini + "OUTPUT_DEVICE_1=etherdream:127.0.0.1:" + std::to_string(port) + "\r\n");
    ASSERT_EQ(Play("--realtime --print-status --ticks 15 '" + std::string(VYR_ASSETS_DIR) + "/demo.cts'"), 0);
    const std::string log = Log();
    EXPECT_EQ(Occurrences(log, "Device_EtherDream: etherdream:127.0.0.1:" + std::to_string(port) + " unreachable ("), 1u)
        << log;
    const std::string out = Out();
    EXPECT_NE(out.find("pane 6: DAC: 0/1 (lost 127.0.0.1)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("pane 4:  00:00:01"), std::string::npos) << "the show played its 1.5 s: " << out;
}

// --list-dacs finds an Ether Dream by its status broadcast and an IDN unit
// by a scan, where DAC_DISCOVERY says to look (loopback here).
using DacList = EtherDreamPlayer;

TEST_P(DacList, ListsTheDacsFoundOnTheNetwork) {
    IdnReceiver unit;
    // A free port for the broadcasts: taken, noted and given back.
    const auto listenPort = static_cast<std::uint16_t>(test::FreeLoopbackPort());
    const std::string ini = test::ReadFileBytes(Ini());
    test::WriteFileBytes(Ini(), ini + "DAC_DISCOVERY=etherdream:127.0.0.1:" + std::to_string(listenPort) +
                                    ",idn:127.0.0.1:" + std::to_string(unit.Port()) + "\r\n");
    // The Ether Dream's once-a-second broadcast, ten times faster, for at most 5 s.
    std::atomic<bool> done{false};
    std::thread dac([&] {
        etherdream::Broadcast b;
        b.mac = {0x00, 0x04, 0xA3, 0xAB, 0xCD, 0xEF};
        b.hardwareRevision = 2;
        b.softwareRevision = 2;
        b.bufferCapacity = 1799;
        b.maxPointRate = 100000;
        std::vector<std::uint8_t> datagram;
        etherdream::EncodeBroadcast(b, datagram);
        const int out = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(listenPort);
        for (int n = 0; n < 50 && !done; ++n) {
            ::sendto(out, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            std::this_thread::sleep_for(100ms);
        }
        ::close(out);
    });
    const int status = Play("--list-dacs 1");
    done = true;
    dac.join();
    ASSERT_EQ(status, 0);
    const std::string out = Out();
    EXPECT_NE(out.find("etherdream  abcdef  hardware 2 software 2  etherdream:127.0.0.1:7765  buffer 1799  max 100000 "
                       "pps  idle\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("idn  0200007f0001  vyr-test-idn /1 Laser  idn:127.0.0.1:" + std::to_string(unit.Port()) +
                       "  buffer -  max - pps  ready\n"),
              std::string::npos)
        << out;
}

INSTANTIATE_TEST_SUITE_P(Once, DacList, ::testing::Values(30000));

// The same show through an IDN unit: each frame the unit receives is one
// display tick's drawing, whole, with its duration at the point rate.
using IdnPlayer = EtherDreamPlayer;

TEST_P(IdnPlayer, PlaysTheDemoShowInRealTimeFrameByFrame) {
    IdnReceiver receiver;
    const std::string ini = test::ReadFileBytes(Ini());
    test::WriteFileBytes(Ini(), ini + "OUTPUT_DEVICE_1=idn:127.0.0.1:" + std::to_string(receiver.Port()) + "\r\n");
    ASSERT_EQ(Play("--realtime --ticks " + std::to_string(kTicks) + " '" + VYR_ASSETS_DIR + "/demo.cts'"), 0);
    ASSERT_TRUE(receiver.WaitFor([](const IdnReceiver::Stats& s) { return s.sessionCloses == 1; }, 5s));
    const IdnReceiver::Stats stats = receiver.GetStats();
    EXPECT_NE(Log().find("Device_IDN: idn:127.0.0.1:" + std::to_string(receiver.Port()) + " connected."),
              std::string::npos);
    EXPECT_EQ(stats.sequenceErrors, 0u);
    EXPECT_EQ(stats.fragmentErrors, 0u);
    EXPECT_EQ(stats.badMessages, 0u);
    EXPECT_EQ(stats.closedChannelMessages, 0u);
    EXPECT_EQ(stats.channelOpens, 1u);
    EXPECT_EQ(stats.channelCloses, 1u);

    std::vector<etherdream::Point> played;
    const std::vector<IdnReceiver::Frame> frames = receiver.Frames();
    ASSERT_FALSE(frames.empty());
    for (const IdnReceiver::Frame& f : frames) {
        EXPECT_EQ(f.duration, (f.samples.size() * 1000000 + GetParam() / 2) / GetParam());
        for (const idn::Sample& p : f.samples) {
            played.push_back(etherdream::Point{0, p.x, p.y, static_cast<std::uint16_t>(p.r * 257),
                                               static_cast<std::uint16_t>(p.g * 257),
                                               static_cast<std::uint16_t>(p.b * 257),
                                               static_cast<std::uint16_t>(p.i * 257), 0, 0});
        }
    }
    const idn::Sample& last = frames.back().samples.back();
    EXPECT_TRUE(last.r == 0 && last.g == 0 && last.b == 0 && last.i == 0) << "the show ends dark";
    ExpectDrawnFrames(played, ReferenceFrames());
}

INSTANTIATE_TEST_SUITE_P(Rates, IdnPlayer, ::testing::Values(30000, 100000));

// Four slots on four DACs at once; the demo draws on the first, the others
// rest dark, and all of them stream the whole time.
using FourDacPlayer = EtherDreamPlayer;

TEST_P(FourDacPlayer, FourSlotsOnFourDacs) {
    EtherDreamReceiver first;
    EtherDreamReceiver second;
    IdnReceiver third;
    IdnReceiver fourth;
    const std::string ini = test::ReadFileBytes(Ini());
    test::WriteFileBytes(Ini(), ini + "OUTPUT_DEVICE_1=etherdream:127.0.0.1:" + std::to_string(first.Port()) +
                                    "\r\nOUTPUT_DEVICE_2=etherdream:127.0.0.1:" + std::to_string(second.Port()) +
                                    "\r\nOUTPUT_DEVICE_3=idn:127.0.0.1:" + std::to_string(third.Port()) +
                                    "\r\nOUTPUT_DEVICE_4=idn:127.0.0.1:" + std::to_string(fourth.Port()) + "\r\n");
    ASSERT_EQ(Play("--realtime --ticks 30 '" + std::string(VYR_ASSETS_DIR) + "/demo.cts'"), 0);
    for (EtherDreamReceiver* r : {&first, &second}) {
        const EtherDreamReceiver::Stats s = r->GetStats();
        EXPECT_EQ(s.connections, 1u);
        EXPECT_EQ(s.begins, 1u);
        EXPECT_EQ(s.underruns, 0u);
        EXPECT_EQ(s.stops, 1u);
        EXPECT_GT(s.pointsPlayed, static_cast<std::uint64_t>(GetParam()));  // more than a second's worth
    }
    for (IdnReceiver* r : {&third, &fourth}) {
        ASSERT_TRUE(r->WaitFor([](const IdnReceiver::Stats& s) { return s.sessionCloses == 1; }, 5s));
        EXPECT_EQ(r->GetStats().channelOpens, 1u);
        EXPECT_EQ(r->GetStats().sequenceErrors, 0u);
    }
    const std::vector<etherdream::Point> lit = first.Played();
    EXPECT_TRUE(std::any_of(lit.begin(), lit.end(), [](const etherdream::Point& p) { return p.i != 0; }))
        << "the show is drawn on the first slot";
}

INSTANTIATE_TEST_SUITE_P(Rates, FourDacPlayer, ::testing::Values(30000));

#endif

}  // namespace
}  // namespace vyr
