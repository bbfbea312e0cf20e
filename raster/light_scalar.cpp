// Bump-mapped lighting, plain definitions. The SSE2 and AVX2 units must give
// the same bytes.
#include <cstdint>

#include "vx_ops.h"

namespace vx {
namespace {

// Any one shared bit counts. With maskBits = 6, mask pixel 2 is processed when notMask is 0 and
// left alone otherwise; for mask pixel 8 it is the other way round.
bool Processed(uint32_t maskPixel, uint32_t maskBits, int32_t notMask) {
    return ((maskPixel & maskBits) != 0) != (notMask != 0);
}

// Biased byte (component + 128) as a signed component.
int32_t Component(uint32_t pixel, int shift) {
    return static_cast<int32_t>((pixel >> shift) & 255) - 128;
}

// ---- directional light ----

uint32_t DirectionalPixel(uint32_t n, uint32_t light) {
    // Colour components are signed, -128..127, while alpha is used unbiased as 0..255. The largest
    // sum is 16384 + 65025, far from overflow.
    int32_t d0 = Component(n, 0) * Component(light, 0) + Component(n, 8) * Component(light, 8);
    int32_t d1 = Component(n, 16) * Component(light, 16) +
                 static_cast<int32_t>(n >> 24) * static_cast<int32_t>(light >> 24);
    // Each half is floored on its own before the sum.
    int32_t v = (d0 >> 6) + (d1 >> 6);
    // Surfaces turned away from the light give a negative sum and end up black.
    if (v < 0) v = 0;
    if (v > 255) v = 255;
    // The multiplication copies the byte to all four channels, alpha included: 0x40 becomes
    // 0x40404040.
    return static_cast<uint32_t>(v) * 0x01010101u;
}

void Dpbm(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, uint32_t light,
          int32_t srcPitch, int32_t dstPitch) {
    for (int32_t y = 0; y < height; ++y, src += srcPitch, dst += dstPitch)
        for (int32_t x = 0; x < width; ++x) dst[x] = DirectionalPixel(src[x], light);
}

void MaskDpbm(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width,
              int32_t height, uint32_t light, uint32_t maskBits, int32_t srcPitch,
              int32_t dstPitch, int32_t maskPitch, int32_t notMask) {
    for (int32_t y = 0; y < height; ++y, src += srcPitch, dst += dstPitch, mask += maskPitch)
        for (int32_t x = 0; x < width; ++x)
            if (Processed(mask[x], maskBits, notMask)) dst[x] = DirectionalPixel(src[x], light);
}

// ---- point light ----
// All products and sums wrap at 32 bits, so arguments outside the game's
// range give some result instead of undefined behaviour.

int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
// The 64-bit product cannot overflow, and Wrap keeps its low 32 bits: 65536 * 65536 gives 0.
int32_t Mul(int32_t a, int32_t b) { return Wrap(static_cast<int64_t>(a) * b); }
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

struct PointLight {
    // Keeps its sign for the dot product, while num and mm are built from the magnitude. All three
    // are constant for a call.
    int32_t lz;
    int32_t num;     // |lz| * k
    int32_t mm;      // |lz|^2
};

PointLight MakePointLight(int32_t lz, int32_t k) {
    // Negating in 64 bits avoids overflow for INT32_MIN, which wraps back to itself; the later
    // products depend just on its low 32 bits.
    int32_t m = Wrap(lz < 0 ? -static_cast<int64_t>(lz) : lz);
    return {lz, Mul(m, k), Mul(m, m)};
}

uint32_t PointPixel(uint32_t n, int32_t dx, int32_t dy, const PointLight &l) {
    // The squared distance can wrap to 0 or below for large offsets, hence the test for 0 before
    // the division.
    int32_t den = Wrap(static_cast<int64_t>(Mul(dx, dx)) + Mul(dy, dy) + l.mm);
    // int64 keeps INT32_MIN / -1 from trapping.
    int32_t q = den == 0 ? 0 : Wrap(static_cast<int64_t>(l.num) / den);
    // x and y are limited to 21-bit signed values but z below is not; the vector kernels must keep
    // that difference.
    int32_t x = Clamp(Mul(dx, q), -1048576, 1048575);
    int32_t y = Clamp(Mul(dy, q), -1048576, 1048575);
    int32_t z = Mul(l.lz, q);
    // With dx = dy = 0, lz = 10 and k = 1048576, num is 10485760, den 100, q 104857 and z 1048570.
    // A blue byte of 255 gives 127 * z = 133168390, and >> 19 makes that 253.
    int32_t dot = Wrap(static_cast<int64_t>(Mul(Component(n, 16), x)) + Mul(Component(n, 8), y) +
                       Mul(Component(n, 0), z));
    // The multiplier has no top byte, so alpha comes out as 0, unlike in the directional case.
    return static_cast<uint32_t>(Clamp(dot >> 19, 0, 255)) * 0x00010101u;
}

void DpbmPoint(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height,
               int32_t srcPitch, int32_t dstPitch, int32_t dx0, int32_t dy0, int32_t lz,
               int32_t k) {
    PointLight l = MakePointLight(lz, k);
    for (int32_t y = 0; y < height; ++y, src += srcPitch, dst += dstPitch) {
        // dy is fixed along a row, so it is computed once outside the column loop.
        int32_t dy = Wrap(static_cast<int64_t>(dy0) - y);
        for (int32_t x = 0; x < width; ++x)
            dst[x] = PointPixel(src[x], Wrap(static_cast<int64_t>(dx0) - x), dy, l);
    }
}

void MaskDpbmPoint(const uint32_t *src, uint32_t *dst, const uint32_t *mask, uint32_t maskBits,
                   int32_t width, int32_t height, int32_t srcPitch, int32_t dstPitch,
                   int32_t maskPitch, int32_t dx0, int32_t dy0, int32_t lz, int32_t k,
                   int32_t notMask) {
    PointLight l = MakePointLight(lz, k);
    for (int32_t y = 0; y < height; ++y, src += srcPitch, dst += dstPitch, mask += maskPitch) {
        // Offsets come from x and y themselves, so pixels left out by the mask do not shift the
        // light for the others.
        int32_t dy = Wrap(static_cast<int64_t>(dy0) - y);
        for (int32_t x = 0; x < width; ++x)
            if (Processed(mask[x], maskBits, notMask))
                dst[x] = PointPixel(src[x], Wrap(static_cast<int64_t>(dx0) - x), dy, l);
    }
}

// ---- environment lookups ----

// Row r = (v * envH) >> 8 starts at r * envW; column c = (u * envW) >> 8.
// Both stay inside the picture for u, v in 0..255.
const uint32_t *EnvRow(const uint32_t *env, uint32_t v, int32_t envW, int32_t envH) {
    // A 50-row picture and v = 255 give 12750 >> 8 = 49, the last row. The product is 64-bit so
    // that large sizes do not overflow.
    int64_t row = (static_cast<int64_t>(v) * envH) >> 8;
    return env + row * envW;
}

uint32_t EnvPixel(const uint32_t *env, uint32_t u, uint32_t v, int32_t envW, int32_t envH) {
    // The size is scaled by 256, not 255, so u = 255 stays below envW: for envW = 100 it gives
    // column 99.
    int64_t col = (static_cast<int64_t>(u) * envW) >> 8;
    return EnvRow(env, v, envW, envH)[col];
}

void Ebm(const uint32_t *bump, uint32_t *dst, const uint32_t *env, int32_t width,
         int32_t height, int32_t bumpPitch, int32_t dstPitch, int32_t envW, int32_t envH) {
    // The red byte picks the column and the green byte the row; blue and alpha of the bump pixel
    // are ignored.
    for (int32_t y = 0; y < height; ++y, bump += bumpPitch, dst += dstPitch)
        for (int32_t x = 0; x < width; ++x)
            dst[x] = EnvPixel(env, (bump[x] >> 16) & 255, (bump[x] >> 8) & 255, envW, envH);
}

void MaskEbm(const uint32_t *bump, uint32_t *dst, const uint32_t *mask, const uint32_t *env,
             uint32_t maskBits, int32_t width, int32_t height, int32_t bumpPitch,
             int32_t dstPitch, int32_t maskPitch, int32_t envW, int32_t envH, int32_t notMask) {
    for (int32_t y = 0; y < height; ++y, bump += bumpPitch, dst += dstPitch, mask += maskPitch)
        for (int32_t x = 0; x < width; ++x)
            if (Processed(mask[x], maskBits, notMask))
                dst[x] = EnvPixel(env, (bump[x] >> 16) & 255, (bump[x] >> 8) & 255, envW, envH);
}

// 2^24 / n, truncated; 0 for the meaningless n = 0.
uint32_t Step(int32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(16777216 / n); }

// The accumulators are 32-bit and wrap; only their bits 16..23 reach the
// lookup, so the shift's signedness does not matter.
uint32_t Displace(uint32_t byte, uint32_t acc) { return (byte + (acc >> 16) - 128) & 255; }

void EbmEx(const uint32_t *bump, uint32_t *dst, const uint32_t *env, int32_t width,
           int32_t height, int32_t bumpPitch, int32_t dstPitch, int32_t envW, int32_t envH,
           int32_t x0, int32_t y0, int32_t dstH) {
    // The horizontal step is derived from dstPitch, not width, and the vertical one from dstH. A
    // pitch of 512 gives 32768, so the displacement grows by 1 every two columns.
    uint32_t xs = Step(dstPitch), ys = Step(dstH);
    // A negative y0 wraps as unsigned, which leaves the bits used by Displace correct.
    uint32_t rowAcc = ys * static_cast<uint32_t>(y0);
    for (int32_t y = 0; y < height; ++y, bump += bumpPitch, dst += dstPitch, rowAcc += ys) {
        // Restarts on each row from x0. With a step of 32768 and x0 = 256 the accumulator is 128
        // << 16, which cancels the -128, so a byte of 200 stays 200.
        uint32_t colAcc = xs * static_cast<uint32_t>(x0);
        for (int32_t x = 0; x < width; ++x, colAcc += xs) {
            uint32_t u = Displace((bump[x] >> 16) & 255, colAcc);
            uint32_t v = Displace((bump[x] >> 8) & 255, rowAcc);
            dst[x] = EnvPixel(env, u, v, envW, envH);
        }
    }
}

void MaskEbmEx(const uint32_t *bump, uint32_t *dst, const uint32_t *mask, const uint32_t *env,
               uint32_t maskBits, int32_t width, int32_t height, int32_t bumpPitch,
               int32_t dstPitch, int32_t maskPitch, int32_t envW, int32_t envH, int32_t notMask,
               int32_t x0, int32_t y0, int32_t dstH) {
    uint32_t xs = Step(dstPitch), ys = Step(dstH);
    uint32_t rowAcc = ys * static_cast<uint32_t>(y0);
    // rowAcc advances in the loop header together with the pointers, so it moves on even when the
    // mask rejects a whole row.
    for (int32_t y = 0; y < height;
         ++y, bump += bumpPitch, dst += dstPitch, mask += maskPitch, rowAcc += ys) {
        uint32_t colAcc = xs * static_cast<uint32_t>(x0);
        for (int32_t x = 0; x < width; ++x, colAcc += xs) {
            // continue still runs colAcc += xs in the loop header, so rejected pixels keep their
            // place in the displacement.
            if (!Processed(mask[x], maskBits, notMask)) continue;
            uint32_t u = Displace((bump[x] >> 16) & 255, colAcc);
            uint32_t v = Displace((bump[x] >> 8) & 255, rowAcc);
            dst[x] = EnvPixel(env, u, v, envW, envH);
        }
    }
}

}  // namespace

// Fills the same eight entries as FillLightAvx2, so whichever of the two runs last on an ops
// decides which versions are called.
void FillLightScalar(Ops &ops) {
    ops.DPBM_ = Dpbm;
    ops.MASK_DPBM = MaskDpbm;
    ops.DPBM_POINT = DpbmPoint;
    ops.MASK_DPBM_POINT = MaskDpbmPoint;
    ops.EBM_ = Ebm;
    ops.MASK_EBM = MaskEbm;
    ops.EBM_EX = EbmEx;
    ops.MASK_EBM_EX = MaskEbmEx;
}

}  // namespace vx
