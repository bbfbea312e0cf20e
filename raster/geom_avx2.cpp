// Geometric operations, AVX2: eight pixels per step with gathers for the
// rotations; eight-lane passes for resampling.
#include <immintrin.h>

#include <cstdint>

#include "vx_ops.h"
#include "vx_resize.h"

namespace {

// ---- rotations ------------------------------------------------------------

constexpr int32_t kStrip = 128;

// Source x, in 16.16 fixed point, of destination pixel (x0, y0). The pivot (dX, dY) lands on
// source column sx, and the offset from it is turned by sin and cos, which are scaled by 65536.
// Unsigned arithmetic lets the products wrap modulo 2^32 with defined results. With sin = 0, cos =
// 65536 and x0 = dX + 3 the result is (sx + 3) << 16.
uint32_t StartU(int32_t x0, int32_t y0, int32_t sx, int32_t dX, int32_t dY, int32_t sin,
                int32_t cos) {
    return ((uint32_t)sx << 16) + ((uint32_t)x0 - (uint32_t)dX) * (uint32_t)cos -
           ((uint32_t)y0 - (uint32_t)dY) * (uint32_t)sin;
}

// The matching source y. The signs in the two formulas fix the stepping in the loops below: one
// pixel right adds cos to u and sin to v, one row down subtracts sin from u and adds cos to v.
uint32_t StartV(int32_t x0, int32_t y0, int32_t sy, int32_t dX, int32_t dY, int32_t sin,
                int32_t cos) {
    return ((uint32_t)sy << 16) + ((uint32_t)x0 - (uint32_t)dX) * (uint32_t)sin +
           ((uint32_t)y0 - (uint32_t)dY) * (uint32_t)cos;
}

// Lane k holds the low 32 bits of k * step, so adding this to a start value gives the coordinates
// of eight neighbouring pixels.
__m256i Steps(uint32_t step) {
    return _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32((int32_t)step));
}

// (v >> 16) * srcW + (u >> 16) with one pmaddwd; valid where both fit in
// 16 signed bits, which holds for every lane that is used.
__m256i SourceIndex(__m256i ui, __m256i vi, __m256i oneW) {
    // Masking keeps the sign bits of ui out of the half that vi takes. pmaddwd reads both halves
    // as signed, so ui = -1 still counts as -1. With srcW = 100, ui = 5 and vi = 3 the lane
    // becomes 5 * 1 + 3 * 100 = 305.
    const __m256i lo = _mm256_and_si256(ui, _mm256_set1_epi32(0xFFFF));
    return _mm256_madd_epi16(_mm256_or_si256(lo, _mm256_slli_epi32(vi, 16)), oneW);
}

