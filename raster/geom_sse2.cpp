// Geometric operations, SSE2: four pixels per step for the rotations, and
// the resampling driver shared with the AVX2 level.
#include <emmintrin.h>

#include <cstdint>
#include <vector>

#include "vx_ops.h"
#include "vx_resize.h"

namespace vx {

// One resampling axis: the weight tables (geom_scalar.cpp).
int32_t ResizeAxis(int32_t S, int32_t T, std::vector<int32_t> &first, std::vector<int32_t> &index,
                   std::vector<int32_t> &weight);

}  // namespace vx

namespace {

// ---- rotations ------------------------------------------------------------

constexpr int32_t kStrip = 128;

// u, v at (x0, y0), in wrapping 32-bit arithmetic.
uint32_t StartU(int32_t x0, int32_t y0, int32_t sx, int32_t dX, int32_t dY, int32_t sin,
                int32_t cos) {
    // Unsigned arithmetic keeps the wrap defined. With sx = 10, x0 - dX = 2, y0 = dY and cos =
    // 65536 the result is 12 << 16, so the integer source column sits in the high half and the
    // fraction in the low half.
    return ((uint32_t)sx << 16) + ((uint32_t)x0 - (uint32_t)dX) * (uint32_t)cos -
           ((uint32_t)y0 - (uint32_t)dY) * (uint32_t)sin;
}

uint32_t StartV(int32_t x0, int32_t y0, int32_t sy, int32_t dX, int32_t dY, int32_t sin,
                int32_t cos) {
    // The signs mirror StartU: one row down subtracts sin from u and adds cos to v, which is why
    // the row loops step uRow by -s and vRow by +c.
    return ((uint32_t)sy << 16) + ((uint32_t)x0 - (uint32_t)dX) * (uint32_t)sin +
           ((uint32_t)y0 - (uint32_t)dY) * (uint32_t)cos;
}

// Element index (v >> 16) * srcW + (u >> 16) for lanes whose u >> 16 and
// v >> 16 fit in 16 bits (sources are below 32768 per side): one pmaddwd on
// the pair (u >> 16, v >> 16) against (1, srcW).
__m128i SourceIndex(__m128i ui, __m128i vi, __m128i oneW) {
    // Without the mask, the sign bits of a negative ui would overwrite the half that holds vi. The
    // halves are multiplied as signed values, so -1 still works: for srcW = 100, (3, 2) gives 203
    // and (-1, 2) gives 199.
    const __m128i lo = _mm_and_si128(ui, _mm_set1_epi32(0xFFFF));
    return _mm_madd_epi16(_mm_or_si128(lo, _mm_slli_epi32(vi, 16)), oneW);
}

// Offsets of four neighbouring pixels from the first one, lane 0 being the leftmost. The products
// wrap like u and v themselves.
__m128i Steps(uint32_t step) {
    return _mm_setr_epi32(0, (int32_t)step, (int32_t)(2 * step), (int32_t)(3 * step));
}

// Nearest-pixel drawing by the same test and index as DrawRot, on groups of four. A destination
// pixel whose sample falls outside the source is neither read nor written.
void DrawRotSse2(const uint32_t *src, uint32_t *dst, int32_t x0, int32_t y0, int32_t x1,
                 int32_t y1, int32_t sx, int32_t sy, int32_t dX, int32_t dY, int32_t srcW,
                 int32_t srcH, int32_t dstPitch, int32_t sin, int32_t cos) {
    const uint32_t c = (uint32_t)cos, s = (uint32_t)sin;
    // The limits are compared as signed numbers, so a side must stay below 32768: 32767 << 16 is
    // still positive, one more would set the sign bit and every lane would fail the test.
    const __m128i uMax = _mm_set1_epi32((int32_t)((uint32_t)srcW << 16));
    const __m128i vMax = _mm_set1_epi32((int32_t)((uint32_t)srcH << 16));
    const __m128i minus1 = _mm_set1_epi32(-1);
    const __m128i oneW = _mm_set1_epi32((int32_t)(((uint32_t)srcW << 16) | 1));
    const __m128i uSteps = Steps(c), vSteps = Steps(s);
    const __m128i u4 = _mm_set1_epi32((int32_t)(4 * c)), v4 = _mm_set1_epi32((int32_t)(4 * s));
    // Strips of columns: the source lines that one strip touches stay
    // cached from row to row.
    for (int32_t xs = x0; xs < x1; xs += kStrip) {
        // A width of 300 gives strips of 128, 128 and 44. Since kStrip is a multiple of four, only
        // the last strip can end in a group of fewer than four pixels.
        const int32_t xe = x1 - xs > kStrip ? xs + kStrip : x1;
        // Each strip computes its start afresh. This equals stepping there column by column,
        // because both are exact modulo 2^32, so no seam appears between strips.
        uint32_t uRow = StartU(xs, y0, sx, dX, dY, sin, cos);
        uint32_t vRow = StartV(xs, y0, sy, dX, dY, sin, cos);
        for (int32_t y = y0; y < y1; y++, uRow -= s, vRow += c) {
            uint32_t *row = dst + (intptr_t)y * dstPitch;
            __m128i u = _mm_add_epi32(_mm_set1_epi32((int32_t)uRow), uSteps);
            __m128i v = _mm_add_epi32(_mm_set1_epi32((int32_t)vRow), vSteps);
            for (int32_t x = xs; x < xe; x += 4, u = _mm_add_epi32(u, u4), v = _mm_add_epi32(v, v4)) {
                // Comparing with -1 expresses u >= 0 through the signed greater-than. A lane is
                // all ones only when both coordinates are inside.
                const __m128i in = _mm_and_si128(
                    _mm_and_si128(_mm_cmpgt_epi32(u, minus1), _mm_cmpgt_epi32(uMax, u)),
                    _mm_and_si128(_mm_cmpgt_epi32(v, minus1), _mm_cmpgt_epi32(vMax, v)));
                int bits = _mm_movemask_ps(_mm_castsi128_ps(in));
                // Lanes at or past xe must not be drawn. With three columns left the mask is 7,
                // which drops lane 3.
                if (xe - x < 4) bits &= (1 << (xe - x)) - 1;
                // Skipping is fine here because u and v advance in the loop header, not in the
                // body.
                if (!bits) continue;
                alignas(16) int32_t at[4];
                // Lanes outside the source get a meaningless index, so src may only be read at
                // at[k] when bit k is set.
                _mm_store_si128((__m128i *)at, SourceIndex(_mm_srai_epi32(u, 16), _mm_srai_epi32(v, 16), oneW));
                if (bits == 15) {
                    // SSE2 has no gather instruction, so the four pixels are fetched one by one
                    // and stored together.
                    const __m128i p = _mm_setr_epi32((int32_t)src[at[0]], (int32_t)src[at[1]],
                                                     (int32_t)src[at[2]], (int32_t)src[at[3]]);
                    _mm_storeu_si128((__m128i *)(row + x), p);
                } else {
                    for (int k = 0; k < 4; k++)
                        if (bits & (1 << k)) row[x + k] = src[at[k]];
                }
            }
        }
    }
}

// The bilinear channel rule on four pixels, 16-bit lanes throughout:
// (n * (65536 - f)) >> 12 is mulhi(16n, 65536 - f), with f = 0 (where
// 65536 - f does not fit) giving 16n; the vertical mix
// top * (65536 - fv) + bottom * fv is rewritten as
// 16384 * 2 (top + bottom) + (fv - 32768) (bottom - top) for one pmaddwd.
__m128i Lerp16(__m128i n0, __m128i n1, __m128i f, __m128i notF, __m128i fZero) {
    // n is a byte, so 16n is at most 4080. For n0 = 200, n1 = 100, f = 16384 the products give
    // 2400 and 400, together 2800, which is 16 * 175. Each product is truncated on its own, as in
    // DrawRotAa; merging them before the shift would change some results.
    const __m128i a = _mm_slli_epi16(n0, 4), b = _mm_slli_epi16(n1, 4);
    return _mm_add_epi16(_mm_add_epi16(_mm_mulhi_epu16(a, notF), _mm_and_si128(a, fZero)),
                         _mm_mulhi_epu16(b, f));
}

// Blends horizontally in the upper and lower source rows, then vertically between them. Pixels 0
// and 1 travel in the Lo halves, 2 and 3 in the Hi halves. fu and fv must hold only the 16-bit
// fraction in each 32-bit lane.
__m128i Bilinear4(__m128i n00, __m128i n10, __m128i n01, __m128i n11, __m128i fu, __m128i fv) {
    const __m128i zero = _mm_setzero_si128();
    // fu per pixel into all four channel lanes: f0 x4 f1 x4 | f2 x4 f3 x4.
    const __m128i fuu = _mm_or_si128(fu, _mm_slli_epi32(fu, 16));
    const __m128i fLo = _mm_unpacklo_epi32(fuu, fuu), fHi = _mm_unpackhi_epi32(fuu, fuu);
    // Subtracting from zero in 16 bits yields 65536 - f, except for f = 0, where it yields 0; the
    // masks zLo and zHi let Lerp16 repair that case.
    const __m128i nLo = _mm_sub_epi16(zero, fLo), nHi = _mm_sub_epi16(zero, fHi);
    const __m128i zLo = _mm_cmpeq_epi16(fLo, zero), zHi = _mm_cmpeq_epi16(fHi, zero);
    const __m128i topLo = Lerp16(_mm_unpacklo_epi8(n00, zero), _mm_unpacklo_epi8(n10, zero), fLo, nLo, zLo);
    const __m128i topHi = Lerp16(_mm_unpackhi_epi8(n00, zero), _mm_unpackhi_epi8(n10, zero), fHi, nHi, zHi);
    const __m128i botLo = Lerp16(_mm_unpacklo_epi8(n01, zero), _mm_unpacklo_epi8(n11, zero), fLo, nLo, zLo);
    const __m128i botHi = Lerp16(_mm_unpackhi_epi8(n01, zero), _mm_unpackhi_epi8(n11, zero), fHi, nHi, zHi);
    // Top and bottom are at most 4080 each, so the doubled sum is at most 16320 and the difference
    // stays within 4080 either way. Both fit the signed 16-bit lanes that pmaddwd expects.
    const __m128i sumLo = _mm_slli_epi16(_mm_add_epi16(topLo, botLo), 1);
    const __m128i sumHi = _mm_slli_epi16(_mm_add_epi16(topHi, botHi), 1);
    const __m128i difLo = _mm_sub_epi16(botLo, topLo), difHi = _mm_sub_epi16(botHi, topHi);
    // Per pixel (16384, fv - 32768) as a 16-bit pair.
    const __m128i g = _mm_or_si128(_mm_slli_epi32(_mm_sub_epi32(fv, _mm_set1_epi32(32768)), 16),
                                   _mm_set1_epi32(16384));
    // Each shuffle copies one pixel's factor pair to all its channels. For top = 2800, bottom =
    // 1200, fv = 16384: 8000 * 16384 + (-1600) * (-16384) = 157286400, and the shift by 20 gives
    // 150.
    const __m128i p0 = _mm_madd_epi16(_mm_unpacklo_epi16(sumLo, difLo), _mm_shuffle_epi32(g, 0x00));
    const __m128i p1 = _mm_madd_epi16(_mm_unpackhi_epi16(sumLo, difLo), _mm_shuffle_epi32(g, 0x55));
    const __m128i p2 = _mm_madd_epi16(_mm_unpacklo_epi16(sumHi, difHi), _mm_shuffle_epi32(g, 0xAA));
    const __m128i p3 = _mm_madd_epi16(_mm_unpackhi_epi16(sumHi, difHi), _mm_shuffle_epi32(g, 0xFF));
    // The products are never negative and at most 4080 * 65536, so the logical shift leaves 0 to
    // 255 and neither pack saturates.
    return _mm_packus_epi16(_mm_packs_epi32(_mm_srli_epi32(p0, 20), _mm_srli_epi32(p1, 20)),
                            _mm_packs_epi32(_mm_srli_epi32(p2, 20), _mm_srli_epi32(p3, 20)));
}

// The pixels at src[at[k] + offset] and the ones right of them, k = 0..3.
void Pairs(const uint32_t *src, const int32_t *at, int32_t offset, __m128i &left, __m128i &right) {
    // One 8-byte load takes a pixel and its right neighbour, so the caller must make sure that
    // at[k] + offset + 1 is still inside the source.
    auto pair = [&](int k) { return _mm_loadl_epi64((const __m128i *)(src + (intptr_t)at[k] + offset)); };
    const __m128 lo = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(0), pair(1)));
    const __m128 hi = _mm_castsi128_ps(_mm_unpacklo_epi64(pair(2), pair(3)));
    // 0x88 gathers the even elements, the left pixels, and 0xDD the odd ones, both in the order of
    // k.
    left = _mm_castps_si128(_mm_shuffle_ps(lo, hi, 0x88));
    right = _mm_castps_si128(_mm_shuffle_ps(lo, hi, 0xDD));
}

