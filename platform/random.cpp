// One generator for the whole game. mt19937 is fixed by the C++ standard and
// the conversion below is exact, so a seed gives the same sequence on every
// machine and compiler (std::uniform_real_distribution would not).
#include "platform/platform.h"

#include <random>

namespace platform {

namespace {
std::mt19937 generator;
}

void SeedRandom(uint64_t seed) {
    generator.seed(static_cast<std::mt19937::result_type>(seed & 0xFFFFFFFFu));
}

// The top 24 bits fill a float's mantissa exactly: [0, 1), never 1.
float Random() {
    uint32_t bits = static_cast<uint32_t>(generator()) >> 8;
    return static_cast<float>(bits) * (1.0f / 16777216.0f);
}

}  // namespace platform
