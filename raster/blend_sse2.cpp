// SSE2 blend family, masked twins and the region fills: four pixels per
// vector, each rule a small kernel new = k(source, destination) on whole
// vectors. Row tails run the same kernel on one pixel in the low lane, so
// they are bit-identical by construction.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "vx_ops.h"

namespace {

using V = __m128i;

template <class T>
T *Row(T *p, int32_t y, int32_t pitch) {
    return p + ptrdiff_t(y) * pitch;
}

V Load4(const uint32_t *p) { return _mm_loadu_si128(reinterpret_cast<const V *>(p)); }
void Store4(uint32_t *p, V v) { _mm_storeu_si128(reinterpret_cast<V *>(p), v); }
V Load1(const uint32_t *p) { return _mm_cvtsi32_si128(int(*p)); }
void Store1(uint32_t *p, V v) { *p = uint32_t(_mm_cvtsi128_si32(v)); }

// c ? a : b, bitwise
V Select(V c, V a, V b) { return _mm_or_si128(_mm_and_si128(c, a), _mm_andnot_si128(c, b)); }

V Splat(uint32_t v) { return _mm_set1_epi32(int(v)); }

// The byte channels of the low or high two pixels as 16-bit lanes.
V Lo16(V v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
V Hi16(V v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
V Pack(V lo, V hi) { return _mm_packus_epi16(lo, hi); }

// Without unpacking: the even bytes (blue, red) of each pixel as 16-bit
// lanes, the odd bytes (green, alpha) moved down into them, or the odd bytes
// left in the high half of their lanes. Results recombine with one OR.
V Even16(V v) { return _mm_and_si128(v, _mm_set1_epi32(0x00FF00FF)); }
V Odd16(V v) { return _mm_srli_epi16(v, 8); }
V OddInPlace(V v) { return _mm_and_si128(v, _mm_set1_epi16(-256)); }

// (s * f + d * g) >> 8 per channel, g = 256 - f, factors given for the even
// and odd lanes. The sum is at most 65280, so an odd lane's result is its
// sum's high byte, already in place.
V Mix(V s, V d, V fe, V ge, V fo, V go) {
    const V even = _mm_add_epi16(_mm_mullo_epi16(Even16(s), fe), _mm_mullo_epi16(Even16(d), ge));
    const V odd = _mm_add_epi16(_mm_mullo_epi16(Odd16(s), fo), _mm_mullo_epi16(Odd16(d), go));
    return _mm_or_si128(_mm_srli_epi16(even, 8), OddInPlace(odd));
}

// Each pixel's alpha in both of its 16-bit lanes.
V Alpha16(V v) {
    const V a = _mm_srli_epi32(v, 24);
    return _mm_or_si128(a, _mm_slli_epi32(a, 16));
}

// --- kernels ---------------------------------------------------------------

struct Paint {
    V operator()(V s, V) const { return s; }
};
struct Add {
    V operator()(V s, V d) const { return _mm_adds_epu8(s, d); }
};
struct Add2D {
    V operator()(V s, V d) const { return _mm_avg_epu8(s, d); }
};
// The products use the odd bytes left in place (times 256), so that mulhi
// yields a full 16-bit product whose high byte lands where it belongs.
struct Mod {
    V operator()(V s, V d) const {
        const V even = _mm_mulhi_epu16(_mm_slli_epi16(s, 8), Even16(d));  // (s << 8) * d >> 16
        return _mm_or_si128(even, OddInPlace(_mm_mulhi_epu16(OddInPlace(s), OddInPlace(d))));
    }
};
struct Mod2X {
    // min(255, p >> 7) is the high byte of p + p saturated to 16 bits
    V operator()(V s, V d) const {
        const V even = _mm_mullo_epi16(Even16(s), Even16(d));
        const V odd = _mm_mulhi_epu16(OddInPlace(s), OddInPlace(d));
        return _mm_or_si128(_mm_srli_epi16(_mm_adds_epu16(even, even), 8), OddInPlace(_mm_adds_epu16(odd, odd)));
    }
};
struct MaxK {
    V operator()(V s, V d) const { return _mm_max_epu8(s, d); }
};
struct MinK {
    V operator()(V s, V d) const { return _mm_min_epu8(s, d); }
};
struct AlphaT {
    V operator()(V s, V d) const { return Select(_mm_srai_epi32(s, 31), s, d); }
};
struct AlphaB {
    V operator()(V s, V d) const {
        const V a = Alpha16(s), b = _mm_sub_epi16(_mm_set1_epi16(256), a);
        return Mix(s, d, a, b, a, b);
    }
};
struct Blend {
    V fe, ge, fo, go;  // factors of the even and odd lanes, and 256 minus them
    explicit Blend(uint32_t k)
        : fe(Even16(Splat(k))), ge(_mm_sub_epi16(_mm_set1_epi16(256), fe)),
          fo(Odd16(Splat(k))), go(_mm_sub_epi16(_mm_set1_epi16(256), fo)) {}
    V operator()(V s, V d) const { return Mix(s, d, fe, ge, fo, go); }
};
struct MoveByte {
    V from, to, keep;
    MoveByte(int32_t chSrc, int32_t chDest)
        : from(_mm_cvtsi32_si128(8 * (chSrc & 3))),
          to(_mm_cvtsi32_si128(8 * (chDest & 3))),
          keep(Splat(~(255u << (8 * (chDest & 3))))) {}
    V operator()(V s, V d) const {
        const V byte = _mm_and_si128(_mm_srl_epi32(s, from), Splat(255));
        return _mm_or_si128(_mm_and_si128(d, keep), _mm_sll_epi32(byte, to));
    }
};
struct MoveBit {
    V mbSrc, mbDest;
    MoveBit(uint32_t s, uint32_t d) : mbSrc(Splat(s)), mbDest(Splat(d)) {}
    // d with mbDest cleared, then mbDest set where the source test passes
    V operator()(V s, V d) const {
        const V fails = _mm_cmpeq_epi32(_mm_and_si128(s, mbSrc), _mm_setzero_si128());
        return _mm_or_si128(_mm_andnot_si128(mbDest, d), _mm_andnot_si128(fails, mbDest));
    }
};
struct VMulAdd {
    V mul, add;  // 16-bit lanes: factor bytes, and 2 * (a - 128)
    VMulAdd(uint32_t m, uint32_t a)
        : mul(Lo16(Splat(m))),
          add(_mm_sub_epi16(_mm_slli_epi16(Lo16(Splat(a)), 1), _mm_set1_epi16(256))) {}
    // (s * m) >> 7 is 0..508, plus -256..254: within int16; the pack clamps to 0..255.
    V operator()(V s, V) const {
        return Pack(_mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(Lo16(s), mul), 7), add),
                    _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(Hi16(s), mul), 7), add));
    }
};

