// The game's angle convention: a facing phi points along the screen direction
// (cos phi, -sin phi), so 0 faces right and pi/2 faces up.
#pragma once

#include <cstdint>

// atan(a / b) brought into [0, 2pi), with b = 0 mapped to pi/2 (a > 0) or
// 3pi/2. The facing toward (dx, dy) is AngleOf(round(dx), round(dy)) - pi/2.
float AngleOf(int32_t a, int32_t b);
// True when sin(b - a) > 0: b lies counter-clockwise ahead of a.
bool LeadsAngle(float a, float b);
// Cosine between (dx, dy) and the screen direction of facing phi; 0 for the zero vector.
float FacingCosine(float dx, float dy, float phi);