// Lanes k < n, for the last partial step of a row.
__m256i FirstLanes(int32_t n) {
    // n = 3 sets lanes 0, 1 and 2; n of 8 or more sets the whole vector.
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Looks up the source pixel under each destination position, dropping the fraction. Positions that
// map outside the source keep their old pixel. x1 and y1 are exclusive. srcW and srcH must stay
// below 32768, because shifted left by 16 they would otherwise reach the sign bit that the range
// tests read.
void DrawRotAvx2(const uint32_t *src, uint32_t *dst, int32_t x0, int32_t y0, int32_t x1,
                 int32_t y1, int32_t sx, int32_t sy, int32_t dX, int32_t dY, int32_t srcW,
                 int32_t srcH, int32_t dstPitch, int32_t sin, int32_t cos) {
    const uint32_t c = (uint32_t)cos, s = (uint32_t)sin;
    const __m256i uMax = _mm256_set1_epi32((int32_t)((uint32_t)srcW << 16));
    const __m256i vMax = _mm256_set1_epi32((int32_t)((uint32_t)srcH << 16));
    const __m256i minus1 = _mm256_set1_epi32(-1);
    const __m256i oneW = _mm256_set1_epi32((int32_t)(((uint32_t)srcW << 16) | 1));
    const __m256i uSteps = Steps(c), vSteps = Steps(s);
    const __m256i u8 = _mm256_set1_epi32((int32_t)(8 * c)), v8 = _mm256_set1_epi32((int32_t)(8 * s));
    const int *base = (const int *)src;
    // Strips of columns: the source lines that one strip touches stay
    // cached from row to row.
    for (int32_t xs = x0; xs < x1; xs += kStrip) {
        // Comparing the difference avoids forming xs + kStrip when it would pass x1. The strip
        // width is a multiple of eight, so a partial step can occur in the last strip alone: x
        // from 0 to 300 splits into 128, 128 and 44, the last as five full steps and one of four.
        const int32_t xe = x1 - xs > kStrip ? xs + kStrip : x1;
        uint32_t uRow = StartU(xs, y0, sx, dX, dY, sin, cos);
        uint32_t vRow = StartV(xs, y0, sy, dX, dY, sin, cos);
        for (int32_t y = y0; y < y1; y++, uRow -= s, vRow += c) {
            uint32_t *row = dst + (intptr_t)y * dstPitch;
            __m256i u = _mm256_add_epi32(_mm256_set1_epi32((int32_t)uRow), uSteps);
            __m256i v = _mm256_add_epi32(_mm256_set1_epi32((int32_t)vRow), vSteps);
            for (int32_t x = xs; x < xe; x += 8, u = _mm256_add_epi32(u, u8), v = _mm256_add_epi32(v, v8)) {
                __m256i in = _mm256_and_si256(
                    _mm256_and_si256(_mm256_cmpgt_epi32(u, minus1), _mm256_cmpgt_epi32(uMax, u)),
                    _mm256_and_si256(_mm256_cmpgt_epi32(v, minus1), _mm256_cmpgt_epi32(vMax, v)));
                // Lanes at or past xe must drop out here, since the gather and the store below
                // take their mask from this vector.
                if (xe - x < 8) in = _mm256_and_si256(in, FirstLanes(xe - x));
                const int bits = _mm256_movemask_ps(_mm256_castsi256_ps(in));
                // The steps of u and v sit in the loop header, so skipping a group still advances
                // them.
                if (!bits) continue;
                const __m256i at = SourceIndex(_mm256_srai_epi32(u, 16), _mm256_srai_epi32(v, 16), oneW);
                if (bits == 0xFF) {
                    _mm256_storeu_si256((__m256i *)(row + x), _mm256_i32gather_epi32(base, at, 4));
                } else {
                    // A lane with a clear mask is neither read from the source nor written to the
                    // row; its index may point outside the source.
                    const __m256i p = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, at, in, 4);
                    _mm256_maskstore_epi32((int *)(row + x), in, p);
                }
            }
        }
    }
}

// Bilinear channel rule, eight pixels; see Bilinear4 in the SSE2 file for
// the 16-bit rewriting. Works within each 128-bit half.
__m256i Lerp16(__m256i n0, __m256i n1, __m256i f, __m256i notF, __m256i fZero) {
    // The factor 16 keeps four fraction bits through mulhi, which drops the low 16 bits. notF is
    // 65536 - f in 16 bits, so f = 0 wraps it to 0, and fZero then adds a back whole. With n0 =
    // 100, n1 = 200, f = 16384: 1200 + 800 = 2000, which is 16 * 125.
    const __m256i a = _mm256_slli_epi16(n0, 4), b = _mm256_slli_epi16(n1, 4);
    return _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mulhi_epu16(a, notF), _mm256_and_si256(a, fZero)),
        _mm256_mulhi_epu16(b, f));
}

