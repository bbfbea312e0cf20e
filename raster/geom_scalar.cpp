// Geometric operations, plain version: flips and quarter turns, rotated
// drawing (nearest and bilinear) and integer-weight resampling.
#include <cstdint>
#include <vector>

#include "vx_ops.h"

namespace vx {

// One resampling axis of S source and T destination pixels: destination
// index t takes the source indices index[first[t] .. first[t + 1]) with the
// matching weights. Returns the axis total M that every t's weights add up to.
int32_t ResizeAxis(int32_t S, int32_t T, std::vector<int32_t> &first, std::vector<int32_t> &index,
                   std::vector<int32_t> &weight) {
    first.assign(1, 0);
    index.clear();
    weight.clear();
    if (S >= T) {
        // Box filter: overlap of source [i*T, (i+1)*T) with destination [t*S, (t+1)*S).
        for (int32_t t = 0; t < T; t++) {
            const int64_t lo = (int64_t)t * S, hi = lo + S;
            for (int32_t i = (int32_t)(lo / T); i < S && (int64_t)i * T < hi; i++) {
                const int64_t a = (int64_t)i * T > lo ? (int64_t)i * T : lo;
                const int64_t b = (int64_t)(i + 1) * T < hi ? (int64_t)(i + 1) * T : hi;
                if (b > a) {
                    index.push_back(i);
                    weight.push_back((int32_t)(b - a));
                }
            }
            first.push_back((int32_t)index.size());
        }
        return S;
    }
    // Two taps whose weights add up to T, not T - 1: the left one gets the
    // extra unit. The right tap of the last t wraps to 0 with weight 0.
    for (int32_t t = 0; t < T; t++) {
        const int64_t F = (int64_t)t * (S - 1);
        const int32_t q = (int32_t)(F / (T - 1)), r = (int32_t)(F % (T - 1));
        index.push_back(q);
        weight.push_back(T - r);
        index.push_back((q + 1) % S);
        weight.push_back(r);
        first.push_back((int32_t)index.size());
    }
    return T;
}

}  // namespace vx

namespace {

// Flips and turns: each source pixel (x, y) goes to one destination pixel.
// The turned outputs are h pixels wide.

void FlipX(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h) {
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            dst[(intptr_t)y * w + (w - 1 - x)] = src[(intptr_t)y * w + x];
}

void FlipY(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h) {
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            dst[(intptr_t)(h - 1 - y) * w + x] = src[(intptr_t)y * w + x];
}

void FlipXY(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h) {
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            dst[(intptr_t)(h - 1 - y) * w + (w - 1 - x)] = src[(intptr_t)y * w + x];
}

void RotCw(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h) {
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            dst[(intptr_t)(w - 1 - x) * h + y] = src[(intptr_t)y * w + x];
}

void RotCcw(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h) {
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            dst[(intptr_t)x * h + (h - 1 - y)] = src[(intptr_t)y * w + x];
}

void FlipXRotCcw(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h) {
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            dst[(intptr_t)x * h + y] = src[(intptr_t)y * w + x];
}

void FlipYRotCcw(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h) {
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            dst[(intptr_t)(w - 1 - x) * h + (h - 1 - y)] = src[(intptr_t)y * w + x];
}

// Rotations. u and v are 32-bit values that wrap; they live in uint32_t so
// that stepping them is defined, and are read back as signed for the tests.

void DrawRot(const uint32_t *src, uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
             int32_t sx, int32_t sy, int32_t dX, int32_t dY, int32_t srcW, int32_t srcH,
             int32_t dstPitch, int32_t sin, int32_t cos) {
    const uint32_t c = (uint32_t)cos, s = (uint32_t)sin;
    const int32_t uMax = (int32_t)((uint32_t)srcW << 16), vMax = (int32_t)((uint32_t)srcH << 16);
    uint32_t uRow = ((uint32_t)sx << 16) + ((uint32_t)x0 - (uint32_t)dX) * c -
                    ((uint32_t)y0 - (uint32_t)dY) * s;
    uint32_t vRow = ((uint32_t)sy << 16) + ((uint32_t)x0 - (uint32_t)dX) * s +
                    ((uint32_t)y0 - (uint32_t)dY) * c;
    for (int32_t y = y0; y < y1; y++, uRow -= s, vRow += c) {
        uint32_t *row = dst + (intptr_t)y * dstPitch;
        uint32_t u = uRow, v = vRow;
        for (int32_t x = x0; x < x1; x++, u += c, v += s) {
            const int32_t su = (int32_t)u, sv = (int32_t)v;
            if (su >= 0 && su < uMax && sv >= 0 && sv < vMax)
                row[x] = src[(intptr_t)(sv >> 16) * srcW + (su >> 16)];
        }
    }
}

uint32_t Channel(uint32_t p, int shift) { return (p >> shift) & 255; }

void DrawRotAa(const uint32_t *src, uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
               int32_t sx, int32_t sy, int32_t dX, int32_t dY, int32_t srcW, int32_t srcH,
               int32_t dstPitch, int32_t sin, int32_t cos) {
    const uint32_t c = (uint32_t)cos, s = (uint32_t)sin;
    // Half a pixel back so that the samples fall on pixel centres.
    uint32_t uRow = ((uint32_t)sx << 16) + ((uint32_t)x0 - (uint32_t)dX) * c -
                    ((uint32_t)y0 - (uint32_t)dY) * s - 32768u;
    uint32_t vRow = ((uint32_t)sy << 16) + ((uint32_t)x0 - (uint32_t)dX) * s +
                    ((uint32_t)y0 - (uint32_t)dY) * c - 32768u;
    for (int32_t y = y0; y < y1; y++, uRow -= s, vRow += c) {
        uint32_t *row = dst + (intptr_t)y * dstPitch;
        uint32_t u = uRow, v = vRow;
        for (int32_t x = x0; x < x1; x++, u += c, v += s) {
            const int32_t ui = (int32_t)u >> 16, vi = (int32_t)v >> 16;
            const uint32_t fu = u & 65535, fv = v & 65535;
            if (ui < -1 || ui >= srcW || vi < -1 || vi >= srcH) continue;
            const uint32_t old = row[x];
            // Beyond the source's edges the destination shows through.
            const bool left = ui == -1, right = ui == srcW - 1;
            const bool top = vi == -1, bottom = vi == srcH - 1;
            const intptr_t at = (intptr_t)vi * srcW + ui;
            const uint32_t n00 = (left || top) ? old : src[at];
            const uint32_t n10 = (right || top) ? old : src[at + 1];
            const uint32_t n01 = (left || bottom) ? old : src[at + srcW];
            const uint32_t n11 = (right || bottom) ? old : src[at + srcW + 1];
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t t = ((Channel(n00, shift) * (65536 - fu)) >> 12) +
                                   ((Channel(n10, shift) * fu) >> 12);
                const uint32_t b = ((Channel(n01, shift) * (65536 - fu)) >> 12) +
                                   ((Channel(n11, shift) * fu) >> 12);
                out |= ((t * (65536 - fv) + b * fv) >> 20) << shift;
            }
            row[x] = out;
        }
    }
}

