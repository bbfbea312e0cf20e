// AVX2 blend family, masked twins and the region fills: eight pixels per
// vector. In the plain walker the pieces of a row shorter than a vector (up
// to the first 32-byte boundary, and after the last whole vector) run the
// same kernel on a masked load and are written with a masked store, so they
// match bit for bit; the masked walker writes only whole vectors (below).
// PAINT stays with the scalar row copy (memmove), which no vector loop beats.
//
// Compiled with -mavx2: include nothing that could bring in shared inline code.
#include <immintrin.h>

#include <cstdint>

#include "vx_ops.h"

namespace {

using V = __m256i;

template <class T>
T *Row(T *p, int32_t y, int32_t pitch) {
    return p + static_cast<intptr_t>(y) * pitch;
}

V Load8(const uint32_t *p) { return _mm256_loadu_si256(reinterpret_cast<const V *>(p)); }
void Store8(uint32_t *p, V v) { _mm256_storeu_si256(reinterpret_cast<V *>(p), v); }
// Lanes outside the tail read as zero and are not touched by the store.
V LoadPart(const uint32_t *p, V lanes) { return _mm256_maskload_epi32(reinterpret_cast<const int *>(p), lanes); }
void StorePart(uint32_t *p, V lanes, V v) { _mm256_maskstore_epi32(reinterpret_cast<int *>(p), lanes, v); }

// The first n lanes, 0 <= n <= 8.
V FirstLanes(int32_t n) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// sign bit of c ? a : b, per 32-bit lane: blendv on floats tests only the sign.
V SelectBySign(V c, V a, V b) {
    return _mm256_castps_si256(
        _mm256_blendv_ps(_mm256_castsi256_ps(b), _mm256_castsi256_ps(a), _mm256_castsi256_ps(c)));
}

// c ? a : b, per 32-bit lane (c is all ones or all zeros in each lane)
V Select(V c, V a, V b) { return _mm256_blendv_epi8(b, a, c); }

V Splat(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }

// Regions of a few hundred kilobytes come from L3, where the hardware
// prefetcher alone leaves the heavier kernels waiting; asking for the line
// 1 KiB ahead of each stream keeps them at memory speed.
void Ahead(const uint32_t *p) { _mm_prefetch(reinterpret_cast<const char *>(p + 256), _MM_HINT_T0); }
// The same request at a place the caller has worked out.
void Early(const uint32_t *p) { _mm_prefetch(reinterpret_cast<const char *>(p), _MM_HINT_T0); }

// Byte channels of pixels 0-1 (Lo16) or 2-3 (Hi16) of each 128-bit half as
// 16-bit lanes; Pack undoes the pair, with unsigned saturation.
V Lo16(V v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
V Hi16(V v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
V Pack(V lo, V hi) { return _mm256_packus_epi16(lo, hi); }

// Without unpacking: the even bytes (blue, red) of each pixel as 16-bit
// lanes, the odd bytes (green, alpha) moved down into them, or the odd bytes
// left in the high half of their lanes. Results recombine with one OR.
V Even16(V v) { return _mm256_and_si256(v, _mm256_set1_epi32(0x00FF00FF)); }
V Odd16(V v) { return _mm256_srli_epi16(v, 8); }
V OddInPlace(V v) { return _mm256_and_si256(v, _mm256_set1_epi16(-256)); }

// (s * f + d * g) >> 8 per channel, g = 256 - f, factors given for the even
// and odd lanes. The sum is at most 65280, so an odd lane's result is its
// sum's high byte, already in place.
V Mix(V s, V d, V fe, V ge, V fo, V go) {
    const V even = _mm256_add_epi16(_mm256_mullo_epi16(Even16(s), fe), _mm256_mullo_epi16(Even16(d), ge));
    const V odd = _mm256_add_epi16(_mm256_mullo_epi16(Odd16(s), fo), _mm256_mullo_epi16(Odd16(d), go));
    return _mm256_or_si256(_mm256_srli_epi16(even, 8), OddInPlace(odd));
}

// Each pixel's alpha in both of its 16-bit lanes (-128 picks a zero byte).
V Alpha16(V v) {
    const V pick = _mm256_setr_epi8(3, -128, 3, -128, 7, -128, 7, -128, 11, -128, 11, -128, 15, -128, 15, -128,
                                    3, -128, 3, -128, 7, -128, 7, -128, 11, -128, 11, -128, 15, -128, 15, -128);
    return _mm256_shuffle_epi8(v, pick);
}

// --- kernels ---------------------------------------------------------------

struct Paint {
    V operator()(V s, V) const { return s; }
};
struct Add {
    V operator()(V s, V d) const { return _mm256_adds_epu8(s, d); }
};
struct Add2D {
    V operator()(V s, V d) const { return _mm256_avg_epu8(s, d); }
};
// The products use the odd bytes left in place (times 256), so that mulhi
// yields a full 16-bit product whose high byte lands where it belongs.
struct Mod {
    V operator()(V s, V d) const {
        const V even = _mm256_mulhi_epu16(_mm256_slli_epi16(s, 8), Even16(d));  // (s << 8) * d >> 16
        return _mm256_or_si256(even, OddInPlace(_mm256_mulhi_epu16(OddInPlace(s), OddInPlace(d))));
    }
};
struct Mod2X {
    // min(255, p >> 7) is the high byte of p + p saturated to 16 bits
    V operator()(V s, V d) const {
        const V even = _mm256_mullo_epi16(Even16(s), Even16(d));
        const V odd = _mm256_mulhi_epu16(OddInPlace(s), OddInPlace(d));
        return _mm256_or_si256(_mm256_srli_epi16(_mm256_adds_epu16(even, even), 8),
                               OddInPlace(_mm256_adds_epu16(odd, odd)));
    }
};
struct MaxK {
    V operator()(V s, V d) const { return _mm256_max_epu8(s, d); }
};
struct MinK {
    V operator()(V s, V d) const { return _mm256_min_epu8(s, d); }
};
struct AlphaT {
    V operator()(V s, V d) const { return SelectBySign(s, s, d); }
};
struct AlphaB {
    V operator()(V s, V d) const {
        const V a = Alpha16(s), b = _mm256_sub_epi16(_mm256_set1_epi16(256), a);
        return Mix(s, d, a, b, a, b);
    }
};
struct Blend {
    V fe, ge, fo, go;  // factors of the even and odd lanes, and 256 minus them
    explicit Blend(uint32_t k)
        : fe(Even16(Splat(k))), ge(_mm256_sub_epi16(_mm256_set1_epi16(256), fe)),
          fo(Odd16(Splat(k))), go(_mm256_sub_epi16(_mm256_set1_epi16(256), fo)) {}
    V operator()(V s, V d) const { return Mix(s, d, fe, ge, fo, go); }
};
struct MoveByte {
    __m128i from, to;
    V keep;
    MoveByte(int32_t chSrc, int32_t chDest)
        : from(_mm_cvtsi32_si128(8 * (chSrc & 3))),
          to(_mm_cvtsi32_si128(8 * (chDest & 3))),
          keep(Splat(~(255u << (8 * (chDest & 3))))) {}
    V operator()(V s, V d) const {
        const V byte = _mm256_and_si256(_mm256_srl_epi32(s, from), Splat(255));
        return _mm256_or_si256(_mm256_and_si256(d, keep), _mm256_sll_epi32(byte, to));
    }
};
struct MoveBit {
    V mbSrc, mbDest;
    MoveBit(uint32_t s, uint32_t d) : mbSrc(Splat(s)), mbDest(Splat(d)) {}
    // d with mbDest cleared, then mbDest set where the source test passes
    V operator()(V s, V d) const {
        const V fails = _mm256_cmpeq_epi32(_mm256_and_si256(s, mbSrc), _mm256_setzero_si256());
        return _mm256_or_si256(_mm256_andnot_si256(mbDest, d), _mm256_andnot_si256(fails, mbDest));
    }
};
struct VMulAdd {
    static constexpr bool kIgnoresDst = true;
    V mul, add;  // 16-bit lanes: factor bytes, and 2 * (a - 128)
    VMulAdd(uint32_t m, uint32_t a)
        : mul(Lo16(Splat(m))),
          add(_mm256_sub_epi16(_mm256_slli_epi16(Lo16(Splat(a)), 1), _mm256_set1_epi16(256))) {}
    // (s * m) >> 7 is 0..508, plus -256..254: within int16; the pack clamps to 0..255.
    V operator()(V s, V) const {
        return Pack(_mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(Lo16(s), mul), 7), add),
                    _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(Hi16(s), mul), 7), add));
    }
};

