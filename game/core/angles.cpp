/*
 * Turns screen vectors into facings and steps one facing toward another. FacingToward rounds a
 * vector and passes it to AngleOf, while TurnToward wraps both of its angles before LeadsAngle
 * picks the direction of the step. Nothing is stored here; only TurnToward depends on the frame,
 * through FrameDelta.
 */
#include "game/core/angles.h"

#include <cmath>

#include "game/core/frame_clock.h"
#include "game/core/numbers.h"
#include "platform/platform.h"

namespace starvane {

float AngleOf(int32_t a, int32_t b) {
    // atan alone covers the half circle where b is positive, so pi moves the result to the other
    // half: a = 1, b = -1 gives -pi/4 + pi = 3pi/4.
    if (b < 0) return static_cast<float>(std::atan(double(a) / double(b)) + kPi);
    if (b > 0) {
        const float t = static_cast<float>(std::atan(double(a) / double(b)));
        return t < 0 ? t + kTwoPiF : t;
    }
    // The zero vector lands with the negative a.
    return a > 0 ? kHalfPiF : 3 * kHalfPiF;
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

// The result is not wrapped: straight down the screen, (0, 5), gives 0 - pi/2.
float FacingToward(float dx, float dy) { return AngleOf(RoundInt32(dx), RoundInt32(dy)) - kHalfPiF; }

float WrapAngle(float a) {
    if (a < 0) a += kTwoPiF;
    if (a > kTwoPiF) a -= kTwoPiF;
    return a;
}

void TurnToward(float &facing, float &target, int32_t rate) {
    target = WrapAngle(target);
    facing = WrapAngle(facing);
    // At rate 3 and a FrameDelta of 100 ticks the step is 300 / 10000 = 0.03 radians.
    const float step = static_cast<float>(double(rate * FrameDelta) / double(platform::kTicksPerSecond));
    // The gap is not measured across 0. From 6.27 toward 0.01 with step 0.03, facing goes on to
    // 6.30, and the next call wraps it to about 0.017 and snaps.
    if (std::fabs(target - facing) < step) facing = target;
    else if (LeadsAngle(target, facing)) facing -= step;
    else facing += step;
}

void Forward(float phi, float &fx, float &fy) {
    fx = std::cos(-phi);
    fy = std::sin(-phi);
}

static_assert(kHalfPiF == 1.5707964f && kTwoPiF == 6.2831855f && 3 * kHalfPiF == 4.712389f);

}  // namespace starvane
