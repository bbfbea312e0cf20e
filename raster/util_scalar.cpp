// Utilities: packing, powers of two, block copy, region fill and the two
// mask helpers.
#include <cstddef>
#include <cstring>

#include "vx_ops.h"

namespace {

// Keeps the low eight bits of each channel instead of clamping, so 256 becomes 0 and -1 becomes
// 255. Converting before the shift avoids signed overflow for alpha of 128 and up.
uint32_t Argb(int32_t a, int32_t r, int32_t g, int32_t b) {
    return (uint32_t(a) & 255u) << 24 | (uint32_t(r) & 255u) << 16 | (uint32_t(g) & 255u) << 8 |
           (uint32_t(b) & 255u);
}

// Uses n modulo 32, since a shift by 32 or more is undefined: 33 gives 2 and -1 gives 0x80000000.
uint32_t Exp2n(int32_t n) {
    return 1u << (uint32_t(n) & 31u);
}

// Word-then-byte copy in ascending order; for blocks that do not overlap
// that is exactly what memcpy does.
void CopyMemory(const void *src, void *dst, uint32_t count) {
    // The count is in bytes. The zero check matters because memcpy with a null pointer is
    // undefined even for no bytes.
    if (count != 0) std::memcpy(dst, src, count);
}

template <class T>
T *Row(T *p, int32_t y, int32_t pitch) {
    // Widens y before multiplying, so large regions do not overflow 32 bits.
    return p + ptrdiff_t(y) * pitch;
}

void ClearC(uint32_t *dst, int32_t width, int32_t height, int32_t dstPitch, uint32_t colour) {
    for (int32_t y = 0; y < height; ++y) {
        uint32_t *d = Row(dst, y, dstPitch);
        for (int32_t x = 0; x < width; ++x) d[x] = colour;
    }
}

// kInvert is fixed at compile time, which keeps the notMask decision out of the pixel loop.
template <bool kInvert>
void MaskClearRows(uint32_t *dst, const uint32_t *mask, int32_t width, int32_t height,
                   uint32_t maskBits, int32_t dstPitch, int32_t maskPitch, uint32_t colour) {
    for (int32_t y = 0; y < height; ++y) {
        uint32_t *d = Row(dst, y, dstPitch);
        const uint32_t *m = Row(mask, y, maskPitch);
        for (int32_t x = 0; x < width; ++x)
            if (((m[x] & maskBits) != 0) != kInvert) d[x] = colour;
    }
}

void MaskClearC(uint32_t *dst, const uint32_t *mask, int32_t width, int32_t height,
                uint32_t maskBits, int32_t dstPitch, int32_t maskPitch, uint32_t colour,
                int32_t notMask) {
    if (notMask != 0)
        MaskClearRows<true>(dst, mask, width, height, maskBits, dstPitch, maskPitch, colour);
    else
        MaskClearRows<false>(dst, mask, width, height, maskBits, dstPitch, maskPitch, colour);
}

int32_t MaskIntersect(const uint32_t *a, const uint32_t *b, int32_t width, int32_t height,
                      int32_t aPitch, int32_t bPitch, uint32_t bits) {
    uint32_t count = 0;
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t *pa = Row(a, y, aPitch);
        const uint32_t *pb = Row(b, y, bPitch);
        // Counts positions where both masks share a wanted bit; a = 1 and b = 2 with bits = 3
        // share none and add 0.
        for (int32_t x = 0; x < width; ++x) count += (pa[x] & pb[x] & bits) != 0;
    }
    return int32_t(count);
}

}  // namespace

namespace vx {

void FillUtilScalar(Ops &ops) {
    ops.ARGB_ = Argb;
    ops.EXP2N = Exp2n;
    ops.COPY_MEMORY = CopyMemory;
    ops.CLEAR_C = ClearC;
    ops.MASK_CLEAR_C = MaskClearC;
    ops.MASK_INTERSECT = MaskIntersect;
}

}  // namespace vx
