// The Output page's device per slot: the scan, the list, Apply and the
// refusal of one DAC in two slots, against the loopback test receivers.

#include "panels/output_device_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/null/shared_library_null.h"
#include "platform/posix/dac_network_posix.h"
#include "render/device_netdac.h"
#include "render/device_riya.h"
#include "render/netdac_setup.h"
#include "support/etherdream_receiver.h"
#include "support/idn_receiver.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

using namespace std::chrono_literals;

// Slot 0 a RIYA device (as start-up always makes), the others screens; the
// network outlives the devices, as the front end's does the view's.
class OutputDeviceChoiceThreads : public ::testing::Test {
protected:
    OutputDeviceChoiceThreads() {
        devices.slots[0] = std::make_unique<Device_RIYA>(0, loader);
        devices.slots[0]->basePort = 0x2A0;
        for (int n = 1; n < DeviceSlots::kSlotCount; ++n) devices.slots[n] = std::make_unique<Device_Screen>();
        // The IDN scan goes to the test unit only.
        settings.DAC_DISCOVERY = "idn:127.0.0.1:" + std::to_string(unit.Port());
    }
    ~OutputDeviceChoiceThreads() override {
        choice.reset();
        ReleaseOutputDevices(devices, settings);
    }

    // Polls the scan as the page's refresh timer does, for at most 5 s.
    bool ScanFinished() {
        for (int n = 0; n < 250; ++n) {
            if (choice->PollScan()) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    test::TempHome home;
    test::IdnReceiver unit;
    NullLibraryLoader loader;
    PosixDacNetwork network;
    Settings settings;
    DeviceSlots devices;
    std::unique_ptr<OutputDeviceChoice> choice =
        std::make_unique<OutputDeviceChoice>(settings, devices, network, std::chrono::milliseconds(600));
};

TEST_F(OutputDeviceChoiceThreads, WithoutKeysEverySlotIsRiyaAndTheListOffersRiyaAndNone) {
    for (int n = 0; n < DeviceSlots::kSlotCount; ++n) EXPECT_EQ(choice->Choice(n), "riya");
    const auto options = choice->Options();
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0].text, "riya");
    EXPECT_EQ(options[1].text, "none");
    EXPECT_FALSE(choice->PollScan()) << "no scan was started";
    EXPECT_FALSE(choice->Scanning());
}

TEST_F(OutputDeviceChoiceThreads, AScanInTheBackgroundListsTheUnitFoundOnLoopback) {
    choice->StartScan();
    EXPECT_TRUE(choice->Scanning());
    EXPECT_EQ(choice->ScanMessage(), "Scanning for DACs...");
    choice->StartScan();  // one scan at a time
    ASSERT_TRUE(ScanFinished());
    EXPECT_FALSE(choice->Scanning());
    ASSERT_EQ(choice->Found().size(), 1u);
    EXPECT_EQ(choice->ScanMessage(), "1 DAC found.");
    const auto options = choice->Options();
    ASSERT_EQ(options.size(), 3u);
    const std::string text = "idn:127.0.0.1:" + std::to_string(unit.Port());
    EXPECT_EQ(options[2].text, text);
    EXPECT_NE(options[2].description.find("vyr-test-idn /1 Laser  " + text), std::string::npos)
        << options[2].description;
    // The text found is one a slot takes.
    EXPECT_EQ(choice->Apply(1, options[2].text), "");
    EXPECT_TRUE(unit.WaitFor([](const test::IdnReceiver::Stats& s) { return s.channelOpen; }, 5s));
}

TEST_F(OutputDeviceChoiceThreads, ABadDiscoverySettingGivesNoScanAndSaysWhy) {
    settings.DAC_DISCOVERY = "laser:1";
    choice->StartScan();
    EXPECT_FALSE(choice->Scanning());
    EXPECT_NE(choice->ScanMessage().find("DAC_DISCOVERY=laser:1 cannot be used"), std::string::npos)
        << choice->ScanMessage();
}

TEST_F(OutputDeviceChoiceThreads, ClosingThePageCutsARunningScanShort) {
    choice = std::make_unique<OutputDeviceChoice>(settings, devices, network, std::chrono::hours(1));
    choice->StartScan();
    EXPECT_TRUE(choice->Scanning());
    EXPECT_FALSE(choice->PollScan());
    choice.reset();  // would wait an hour if the scan were not cut short
    EXPECT_EQ(choice, nullptr);
}