// --- walkers ---------------------------------------------------------------

// Walks one row in steps of eight pixels: full(x) for whole vectors, part(x,
// lanes) for the pieces before the first 32-byte boundary of the destination
// and after the last whole vector, ahead(x) once per 64-byte line. When the
// buffers share their alignment, as rows of equal pitch do, every
// whole-vector load is then aligned too.
template <class Full, class Part, class Early>
void SpanRow(const uint32_t *d, int32_t width, const Full &full, const Part &part, const Early &ahead) {
    int32_t x = static_cast<int32_t>((0u - static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d) >> 2)) & 7u);
    if (x >= width) {
        part(0, FirstLanes(width));
        return;
    }
    if (x > 0) part(0, FirstLanes(x));
    for (; x + 16 <= width; x += 16) {
        ahead(x);
        full(x);
        full(x + 8);
    }
    if (x + 8 <= width) {
        full(x);
        x += 8;
    }
    if (x < width) part(x, FirstLanes(width - x));
}

// Kernels whose result does not depend on the destination or the source say
// so, and those that only move pixels, which keep up with memory without
// reading ahead in the plain walker.
template <class K>
constexpr bool IgnoresDst = requires { K::kIgnoresDst; };
template <class K>
constexpr bool MovesOnly = requires { K::kMovesOnly; };
template <class K>
constexpr bool IgnoresSrc = requires { K::kIgnoresSrc; };

