#include "game/actors/mdl_angle.h"

#include <cmath>

float AngleOf(int32_t a, int32_t b) {
    if (b < 0) return static_cast<float>(std::atan(double(a) / double(b)) + 3.14159265358979);
    if (b > 0) {
        const float t = static_cast<float>(std::atan(double(a) / double(b)));
        return t < 0 ? t + 6.2831855f : t;
    }
    // The zero vector lands with the negative a.
    return a > 0 ? 1.5707964f : 4.712389f;
}

bool LeadsAngle(float a, float b) {
    // sin(b - a), written out so that a == b gives exactly 0.
    const double s = std::sin(double(b)) * std::cos(double(a)) -
                     std::cos(double(b)) * std::sin(double(a));
    return s > 0;
}

float FacingCosine(float dx, float dy, float phi) {
    const double len = std::sqrt(double(dx) * dx + double(dy) * dy);
    // Coinciding centres: no direction, so nothing is in front.
    if (len == 0) return 0;
    const double c = std::cos(-double(phi)), s = std::sin(-double(phi));
    return static_cast<float>((c * dx + s * dy) / len);
}
