/*
 * Checks ApplyOutputChoices, which reads the OUTPUT_DEVICE keys from Settings and puts a network
 * DAC device into each slot whose key names one, logging each choice and each refusal. A refused
 * or repeated key leaves the slot's screen device in place. The last test drives a Device_NetDac
 * directly through the viewport, BeginFrame and AddPoint to see how points are clamped and colours
 * are widened.
 */
#include "render/netdac_setup.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/null/dac_network_null.h"
#include "render/device_netdac.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

// Puts a screen device in every slot and gives slot 0 a port address, so the tests can check that
// a replaced slot keeps it.
DeviceSlots ScreenSlots() {
    DeviceSlots devices;
    for (auto& slot : devices.slots) slot = std::make_unique<Device_Screen>();
    devices.slots[0]->basePort = 0x2A0;
    return devices;
}

TEST(OutputChoices, NoKeysChangeNothing) {
    test::TempHome home;
    NullDacNetwork network;
    DeviceSlots devices = ScreenSlots();
    const OutputDevice* before = devices.slots[0].get();
    ApplyOutputChoices(devices, Settings{}, network);
    // The same pointer: with no keys, the slot's device is not replaced.
    EXPECT_EQ(devices.slots[0].get(), before);
    EXPECT_TRUE(devices.retired.empty());
    EXPECT_TRUE(home.LogText().empty());
}

TEST(OutputChoices, EachKeyGetsItsDeviceAndBadOrRepeatedOnesAreRefused) {
    test::TempHome home;
    // The network outlives the devices, as the front end's does the view's.
    NullDacNetwork network;
    DeviceSlots devices = ScreenSlots();
    Settings settings;
    // Slot 2 repeats slot 0's DAC, and slot 3 names a kind that does not exist.
    settings.OUTPUT_DEVICE = {"etherdream:127.0.0.1:7000", "idn:127.0.0.1/2", "etherdream:127.0.0.1:7000",
                              "laser:5"};
    ApplyOutputChoices(devices, settings, network);
    ASSERT_NE(AsNetDac(devices.slots[0].get()), nullptr);
    EXPECT_EQ(devices.slots[0]->deviceType, kDeviceEtherDream);
    EXPECT_EQ(devices.slots[0]->minCoord, -32768);
    EXPECT_EQ(devices.slots[0]->maxCoord, 32767);
    EXPECT_EQ(devices.slots[0]->basePort, 0x2A0) << "the slot keeps its port address";
    ASSERT_NE(AsNetDac(devices.slots[1].get()), nullptr);
    EXPECT_EQ(devices.slots[1]->deviceType, kDeviceIdn);
    EXPECT_EQ(devices.slots[2]->deviceType, kDeviceScreen);
    EXPECT_EQ(devices.slots[3]->deviceType, kDeviceScreen);
    const std::string log = home.LogText();
    EXPECT_NE(log.find("OnInitialUpdate(): output device 0 is the Ether Dream etherdream:127.0.0.1:7000."),
              std::string::npos);
    // The IDN key was given without a port, and the log shows it with 7255 filled in.
    EXPECT_NE(log.find("OnInitialUpdate(): output device 1 is the IDN unit idn:127.0.0.1:7255/2."), std::string::npos);
    // Log lines number keys from 1, so slot index 2 is OUTPUT_DEVICE_3.
    EXPECT_NE(log.find("OnInitialUpdate(): OUTPUT_DEVICE_3 names the DAC of OUTPUT_DEVICE_1 "
                       "(etherdream:127.0.0.1:7000); a DAC drives one slot only, so this slot has no output device."),
              std::string::npos);
    EXPECT_NE(log.find("OnInitialUpdate(): OUTPUT_DEVICE_4=laser:5 cannot be used (expected riya, none, "
                       "etherdream:HOST[:PORT] or idn:HOST[:PORT][/SERVICE]); the slot has no output device."),
              std::string::npos);
}

TEST(OutputChoices, ANetworkDacClampsIntoItsRangeAndWidensColours) {
    test::TempHome home;
    // The network outlives the devices, as the front end's does the view's.
    NullDacNetwork network;
    DeviceSlots devices = ScreenSlots();
    Settings settings;
    settings.OUTPUT_DEVICE[0] = "etherdream:127.0.0.1";
    ApplyOutputChoices(devices, settings, network);
    auto& dac = static_cast<Device_NetDac&>(*devices.slots[0]);
    // Sets the viewport to the device's full coordinate range.
    dac.SetDeviceViewport(dac.minCoord, dac.maxCoord, dac.minCoord, dac.maxCoord);
    dac.BeginFrame();
    dac.AddPoint(2.0f, -1.0f, ColourBytes{255, 1, 0, 0xFF}, 0);  // far outside the view
    dac.AddPoint(0.5f, 0.5f, ColourBytes{10, 20, 30, 0xFF}, 1);  // inverted blanking: beam-on becomes off
    EXPECT_EQ(dac.PendingCount(), 2);
    EXPECT_EQ(dac.lastX, 0);  // the centre
    // 2.0 and -1.0 land past the range and are held at 32767 and -32768. Colour bytes widen to 16
    // bits by multiplying by 257, so 1 becomes 257 and 255 becomes 0xFFFF.
    EXPECT_EQ(dac.PendingFrame().points[0], (NetPoint{32767, -32768, 0xFFFF, 257, 0, 0xFFFF})) << "clamped, not wrapped";
    // 10, 20 and 30 times 257 give 2570, 5140 and 7710; the last field is 0 where the blank
    // argument was 1.
    EXPECT_EQ(dac.PendingFrame().points[1], (NetPoint{0, 0, 2570, 5140, 7710, 0}));
    // 5000 more points on top of the two; the frame stops growing at its limit.
    for (int i = 0; i < 5000; ++i) dac.AddPoint(0.5f, 0.5f, ColourBytes{1, 1, 1, 0xFF}, 0);
    EXPECT_EQ(dac.PendingCount(), NetFrame::kMaxPoints) << "a frame holds at most 4096 points";
}

}  // namespace
}  // namespace vyr