template <class K>
void Walk(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t srcPitch,
          int32_t dstPitch, const K &k) {
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t *s = Row(src, y, srcPitch);
        uint32_t *d = Row(dst, y, dstPitch);
        SpanRow(
            d, width, [&](int32_t x) { Store8(d + x, k(Load8(s + x), Load8(d + x))); },
            [&](int32_t x, V lanes) {
                StorePart(d + x, lanes, k(LoadPart(s + x, lanes), LoadPart(d + x, lanes)));
            },
            [&](int32_t x) {
                if constexpr (!MovesOnly<K>) {
                    Ahead(s + x);
                    // a destination that is only written gains nothing from being read early
                    if constexpr (!IgnoresDst<K>) Ahead(d + x);
                }
            });
    }
}

// All-ones lanes where the mask test fails.
V Fails(V m, V bits) { return _mm256_cmpeq_epi32(_mm256_and_si256(m, bits), _mm256_setzero_si256()); }

// Eight positions of a masked rule: the rule where the mask selects, the old
// destination elsewhere, so the whole vector can be written back.
template <bool kInvert, class K>
V MaskedStep(const K &k, V s, V d, V m, V bits) {
    const V fails = Fails(m, bits), r = k(s, d);
    return kInvert ? Select(fails, r, d) : Select(fails, d, r);
}

// The first n (< 8) lanes of v, written with plain stores.
void StoreFirst(uint32_t *p, int32_t n, V v) {
    __m128i part = _mm256_castsi256_si128(v);
    if (n & 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p), part);
        part = _mm256_extracti128_si256(v, 1);
        p += 4;
    }
    if (n & 2) {
        _mm_storel_epi64(reinterpret_cast<__m128i *>(p), part);
        part = _mm_srli_si128(part, 8);
        p += 2;
    }
    if (n & 1) *p = static_cast<uint32_t>(_mm_cvtsi128_si32(part));
}

// How far on the early requests of the masked walker go: `reach` pixels
// (256, 1 KiB, for three streams) while rows fill at least half their buffer's pitch, else the same place
// enough rows down to be as far. A fixed distance would mostly land in the
// gaps after short rows of a wide buffer, fetching nothing of use: rows of
// 150 pixels 800 apart took some 45 % longer so.
intptr_t AheadBy(int32_t width, int32_t height, int32_t pitch, int32_t reach) {
    if (height <= 1 || pitch < 2 * static_cast<int64_t>(width)) return reach;
    const int64_t rows = (reach - 1 + static_cast<int64_t>(pitch)) / pitch;
    return static_cast<intptr_t>(rows * pitch);
}

