// A stand-in for the platform backend: no window, Present only records.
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

}  // namespace test_backend
