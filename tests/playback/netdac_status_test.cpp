/*
 * Checks the status pane for network DACs: how a host is cut out of a device name, that Refresh
 * writes nothing when no network DAC is present, and what it shows with one DAC streaming and one
 * unreachable. The threaded test runs real senders against a loopback receiver. It waits until the
 * live DAC has connected, then brackets one Refresh(500) between two reads of its sent-point
 * counter. This lets the points-per-second figure be checked against bounds without knowing
 * exactly when Refresh read the counter.
 */
#include "playback/netdac_status.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/posix/dac_network_posix.h"
#include "render/device_netdac.h"
#include "render/etherdream_sender.h"
#include "support/etherdream_receiver.h"
#include "support/fake_host.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

using namespace std::chrono_literals;

// The kind prefix and the port are dropped, the brackets around an IPv6 address come off, and a
// "/2" after the port does not reach the host.
TEST(NetDacStatus, HostOfAName) {
    EXPECT_EQ(NetDacStatus::HostOf("etherdream:127.0.0.7:7765"), "127.0.0.7");
    EXPECT_EQ(NetDacStatus::HostOf("idn:[::1]:7255/2"), "::1");
    EXPECT_EQ(NetDacStatus::HostOf("idn:projector.local:7255"), "projector.local");
}

// A screen is not a network DAC, so Refresh leaves the DAC pane empty and also leaves pane 2's
// existing rate text untouched.
TEST(NetDacStatus, NothingShownOrChangedWithoutNetworkDacs) {
    test::FakeHost host;
    DeviceSlots devices;
    devices.slots[0] = std::make_unique<Device_Screen>();
    host.panes[2] = "PPS: 12000";
    NetDacStatus status(host, devices);
    status.Refresh(500);
    EXPECT_EQ(host.panes[NetDacStatus::kPane], "");
    EXPECT_EQ(host.panes[2], "PPS: 12000");
}

TEST(NetDacStatusThreads, CountsStreamingDacsNamesLostOnesAndShowsTheStreamedRate) {
    test::TempHome home;
    test::EtherDreamReceiver receiver;
    PosixDacNetwork network;
    // Nothing listens on the second address's port once this socket is gone.
    std::uint16_t deadPort = 0;
    {
        test::EtherDreamReceiver gone;
        deadPort = gone.Port();
    }
    EtherDreamSenderFactory live(network, EtherDreamTarget{NetEndpoint{"127.0.0.1", receiver.Port()}},
                                 "etherdream:127.0.0.1:" + std::to_string(receiver.Port()), 50ms);
    EtherDreamSenderFactory dead(network, EtherDreamTarget{NetEndpoint{"127.0.0.2", deadPort}},
                                 "etherdream:127.0.0.2:" + std::to_string(deadPort), 50ms);
    DeviceSlots devices;
    // Slot 0 is live, slot 1 is a screen and slot 2 is dead; the expected "1/2" counts only the
    // two network DACs, and only one of them is connected.
    devices.slots[0] = std::make_unique<Device_NetDac>(kDeviceEtherDream, 100000, "etherdream:127.0.0.1:" +
                                                       std::to_string(receiver.Port()), live);
    devices.slots[1] = std::make_unique<Device_Screen>();
    devices.slots[2] = std::make_unique<Device_NetDac>(kDeviceEtherDream, 100000, "etherdream:127.0.0.2:" +
                                                       std::to_string(deadPort), dead);
    devices.slots[0]->SetOutputRate(30000);
    test::FakeHost host;
    NetDacStatus status(host, devices);
    // First waits for exactly one stream start at the receiver, then for the live device's own
    // connected flag; both waits give up after 10 s.
    ASSERT_TRUE(receiver.WaitFor([](const test::EtherDreamReceiver::Stats& s) { return s.begins == 1; }, 10s));
    ASSERT_TRUE(receiver.WaitFor(
        [&](const test::EtherDreamReceiver::Stats&) { return static_cast<Device_NetDac&>(*devices.slots[0]).Counters().connected.load(); },
        10s));
    const auto& counters = static_cast<Device_NetDac&>(*devices.slots[0]).Counters();
    // Refresh(500) turns points over 500 ms into points per second, a factor of 1000 / 500 = 2;
    // for example, 6000 points counted gives "PPS: 12000". Reading the counter before and after
    // the refresh bounds whatever count it took.
    const std::uint64_t sentBefore = counters.pointsSent.load();
    status.Refresh(500);
    const std::uint64_t sentAfter = counters.pointsSent.load();
    EXPECT_EQ(host.panes[NetDacStatus::kPane], "DAC: 1/2 (lost 127.0.0.2)");
    // The rate pane shows what went out since the status began, per second
    // of the period given (the dead DAC sent nothing).
    const std::string rate = host.panes[2];
    // rfind at position 0 returns 0 only when the text starts with "PPS: ", which checks the
    // prefix before substr(5) parses the number.
    ASSERT_EQ(rate.rfind("PPS: ", 0), 0u) << rate;
    EXPECT_GE(std::stoull(rate.substr(5)), sentBefore * 2);
    EXPECT_LE(std::stoull(rate.substr(5)), sentAfter * 2);
    // Without points already sent, the lower bound of 0 would prove nothing.
    EXPECT_GT(sentBefore, 0u);
}

}  // namespace
}  // namespace vyr
