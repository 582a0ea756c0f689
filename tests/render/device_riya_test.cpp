/*
 * Tests Device_RIYA against a simulated RIYA library loaded through the real dlopen loader. The
 * simulation records each library call as text such as "RiSetShowCadr 0 4096 2500 30", along with
 * its point records of six ints (x, y, red, green, blue, shutter). The fixture skips a test when
 * the simulation is not built. InitializedDevice marks the trace position after init, so NewCalls
 * returns only later calls. The tests cover the init and shutdown call sequences, failure paths,
 * coordinate and colour encoding, the frame limit, blanking, the point period, and waiting on a
 * DAC that is not ready.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/null/shared_library_null.h"
#include "platform/posix/shared_library_dlopen.h"
#include "render/device_riya.h"
#include "support/log_lines.h"
#include "support/riya_trace.h"
#include "support/temp_home.h"

namespace vyr {
namespace {

using test::CallsOf;
using test::RiyaCall;

// The dark point sent at init: the centre of 0..4095, with colour and shutter all zero.
constexpr std::array<int, 6> kDarkCentre{2048, 2048, 0, 0, 0, 0};

// Every test goes through the real dlopen path to the simulated library.
class RiyaTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here skips the body, but the fixture members have already been constructed.
        if (!test::RiyaSimEnvironment::Available()) GTEST_SKIP() << "simulated RIYA library not built";
    }

    // An initialized device 0 (or `number`) with its trace so far discarded.
    std::unique_ptr<Device_RIYA> InitializedDevice(std::uint16_t number = 0) {
        auto device = std::make_unique<Device_RIYA>(number, *loader);
        EXPECT_EQ(device->RiyaInit(false), 1);
        device->SetDeviceViewport(0, 4095, 0, 4095);
        // Marking the trace after init and the viewport call hides the four init calls (open,
        // channel, two dark frames) from NewCalls.
        traceStart = sim.Trace().size();
        return device;
    }
    // Calls after InitializedDevice.
    std::vector<RiyaCall> NewCalls() const {
        const std::vector<RiyaCall> all = sim.Trace();
        // The min keeps the begin iterator inside the trace if traceStart is ever past its end.
        return std::vector<RiyaCall>(all.begin() + static_cast<long>(std::min(traceStart, all.size())), all.end());
    }

    test::TempHome home;
    // Declared after home because it is built from it; member order sets construction order.
    test::RiyaSimEnvironment sim{home};
    std::unique_ptr<SharedLibraryLoader> loader = MakePlayerLibraryLoader();
    std::size_t traceStart = 0;
};

TEST_F(RiyaTest, ConstructionValues) {
    Device_RIYA device(3, *loader);
    EXPECT_EQ(device.minCoord, 0);
    EXPECT_EQ(device.maxCoord, 4095);
    EXPECT_EQ(device.lastX, 2048);
    EXPECT_EQ(device.lastY, 2048);
    EXPECT_EQ(device.deviceType, kDeviceRiya);
    EXPECT_EQ(device.basePort, 0);
    EXPECT_EQ(device.deviceNumber, 3);
    // Default period before any rate is set; it is the third argument of each RiSetShowCadr.
    EXPECT_EQ(device.pointPeriod, 2500);
    EXPECT_EQ(device.pointCount, 0);
    EXPECT_EQ(device.initialized, 0);
    EXPECT_EQ(device.DeviceViewport().xmax, 4095);
}

TEST_F(RiyaTest, InitOpensTheDevicesAndStartsTwoDarkFramesThenDestructionStopsAndCloses) {
    {
        Device_RIYA device(0, *loader);
        ASSERT_EQ(device.RiyaInit(false), 1);
        EXPECT_EQ(device.initialized, 1);
        EXPECT_EQ(device.deviceCount, 1);
        const std::vector<RiyaCall> calls = sim.Trace();
        // Init makes four calls: RiOpenDevices with the count, Ri_InitChanal for the device with
        // 16, then two full dark frames of 4096 centre points each.
        ASSERT_EQ(calls.size(), 4u);
        EXPECT_EQ(calls[0].Text(), "RiOpenDevices 1");
        EXPECT_EQ(calls[1].Text(), "Ri_InitChanal 0 16");
        for (int i : {2, 3}) {
            EXPECT_EQ(calls[i].Text(), "RiSetShowCadr 0 4096 2500 30");
            ASSERT_EQ(calls[i].points.size(), 4096u);
            EXPECT_TRUE(std::all_of(calls[i].points.begin(), calls[i].points.end(),
                                    [](const std::array<int, 6>& p) { return p == kDarkCentre; }));
        }
    }
    const std::vector<RiyaCall> calls = sim.Trace();
    // Destroying the device adds RiStopShow for its number and then RiCloseDevices.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[4].Text(), "RiStopShow 0");
    EXPECT_EQ(calls[5].Text(), "RiCloseDevices");
    EXPECT_EQ(home.LogLines(), std::vector<std::string>{"Device_RIYA::RiyaInit() - Device count = 1"});
}

TEST_F(RiyaTest, InitWithSkipOpenUsesTheDevicesTheFirstOneOpened) {
    sim.SetDevices(3);
    auto first = InitializedDevice(0);
    Device_RIYA third(2, *loader);
    // With skipOpen there is no RiOpenDevices call: device 2 only sets up its channel and sends
    // its two dark frames, and its own deviceCount stays 0.
    ASSERT_EQ(third.RiyaInit(true), 1);
    EXPECT_EQ(third.deviceCount, 0) << "the count belongs to the device that opened";
    const std::vector<RiyaCall> calls = NewCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].Text(), "Ri_InitChanal 2 16");
    EXPECT_EQ(calls[1].Text(), "RiSetShowCadr 2 4096 2500 30");
    EXPECT_EQ(calls[2].Text(), "RiSetShowCadr 2 4096 2500 30");
}

TEST_F(RiyaTest, DeviceCountsThatMeanNoDacFailTheInit) {
    struct Case {
        int count;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {0, {"Device_RIYA::RiyaInit() - Device count = 0", "Device_RIYA::RiyaInit() - No RIYA devices found!"}},
        {255, {"Device_RIYA::RiyaInit() - Device count = 255", "Device_RIYA::RiyaInit() - No RIYA Drivers found!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        test::TempHome caseHome;
        test::RiyaSimEnvironment caseSim(caseHome);
        caseSim.SetDevices(c.count);
        {
            Device_RIYA device(0, *loader);
            EXPECT_EQ(device.RiyaInit(false), 0);
            EXPECT_EQ(device.initialized, 0);
            EXPECT_EQ(device.deviceCount, c.count);
            device.AddPoint(0.5f, 0.5f, ColourBytes{255, 255, 255, 255}, 0);
            device.Flush();
            EXPECT_EQ(device.pointCount, 0);
        }
        EXPECT_EQ(caseHome.LogLines(), c.log);
        std::vector<std::string> calls;
        for (const RiyaCall& call : caseSim.Trace()) calls.push_back(call.Text());
        // The library was opened, so it is closed again; nothing was shown.
        EXPECT_EQ(calls, (std::vector<std::string>{"RiOpenDevices " + std::to_string(c.count), "RiStopShow 0",
                                                    "RiCloseDevices"}));
    }
}

TEST_F(RiyaTest, MissingLibraryOrRoutineIsLoggedAndLeavesTheDeviceInert) {
    struct Case {
        std::string library;  // "" for a loader that finds nothing
        std::string message;
    };
    const std::vector<Case> cases = {
        {"/nonexistent/libRiyaNetServer.so", "Device_RIYA::RiyaInit() - Can't load library libRiyaNetServer.so!"},
        {"", "Device_RIYA::RiyaInit() - Can't load library libRiyaNetServer.so!"},
        {"libm.so.6", "Device_RIYA::RiyaInit() - Can't load library routine RiOpenDevice!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        test::TempHome caseHome;
        test::RiyaSimEnvironment caseSim(caseHome);
        NullLibraryLoader nothing;
        // The dlopen loader takes the library path from VYR_RIYA_LIBRARY; a path that does not
        // exist and the NullLibraryLoader both fail to load, while libm loads but has no
        // RiOpenDevice routine.
        if (!c.library.empty()) setenv("VYR_RIYA_LIBRARY", c.library.c_str(), 1);
        {
            Device_RIYA device(0, c.library.empty() ? static_cast<SharedLibraryLoader&>(nothing) : *loader);
            EXPECT_EQ(device.RiyaInit(false), 0);
            EXPECT_EQ(device.initialized, 0);
            // The routine pointers stay null after a failed load, so BlankOutput and destruction
            // make no library calls and the trace stays empty.
            EXPECT_EQ(device.RiStopShow, nullptr);
            device.BlankOutput(1, 6);
        }  // destruction must not call into a library that is not there
        EXPECT_EQ(caseHome.LogLines(), std::vector<std::string>{c.message});
        EXPECT_TRUE(caseSim.Trace().empty());
    }
}

TEST_F(RiyaTest, AddPointWritesDeviceCoordinatesColourAndShutter) {
    auto device = InitializedDevice();
    device->AddPoint(0.25f, 0.75f, ColourBytes{10, 20, 30, 0xFF}, 0);
    // Over the 0..4095 viewport, 0.25 × 4095 = 1023.75 truncates to 1023, and 0.75 × 4095 =
    // 3071.25 to 3071.
    EXPECT_EQ(device->lastX, 1023);
    EXPECT_EQ(device->lastY, 3071);
    // The shutter byte is 0xFF for a lit point (alpha 0xFF) when invert is 0, and is flipped when
    // invert is 1; 0.5 maps to 2047.
    device->AddPoint(0.5f, 0.5f, ColourBytes{1, 2, 3, 0}, 1);     // dark, inverted: shutter on
    device->AddPoint(1.0f, 0.0f, ColourBytes{4, 5, 6, 0xFF}, 1);  // lit, inverted: shutter off
    // With xmin 4095 and xmax 0, x 0.25 gives 4095 − 1023.75 = 3071.25, which truncates to 3071.
    device->SetDeviceViewport(4095, 0, 0, 4095);                  // mirrored x
    device->AddPoint(0.25f, 0.0f, ColourBytes{7, 8, 9, 0xFF}, 0);
    ASSERT_EQ(device->pointCount, 4);

    // The record on the wire: x and y little-endian, then r, g, b, shutter.
    std::array<unsigned char, 8> bytes{};
    std::memcpy(bytes.data(), device->CurrentBuffer(), 8);
    // Each record takes 8 bytes: 1023 = 0x03FF is stored as FF 03 and 3071 = 0x0BFF as FF 0B, then
    // red, green, blue and shutter.
    EXPECT_EQ(bytes, (std::array<unsigned char, 8>{0xFF, 0x03, 0xFF, 0x0B, 10, 20, 30, 0xFF}));

    device->Flush();
    EXPECT_EQ(device->pointCount, 0);
    const std::vector<RiyaCall> calls = NewCalls();
    ASSERT_EQ(calls.size(), 2u);
    // Flush first polls Ri_SetIntCh, which reports ready here, then sends every collected point as
    // one frame with the current period and 30.
    EXPECT_EQ(calls[0].Text(), "Ri_SetIntCh 0 1");
    EXPECT_EQ(calls[1].Text(), "RiSetShowCadr 0 4 2500 30");
    EXPECT_EQ(calls[1].points, (std::vector<std::array<int, 6>>{{1023, 3071, 10, 20, 30, 0xFF},
                                                                {2047, 2047, 1, 2, 3, 0xFF},
                                                                {4095, 0, 4, 5, 6, 0},
                                                                {3071, 0, 7, 8, 9, 0xFF}}));

    // An empty Flush makes no calls at all, not even the readiness poll.
    device->Flush();  // nothing collected: nothing sent
    EXPECT_EQ(NewCalls().size(), 2u);
}

TEST_F(RiyaTest, PointsBeyondTheDacRangeStayAtTheEdge) {
    auto device = InitializedDevice();
    // With x mapped to -1000..6000, x 0 gives -1000 and x 1 gives 6000; the sent records clamp
    // these to 0 and 4095.
    device->SetDeviceViewport(-1000, 6000, 0, 4095);  // a scale beyond 100 %
    device->AddPoint(0.0f, 1.0f, ColourBytes{1, 1, 1, 0xFF}, 0);
    device->AddPoint(1.0f, 0.0f, ColourBytes{1, 1, 1, 0xFF}, 0);
    EXPECT_EQ(device->lastX, 6000) << "the position itself is kept";
    device->Flush();
    const std::vector<RiyaCall> shows = CallsOf(NewCalls(), "RiSetShowCadr");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].points, (std::vector<std::array<int, 6>>{{0, 4095, 1, 1, 1, 0xFF}, {4095, 0, 1, 1, 1, 0xFF}}));
}

TEST_F(RiyaTest, AFrameHoldsExactly4096Points) {
    auto device = InitializedDevice();
    // Each point carries its number in red (low byte) and green (high byte).
    for (int i = 0; i < 4097; ++i) {
        // Red holds the low byte of i and green the high byte, so the 4096th point (i = 4095)
        // carries red 255 and green 15.
        const ColourBytes colour{static_cast<std::uint8_t>(i & 0xFF), static_cast<std::uint8_t>(i >> 8), 0, 0xFF};
        device->AddPoint(0.5f, 0.5f, colour, 0);
    }
    // The frame is full at 4096 points, so both the 4097th AddPoint and this blank are dropped.
    device->BlankAtCurrent(0, 0);
    EXPECT_EQ(device->pointCount, 4096);
    device->Flush();
    const std::vector<RiyaCall> shows = CallsOf(NewCalls(), "RiSetShowCadr");
    ASSERT_EQ(shows.size(), 1u);
    ASSERT_EQ(shows[0].args[1], 4096);
    ASSERT_EQ(shows[0].points.size(), 4096u);
    EXPECT_EQ(shows[0].points.back(), (std::array<int, 6>{2047, 2047, 4095 & 0xFF, 4095 >> 8, 0, 0xFF}))
        << "the 4096th point is the last one kept";
}

TEST_F(RiyaTest, BlankOutputSendsOneDarkCentrePoint) {
    struct Case {
        std::uint16_t invert, colorMode;
        std::array<int, 6> point;
    };
    const std::vector<Case> cases = {
        {0, 0, {2048, 2048, 0, 0, 0, 0}},
        {1, 0, {2048, 2048, 0, 0, 0, 0xFF}},
        {0, 6, {2048, 2048, 255, 255, 255, 0}},
        {1, 6, {2048, 2048, 255, 255, 255, 0xFF}},
    };
    // colorMode 6 makes the dark point white, and invert 1 sets its shutter to 0xFF.
    auto device = InitializedDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.invert) + " " + std::to_string(c.colorMode));
        device->AddPoint(0.1f, 0.1f, ColourBytes{9, 9, 9, 0xFF}, 0);  // discarded by the blank
        traceStart = sim.Trace().size();
        // BlankOutput discards the collected points and sends one centre point at once, as its own
        // frame of one.
        device->BlankOutput(c.invert, c.colorMode);
        EXPECT_EQ(device->pointCount, 0);
        const std::vector<RiyaCall> shows = CallsOf(NewCalls(), "RiSetShowCadr");
        ASSERT_EQ(shows.size(), 1u);
        EXPECT_EQ(shows[0].Text(), "RiSetShowCadr 0 1 2500 30");
        EXPECT_EQ(shows[0].points, (std::vector<std::array<int, 6>>{c.point}));
    }
}

TEST_F(RiyaTest, BlankAtCurrentParksTheBeamAtTheLastPosition) {
    auto device = InitializedDevice();
    device->AddPoint(0.25f, 0.75f, ColourBytes{10, 20, 30, 0xFF}, 0);
    // BlankAtCurrent adds a dark point at lastX/lastY to the current frame without sending; its
    // colour and shutter follow colorMode and invert, as in BlankOutput.
    device->BlankAtCurrent(0, 0);
    device->BlankAtCurrent(1, 6);
    device->Flush();
    const std::vector<RiyaCall> shows = CallsOf(NewCalls(), "RiSetShowCadr");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].points, (std::vector<std::array<int, 6>>{{1023, 3071, 10, 20, 30, 0xFF},
                                                                {1023, 3071, 0, 0, 0, 0},
                                                                {1023, 3071, 255, 255, 255, 0xFF}}));
}

TEST_F(RiyaTest, UninitializedDeviceDropsPointsButFollowsThePosition) {
    NullLibraryLoader nothing;
    Device_RIYA device(0, nothing);
    // With no library nothing is collected, but lastX/lastY are still computed from the default
    // 0..4095 viewport.
    device.AddPoint(0.25f, 0.75f, ColourBytes{1, 2, 3, 0xFF}, 0);
    device.BlankAtCurrent(0, 0);
    EXPECT_EQ(device.pointCount, 0);
    EXPECT_EQ(device.lastX, 1023);
    EXPECT_EQ(device.lastY, 3071);
    device.Flush();
    EXPECT_EQ(device.pointCount, 0);
}

TEST_F(RiyaTest, PointPeriodFromTheOutputRate) {
    struct Case {
        std::int32_t pps, period;
    };
    // A rate of 0 or less has no period: the one before stays.
    const std::vector<Case> cases = {{12000, 2777}, {30000, 1111}, {1000, 33333}, {0, 33333}, {-20000, 33333},
                                     {50000, 666}, {1, 33333333}};
    NullLibraryLoader nothing;
    Device_RIYA device(0, nothing);
    for (const Case& c : cases) {
        // The cases fit period = 33333333 / pps, truncated: 12000 gives 2777, 50000 gives 666, and
        // 1 gives 33333333; a rate of 0 or less leaves the period unchanged.
        device.SetPointPeriodFromPps(c.pps);
        EXPECT_EQ(device.pointPeriod, c.period) << c.pps;
    }

    auto live = InitializedDevice();
    live->SetPointPeriodFromPps(12000);
    live->AddPoint(0.5f, 0.5f, ColourBytes{1, 1, 1, 0xFF}, 0);
    live->Flush();
    const std::vector<RiyaCall> shows = CallsOf(NewCalls(), "RiSetShowCadr");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].Text(), "RiSetShowCadr 0 1 2777 30");
}

TEST_F(RiyaTest, FlushWaitsForASlowDac) {
    // The simulated Ri_SetIntCh answers not ready three times; Flush keeps polling until it
    // answers 1, then sends.
    sim.SetNotReady("3");
    auto device = InitializedDevice();
    device->AddPoint(0.5f, 0.5f, ColourBytes{1, 1, 1, 0xFF}, 0);
    device->Flush();
    std::vector<std::string> calls;
    for (const RiyaCall& call : NewCalls()) calls.push_back(call.Text());
    EXPECT_EQ(calls, (std::vector<std::string>{"Ri_SetIntCh 0 0", "Ri_SetIntCh 0 0", "Ri_SetIntCh 0 0",
                                                "Ri_SetIntCh 0 1", "RiSetShowCadr 0 1 2500 30"}));
    EXPECT_FALSE(device->WaitingForDac());
}

TEST_F(RiyaTest, ADacThatIsNeverReadyCostsFramesNotTheShow) {
    sim.SetNotReady("never");
    auto device = InitializedDevice();
    const std::string notReady = "Device_RIYA::Flush() - Device 0 not ready, dropping frames!";
    // Every Flush while the DAC is never ready polls, drops the frame's points and sends nothing;
    // the message is logged only once for the whole stretch.
    for (int frame = 0; frame < 3; ++frame) {
        device->AddPoint(0.1f * static_cast<float>(frame), 0.5f, ColourBytes{1, 1, 1, 0xFF}, 0);
        device->Flush();
        EXPECT_EQ(device->pointCount, 0) << "the frame is dropped";
    }
    EXPECT_TRUE(device->WaitingForDac());
    EXPECT_TRUE(CallsOf(NewCalls(), "RiSetShowCadr").empty());
    EXPECT_FALSE(CallsOf(NewCalls(), "Ri_SetIntCh").empty());
    EXPECT_THAT(home, test::LogHas(notReady, 1)) << "one line for the whole stretch";

    // The DAC comes back: the next frame goes out, with only its own points.
    sim.SetNotReady("0");
    // Calling the resolved RiOpenDevices routine makes the simulation read the new readiness
    // setting.
    device->RiOpenDevices();  // makes the simulation read its environment again
    traceStart = sim.Trace().size();
    device->AddPoint(0.5f, 0.25f, ColourBytes{7, 7, 7, 0xFF}, 0);
    device->Flush();
    const std::vector<RiyaCall> shows = CallsOf(NewCalls(), "RiSetShowCadr");
    ASSERT_EQ(shows.size(), 1u);
    // (0.5, 0.25) maps to (2047, 1023); no points from the dropped frames are left over.
    EXPECT_EQ(shows[0].points, (std::vector<std::array<int, 6>>{{2047, 1023, 7, 7, 7, 0xFF}}));
    EXPECT_FALSE(device->WaitingForDac());

    // A new stretch of unreadiness is reported again.
    sim.SetNotReady("never");
    device->RiOpenDevices();
    device->AddPoint(0.5f, 0.5f, ColourBytes{1, 1, 1, 0xFF}, 0);
    device->Flush();
    // Recovery cleared WaitingForDac, so the new stretch of unreadiness logs the message a second
    // time.
    EXPECT_THAT(home, test::LogHas(notReady, 2));
}

}  // namespace
}  // namespace vyr