// Bilinear drawing with the neighbour rules of DrawRotAa. Groups wholly inside the source take a
// fast path; groups that touch an edge or the end of the row collect their neighbours lane by
// lane. Both end in Bilinear4.
void DrawRotAaSse2(const uint32_t *src, uint32_t *dst, int32_t x0, int32_t y0, int32_t x1,
                   int32_t y1, int32_t sx, int32_t sy, int32_t dX, int32_t dY, int32_t srcW,
                   int32_t srcH, int32_t dstPitch, int32_t sin, int32_t cos) {
    const uint32_t c = (uint32_t)cos, s = (uint32_t)sin;
    const __m128i wMax = _mm_set1_epi32(srcW), hMax = _mm_set1_epi32(srcH);
    const __m128i wLast = _mm_set1_epi32(srcW - 1), hLast = _mm_set1_epi32(srcH - 1);
    const __m128i minus1 = _mm_set1_epi32(-1), minus2 = _mm_set1_epi32(-2);
    const __m128i low16 = _mm_set1_epi32(0xFFFF);
    const __m128i oneW = _mm_set1_epi32((int32_t)(((uint32_t)srcW << 16) | 1));
    const __m128i uSteps = Steps(c), vSteps = Steps(s);
    const __m128i u4 = _mm_set1_epi32((int32_t)(4 * c)), v4 = _mm_set1_epi32((int32_t)(4 * s));
    // Strips of columns: the source lines that one strip touches stay
    // cached from row to row.
    for (int32_t xs = x0; xs < x1; xs += kStrip) {
        const int32_t xe = x1 - xs > kStrip ? xs + kStrip : x1;
        // The half pixel comes off after StartU, just as in DrawRotAa; it has to be taken from u
        // and v alike in every strip.
        uint32_t uRow = StartU(xs, y0, sx, dX, dY, sin, cos) - 32768u;
        uint32_t vRow = StartV(xs, y0, sy, dX, dY, sin, cos) - 32768u;
        for (int32_t y = y0; y < y1; y++, uRow -= s, vRow += c) {
            uint32_t *row = dst + (intptr_t)y * dstPitch;
            __m128i u = _mm_add_epi32(_mm_set1_epi32((int32_t)uRow), uSteps);
            __m128i v = _mm_add_epi32(_mm_set1_epi32((int32_t)vRow), vSteps);
            for (int32_t x = xs; x < xe; x += 4, u = _mm_add_epi32(u, u4), v = _mm_add_epi32(v, v4)) {
                const __m128i ui = _mm_srai_epi32(u, 16), vi = _mm_srai_epi32(v, 16);
                // The accepted range starts at -1, not 0: such a sample still has a right or lower
                // neighbour in the source and blends it with the destination.
                const __m128i in = _mm_and_si128(
                    _mm_and_si128(_mm_cmpgt_epi32(ui, minus2), _mm_cmpgt_epi32(wMax, ui)),
                    _mm_and_si128(_mm_cmpgt_epi32(vi, minus2), _mm_cmpgt_epi32(hMax, vi)));
                int bits = _mm_movemask_ps(_mm_castsi128_ps(in));
                const int n = xe - x < 4 ? xe - x : 4;
                bits &= (1 << n) - 1;
                if (!bits) continue;
                // Stricter than the test above: ui runs from 0 to srcW - 2 and vi from 0 to srcH -
                // 2, so that the neighbours at +1 exist as well.
                const __m128i inner = _mm_and_si128(
                    _mm_and_si128(_mm_cmpgt_epi32(ui, minus1), _mm_cmpgt_epi32(wLast, ui)),
                    _mm_and_si128(_mm_cmpgt_epi32(vi, minus1), _mm_cmpgt_epi32(hLast, vi)));
                // n must be 4 too, since this path stores four whole pixels and would otherwise
                // write past x1.
                if (n == 4 && _mm_movemask_ps(_mm_castsi128_ps(inner)) == 15) {
                    // All neighbours inside the source: two pair loads per pixel.
                    alignas(16) int32_t at[4];
                    _mm_store_si128((__m128i *)at, SourceIndex(ui, vi, oneW));
                    __m128i n00, n10, n01, n11;
                    Pairs(src, at, 0, n00, n10);
                    Pairs(src, at, srcW, n01, n11);
                    _mm_storeu_si128((__m128i *)(row + x), Bilinear4(n00, n10, n01, n11, _mm_and_si128(u, low16),
                                                                     _mm_and_si128(v, low16)));
                    continue;
                }
                // Which neighbours lie outside the source (and show the destination).
                const int left = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(ui, minus1)));
                // The last column and row are inside the source but lack the neighbour beyond.
                // With srcW = 8, ui = 7 takes its right-hand neighbours from the destination.
                const int right = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(ui, wLast)));
                const int top = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(vi, minus1)));
                const int bottom = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(vi, hLast)));
                alignas(16) int32_t at[4];
                alignas(16) uint32_t old[4] = {0, 0, 0, 0}, n00[4], n10[4], n01[4], n11[4];
                _mm_store_si128((__m128i *)at, SourceIndex(ui, vi, oneW));
                // Only n pixels are read, so a short group never touches the row beyond x1; the
                // other lanes keep their zeros.
                for (int k = 0; k < n; k++) old[k] = row[x + k];
                for (int k = 0; k < 4; k++) {
                    const int m = 1 << k;
                    const bool l = left & m, r = right & m, t = top & m, b = bottom & m;
                    // Lanes that will not be drawn get zeros, which gives Bilinear4 defined input
                    // without reading src at a meaningless index.
                    if (!(bits & m)) {
                        n00[k] = n10[k] = n01[k] = n11[k] = 0;
                        continue;
                    }
                    // The index may be negative here. For srcW = 8 and ui = vi = -1 it is -9; only
                    // n11 then reads the source, at -9 + 8 + 1 = 0, the first pixel. The edge
                    // flags must therefore be tested before each read.
                    const intptr_t a = at[k];
                    n00[k] = (l || t) ? old[k] : src[a];
                    n10[k] = (r || t) ? old[k] : src[a + 1];
                    n01[k] = (l || b) ? old[k] : src[a + srcW];
                    n11[k] = (r || b) ? old[k] : src[a + srcW + 1];
                }
                const __m128i out = Bilinear4(
                    _mm_load_si128((const __m128i *)n00), _mm_load_si128((const __m128i *)n10),
                    _mm_load_si128((const __m128i *)n01), _mm_load_si128((const __m128i *)n11),
                    _mm_and_si128(u, low16), _mm_and_si128(v, low16));
                // All four bits can only be set when n is 4, so the full store stays within the
                // row.
                if (bits == 15) {
                    _mm_storeu_si128((__m128i *)(row + x), out);
                } else {
                    alignas(16) uint32_t res[4];
                    _mm_store_si128((__m128i *)res, out);
                    for (int k = 0; k < n; k++)
                        if (bits & (1 << k)) row[x + k] = res[k];
                }
            }
        }
    }
}