// Blends across first, giving a top and a bottom row at 16 times scale, then down between them. In
// the neighbour names the first digit is the column and the second the row. fu and fv must be
// 0..65535 with clear upper halves.
__m256i Bilinear8(__m256i n00, __m256i n10, __m256i n01, __m256i n11, __m256i fu, __m256i fv) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i fuu = _mm256_or_si256(fu, _mm256_slli_epi32(fu, 16));
    // Repeats each fraction over the four 16-bit channels of its pixel, in the same order as the
    // byte unpacking below.
    const __m256i fLo = _mm256_unpacklo_epi32(fuu, fuu), fHi = _mm256_unpackhi_epi32(fuu, fuu);
    const __m256i nLo = _mm256_sub_epi16(zero, fLo), nHi = _mm256_sub_epi16(zero, fHi);
    const __m256i zLo = _mm256_cmpeq_epi16(fLo, zero), zHi = _mm256_cmpeq_epi16(fHi, zero);
    const __m256i topLo = Lerp16(_mm256_unpacklo_epi8(n00, zero), _mm256_unpacklo_epi8(n10, zero), fLo, nLo, zLo);
    const __m256i topHi = Lerp16(_mm256_unpackhi_epi8(n00, zero), _mm256_unpackhi_epi8(n10, zero), fHi, nHi, zHi);
    const __m256i botLo = Lerp16(_mm256_unpacklo_epi8(n01, zero), _mm256_unpacklo_epi8(n11, zero), fLo, nLo, zLo);
    const __m256i botHi = Lerp16(_mm256_unpackhi_epi8(n01, zero), _mm256_unpackhi_epi8(n11, zero), fHi, nHi, zHi);
    const __m256i sumLo = _mm256_slli_epi16(_mm256_add_epi16(topLo, botLo), 1);
    const __m256i sumHi = _mm256_slli_epi16(_mm256_add_epi16(topHi, botHi), 1);
    const __m256i difLo = _mm256_sub_epi16(botLo, topLo), difHi = _mm256_sub_epi16(botHi, topHi);
    // pmaddwd needs signed 16-bit factors and fv reaches 65535, so fv is centred on zero. For a
    // top value t and a bottom value b, 2 * (t + b) * 16384 + (b - t) * (fv - 32768) equals t *
    // 65536 + (b - t) * fv.
    const __m256i g = _mm256_or_si256(
        _mm256_slli_epi32(_mm256_sub_epi32(fv, _mm256_set1_epi32(32768)), 16), _mm256_set1_epi32(16384));
    const __m256i p0 = _mm256_madd_epi16(_mm256_unpacklo_epi16(sumLo, difLo), _mm256_shuffle_epi32(g, 0x00));
    const __m256i p1 = _mm256_madd_epi16(_mm256_unpackhi_epi16(sumLo, difLo), _mm256_shuffle_epi32(g, 0x55));
    const __m256i p2 = _mm256_madd_epi16(_mm256_unpacklo_epi16(sumHi, difHi), _mm256_shuffle_epi32(g, 0xAA));
    const __m256i p3 = _mm256_madd_epi16(_mm256_unpackhi_epi16(sumHi, difHi), _mm256_shuffle_epi32(g, 0xFF));
    // The shift by 20 removes the 16 bits of fv and the 4 bits of scale. With t = 1600, b = 3200
    // and fv = 32768 the sum is 9600 * 16384, and the shift gives 150, midway between 100 and 200.
    // The packs undo the unpacking order within each half.
    return _mm256_packus_epi16(
        _mm256_packs_epi32(_mm256_srli_epi32(p0, 20), _mm256_srli_epi32(p1, 20)),
        _mm256_packs_epi32(_mm256_srli_epi32(p2, 20), _mm256_srli_epi32(p3, 20)));
}

// The pixels at src[at[k] + offset] and the ones right of them, k = 0..7.
void Pairs(const uint32_t *src, const int32_t *at, int32_t offset, __m256i &left, __m256i &right) {
    // Each load fetches two pixels, so the one at at[k] + offset + 1 must lie in the source too.
    auto pair = [&](int k) { return _mm_loadl_epi64((const __m128i *)(src + (intptr_t)at[k] + offset)); };
    // The shuffles below work within 128-bit halves, so pairs 0, 1, 4, 5 go here and 2, 3, 6, 7
    // into hi; the results then come out in lane order.
    const __m256i lo = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_unpacklo_epi64(pair(0), pair(1))), _mm_unpacklo_epi64(pair(4), pair(5)), 1);
    const __m256i hi = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_unpacklo_epi64(pair(2), pair(3))), _mm_unpacklo_epi64(pair(6), pair(7)), 1);
    // 0x88 picks the even elements, the left pixels; 0xDD picks the odd ones, the right pixels.
    left = _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(lo), _mm256_castsi256_ps(hi), 0x88));
    right = _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(lo), _mm256_castsi256_ps(hi), 0xDD));
}

