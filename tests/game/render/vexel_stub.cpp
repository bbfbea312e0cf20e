// A stand-in raster library with a single export, for the binding's failure test.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) uint32_t ARGB_(int32_t a, int32_t r, int32_t g,
                                                                 int32_t b) {
    (void)a, (void)r, (void)g, (void)b;
    return 0x12345678u;  // not the real result: shows which library answered
}
