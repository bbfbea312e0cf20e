// The game's one rule for turning a real number into an integer: nearest,
// halves to even (the default floating-point rounding mode), saturated to the
// target's range; NaN gives 0, so no conversion is ever undefined.
#pragma once

#include <cmath>
#include <cstdint>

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