// --- walkers ---------------------------------------------------------------

template <class K>
void Walk(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t srcPitch,
          int32_t dstPitch, const K &k) {
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t *s = Row(src, y, srcPitch);
        uint32_t *d = Row(dst, y, dstPitch);
        int32_t x = 0;
        for (; x + 8 <= width; x += 8) {
            const V r0 = k(Load4(s + x), Load4(d + x));
            const V r1 = k(Load4(s + x + 4), Load4(d + x + 4));
            Store4(d + x, r0);
            Store4(d + x + 4, r1);
        }
        if (x + 4 <= width) {
            Store4(d + x, k(Load4(s + x), Load4(d + x)));
            x += 4;
        }
        for (; x < width; ++x) Store1(d + x, k(Load1(s + x), Load1(d + x)));
    }
}

// All-ones lanes where the mask test fails.
V Fails(V m, V bits) { return _mm_cmpeq_epi32(_mm_and_si128(m, bits), _mm_setzero_si128()); }

// Computes the rule everywhere and keeps the old destination where the mask
// does not select; writing an unchanged pixel back is harmless.
template <bool kInvert, class K>
V MaskedStep(const K &k, V s, V d, V fails) {
    return kInvert ? Select(fails, k(s, d), d) : Select(fails, d, k(s, d));
}

