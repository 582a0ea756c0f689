/*
 * Tests the double-to-int32 truncations and the float-magnitude truncation used for the camera
 * drag. One table puts the results of all four int32 variants side by side, so each row shows
 * where their out-of-range rules part ways. SaturatingTrunc also takes a value to return for NaN.
 */
#include "core/truncation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace vyr {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Every variant truncates toward zero within its range; they differ only in
// what a value beyond it (or NaN) becomes.
TEST(Truncation, TheVariantsAgreeInRangeAndNameTheirOutOfRangeRule) {
    struct Case {
        double v;
        std::int32_t saturating, within2e9, indefinite, orZero;
    };
    // Rows near 2^31 show the rules. 2147483647.9 truncates to kMax, which still fits, so only the
    // within-2e9 and or-zero variants change it. 2147483648.0 does not fit, so the indefinite
    // variant gives kMin. TruncOrZero already gives 0 for 2000000000.5.
    const Case cases[] = {
        {0.0, 0, 0, 0, 0},
        {60.9, 60, 60, 60, 60},
        {-60.9, -60, -60, -60, -60},
        {1999999999.9, 1999999999, 1999999999, 1999999999, 1999999999},
        {2000000000.5, 2000000000, 2000000000, 2000000000, 0},
        {-2000000000.5, -2000000000, -2000000000, -2000000000, 0},
        {2100000000.0, 2100000000, 2000000000, 2100000000, 0},
        {2147483520.0, 2147483520, 2000000000, 2147483520, 0},  // the largest float below 2^31
        {2147483647.9, kMax, 2000000000, kMax, 0},
        {2147483648.0, kMax, 2000000000, kMin, 0},
        {-2147483648.9, kMin, -2000000000, kMin, 0},
        {-2147483649.0, kMin, -2000000000, kMin, 0},
        {1e30, kMax, 2000000000, kMin, 0},
        {-1e30, kMin, -2000000000, kMin, 0},
        {kInf, kMax, 2000000000, kMin, 0},
        {-kInf, kMin, -2000000000, kMin, 0},
        {kNaN, 0, -2000000000, kMin, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.v));
        EXPECT_EQ(SaturatingTrunc(c.v), c.saturating);
        EXPECT_EQ(TruncWithin2e9(c.v), c.within2e9);
        EXPECT_EQ(TruncOrIndefinite(c.v), c.indefinite);
        EXPECT_EQ(TruncOrZero(c.v), c.orZero);
    }
    // A device pixel of a point that is not a number starts its range.
    EXPECT_EQ(SaturatingTrunc(kNaN, -7), -7);
    EXPECT_EQ(SaturatingTrunc(12.5, -7), 12);
}

TEST(Truncation, CameraCoordinatesForTheDragAreMagnitudesHeldWithin1e15) {
    // The cap is whatever 1.0e15f converts to, not exactly 1e15, since a float cannot hold 1e15.
    // Negative inputs, infinity included, give their magnitude.
    const struct {
        float v;
        std::int64_t expected;
    } cases[] = {
        {80000.7f, 80000},
        {-80000.7f, 80000},
        {-0.5f, 0},
        {1e20f, static_cast<std::int64_t>(1.0e15f)},
        {-std::numeric_limits<float>::infinity(), static_cast<std::int64_t>(1.0e15f)},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.v));
        EXPECT_EQ(AbsTruncWithin1e15(c.v), c.expected);
    }
}

}  // namespace
}  // namespace vyr