// Regions of up to kSkipPixels (256 KiB a buffer) skip unselected blocks of
// kSkipBlock pixels. On Zen 3 skipping wins up to 256 x 256 pixels, breaks
// even at 400 x 400 and loses at 800 x 600.
constexpr int32_t kSkipBlock = 32;
constexpr int64_t kSkipPixels = 65536;

// Every store is a whole vector of plain stores: masked stores are
// microcoded on some CPUs (a dozen cycles each on Zen 3) and cost several
// times a plain one. A row of eight pixels or more is covered by aligned
// vectors of the destination and two unaligned ones at its ends; those two
// are computed before anything of the row is written and stored last, so the
// pixels they share with the aligned vectors get the same values again.
//
// With kSkip, blocks of kSkipBlock pixels that the mask does not select at
// all are passed over. That pays while the buffers stay in the core's own
// caches, where the loop is bound by cache traffic and instructions. In
// larger regions, streamed from further out, the branch mispredicted at the
// edges of mask runs costs more than it saves, as it stalls the requests in
// flight. (Choosing the addresses without a branch is slower still: every
// load then waits for its mask.)
template <bool kInvert>
bool NoneSelected(const uint32_t *m, V bits) {
    static_assert(kSkipBlock == 32);
    const V m0 = Load8(m), m1 = Load8(m + 8), m2 = Load8(m + 16), m3 = Load8(m + 24);
    if constexpr (kInvert) {
        const V fails = _mm256_or_si256(_mm256_or_si256(Fails(m0, bits), Fails(m1, bits)),
                                        _mm256_or_si256(Fails(m2, bits), Fails(m3, bits)));
        return _mm256_testz_si256(fails, fails);
    } else {
        return _mm256_testz_si256(_mm256_or_si256(_mm256_or_si256(m0, m1), _mm256_or_si256(m2, m3)), bits);
    }
}

template <bool kInvert, bool kSkip, class K>
void WalkMaskedRows(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width,
                    int32_t height, uint32_t maskBits, int32_t srcPitch, int32_t dstPitch,
                    int32_t maskPitch, const K &k) {
    const V bits = Splat(maskBits);
    // The fills read two streams, not three: asked for 512 bytes ahead
    // instead of 1 KiB, the 800 x 600 masked clear went from some 1.6 times
    // the plain one to 1.45 on Zen 3.
    const int32_t reach = IgnoresSrc<K> ? 128 : 256;
    const intptr_t sOn = AheadBy(width, height, srcPitch, reach), mOn = AheadBy(width, height, maskPitch, reach),
                    dOn = AheadBy(width, height, dstPitch, reach);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t *s = Row(src, y, srcPitch);
        uint32_t *d = Row(dst, y, dstPitch);
        const uint32_t *m = Row(mask, y, maskPitch);
        auto step = [&](int32_t x) {
            return MaskedStep<kInvert>(k, Load8(s + x), Load8(d + x), Load8(m + x), bits);
        };
        if (width < 8) {
            const V lanes = FirstLanes(width);
            StoreFirst(d, width,
                       MaskedStep<kInvert>(k, LoadPart(s, lanes), LoadPart(d, lanes), LoadPart(m, lanes), bits));
            continue;
        }
        // the first pixel at a 32-byte boundary of the destination, and the end of the aligned vectors
        const int32_t first =
            static_cast<int32_t>((0u - static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d) >> 2)) & 7u);
        const int32_t end = first + ((width - first) & ~7);
        const V head = step(0), tail = step(width - 8);
        int32_t x = first;
        if constexpr (kSkip) {
            for (; x + kSkipBlock <= end; x += kSkipBlock) {
                Early(m + x + mOn);
                Early(m + x + 16 + mOn);
                if (NoneSelected<kInvert>(m + x, bits)) continue;
                for (int32_t i = x; i < x + kSkipBlock; i += 16) {
                    if constexpr (!IgnoresSrc<K>) Early(s + i + sOn);
                    Early(d + i + dOn);
                    const V r0 = step(i), r1 = step(i + 8);
                    Store8(d + i, r0);
                    Store8(d + i + 8, r1);
                }
            }
        }
        for (; x + 16 <= end; x += 16) {
            // three streams, the destination read too: even a copy needs the early requests here
            if constexpr (!IgnoresSrc<K>) Early(s + x + sOn);
            Early(m + x + mOn);
            Early(d + x + dOn);
            const V r0 = step(x), r1 = step(x + 8);
            Store8(d + x, r0);
            Store8(d + x + 8, r1);
        }
        if (x < end) Store8(d + x, step(x));
        if (first != 0) Store8(d, head);
        if (end != width) Store8(d + width - 8, tail);
    }
}

