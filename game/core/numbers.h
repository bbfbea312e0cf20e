// The game's one rule for turning a real number into an integer: nearest,
// halves to even (the default floating-point rounding mode), saturated to the
// target's range; NaN gives 0, so no conversion is ever undefined. And the
// 16-bit arithmetic of the game's 16-bit fields.
#pragma once

#include <cmath>
#include <cstdint>

namespace starvane {

inline int32_t RoundInt32(double v) {
    const double r = std::nearbyint(v);
    if (r != r) return 0;
    if (r <= -2147483648.0) return INT32_MIN;
    if (r >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(r);
}

inline int16_t RoundInt16(double v) {
    const double r = std::nearbyint(v);
    if (r != r) return 0;
    if (r <= -32768.0) return INT16_MIN;
    if (r >= 32767.0) return INT16_MAX;
    return static_cast<int16_t>(r);
}

// Held at the ends of the 16-bit range instead of wrapping.
inline int16_t SaturateInt16(int64_t v) {
    return static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
}

inline int16_t AddSaturatedInt16(int16_t a, int32_t b) { return SaturateInt16(int64_t{a} + b); }

// 16-bit sums that wrap, where a field's edge is computed in its own width.
inline int16_t AddWrappingInt16(int16_t a, int16_t b) {
    return static_cast<int16_t>(uint16_t(uint16_t(a) + uint16_t(b)));
}

}  // namespace starvane