// ---- resampling -----------------------------------------------------------

// Sums source rows in pairs with pmaddwd: pixel channels and weights as
// 16-bit pairs (weights below 32768, checked by the driver).
template <bool Accumulate>
void ColumnPair(const uint32_t *a, const uint32_t *b, int32_t srcW, __m128i w, int32_t *out) {
    const __m128i zero = _mm_setzero_si128();
    int32_t x = 0;
    // The first pair of rows overwrites the sums and later pairs add to them, so the buffer needs
    // no clearing between destination rows.
    auto put = [&](int32_t *p, __m128i sum) {
        if (Accumulate) sum = _mm_add_epi32(sum, _mm_loadu_si128((const __m128i *)p));
        _mm_storeu_si128((__m128i *)p, sum);
    };
    for (; x + 4 <= srcW; x += 4) {
        const __m128i pa = _mm_loadu_si128((const __m128i *)(a + x));
        const __m128i pb = _mm_loadu_si128((const __m128i *)(b + x));
        const __m128i aLo = _mm_unpacklo_epi8(pa, zero), aHi = _mm_unpackhi_epi8(pa, zero);
        const __m128i bLo = _mm_unpacklo_epi8(pb, zero), bHi = _mm_unpackhi_epi8(pb, zero);
        // Interleaving puts a channel of row a next to the same channel of row b, so one pmaddwd
        // yields a * wa + b * wb per channel. Four pixels fill sixteen sums, in the order of
        // pixels and channels.
        put(out + 4 * x, _mm_madd_epi16(_mm_unpacklo_epi16(aLo, bLo), w));
        put(out + 4 * x + 4, _mm_madd_epi16(_mm_unpackhi_epi16(aLo, bLo), w));
        put(out + 4 * x + 8, _mm_madd_epi16(_mm_unpacklo_epi16(aHi, bHi), w));
        put(out + 4 * x + 12, _mm_madd_epi16(_mm_unpackhi_epi16(aHi, bHi), w));
    }
    // The last one to three pixels are loaded singly, so nothing is read past the end of a source
    // row.
    for (; x < srcW; x++) {
        const __m128i pa = _mm_unpacklo_epi8(_mm_cvtsi32_si128((int32_t)a[x]), zero);
        const __m128i pb = _mm_unpacklo_epi8(_mm_cvtsi32_si128((int32_t)b[x]), zero);
        put(out + 4 * x, _mm_madd_epi16(_mm_unpacklo_epi16(pa, pb), w));
    }
}