template <bool kInvert, class K>
void WalkMaskedRows(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width,
                    int32_t height, uint32_t maskBits, int32_t srcPitch, int32_t dstPitch,
                    int32_t maskPitch, const K &k) {
    const V bits = Splat(maskBits);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t *s = Row(src, y, srcPitch);
        uint32_t *d = Row(dst, y, dstPitch);
        const uint32_t *m = Row(mask, y, maskPitch);
        int32_t x = 0;
        for (; x + 8 <= width; x += 8) {
            const V f0 = Fails(Load4(m + x), bits), f1 = Fails(Load4(m + x + 4), bits);
            const V r0 = MaskedStep<kInvert>(k, Load4(s + x), Load4(d + x), f0);
            const V r1 = MaskedStep<kInvert>(k, Load4(s + x + 4), Load4(d + x + 4), f1);
            Store4(d + x, r0);
            Store4(d + x + 4, r1);
        }
        if (x + 4 <= width) {
            Store4(d + x, MaskedStep<kInvert>(k, Load4(s + x), Load4(d + x), Fails(Load4(m + x), bits)));
            x += 4;
        }
        for (; x < width; ++x)
            Store1(d + x, MaskedStep<kInvert>(k, Load1(s + x), Load1(d + x), Fails(Load1(m + x), bits)));
    }
}

template <class K>
void WalkMasked(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width,
                int32_t height, uint32_t maskBits, int32_t srcPitch, int32_t dstPitch,
                int32_t maskPitch, int32_t notMask, const K &k) {
    // Rows without gaps in all three buffers are one long row: one tail instead of one per row.
    if (srcPitch == width && dstPitch == width && maskPitch == width && height > 1 &&
        int64_t(width) * height <= INT32_MAX) {
        width *= height;
        height = 1;
    }
    if (notMask != 0)
        WalkMaskedRows<true>(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, k);
    else
        WalkMaskedRows<false>(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, k);
}

// --- exports ---------------------------------------------------------------

template <class K>
void Plain(VEXEL_TWO_BUFFER_ARGS) {
    Walk(src, dst, width, height, srcPitch, dstPitch, K{});
}

template <class K>
void Masked(VEXEL_MASKED_ARGS) {
    WalkMasked(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask, K{});
}

void BlendRows(VEXEL_TWO_BUFFER_ARGS, uint32_t k) {
    Walk(src, dst, width, height, srcPitch, dstPitch, Blend(k));
}
void MaskBlendRows(VEXEL_MASKED_ARGS, uint32_t k) {
    WalkMasked(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask, Blend(k));
}

void MoveByteRows(VEXEL_TWO_BUFFER_ARGS, int32_t chSrc, int32_t chDest) {
    Walk(src, dst, width, height, srcPitch, dstPitch, MoveByte(chSrc, chDest));
}
void MaskMoveByteRows(VEXEL_MASKED_ARGS, int32_t chSrc, int32_t chDest) {
    WalkMasked(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask,
               MoveByte(chSrc, chDest));
}

void MoveBitRows(VEXEL_TWO_BUFFER_ARGS, uint32_t mbSrc, uint32_t mbDest) {
    Walk(src, dst, width, height, srcPitch, dstPitch, MoveBit(mbSrc, mbDest));
}
void MaskMoveBitRows(VEXEL_MASKED_ARGS, uint32_t mbSrc, uint32_t mbDest) {
    WalkMasked(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask,
               MoveBit(mbSrc, mbDest));
}

// The game's ambient light: (s * 64) >> 7 with nothing added halves each
// channel, which needs no multiply.
struct Halve {
    V operator()(V s, V) const { return _mm_and_si128(_mm_srli_epi16(s, 1), _mm_set1_epi8(0x7F)); }
};

void VMulAddRows(VEXEL_TWO_BUFFER_ARGS, uint32_t mul, uint32_t add) {
    if (mul == 0x40404040u && add == 0x80808080u) Walk(src, dst, width, height, srcPitch, dstPitch, Halve{});
    else Walk(src, dst, width, height, srcPitch, dstPitch, VMulAdd(mul, add));
}
void MaskVMulAddRows(VEXEL_MASKED_ARGS, uint32_t mul, uint32_t add) {
    WalkMasked(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask,
               VMulAdd(mul, add));
}

