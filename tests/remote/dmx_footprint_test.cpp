// The player's eight DMX channels: where they sit in a universe, and which
// changes of a console's resent frames act.

#include <gtest/gtest.h>

#include <vector>

#include "playback/main_loop.h"
#include "remote/dmx_footprint.h"

namespace vyr {
namespace {

TEST(DmxFootprint, ChannelsFromTheStartChannel) {
    std::vector<std::uint8_t> universe(512);
    for (std::size_t i = 0; i < universe.size(); ++i) universe[i] = static_cast<std::uint8_t>(i + 1);
    EXPECT_EQ(FootprintOf(universe.data(), 512, 1), (DmxFootprintValues{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(FootprintOf(universe.data(), 512, 505), (DmxFootprintValues{249, 250, 251, 252, 253, 254, 255, 0}));
    // A short universe: the channels it does not reach are 0.
    EXPECT_EQ(FootprintOf(universe.data(), 3, 2), (DmxFootprintValues{2, 3, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(FootprintOf(nullptr, 0, 1), (DmxFootprintValues{}));
    EXPECT_FALSE(FootprintOf(universe.data(), 512, 0));
    EXPECT_FALSE(FootprintOf(universe.data(), 512, 506));
}

struct Step {
    DmxFootprintValues values;
    std::optional<int> page, cue;
    std::optional<float> dimmer;
    std::optional<bool> enabled;
    std::optional<int> speed;
};

TEST(DmxFootprint, OnlyChangesAct) {
    const std::vector<Step> steps = {
        // The idle frame of a console: nothing.
        {{0, 0, 255, 255, 128, 0, 0, 0}, {}, {}, {}, {}, {}},
        {{3, 7, 255, 255, 128, 0, 0, 0}, 3, 7, {}, {}, {}},
        {{3, 7, 255, 255, 128, 0, 0, 0}, {}, {}, {}, {}, {}},
        // Out of range page and cue values do nothing; back to 0 does nothing.
        {{13, 49, 255, 255, 128, 0, 0, 0}, {}, {}, {}, {}, {}},
        {{0, 0, 255, 255, 128, 0, 0, 0}, {}, {}, {}, {}, {}},
        {{0, 7, 255, 255, 128, 0, 0, 0}, {}, 7, {}, {}, {}},
        {{0, 7, 0, 255, 128, 0, 0, 0}, {}, {}, 0.0f, {}, {}},
        // Enable acts on crossing the half, not on every change.
        {{0, 7, 0, 200, 128, 0, 0, 0}, {}, {}, {}, {}, {}},
        {{0, 7, 0, 127, 128, 0, 0, 0}, {}, {}, {}, false, {}},
        {{0, 7, 0, 0, 128, 0, 0, 0}, {}, {}, {}, {}, {}},
        {{0, 7, 0, 128, 128, 0, 0, 0}, {}, {}, {}, true, {}},
        {{0, 7, 0, 128, 200, 0, 0, 0}, {}, {}, {}, {}, 200},
        // The reserved channels do nothing.
        {{0, 7, 0, 128, 200, 9, 9, 9}, {}, {}, {}, {}, {}},
    };
    DmxChangeFilter filter;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const DmxActions a = filter.Take(steps[i].values);
        EXPECT_EQ(a.page, steps[i].page) << i;
        EXPECT_EQ(a.cue, steps[i].cue) << i;
        EXPECT_EQ(a.dimmer, steps[i].dimmer) << i;
        EXPECT_EQ(a.enabled, steps[i].enabled) << i;
        EXPECT_EQ(a.speed, steps[i].speed) << i;
    }
}

TEST(DmxFootprint, SpeedScalesTheDisplayPeriod) {
    EXPECT_EQ(DisplayPeriodForSpeed(100, 128), 100);
    EXPECT_EQ(DisplayPeriodForSpeed(100, 0), 100);
    EXPECT_EQ(DisplayPeriodForSpeed(100, 255), 50);
    EXPECT_EQ(DisplayPeriodForSpeed(100, 64), 200);
    EXPECT_EQ(DisplayPeriodForSpeed(100, 1), 12800);
    EXPECT_EQ(DisplayPeriodForSpeed(1, 255), 1);
    EXPECT_EQ(DisplayPeriodForSpeed(0, 255), 1);
}

}  // namespace
}  // namespace vyr
