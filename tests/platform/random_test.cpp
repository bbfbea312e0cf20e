/*
 * Checks that a seed fixes the sequence of platform::Random and that its values lie in [0, 1).
 * Draw seeds the shared generator anew for each run, so no test depends on what was drawn before.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

namespace {

std::vector<float> Draw(uint64_t seed, int n) {
    platform::SeedRandom(seed);
    std::vector<float> values;
    for (int i = 0; i < n; ++i)
        values.push_back(platform::Random());
    return values;
}

TEST(PlatformRandom, SameSeedSameSequenceEverywhere) {
    // mt19937 seeded with 42 first yields 1608637542; its top 24 bits / 2^24.
    EXPECT_EQ(Draw(42, 1)[0], 6283740.0f / 16777216.0f);
    EXPECT_EQ(Draw(42, 1000), Draw(42, 1000));
    EXPECT_NE(Draw(42, 100), Draw(43, 100));
    // Only the low 32 bits of the seed count.
    EXPECT_EQ(Draw(0x1234500000007ull, 100), Draw(7, 100));
}

TEST(PlatformRandom, ValuesStayInHalfOpenUnitInterval) {
    float lo = 1, hi = 0;
    double sum = 0;
    for (float v : Draw(2024, 200000)) {
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
    }
    // With 200000 draws about 200 should fall below 0.001, so missing both ends would mean a
    // skewed range.
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    EXPECT_NEAR(sum / 200000, 0.5, 0.01);
}

}  // namespace