// The fills reuse the walkers with the destination standing in for the
// unused source, and a kernel that ignores both inputs.
struct Fill {
    V colour;
    V operator()(V, V) const { return colour; }
};

void ClearC(uint32_t *dst, int32_t width, int32_t height, int32_t dstPitch, uint32_t colour) {
    Walk(dst, dst, width, height, dstPitch, dstPitch, Fill{Splat(colour)});
}

void MaskClearC(uint32_t *dst, const uint32_t *mask, int32_t width, int32_t height,
                uint32_t maskBits, int32_t dstPitch, int32_t maskPitch, uint32_t colour,
                int32_t notMask) {
    WalkMasked(dst, dst, mask, width, height, maskBits, dstPitch, dstPitch, maskPitch, notMask,
               Fill{Splat(colour)});
}

// Per-lane counts wrap modulo 2^32, and so does their sum: the total is exact.
int32_t MaskIntersect(const uint32_t *a, const uint32_t *b, int32_t width, int32_t height,
                      int32_t aPitch, int32_t bPitch, uint32_t bits) {
    const V mbits = Splat(bits), one = Splat(1), zero = _mm_setzero_si128();
    V acc0 = zero, acc1 = zero;
    uint32_t count = 0;
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t *pa = Row(a, y, aPitch);
        const uint32_t *pb = Row(b, y, bPitch);
        int32_t x = 0;
        for (; x + 8 <= width; x += 8) {
            const V v0 = _mm_and_si128(_mm_and_si128(Load4(pa + x), Load4(pb + x)), mbits);
            const V v1 = _mm_and_si128(_mm_and_si128(Load4(pa + x + 4), Load4(pb + x + 4)), mbits);
            const V z0 = _mm_cmpeq_epi32(v0, zero), z1 = _mm_cmpeq_epi32(v1, zero);
            acc0 = _mm_add_epi32(acc0, _mm_andnot_si128(z0, one));
            acc1 = _mm_add_epi32(acc1, _mm_andnot_si128(z1, one));
        }
        for (; x < width; ++x) count += (pa[x] & pb[x] & bits) != 0;
    }
    alignas(16) uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<V *>(lanes), _mm_add_epi32(acc0, acc1));
    return int32_t(count + lanes[0] + lanes[1] + lanes[2] + lanes[3]);
}

}  // namespace

namespace vx {

void FillBlendSse2(Ops &ops) {
    ops.CLEAR_C = ClearC;
    ops.MASK_CLEAR_C = MaskClearC;
    ops.MASK_INTERSECT = MaskIntersect;

    ops.ADD_ = Plain<Add>;
    ops.ADD_2D = Plain<Add2D>;
    ops.MOD_ = Plain<Mod>;
    ops.MOD_2X = Plain<Mod2X>;
    ops.MAX_ = Plain<MaxK>;
    ops.MIN_ = Plain<MinK>;
    ops.ALPHA_T = Plain<AlphaT>;
    ops.ALPHA_B = Plain<AlphaB>;
    ops.BLEND = BlendRows;
    ops.MOVE_BYTE = MoveByteRows;
    ops.MOVE_BIT = MoveBitRows;
    ops.V_MUL_ADD = VMulAddRows;

    ops.MASK_PAINT = Masked<Paint>;
    ops.MASK_ADD = Masked<Add>;
    ops.MASK_ADD_2D = Masked<Add2D>;
    ops.MASK_MOD = Masked<Mod>;
    ops.MASK_MOD_2X = Masked<Mod2X>;
    ops.MASK_MAX = Masked<MaxK>;
    ops.MASK_MIN = Masked<MinK>;
    ops.MASK_ALPHA_T = Masked<AlphaT>;
    ops.MASK_ALPHA_B = Masked<AlphaB>;
    ops.MASK_BLEND = MaskBlendRows;
    ops.MASK_MOVE_BYTE = MaskMoveByteRows;
    ops.MASK_MOVE_BIT = MaskMoveBitRows;
    ops.MASK_V_MUL_ADD = MaskVMulAddRows;
}

}  // namespace vx
