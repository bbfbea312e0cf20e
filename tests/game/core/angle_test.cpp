// The angle convention: AngleOf, the facing toward a point, LeadsAngle, FacingCosine.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "game/core/angles.h"

using namespace starvane;

namespace {

constexpr double kPi = std::numbers::pi;

// The expected values put 0 along +b and grow toward +a: (0, 7) gives 0, (5, 0) gives pi/2 and (0,
// -7) gives pi. The zero vector has no direction and shares 3*pi/2 with (-5, 0).
TEST(AngleOf, AxesQuadrantsAndTheZeroVector) {
    struct Case {
        int32_t a, b;
        float expected;
    } cases[] = {
        {0, 0, 4.712389f},           {5, 0, 1.5707964f},         {-5, 0, 4.712389f},
        {0, 7, 0.0f},                {0, -7, float(kPi)},        {-3, 3, float(7 * kPi / 4)},
        {3, 3, float(kPi / 4)},      {3, -3, float(3 * kPi / 4)}, {-3, -3, float(5 * kPi / 4)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "AngleOf(" << c.a << ", " << c.b << ")");
        const float r = AngleOf(c.a, c.b);
        EXPECT_FLOAT_EQ(r, c.expected);
        EXPECT_GE(r, 0.0f);
        // The upper bound is strict, so a full turn has to come back as 0.
        EXPECT_LT(r, float(2 * kPi));
    }
}

TEST(AngleOf, FacingTowardATarget) {
    // facing = AngleOf(dx, dy) - pi/2
    EXPECT_FLOAT_EQ(AngleOf(10, 0) - 1.5707964f, 0.0f);          // right
    // Screen y grows downward, so a target above has dy = -10: AngleOf gives pi, and pi - pi/2
    // leaves pi/2.
    EXPECT_FLOAT_EQ(AngleOf(0, -10) - 1.5707964f, float(kPi / 2));  // up
    EXPECT_FLOAT_EQ(AngleOf(-10, 0) - 1.5707964f, float(kPi));      // left
    // Down comes out as -pi/2, not 3*pi/2, so code that compares facings must allow for the wrap.
    EXPECT_FLOAT_EQ(AngleOf(0, 10) - 1.5707964f, float(-kPi / 2));  // down
}

TEST(LeadsAngle, TrueOnlyWhenBIsAheadCounterClockwise) {
    for (float a : {0.0f, 1.0f, 3.0f, -2.0f, 6.2f}) {
        SCOPED_TRACE(a);
        EXPECT_FALSE(LeadsAngle(a, a));
        EXPECT_TRUE(LeadsAngle(a, a + 0.1f));
        EXPECT_FALSE(LeadsAngle(a, a - 0.1f));
        // The raw difference is about 6.38; it has to be reduced by a full turn to 0.1 before its
        // sign means anything.
        EXPECT_TRUE(LeadsAngle(a, a + 0.1f + float(2 * kPi)));  // wraps
    }
}

TEST(FacingCosine, AlongBehindAcrossAndZero) {
    const float up = float(kPi / 2);
    EXPECT_NEAR(FacingCosine(0, -5, up), 1.0f, 1e-6);   // straight ahead of an up-facing actor
    EXPECT_NEAR(FacingCosine(0, 5, up), -1.0f, 1e-6);   // behind it
    EXPECT_NEAR(FacingCosine(5, 0, up), 0.0f, 1e-6);    // to its side
    EXPECT_NEAR(FacingCosine(3, 0, 0), 1.0f, 1e-6);
    // The vector has length 2, so the cosine is 1/2; a result not divided by the length would be
    // 1.
    EXPECT_NEAR(FacingCosine(1, -std::sqrt(3.0f), 0), 0.5f, 1e-6);  // 60 degrees off
    // Dividing by a zero length would give NaN. The next check alone would let NaN through, since
    // NaN > 0.5f is false as well.
    EXPECT_EQ(FacingCosine(0, 0, 1.0f), 0.0f);
    EXPECT_FALSE(FacingCosine(0, 0, 1.0f) > 0.5f);
}

}  // namespace