// Builds the vertically weighted sums of one destination row, four int32 per source column. It
// writes only the first 4 * srcW entries and leaves the zero padding behind them alone.
void ColumnsSse2(const uint32_t *src, int32_t srcW, const int32_t *rows, const int32_t *weights,
                 int32_t count, int32_t *columns) {
    for (int32_t k = 0; k < count; k += 2) {
        const uint32_t *a = src + (intptr_t)rows[k] * srcW;
        const bool pair = k + 1 < count;
        // With an odd count the last row is paired with itself at weight 0. Three rows thus run as
        // (0, 1) and (2, 2), the second copy adding nothing.
        const uint32_t *b = pair ? src + (intptr_t)rows[k + 1] * srcW : a;
        const uint32_t wb = pair ? (uint32_t)weights[k + 1] : 0;
        const __m128i w = _mm_set1_epi32((int32_t)((wb << 16) | (uint32_t)weights[k]));
        if (k == 0)
            ColumnPair<false>(a, b, srcW, w, columns);
        else
            ColumnPair<true>(a, b, srcW, w, columns);
    }
}

// Four int32 sums to one pixel: floor(sum / (Mx * My)) through a double
// reciprocal rounded up (see ResizeWith), then narrowed to bytes.
__m128i DivideSse2(__m128i sum, __m128d r) {
    // The conversion reads the lanes as signed and takes two at a time, hence the shift by 8 bytes
    // for the upper pair. Truncation equals floor only for sums that are not negative.
    const __m128i q0 = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(sum), r));
    const __m128i q1 = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(sum, 8)), r));
    const __m128i q = _mm_unpacklo_epi64(q0, q1);
    // Only the low four bytes matter, as the caller takes just the low 32 bits; the second pack
    // operand is filler.
    return _mm_packus_epi16(_mm_packs_epi32(q, q), q);
}