void DrawRotAaAvx2(const uint32_t *src, uint32_t *dst, int32_t x0, int32_t y0, int32_t x1,
                   int32_t y1, int32_t sx, int32_t sy, int32_t dX, int32_t dY, int32_t srcW,
                   int32_t srcH, int32_t dstPitch, int32_t sin, int32_t cos) {
    const uint32_t c = (uint32_t)cos, s = (uint32_t)sin;
    const __m256i wMax = _mm256_set1_epi32(srcW), hMax = _mm256_set1_epi32(srcH);
    const __m256i wLast = _mm256_set1_epi32(srcW - 1), hLast = _mm256_set1_epi32(srcH - 1);
    const __m256i minus1 = _mm256_set1_epi32(-1), minus2 = _mm256_set1_epi32(-2);
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    const __m256i oneW = _mm256_set1_epi32((int32_t)(((uint32_t)srcW << 16) | 1));
    const __m256i uSteps = Steps(c), vSteps = Steps(s);
    const __m256i u8 = _mm256_set1_epi32((int32_t)(8 * c)), v8 = _mm256_set1_epi32((int32_t)(8 * s));
    const int *base = (const int *)src;
    // Strips of columns: the source lines that one strip touches stay
    // cached from row to row.
    for (int32_t xs = x0; xs < x1; xs += kStrip) {
        const int32_t xe = x1 - xs > kStrip ? xs + kStrip : x1;
        // The half-pixel shift makes the integer part name the left or upper neighbour and the low
        // 16 bits its distance. A coordinate of 5.0 becomes 4.5, so columns 4 and 5 are mixed half
        // and half.
        uint32_t uRow = StartU(xs, y0, sx, dX, dY, sin, cos) - 32768u;
        uint32_t vRow = StartV(xs, y0, sy, dX, dY, sin, cos) - 32768u;
        for (int32_t y = y0; y < y1; y++, uRow -= s, vRow += c) {
            uint32_t *row = dst + (intptr_t)y * dstPitch;
            __m256i u = _mm256_add_epi32(_mm256_set1_epi32((int32_t)uRow), uSteps);
            __m256i v = _mm256_add_epi32(_mm256_set1_epi32((int32_t)vRow), vSteps);
            for (int32_t x = xs; x < xe; x += 8, u = _mm256_add_epi32(u, u8), v = _mm256_add_epi32(v, v8)) {
                const __m256i ui = _mm256_srai_epi32(u, 16), vi = _mm256_srai_epi32(v, 16);
                const bool partial = xe - x < 8;
                const __m256i lanes = partial ? FirstLanes(xe - x) : minus1;
                // Accepts ui from -1 to srcW - 1 and vi from -1 to srcH - 1, where at least one of
                // the four neighbours is in the source.
                const __m256i in = _mm256_and_si256(
                    _mm256_and_si256(
                        _mm256_and_si256(_mm256_cmpgt_epi32(ui, minus2), _mm256_cmpgt_epi32(wMax, ui)),
                        _mm256_and_si256(_mm256_cmpgt_epi32(vi, minus2), _mm256_cmpgt_epi32(hMax, vi))),
                    lanes);
                const int bits = _mm256_movemask_ps(_mm256_castsi256_ps(in));
                if (!bits) continue;
                // Here ui + 1 and vi + 1 must be inside as well, which Pairs relies on for its
                // unmasked loads.
                const __m256i inner = _mm256_and_si256(
                    _mm256_and_si256(_mm256_cmpgt_epi32(ui, minus1), _mm256_cmpgt_epi32(wLast, ui)),
                    _mm256_and_si256(_mm256_cmpgt_epi32(vi, minus1), _mm256_cmpgt_epi32(hLast, vi)));
                // A partial step may not come here even if it is wholly inside, because the store
                // writes eight pixels and would run past xe.
                if (!partial && _mm256_movemask_ps(_mm256_castsi256_ps(inner)) == 0xFF) {
                    // All four neighbours inside the source: two 64-bit loads
                    // per pixel beat four gathers.
                    alignas(32) int32_t at[8];
                    _mm256_store_si256((__m256i *)at, SourceIndex(ui, vi, oneW));
                    __m256i n00, n10, n01, n11;
                    Pairs(src, at, 0, n00, n10);
                    Pairs(src, at, srcW, n01, n11);
                    _mm256_storeu_si256((__m256i *)(row + x),
                                        Bilinear8(n00, n10, n01, n11, _mm256_and_si256(u, low16), _mm256_and_si256(v, low16)));
                    continue;
                }
                // The masked load avoids touching pixels past xe, which may lie beyond the row.
                const __m256i old = partial ? _mm256_maskload_epi32((const int *)(row + x), lanes)
                                            : _mm256_loadu_si256((const __m256i *)(row + x));
                // A neighbour outside the source is the old destination pixel.
                const __m256i left = _mm256_cmpeq_epi32(ui, minus1), right = _mm256_cmpeq_epi32(ui, wLast);
                const __m256i top = _mm256_cmpeq_epi32(vi, minus1), bottom = _mm256_cmpeq_epi32(vi, hLast);
                const __m256i at = SourceIndex(ui, vi, oneW), below = _mm256_add_epi32(at, _mm256_set1_epi32(srcW));
                // Each gather leaves out the lanes whose own neighbour is outside and fills them
                // from old. At ui = -1 the left column is skipped, while base + 1 with the same
                // index reaches column 0; at vi = -1, below reaches row 0.
                const __m256i n00 = _mm256_mask_i32gather_epi32(old, base, at, _mm256_andnot_si256(_mm256_or_si256(left, top), in), 4);
                const __m256i n10 = _mm256_mask_i32gather_epi32(old, base + 1, at, _mm256_andnot_si256(_mm256_or_si256(right, top), in), 4);
                const __m256i n01 = _mm256_mask_i32gather_epi32(old, base, below, _mm256_andnot_si256(_mm256_or_si256(left, bottom), in), 4);
                const __m256i n11 = _mm256_mask_i32gather_epi32(old, base + 1, below, _mm256_andnot_si256(_mm256_or_si256(right, bottom), in), 4);
                const __m256i out = Bilinear8(n00, n10, n01, n11, _mm256_and_si256(u, low16), _mm256_and_si256(v, low16));
                // A partial step cannot give 0xFF, since its lanes were masked into in, so the
                // full store stays within the strip.
                if (bits == 0xFF)
                    _mm256_storeu_si256((__m256i *)(row + x), out);
                else
                    _mm256_maskstore_epi32((int *)(row + x), in, out);
            }
        }
    }
}

