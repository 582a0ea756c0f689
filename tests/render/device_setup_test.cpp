/*
 * Tests the device setup steps, which are called in this order on one DeviceSlots:
 * CreateOutputDevices builds a screen device and four slots, SetupInitialTransforms sets their
 * viewports and windows, ConfigureOutputDevices initializes the RIYA DACs and applies Settings,
 * and ReleaseOutputDevices blanks and destroys them. The simulated library reports a chosen number
 * of DACs and records every call. The tests check which slots become RIYA devices, the log lines,
 * the blank frames at setup and shutdown, and the behaviour when a later device's library load
 * fails.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/posix/shared_library_dlopen.h"
#include "render/device_setup.h"
#include "support/riya_trace.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

using test::RiyaCall;

// Hands out the real library a limited number of times, then finds nothing.
class RationedLoader final : public SharedLibraryLoader {
public:
    // Load forwards to the real loader for the first `loads` calls and returns nullptr after that.
    RationedLoader(SharedLibraryLoader& real, int loads) : real_(real), left_(loads) {}
    std::unique_ptr<SharedLibrary> Load(const std::string& name) override {
        if (left_ <= 0) return nullptr;
        --left_;
        return real_.Load(name);
    }

private:
    SharedLibraryLoader& real_;
    int left_;
};

class DeviceSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::RiyaSimEnvironment::Available()) GTEST_SKIP() << "simulated RIYA library not built";
        // INVERT_BLANKING 1 with COLOR_MODE 6 makes each dark point white with shutter 0xFF, which
        // the blank checks below rely on.
        settings.OUTPUT_PPS = 20000;  // point period 1666
        settings.INVERT_BLANKING = 1;
        settings.COLOR_MODE = 6;
    }

    static std::vector<std::string> CallsSince(const test::RiyaSimEnvironment& env, std::size_t start) {
        std::vector<std::string> out;
        const std::vector<RiyaCall> calls = env.Trace();
        // A start at or past the trace size gives an empty list.
        for (std::size_t i = start; i < calls.size(); ++i) out.push_back(calls[i].Text());
        return out;
    }

    test::TempHome home;
    test::RiyaSimEnvironment sim{home};
    std::unique_ptr<SharedLibraryLoader> loader = MakePlayerLibraryLoader();
    Settings settings;
};

TEST_F(DeviceSetupTest, SlotsFollowTheNumberOfDacsFromStartToShutdown) {
    const std::string noFirst = "OnInitialUpdate(): Unable to initialize first RIYA device.";
    struct Case {
        int dacs;
        int riyaCount;
        std::array<bool, 4> riya;  // slot kinds
        std::vector<std::string> log;
    };
    // Slot 0 is always a RIYA device, and slots 1 to 3 become RIYA devices only up to the DAC
    // count; riyaCount keeps the full count (7), and a failing count (0 or 255) sets it to 0 and
    // logs the first-device failure.
    const std::vector<Case> cases = {
        {0, 0, {true, false, false, false},
         {"Device_RIYA::RiyaInit() - Device count = 0", "Device_RIYA::RiyaInit() - No RIYA devices found!", noFirst}},
        {1, 1, {true, false, false, false}, {"Device_RIYA::RiyaInit() - Device count = 1"}},
        {3, 3, {true, true, true, false}, {"Device_RIYA::RiyaInit() - Device count = 3"}},
        {7, 7, {true, true, true, true}, {"Device_RIYA::RiyaInit() - Device count = 7"}},
        {255, 0, {true, false, false, false},
         {"Device_RIYA::RiyaInit() - Device count = 255", "Device_RIYA::RiyaInit() - No RIYA Drivers found!",
          noFirst}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dacs) + " DACs");
        test::TempHome caseHome;
        test::RiyaSimEnvironment caseSim(caseHome);
        caseSim.SetDevices(c.dacs);

        DeviceSlots devices;
        CreateOutputDevices(devices, *loader);
        SetupInitialTransforms(devices);
        ConfigureOutputDevices(devices, settings);

        EXPECT_EQ(devices.riyaCount, c.riyaCount);
        EXPECT_EQ(caseHome.LogLines(), c.log);
        ASSERT_NE(devices.screen, nullptr);
        // The screen uses 0..65535 coordinates centred at 32768, base port 0x300 and a window
        // starting at -32767.
        EXPECT_EQ(devices.screen->maxCoord, 65535);
        EXPECT_EQ(devices.screen->lastX, 32768);
        EXPECT_EQ(devices.screen->basePort, 0x300);
        EXPECT_EQ(devices.screen->Window().xmin, -32767.0f);

        const bool working = c.riyaCount > 0;
        std::vector<std::string> expectedBlanks;
        for (int n = 0; n < 4; ++n) {
            SCOPED_TRACE("slot " + std::to_string(n));
            ASSERT_NE(devices.slots[n], nullptr);
            Device_RIYA* riya = AsRiya(devices.slots[n].get());
            ASSERT_EQ(riya != nullptr, c.riya[n]);
            // A slot without a RIYA device still holds a device, of screen type.
            if (riya == nullptr) {
                EXPECT_EQ(devices.slots[n]->deviceType, kDeviceScreen);
                continue;
            }
            EXPECT_EQ(riya->deviceNumber, n);
            EXPECT_EQ(riya->initialized, working ? 1 : 0);
            // Working DACs get period 1666 from OUTPUT_PPS 20000 (33333333 / 20000, truncated);
            // after a failed first DAC the default 2500 stays.
            EXPECT_EQ(riya->pointPeriod, working ? 1666 : 2500);
            EXPECT_EQ(riya->DeviceViewport().xmin, 0);
            EXPECT_EQ(riya->DeviceViewport().ymax, 4095);
            if (working) {
                expectedBlanks.push_back("RiSetShowCadr " + std::to_string(n) + " 1 1666 30");
            }
        }

        // Each working DAC got its channel and one dark frame: centre, white for
        // colour mode 6, shutter on for inverted blanking.
        const std::vector<RiyaCall> trace = caseSim.Trace();
        std::vector<std::string> blanks;
        for (const RiyaCall& call : test::CallsOf(trace, "RiSetShowCadr")) {
            // Only one-point frames are counted, which skips the two 4096-point init frames and
            // leaves the one blank that configuring sends to each working DAC.
            if (call.args[1] != 1) continue;
            blanks.push_back(call.Text());
            EXPECT_EQ(call.points, (std::vector<std::array<int, 6>>{{2048, 2048, 255, 255, 255, 255}}));
        }
        EXPECT_EQ(blanks, expectedBlanks);
        // One channel init per RIYA slot, so at most 4 even with 7 DACs, and none when the first
        // DAC failed.
        EXPECT_EQ(test::CallsOf(trace, "Ri_InitChanal").size(), static_cast<std::size_t>(working ? std::min(c.dacs, 4) : 0));
        // Later devices are initialized without opening, so the trace holds a single open.
        EXPECT_EQ(test::CallsOf(trace, "RiOpenDevices").size(), 1u) << "only the first device opens";

        // Shutdown: a dark frame and the stop with argument 2 for every working
        // DAC, then each device stops its own show and closes.
        const std::size_t before = trace.size();
        // For each working DAC, release polls Ri_SetIntCh, sends one dark frame and calls
        // RiStopShow 2; then each RIYA device's destruction stops its own show and closes, even a
        // device that never initialized.
        ReleaseOutputDevices(devices, settings);
        std::vector<std::string> expected;
        for (int n = 0; n < 4; ++n) {
            if (!c.riya[n]) continue;
            const std::string d = std::to_string(n);
            if (working) {
                expected.insert(expected.end(), {"Ri_SetIntCh " + d + " 1", "RiSetShowCadr " + d + " 1 1666 30",
                                                 "RiStopShow 2"});
            }
            expected.insert(expected.end(), {"RiStopShow " + d, "RiCloseDevices"});
        }
        EXPECT_EQ(CallsSince(caseSim, before), expected);
        // Release leaves every slot empty.
        for (const auto& slot : devices.slots) EXPECT_EQ(slot, nullptr);
    }
}

TEST_F(DeviceSetupTest, AFurtherDacThatFailsStaysInItsSlot) {
    sim.SetDevices(3);
    // Only device 0 loads the library; devices 1 and 2 log the load failure and the card failure
    // but stay in their slots uninitialized, and they still receive the 1666 period.
    RationedLoader onlyOnce(*loader, 1);
    DeviceSlots devices;
    CreateOutputDevices(devices, onlyOnce);
    ConfigureOutputDevices(devices, settings);

    const std::string cantLoad = "Device_RIYA::RiyaInit() - Can't load library libRiyaNetServer.so!";
    const std::string failed = "OnInitialUpdate(): Unable to initialize for RIYA card.";
    EXPECT_EQ(home.LogLines(), (std::vector<std::string>{"Device_RIYA::RiyaInit() - Device count = 3", cantLoad,
                                                         failed, cantLoad, failed}));
    for (int n = 1; n <= 2; ++n) {
        Device_RIYA* riya = AsRiya(devices.slots[n].get());
        ASSERT_NE(riya, nullptr);
        EXPECT_EQ(riya->initialized, 0);
        EXPECT_EQ(riya->pointPeriod, 1666);
    }
    EXPECT_EQ(AsRiya(devices.slots[0].get())->initialized, 1);
    // Release is still needed so device 0 stops and closes the library.
    ReleaseOutputDevices(devices, settings);
}

TEST_F(DeviceSetupTest, InitialTransformsConcernTheSelectedDeviceAndTheScreen) {
    DeviceSlots devices;
    CreateOutputDevices(devices, *loader);
    ASSERT_NE(devices.slots[0], nullptr);
    // Odd values are set first so the assertions show that SetupInitialTransforms overwrites them.
    devices.slots[0]->SetDeviceViewport(1, 2, 3, 4);
    devices.slots[0]->SetViewport(0.0f, 2.0f, 0.0f, 2.0f);
    devices.screen->SetViewport(0.0f, 3.0f, 0.0f, 3.0f);
    devices.screen->SetWindow(0.0f, 1.0f, 0.0f, 1.0f);
    SetupInitialTransforms(devices);

    const OutputDevice& selected = *devices.slots[0];
    EXPECT_EQ(selected.DeviceViewport().xmin, 0);
    EXPECT_EQ(selected.DeviceViewport().xmax, 4095);
    EXPECT_EQ(selected.DeviceViewport().ymin, 0);
    EXPECT_EQ(selected.DeviceViewport().ymax, 4095);
    // The selected device's viewport and the screen's both end at 1 in x, and the screen window
    // runs from -32767 to 32766.
    EXPECT_EQ(selected.Viewport().xmax, 1.0f);
    EXPECT_EQ(devices.screen->Viewport().xmax, 1.0f);
    EXPECT_EQ(devices.screen->Window().xmin, -32767.0f);
    EXPECT_EQ(devices.screen->Window().ymax, 32766.0f);
    ReleaseOutputDevices(devices, settings);
}

}  // namespace
}  // namespace vyr