// Applies the horizontal weights to the column sums and divides once at the end by both axis
// totals. Every destination pixel uses exactly taps weights; the padded ones are 0 and may fall on
// the zero columns.
void RowSse2(const int32_t *columns, uint32_t *dst, int32_t dstW, const int32_t *start,
             const int32_t *weights, int32_t taps, double reciprocal) {
    const __m128d r = _mm_set1_pd(reciprocal);
    const __m128i low32 = _mm_set1_epi64x(0xFFFFFFFF);
    for (int32_t tx = 0; tx < dstW; tx++) {
        const int32_t *col = columns + 4 * start[tx];
        const int32_t *w = weights + (intptr_t)tx * taps;
        __m128i even = _mm_setzero_si128(), odd = _mm_setzero_si128();
        for (int32_t k = 0; k < taps; k++) {
            const __m128i c = _mm_loadu_si128((const __m128i *)(col + 4 * k));
            const __m128i wk = _mm_set1_epi32(w[k]);
            // _mm_mul_epu32 multiplies only lanes 0 and 2, so channels 1 and 3 are shifted down
            // and summed separately.
            even = _mm_add_epi32(even, _mm_mul_epu32(c, wk));
            odd = _mm_add_epi32(odd, _mm_mul_epu32(_mm_srli_epi64(c, 32), wk));
        }
        // Keeps the low 32 bits of each sum and puts channels 1 and 3 back between 0 and 2.
        const __m128i sum = _mm_or_si128(_mm_and_si128(even, low32), _mm_slli_epi64(odd, 32));
        dst[tx] = (uint32_t)_mm_cvtsi128_si32(DivideSse2(sum, r));
    }
}