// ---- resampling -----------------------------------------------------------

// Two source rows at a time with pmaddwd (weights below 32768); the 16-bit
// pairs come out as pixels [0 2 | 1 3] and are put back in order.
template <bool Accumulate>
void ColumnPair(const uint32_t *a, const uint32_t *b, int32_t srcW, __m256i w, int32_t *out) {
    // Without Accumulate the old contents are overwritten unread, so the caller need not clear the
    // buffer.
    auto put = [&](int32_t *p, __m256i sum) {
        if (Accumulate) sum = _mm256_add_epi32(sum, _mm256_loadu_si256((const __m256i *)p));
        _mm256_storeu_si256((__m256i *)p, sum);
    };
    int32_t x = 0;
    for (; x + 4 <= srcW; x += 4) {
        const __m256i pa = _mm256_cvtepu8_epi16(_mm_loadu_si128((const __m128i *)(a + x)));
        const __m256i pb = _mm256_cvtepu8_epi16(_mm_loadu_si128((const __m128i *)(b + x)));
        const __m256i even = _mm256_madd_epi16(_mm256_unpacklo_epi16(pa, pb), w);  // pixels 0, 2
        const __m256i odd = _mm256_madd_epi16(_mm256_unpackhi_epi16(pa, pb), w);   // pixels 1, 3
        put(out + 4 * x, _mm256_permute2x128_si256(even, odd, 0x20));
        put(out + 4 * x + 8, _mm256_permute2x128_si256(even, odd, 0x31));
    }
    // Leftover pixels, one at a time, with the same weights taken from the low half of w. Each
    // source pixel owns four consecutive int32 sums in out, one per channel.
    for (; x < srcW; x++) {
        const __m128i pa = _mm_cvtepu8_epi16(_mm_cvtsi32_si128((int32_t)a[x]));
        const __m128i pb = _mm_cvtepu8_epi16(_mm_cvtsi32_si128((int32_t)b[x]));
        __m128i sum = _mm_madd_epi16(_mm_unpacklo_epi16(pa, pb), _mm256_castsi256_si128(w));
        if (Accumulate) sum = _mm_add_epi32(sum, _mm_loadu_si128((const __m128i *)(out + 4 * x)));
        _mm_storeu_si128((__m128i *)(out + 4 * x), sum);
    }
}