void Resize(const uint32_t *src, uint32_t *dst, int32_t srcW, int32_t srcH, int32_t dstW,
            int32_t dstH) {
    if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) return;
    std::vector<int32_t> xFirst, xIndex, xWeight, yFirst, yIndex, yWeight;
    const int64_t mx = vx::ResizeAxis(srcW, dstW, xFirst, xIndex, xWeight);
    const int64_t my = vx::ResizeAxis(srcH, dstH, yFirst, yIndex, yWeight);
    for (int32_t ty = 0; ty < dstH; ty++) {
        for (int32_t tx = 0; tx < dstW; tx++) {
            int64_t sum[4] = {0, 0, 0, 0};
            for (int32_t jy = yFirst[ty]; jy < yFirst[ty + 1]; jy++) {
                const uint32_t *row = src + (intptr_t)yIndex[jy] * srcW;
                for (int32_t jx = xFirst[tx]; jx < xFirst[tx + 1]; jx++) {
                    const int64_t w = (int64_t)xWeight[jx] * yWeight[jy];
                    for (int ch = 0; ch < 4; ch++)
                        sum[ch] += Channel(row[xIndex[jx]], 8 * ch) * w;
                }
            }
            uint32_t out = 0;
            for (int ch = 0; ch < 4; ch++) out |= (uint32_t)(sum[ch] / (mx * my)) << (8 * ch);
            dst[(intptr_t)ty * dstW + tx] = out;
        }
    }
}

}  // namespace

namespace vx {

void FillGeomScalar(Ops &ops) {
    ops.FLIP_X = FlipX;
    ops.FLIP_Y = FlipY;
    ops.FLIP_XY = FlipXY;
    ops.ROT_CW = RotCw;
    ops.ROT_CCW = RotCcw;
    ops.FLIP_X_ROT_CCW = FlipXRotCcw;
    ops.FLIP_Y_ROT_CCW = FlipYRotCcw;
    ops.DRAW_ROT = DrawRot;
    ops.DRAW_ROT_AA = DrawRotAa;
    ops.RESIZE = Resize;
}

}  // namespace vx