void ResizeSse2(const uint32_t *src, uint32_t *dst, int32_t srcW, int32_t srcH, int32_t dstW,
                int32_t dstH) {
    vx::ResizeWith(src, dst, srcW, srcH, dstW, dstH, ColumnsSse2, RowSse2);
}

}  // namespace

namespace vx {

// Resampling driver: it prepares the tables once, then for each destination row runs the vertical
// pass into sums and the horizontal pass from there. The two function arguments supply the vector
// code and must agree on the layout of four int32 per source column.
void ResizeWith(const uint32_t *src, uint32_t *dst, int32_t srcW, int32_t srcH, int32_t dstW,
                int32_t dstH, ResizeColumns columns, ResizeRow row) {
    // Must come before ResizeAxis, which for a source size of 0 and a destination size of 1 would
    // divide by T - 1 = 0.
    if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0) return;
    std::vector<int32_t> xFirst, xIndex, xWeight, yFirst, yIndex, yWeight;
    // The total is the larger of the two sizes. Shrinking 5 to 3 gives weights (3, 2), (1, 3, 1),
    // (2, 3), each adding up to 5; growing 2 to 4 gives (4, 0), (3, 1), (2, 2), (4, 0).
    const int32_t mx = ResizeAxis(srcW, dstW, xFirst, xIndex, xWeight);
    const int32_t my = ResizeAxis(srcH, dstH, yFirst, yIndex, yWeight);