TEST_F(OutputDeviceChoiceThreads, ApplySwapsTheSlotsDeviceAtOnceAndKeepsTheChoice) {
    test::EtherDreamReceiver dac;
    const std::string text = "etherdream:127.0.0.1:" + std::to_string(dac.Port());
    const OutputDevice* riya = devices.slots[0].get();

    // A DAC into slot 0: the RIYA device steps aside, dark; the slot keeps its port address.
    EXPECT_EQ(choice->Apply(0, "  " + text + " "), "");
    Device_NetDac* netdac = AsNetDac(devices.slots[0].get());
    ASSERT_NE(netdac, nullptr);
    EXPECT_EQ(devices.slots[0]->basePort, 0x2A0);
    EXPECT_EQ(devices.slots[0]->maxCoord, 32767);
    EXPECT_EQ(settings.OUTPUT_DEVICE[0], text);
    EXPECT_EQ(choice->Choice(0), text);
    ASSERT_EQ(devices.retired.size(), 1u);
    EXPECT_EQ(devices.retired[0].get(), riya);
    EXPECT_TRUE(dac.WaitFor([](const test::EtherDreamReceiver::Stats& s) { return s.connected; }, 5s));
    EXPECT_NE(home.LogText().find("OnApplyOutputDevice(): output device 0 is the Ether Dream " + text + "."),
              std::string::npos);

    // Choosing the same again changes nothing (no reconnection).
    EXPECT_EQ(choice->Apply(0, text), "");
    EXPECT_EQ(AsNetDac(devices.slots[0].get()), netdac);

    // "none": the DAC is stopped and its connection closed before the slot goes dark.
    EXPECT_EQ(choice->Apply(0, "none"), "");
    EXPECT_EQ(devices.slots[0]->deviceType, kDeviceScreen);
    EXPECT_EQ(settings.OUTPUT_DEVICE[0], "none");
    EXPECT_TRUE(dac.WaitFor([](const test::EtherDreamReceiver::Stats& s) { return !s.connected; }, 5s));
    EXPECT_GE(dac.GetStats().stops, 1u);

    // "riya": the slot's own RIYA device comes back, and the key goes (as if never written).
    EXPECT_EQ(choice->Apply(0, "riya"), "");
    EXPECT_EQ(devices.slots[0].get(), riya);
    EXPECT_TRUE(devices.retired.empty());
    EXPECT_EQ(settings.OUTPUT_DEVICE[0], "");
    EXPECT_EQ(devices.slots[0]->basePort, 0x2A0);
    // A slot without a RIYA DAC of its own gets what start-up gives it.
    EXPECT_EQ(choice->Apply(2, "riya"), "");
    EXPECT_EQ(devices.slots[2]->deviceType, kDeviceScreen);
}

TEST_F(OutputDeviceChoiceThreads, OneDacInTwoSlotsAndUnreadableTextAreRefusedAndChangeNothing) {
    test::EtherDreamReceiver dac;
    const std::string text = "etherdream:127.0.0.1:" + std::to_string(dac.Port());
    ASSERT_EQ(choice->Apply(1, text), "");
    const OutputDevice* slot2 = devices.slots[2].get();
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {text, text + " already drives output device 2 (OUTPUT_DEVICE_2); a DAC drives one slot only."},
        // The same DAC by another spelling of its address.
        {"etherdream:127.0.0.1:" + std::to_string(dac.Port()) + " ",
         text + " already drives output device 2 (OUTPUT_DEVICE_2); a DAC drives one slot only."},
        {"laser:5", "OUTPUT_DEVICE_3=laser:5 cannot be used (expected riya, none, etherdream:HOST[:PORT] or "
                    "idn:HOST[:PORT][/SERVICE])."},
        {"etherdream:127.0.0.1:99999",
         "OUTPUT_DEVICE_3=etherdream:127.0.0.1:99999 cannot be used (the port must be a number 1..65535)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(choice->Apply(2, c.text), c.message);
        EXPECT_EQ(devices.slots[2].get(), slot2);
        EXPECT_EQ(settings.OUTPUT_DEVICE[2], "");
    }
    // The same unit at another port is another DAC.
    test::EtherDreamReceiver other;
    EXPECT_EQ(choice->Apply(2, "etherdream:127.0.0.1:" + std::to_string(other.Port())), "");
    EXPECT_NE(AsNetDac(devices.slots[2].get()), nullptr);
}

}  // namespace
}  // namespace vyr