// Adds up the weighted source rows into 4 * srcW channel sums. The first pair overwrites columns
// and later pairs add to it.
void ColumnsAvx2(const uint32_t *src, int32_t srcW, const int32_t *rows, const int32_t *weights,
                 int32_t count, int32_t *columns) {
    for (int32_t k = 0; k < count; k += 2) {
        const uint32_t *a = src + (intptr_t)rows[k] * srcW;
        const bool pair = k + 1 < count;
        // An odd last row is paired with itself at weight 0: count = 3 gives rows 0 and 1, then
        // row 2 with a null partner.
        const uint32_t *b = pair ? src + (intptr_t)rows[k + 1] * srcW : a;
        const uint32_t wb = pair ? (uint32_t)weights[k + 1] : 0;
        // The low half weighs a and the high half b, matching the interleaving in ColumnPair. A
        // negative weights[k] would spill into b's half.
        const __m256i w = _mm256_set1_epi32((int32_t)((wb << 16) | (uint32_t)weights[k]));
        if (k == 0)
            ColumnPair<false>(a, b, srcW, w, columns);
        else
            ColumnPair<true>(a, b, srcW, w, columns);
    }
}

// Taps in pairs: two consecutive column sums times their two weights, one
// pair per 128-bit half. The driver pads the tap count to even.
void RowAvx2(const int32_t *columns, uint32_t *dst, int32_t dstW, const int32_t *start,
             const int32_t *weights, int32_t taps, double reciprocal) {
    const __m256d r = _mm256_set1_pd(reciprocal);
    const __m256i spread = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    for (int32_t tx = 0; tx < dstW; tx++) {
        const int32_t *col = columns + 4 * start[tx];
        const int32_t *w = weights + (intptr_t)tx * taps;
        __m256i acc = _mm256_setzero_si256();
        for (int32_t k = 0; k < taps; k += 2) {
            // Eight sums, the four channels of column k and then of k + 1. An odd tap count would
            // read one weight beyond this pixel's set.
            const __m256i c = _mm256_loadu_si256((const __m256i *)(col + 4 * k));
            const __m256i wk = _mm256_permutevar8x32_epi32(
                _mm256_castsi128_si256(_mm_loadl_epi64((const __m128i *)(w + k))), spread);
            acc = _mm256_add_epi32(acc, _mm256_mullo_epi32(c, wk));
        }
        const __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
        // The conversion truncates toward zero: a sum of 1001 with reciprocal 0.125 gives 125.
        // Doubles hold any int32 sum exactly.
        const __m128i q = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtepi32_pd(sum), r));
        dst[tx] = (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(q, q), q));
    }
}

// Supplies just the two inner passes: ColumnsAvx2 combines source rows into channel sums, and
// RowAvx2 turns such sums into destination pixels.
void ResizeAvx2(const uint32_t *src, uint32_t *dst, int32_t srcW, int32_t srcH, int32_t dstW,
                int32_t dstH) {
    vx::ResizeWith(src, dst, srcW, srcH, dstW, dstH, ColumnsAvx2, RowAvx2);
}

}  // namespace

namespace vx {

// Replaces three entries and leaves the rest of the table as it was. The functions may be called
// only on a processor with AVX2.
void FillGeomAvx2(Ops &ops) {
    ops.DRAW_ROT = DrawRotAvx2;
    ops.DRAW_ROT_AA = DrawRotAaAvx2;
    ops.RESIZE = ResizeAvx2;
}

}  // namespace vx