    // The x taps of every destination column are consecutive source columns
    // (the growing rule's wrap to 0 only ever has weight 0), so each column
    // becomes a start and a fixed number of weights, zero-padded; the column
    // sums get as many zero columns after the end.
    int32_t taps = 0;
    for (int32_t t = 0; t < dstW; t++)
        if (xFirst[t + 1] - xFirst[t] > taps) taps = xFirst[t + 1] - xFirst[t];
    // Rounds up to an even number of weights: 5 to 3 needs at most three taps and gets four.
    taps += taps & 1;
    std::vector<int32_t> start(dstW), weights((size_t)dstW * taps, 0);
    for (int32_t t = 0; t < dstW; t++) {
        start[t] = xIndex[xFirst[t]];
        // Zero weights must be skipped. When growing, the last wrapped tap has index 0, and its
        // offset from start would be negative. With a source one pixel wide the offset is 0, and
        // the zero would overwrite the real weight.
        for (int32_t j = xFirst[t]; j < xFirst[t + 1]; j++)
            if (xWeight[j]) weights[(size_t)t * taps + (xIndex[j] - start[t])] = xWeight[j];
    }
    // start is at most srcW - 1, so reading taps columns from there stays inside this buffer. The
    // columns from srcW on are never written and remain zero.
    std::vector<int32_t> sums(4 * ((size_t)srcW + taps), 0);