template <class K>
void WalkMasked(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width,
                int32_t height, uint32_t maskBits, int32_t srcPitch, int32_t dstPitch,
                int32_t maskPitch, int32_t notMask, const K &k) {
    // Rows without gaps in all three buffers are one long row: no row ends to patch up.
    if (srcPitch == width && dstPitch == width && maskPitch == width && height > 1 &&
        static_cast<int64_t>(width) * height <= INT32_MAX) {
        width *= height;
        height = 1;
    }
    const bool skip = static_cast<int64_t>(width) * height <= kSkipPixels;
    if (notMask != 0) {
        if (skip)
            WalkMaskedRows<true, true>(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, k);
        else
            WalkMaskedRows<true, false>(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, k);
    } else {
        if (skip)
            WalkMaskedRows<false, true>(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, k);
        else
            WalkMaskedRows<false, false>(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, k);
    }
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
    static constexpr bool kIgnoresDst = true;
    V operator()(V s, V) const { return _mm256_and_si256(_mm256_srli_epi16(s, 1), _mm256_set1_epi8(0x7F)); }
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
    static constexpr bool kIgnoresSrc = true;
    static constexpr bool kMovesOnly = true;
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

// Lanes count the positions whose test fails (cmpeq gives -1); per-lane
// counts wrap modulo 2^32 and so does their sum, so the total is exact.
int32_t MaskIntersect(const uint32_t *a, const uint32_t *b, int32_t width, int32_t height,
                      int32_t aPitch, int32_t bPitch, uint32_t bits) {
    const V mbits = Splat(bits), zero = _mm256_setzero_si256();
    const V tail = FirstLanes(width & 7);
    V fails0 = zero, fails1 = zero;
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t *pa = Row(a, y, aPitch);
        const uint32_t *pb = Row(b, y, bPitch);
        int32_t x = 0;
        for (; x + 16 <= width; x += 16) {
            const V v0 = _mm256_and_si256(_mm256_and_si256(Load8(pa + x), Load8(pb + x)), mbits);
            const V v1 = _mm256_and_si256(_mm256_and_si256(Load8(pa + x + 8), Load8(pb + x + 8)), mbits);
            fails0 = _mm256_sub_epi32(fails0, _mm256_cmpeq_epi32(v0, zero));
            fails1 = _mm256_sub_epi32(fails1, _mm256_cmpeq_epi32(v1, zero));
        }
        if (x + 8 <= width) {
            const V v = _mm256_and_si256(_mm256_and_si256(Load8(pa + x), Load8(pb + x)), mbits);
            fails0 = _mm256_sub_epi32(fails0, _mm256_cmpeq_epi32(v, zero));
            x += 8;
        }
        if (x < width) {
            // lanes past the tail load as zero and would count as failing
            const V v = _mm256_and_si256(_mm256_and_si256(LoadPart(pa + x, tail), LoadPart(pb + x, tail)), mbits);
            fails1 = _mm256_sub_epi32(fails1, _mm256_and_si256(_mm256_cmpeq_epi32(v, zero), tail));
        }
    }
    const V sum8 = _mm256_add_epi32(fails0, fails1);
    __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(sum8), _mm256_extracti128_si256(sum8, 1));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
    const uint32_t fails = static_cast<uint32_t>(_mm_cvtsi128_si32(sum));
    return static_cast<int32_t>(static_cast<uint32_t>(width) * static_cast<uint32_t>(height) - fails);
}

}  // namespace

namespace vx {

void FillBlendAvx2(Ops &ops) {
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
