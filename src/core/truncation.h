#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vyr {

// Reals become integers by truncation toward zero throughout the player. The
// language leaves the conversion undefined when the truncated value does not
// fit, and a script or a long run of commands can leave any value in a
// camera or a scale; so each conversion below names what a value out of
// range, or not a number, becomes, and why. Within range they all truncate.

// The int nearest the truncated value: beyond the 32-bit range its limit,
// NaN `nan`. What the operator sees of a real (the form's camera angle and
// colour balance, a pixel of the preview) is as close to it as an int gets,
// whichever way it got there.
constexpr std::int32_t SaturatingTrunc(double v, std::int32_t nan = 0) {
    if (v != v) return nan;
    // 2^31 is exact in float and double; every value below it converts.
    constexpr double kTwo31 = 2147483648.0;
    if (v >= kTwo31) return std::numeric_limits<std::int32_t>::max();
    if (v <= -kTwo31) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Held within ±2e9, NaN counting as below: viewport corners, which further
// int arithmetic mirrors about the device's range (max + min - corner)
// without overflowing.
constexpr std::int32_t TruncWithin2e9(double v) {
    if (!(v > -2.0e9)) return -2000000000;
    if (v > 2.0e9) return 2000000000;
    return static_cast<std::int32_t>(v);
}

// Beyond the 32-bit range (and NaN) the "integer indefinite" 0x80000000 that
// the x86 conversion instruction produces: the abstract generator's figures
// were made with it, and stored shows keep drawing as they always did.
constexpr std::int32_t TruncOrIndefinite(double v) {
    if (v > -2147483649.0 && v < 2147483648.0) return static_cast<std::int32_t>(v);
    return std::numeric_limits<std::int32_t>::min();
}

// Zero beyond ±2e9 and for NaN: a preference slider's position from a stored
// fraction, where a nonsense value shows as the slider's start.
constexpr std::int32_t TruncOrZero(double v) {
    if (!(v > -2.0e9 && v < 2.0e9)) return 0;
    return static_cast<std::int32_t>(v);
}

// |trunc(v)| of a camera coordinate, held within 1e15 and NaN 0: the mouse
// drag only compares two of them and takes their ratio.
inline std::int64_t AbsTruncWithin1e15(float v) {
    if (std::isnan(v)) return 0;
    return static_cast<std::int64_t>(std::fabs(std::clamp(v, -1.0e15f, 1.0e15f)));
}

}  // namespace vyr
