// The game's angle convention: a facing phi points along the screen direction
// (cos phi, -sin phi), so 0 faces right and pi/2 faces up.
#pragma once

#include <cstdint>
#include <numbers>

namespace starvane {

inline constexpr double kPi = std::numbers::pi;
inline constexpr float kPiF = std::numbers::pi_v<float>;
inline constexpr float kHalfPiF = kPiF / 2;
inline constexpr float kTwoPiF = 2 * kPiF;

// atan(a / b) brought into [0, 2pi), with b = 0 mapped to pi/2 (a > 0) or
// 3pi/2. The facing toward (dx, dy) is AngleOf(round(dx), round(dy)) - pi/2.
float AngleOf(int32_t a, int32_t b);
// True when sin(b - a) > 0: b lies counter-clockwise ahead of a.
bool LeadsAngle(float a, float b);
// Cosine between (dx, dy) and the screen direction of facing phi; 0 for the zero vector.
float FacingCosine(float dx, float dy, float phi);
// The facing that points along (dx, dy): AngleOf(round(dx), round(dy)) - pi/2.
float FacingToward(float dx, float dy);
// One correction into [0, 2pi]: +2pi below 0, then -2pi above 2pi.
float WrapAngle(float a);
// Brings target and facing into [0, 2pi], then steps facing toward target by
// rate * FrameDelta, snapping when it is closer than one step. target is
// left corrected, as the callers compare with it afterwards.
void TurnToward(float &facing, float &target, int32_t rate);
// The body's screen-space unit vector along a facing: (cos(-phi), sin(-phi)).
void Forward(float phi, float &fx, float &fy);

}  // namespace starvane
