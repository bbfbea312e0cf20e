// A stand-in for the platform backend: no window, Present only records,
// LendFrame hands out what the test gave it.
#pragma once

#include <cstdint>

namespace test_backend {

struct PresentCall {
    const uint32_t *pixels = nullptr;
    int w = 0, h = 0;
    int count = 0;  // calls since the last reset
};

const PresentCall &LastPresent();
void ResetPresent();
// What LendFrame hands out from now on (nullptr: nothing, as headless).
void LendFrames(uint32_t *memory);

}  // namespace test_backend