    // floor(a / D) for 0 <= a < 2^31 as trunc(a * r) with r just above 1 / D:
    // the excess (< 2^-40 at a quotient <= 255) never reaches the next
    // integer, which is at least 1 / D >= 2^-31 away.
    const double reciprocal = (1.0 / ((double)mx * my)) * (1.0 + 0x1p-50);
    for (int32_t ty = 0; ty < dstH; ty++) {
        const int32_t j0 = yFirst[ty], count = yFirst[ty + 1] - j0;
        if (my < 32768) {
            // A single weight can be as large as my, and pmaddwd takes signed 16-bit factors,
            // hence the limit of 32768.
            columns(src, srcW, &yIndex[j0], &yWeight[j0], count, sums.data());
        } else {
            // Taller axes have weights too wide for 16-bit lanes, so the same sums are formed in
            // plain 32-bit arithmetic. They land in the same layout, and the row function need not
            // know which branch ran.
            for (int32_t x = 0; x < srcW; x++)
                for (int ch = 0; ch < 4; ch++) {
                    uint32_t acc = 0;
                    for (int32_t j = j0; j < j0 + count; j++)
                        acc += ((src[(intptr_t)yIndex[j] * srcW + x] >> (8 * ch)) & 255) * (uint32_t)yWeight[j];
                    sums[4 * (size_t)x + ch] = (int32_t)acc;
                }
        }
        row(sums.data(), dst + (intptr_t)ty * dstW, dstW, start.data(), weights.data(), taps, reciprocal);
    }
}

// Sets three entries only. The flips and quarter turns keep whatever ops already holds, so they
// need FillGeomScalar or another fill; running FillGeomScalar after this one would replace these
// three again.
void FillGeomSse2(Ops &ops) {
    ops.DRAW_ROT = DrawRotSse2;
    ops.DRAW_ROT_AA = DrawRotAaSse2;
    ops.RESIZE = ResizeSse2;
}

}  // namespace vx
