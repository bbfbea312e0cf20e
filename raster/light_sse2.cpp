// Bump-mapped lighting, four pixels per step with SSE2.
#include <emmintrin.h>

#include <cstdint>

#include "vx_ops.h"

namespace vx {
namespace {

// Region pointers can start at any pixel, so Load and Store use the unaligned forms; the aligned
// ones fault on an address that is not a multiple of 16.
__m128i Load(const uint32_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
void Store(uint32_t *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }

// Row tails go through a zero-padded copy so the kernels never read past a row.
__m128i LoadTail(const uint32_t *p, int32_t n) {
    // Unused lanes still go through the kernel, so they need defined contents. For the environment
    // kernels a zero pixel still gives byte-sized coordinates, which keeps the extra fetches
    // inside the environment.
    alignas(16) uint32_t t[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < n; ++i) t[i] = p[i];
    return _mm_load_si128(reinterpret_cast<const __m128i *>(t));
}

// Copies back just the first n lanes, so whatever lies between the end of the row and the start of
// the next one keeps its value.
void StoreTail(uint32_t *p, __m128i v, int32_t n) {
    alignas(16) uint32_t t[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(t), v);
    for (int32_t i = 0; i < n; ++i) p[i] = t[i];
}

// All-ones in the lanes the operation writes.
struct MaskTest {
    // flip turns "no wanted bit set" into the selection. With notMask 0 it is all ones and inverts
    // the comparison, otherwise it is zero and leaves it alone. For m = 5, bits = 4 the AND is 4,
    // fails is 0, and the lane is selected exactly when notMask is 0. With maskBits 0 each lane
    // fails, so notMask alone decides.
    __m128i bits, flip;
    MaskTest(uint32_t maskBits, int32_t notMask)
        : bits(_mm_set1_epi32(static_cast<int32_t>(maskBits))),
          flip(notMask != 0 ? _mm_setzero_si128() : _mm_set1_epi32(-1)) {}
    __m128i operator()(__m128i m) const {
        __m128i fails = _mm_cmpeq_epi32(_mm_and_si128(m, bits), _mm_setzero_si128());
        return _mm_xor_si128(fails, flip);
    }
};

// Takes a where sel is ones and b where it is zeros. sel must be all ones or all zeros per lane,
// as the compare instructions produce; a partial mask would mix bits of both pixels.
__m128i Select(__m128i sel, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(sel, a), _mm_andnot_si128(sel, b));
}

// A kernel turns four source pixels into four results; Run and Skip both
// move it on by four columns, Row(y) starts row y.
template <class K>
void Walk(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t srcPitch,
          int32_t dstPitch, K k) {
    for (int32_t y = 0; y < height; ++y, src += srcPitch, dst += dstPitch) {
        // Resets the kernel's column state, so it has to come before the first Run of the row. The
        // kernel is held by value, which keeps that state private to this call.
        k.Row(y);
        int32_t x = 0;
        // Four source pixels are loaded before four are stored, so src and dst may be the same
        // region. A width of 10 takes two full steps here and leaves two pixels for the tail.
        for (; x + 4 <= width; x += 4) Store(dst + x, k.Run(Load(src + x)));
        if (x < width) StoreTail(dst + x, k.Run(LoadTail(src + x, width - x)), width - x);
    }
}

// Walks like Walk but keeps dst wherever the test does not select. The kernel must see each group
// of four columns through either Run or Skip, otherwise its position drifts away from x.
template <class K>
void WalkMasked(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width,
                int32_t height, int32_t srcPitch, int32_t dstPitch, int32_t maskPitch,
                MaskTest test, K k) {
    for (int32_t y = 0; y < height; ++y, src += srcPitch, dst += dstPitch, mask += maskPitch) {
        k.Row(y);
        int32_t x = 0;
        for (; x + 4 <= width; x += 4) {
            __m128i sel = test(Load(mask + x));
            // No selected lane means neither src nor dst is touched for this group, which saves
            // the kernel's work on large masked-out areas.
            if (_mm_movemask_epi8(sel) == 0) {
                k.Skip();
                continue;
            }
            // Unselected pixels are written back with the value just read. Another thread changing
            // one of them in between would lose its write, even though the mask excludes that
            // pixel here.
            Store(dst + x, Select(sel, k.Run(Load(src + x)), Load(dst + x)));
        }
        if (x < width) {
            int32_t n = width - x;
            // The padded mask lanes are zero, so with notMask set they count as selected. That
            // does no harm, because StoreTail drops lanes n and up.
            __m128i sel = test(LoadTail(mask + x, n));
            StoreTail(dst + x, Select(sel, k.Run(LoadTail(src + x, n)), LoadTail(dst + x, n)), n);
        }
    }
}

// Biased normal bytes XOR 0x80 are the signed components.
__m128i FlipXyz() { return _mm_set1_epi32(0x00808080); }

// ---- directional light ----

struct Directional {
    __m128i light;  // lb, lg, lr, la as 16-bit lanes, twice

    // Expands the light colour to words in the same b, g, r, a order as the pixels, so that madd
    // pairs matching channels. The three colours lose their 128 bias while alpha stays 0..255.
    explicit Directional(uint32_t l) {
        __m128i bias = _mm_set_epi16(0, 128, 128, 128, 0, 128, 128, 128);
        __m128i w = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int32_t>(l)), _mm_setzero_si128());
        light = _mm_sub_epi16(w, bias);
    }
    // This kernel keeps no position, since the result depends on the pixel and the light alone;
    // Row and Skip exist for the walkers.
    void Row(int32_t) {}
    void Skip() {}
    // Computes one intensity per pixel and copies it into all four bytes, alpha included. Pixel
    // 0xFF8080FF under light 0x008080FF has just the blue product left: 127 * 127 = 16129, shifted
    // by 6 is 252, so the result is 0xFCFCFCFC.
    __m128i Run(__m128i p) const {
        const __m128i bias = _mm_set_epi16(0, 128, 128, 128, 0, 128, 128, 128);
        __m128i lo = _mm_sub_epi16(_mm_unpacklo_epi8(p, _mm_setzero_si128()), bias);
        __m128i hi = _mm_sub_epi16(_mm_unpackhi_epi8(p, _mm_setzero_si128()), bias);
        // (d0, d1) per pixel; alpha is unbiased but 255 still fits a signed word.
        __m128i dlo = _mm_srai_epi32(_mm_madd_epi16(lo, light), 6);
        __m128i dhi = _mm_srai_epi32(_mm_madd_epi16(hi, light), 6);
        // The shifted halves stay within about 1300 in size, so packing to words loses nothing.
        // The multiply-add by ones then sums the two halves of each pixel.
        __m128i v = _mm_madd_epi16(_mm_packs_epi32(dlo, dhi), _mm_set1_epi16(1));
        // The unsigned pack does the clamping: negative sums become 0 and sums over 255 become
        // 255.
        __m128i b = _mm_packus_epi16(_mm_packs_epi32(v, v), v);
        // Doubling bytes and then words spreads each intensity over its whole pixel.
        b = _mm_unpacklo_epi8(b, b);
        return _mm_unpacklo_epi16(b, b);
    }
};

void Dpbm(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, uint32_t light,
          int32_t srcPitch, int32_t dstPitch) {
    Walk(src, dst, width, height, srcPitch, dstPitch, Directional(light));
}

void MaskDpbm(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width,
              int32_t height, uint32_t light, uint32_t maskBits, int32_t srcPitch,
              int32_t dstPitch, int32_t maskPitch, int32_t notMask) {
    WalkMasked(src, dst, mask, width, height, srcPitch, dstPitch, maskPitch,
               MaskTest(maskBits, notMask), Directional(light));
}

// ---- point light ----

// I into blue, green and red, 0 into alpha; I = clamp(dot >> 19, 0, 255).
__m128i Grey3(__m128i dot) {
    // The arithmetic shift keeps negative dots negative, so the unsigned pack turns them into 0
    // instead of a bright value. A dot of 52428800 gives 100, hence pixel 0x00646464.
    __m128i v = _mm_srai_epi32(dot, 19);
    __m128i b = _mm_packus_epi16(_mm_packs_epi32(v, v), v);
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(b, b), _mm_unpacklo_epi8(b, _mm_setzero_si128()));
}

// SSE2 has no 32-bit low multiply, so lanes 0, 2 and lanes 1, 3 are multiplied separately and
// their low halves interleaved back into order. The low 32 bits are the same for signed and
// unsigned operands, so negative values work too.
__m128i MulLo(__m128i a, __m128i b) {
    __m128i even = _mm_mul_epu32(a, b);
    __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// Subtracts as unsigned because signed overflow is undefined in C++, while the unsigned difference
// wraps.
int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
// Negating as unsigned also covers INT32_MIN, which gives 0x80000000.
uint32_t AbsU(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

// Shared set-up: the columns' dx and den = dx^2 + dy^2 + m^2 (32-bit, wrapping).
struct PointBase {
    // dx0 and dy0 are the offsets to the light from the region's first pixel, so dx is zero at
    // column dx0 and dy is zero at row dy0.
    int32_t dx0, dy0, lz, num, dy = 0;
    uint32_t m;
    __m128i dx, den;

    PointBase(int32_t dx0_, int32_t dy0_, int32_t lz_, int32_t k)
        : dx0(dx0_), dy0(dy0_), lz(lz_), m(AbsU(lz_)) {
        // Set in the body because num is declared before m; in the initialiser list it would be
        // computed from an unset m.
        num = static_cast<int32_t>(m * static_cast<uint32_t>(k));
    }
    // Rebuilds dx and den from dx0 and y, so nothing carries over from the previous row. Lanes 0
    // to 3 hold dx0 down to dx0 - 3, because dx shrinks as the column grows.
    void Row(int32_t y) {
        dy = WrapSub(dy0, y);
        uint32_t c = static_cast<uint32_t>(dy) * static_cast<uint32_t>(dy) + m * m;
        dx = _mm_sub_epi32(_mm_set1_epi32(dx0), _mm_set_epi32(3, 2, 1, 0));
        den = _mm_add_epi32(MulLo(dx, dx), _mm_set1_epi32(static_cast<int32_t>(c)));
    }
    // den(dx - 4) = den(dx) - 8 dx + 16
    void Advance() {
        // den needs the old dx, so it is updated first. With dx = 10 the square goes from 100 to
        // 100 - 80 + 16 = 36, which is 6 squared.
        den = _mm_add_epi32(_mm_sub_epi32(den, _mm_slli_epi32(dx, 3)), _mm_set1_epi32(16));
        dx = _mm_sub_epi32(dx, _mm_set1_epi32(4));
    }
    // q = num / den truncated. Both operands are 32-bit, so the rounded double
    // quotient truncates to the exact integer one (INT32_MIN / -1 gives the
    // wrapped INT32_MIN like the definition).
    __m128i Quotient() const {
        __m128d n = _mm_set1_pd(num);
        __m128i lo = _mm_cvttpd_epi32(_mm_div_pd(n, _mm_cvtepi32_pd(den)));
        // The conversion reads just the two low lanes, so the shuffle brings lanes 2 and 3 down
        // for the second division.
        __m128i hi = _mm_cvttpd_epi32(
            _mm_div_pd(n, _mm_cvtepi32_pd(_mm_shuffle_epi32(den, _MM_SHUFFLE(1, 0, 3, 2)))));
        return _mm_unpacklo_epi64(lo, hi);
    }
};

// The usual case: |k| < 2^21, coordinates in 16 bits and no overflow (checked
// per call by PointFastOk). Then |dx q| <= |k| / 2 never reaches the clamp, so
// the dot product is q (Nx dx + Ny dy + Nz lz), taken mod 2^32 like the
// definition, with the inner sum from 16-bit multiply-adds.
struct PointFast : PointBase {
    __m128i zdx, ydy;  // words (lz, dx) and (dy, 0) per lane

    using PointBase::PointBase;
    void Row(int32_t y) {
        PointBase::Row(y);
        // Needs dx and lz to fit 16 bits, which PointFastOk guarantees for the columns of the
        // region.
        zdx = _mm_or_si128(_mm_slli_epi32(dx, 16), _mm_set1_epi32(lz & 0xFFFF));
        // The zero upper word cancels the alpha word that sits beside Ny in Run.
        ydy = _mm_set1_epi32(dy & 0xFFFF);
    }
    void Skip() {
        Advance();
        // Lowers the dx word by 4. The low 16 bits of the addend are zero, so the lz word is left
        // untouched.
        zdx = _mm_add_epi32(zdx, _mm_set1_epi32(-4 * 65536));
    }
    // With dx = dy = 0, lz = 100 and k = 1048576, q is 104857600 / 10000 = 10485. A pixel with
    // blue 255 and red and green 128 has s = 127 * 100 = 12700, the dot is 133159500, and the
    // shift by 19 gives 253.
    __m128i Run(__m128i p) {
        __m128i q = Quotient();
        __m128i n = _mm_xor_si128(p, FlipXyz());
        __m128i zx = _mm_srai_epi16(_mm_slli_epi16(n, 8), 8);  // words Nz, Nx
        __m128i y_ = _mm_srai_epi16(n, 8);                      // words Ny, (alpha)
        __m128i s = _mm_add_epi32(_mm_madd_epi16(zx, zdx), _mm_madd_epi16(y_, ydy));
        __m128i out = Grey3(MulLo(q, s));
        // Moves on only after den, zdx and ydy have been used for these four columns.
        Skip();
        return out;
    }
};

// |dx| and |dy| peak at one end of their range, so testing the first and last column and row
// covers the region: dx0 = 10 with width 100 ends at -89, so ax is 89. The limit on k keeps |k| /
// 2 below the clamp, the product limit keeps num from wrapping, and m >= 1 keeps den above zero.
// The sums are 64-bit so the test itself cannot overflow.
bool PointFastOk(int32_t width, int32_t height, int32_t dx0, int32_t dy0, int32_t lz, int32_t k) {
    int64_t dxFar = static_cast<int64_t>(dx0) - width + 1, dyFar = static_cast<int64_t>(dy0) - height + 1;
    int64_t ax = Abs64(dx0) > Abs64(dxFar) ? Abs64(dx0) : Abs64(dxFar);
    int64_t ay = Abs64(dy0) > Abs64(dyFar) ? Abs64(dy0) : Abs64(dyFar);
    int64_t m = Abs64(lz), ak = Abs64(k);
    return m >= 1 && m <= 32767 && ak < 2097152 && m * ak < 2147483648 && ax <= 32767 &&
           ay <= 32767 && ax * ax + ay * ay + m * m < 2147483648;
}

// Everything else, exactly as the definition: products wrap at 32 bits.
struct PointClamped : PointBase {
    using PointBase::PointBase;
    void Skip() { Advance(); }
    // Limits each lane to -1048576..1048575 with compares and selects, as SSE2 has no 32-bit
    // signed min or max.
    static __m128i Clamp(__m128i v) {
        __m128i lo = _mm_set1_epi32(-1048576), hi = _mm_set1_epi32(1048575);
        v = Select(_mm_cmpgt_epi32(v, hi), hi, v);
        return Select(_mm_cmpgt_epi32(lo, v), lo, v);
    }
    __m128i Run(__m128i p) {
        // den is zero for a pixel right at the light when lz is 0, and can also wrap to zero. The
        // double division then converts to 0x80000000, so those lanes are cleared.
        __m128i q = _mm_andnot_si128(_mm_cmpeq_epi32(den, _mm_setzero_si128()), Quotient());  // x / 0 = 0
        __m128i x = Clamp(MulLo(dx, q));
        __m128i y = Clamp(MulLo(_mm_set1_epi32(dy), q));
        // Unlike x and y, the z product is not clamped.
        __m128i z = MulLo(_mm_set1_epi32(lz), q);
        __m128i n = _mm_xor_si128(p, FlipXyz());
        // Shifting a byte to the top and back down sign-extends it; red, green and blue give nx,
        // ny and nz.
        __m128i nx = _mm_srai_epi32(_mm_slli_epi32(n, 8), 24);
        __m128i ny = _mm_srai_epi32(_mm_slli_epi32(n, 16), 24);
        __m128i nz = _mm_srai_epi32(_mm_slli_epi32(n, 24), 24);
        __m128i dot = _mm_add_epi32(_mm_add_epi32(MulLo(nx, x), MulLo(ny, y)), MulLo(nz, z));
        Skip();
        return Grey3(dot);
    }
};

void DpbmPoint(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height,
               int32_t srcPitch, int32_t dstPitch, int32_t dx0, int32_t dy0, int32_t lz,
               int32_t k) {
    // The choice is made once per call for the whole region, so the loops carry no per-pixel test.
    if (PointFastOk(width, height, dx0, dy0, lz, k))
        Walk(src, dst, width, height, srcPitch, dstPitch, PointFast(dx0, dy0, lz, k));
    else
        Walk(src, dst, width, height, srcPitch, dstPitch, PointClamped(dx0, dy0, lz, k));
}

void MaskDpbmPoint(const uint32_t *src, uint32_t *dst, const uint32_t *mask, uint32_t maskBits,
                   int32_t width, int32_t height, int32_t srcPitch, int32_t dstPitch,
                   int32_t maskPitch, int32_t dx0, int32_t dy0, int32_t lz, int32_t k,
                   int32_t notMask) {
    MaskTest test(maskBits, notMask);
    if (PointFastOk(width, height, dx0, dy0, lz, k))
        WalkMasked(src, dst, mask, width, height, srcPitch, dstPitch, maskPitch, test,
                   PointFast(dx0, dy0, lz, k));
    else
        WalkMasked(src, dst, mask, width, height, srcPitch, dstPitch, maskPitch, test,
                   PointClamped(dx0, dy0, lz, k));
}

// ---- environment lookups ----

// Index of the environment pixel for bytes u and v (lanes of 0..255), by
// 16-bit multiply-adds: needs envW, envH < 2^15.
struct EnvIndex {
    // Both sizes sit in the low word of a lane with a zero high word, so the multiply-add acts as
    // a plain 16-bit product.
    __m128i w, h;
    EnvIndex(int32_t envW, int32_t envH) : w(_mm_set1_epi32(envW)), h(_mm_set1_epi32(envH)) {}
    __m128i operator()(__m128i u, __m128i v) const {
        // Scales a byte to the environment's size: v = 128 with envH 64 gives row 32, u = 64 with
        // envW 256 gives column 64, and the index is 32 * 256 + 64 = 8256. A byte is below 256, so
        // row stays under envH and col under envW.
        __m128i row = _mm_srli_epi32(_mm_madd_epi16(v, h), 8);
        __m128i col = _mm_srli_epi32(_mm_madd_epi16(u, w), 8);
        return _mm_add_epi32(_mm_madd_epi16(row, w), col);
    }
};

// SSE2 has no gather, so the indices are spilled and read one by one. _mm_set_epi32 takes the
// highest lane first, hence the reversed order.
__m128i Fetch(const uint32_t *env, __m128i index) {
    alignas(16) uint32_t i[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(i), index);
    return _mm_set_epi32(static_cast<int32_t>(env[i[3]]), static_cast<int32_t>(env[i[2]]),
                         static_cast<int32_t>(env[i[1]]), static_cast<int32_t>(env[i[0]]));
}

bool EnvFastOk(int32_t envW, int32_t envH) {
    // The words are signed, so 32768 would already turn negative in the multiply-add.
    return envW > 0 && envH > 0 && envW < 32768 && envH < 32768;
}

struct EnvLookup {
    const uint32_t *env;
    EnvIndex index;
    EnvLookup(const uint32_t *e, int32_t envW, int32_t envH) : env(e), index(envW, envH) {}
    void Row(int32_t) {}
    void Skip() {}
    __m128i Run(__m128i p) const {
        __m128i byte = _mm_set1_epi32(255);
        // Red selects the column and green the row; blue and alpha have no effect.
        __m128i u = _mm_and_si128(_mm_srli_epi32(p, 16), byte);
        __m128i v = _mm_and_si128(_mm_srli_epi32(p, 8), byte);
        return Fetch(env, index(u, v));
    }
};

// The accumulators carry a bias of 2^23 so that (acc >> 16) already holds the
// -128 (mod 256) of the rule.
struct EnvLookupEx {
    const uint32_t *env;
    EnvIndex index;
    uint32_t xs, ys, col0, row0;
    __m128i col, colStep, rowTerm;

    EnvLookupEx(const uint32_t *e, int32_t envW, int32_t envH, int32_t dstPitch, int32_t dstH,
                int32_t x0, int32_t y0)
        : env(e), index(envW, envH) {
        // A 16.16 step that spreads the 256 coordinate values over dstPitch pixels, and likewise
        // over dstH rows. The zero checks avoid a division by zero and leave that axis without
        // movement.
        xs = dstPitch == 0 ? 0 : static_cast<uint32_t>(16777216 / dstPitch);
        ys = dstH == 0 ? 0 : static_cast<uint32_t>(16777216 / dstH);
        // Adding 128 equals subtracting 128 modulo 256. With dstPitch 256 and x0 = 0, column 10
        // holds 138 in its upper half; a red of 128 makes 266, which masks to 10.
        col0 = xs * static_cast<uint32_t>(x0) + 0x800000u;
        row0 = ys * static_cast<uint32_t>(y0) + 0x800000u;
        colStep = _mm_set1_epi32(static_cast<int32_t>(xs * 4));
    }
    void Row(int32_t y) {
        uint32_t c = col0;
        col = _mm_set_epi32(static_cast<int32_t>(c + 3 * xs), static_cast<int32_t>(c + 2 * xs),
                            static_cast<int32_t>(c + xs), static_cast<int32_t>(c));
        rowTerm = _mm_set1_epi32(static_cast<int32_t>((row0 + ys * static_cast<uint32_t>(y)) >> 16));
    }
    void Skip() { col = _mm_add_epi32(col, colStep); }
    __m128i Run(__m128i p) {
        __m128i byte = _mm_set1_epi32(255);
        // The mask comes after the sum, so coordinates wrap around the environment and the alpha
        // bits still above red are dropped.
        __m128i u = _mm_and_si128(_mm_add_epi32(_mm_srli_epi32(p, 16), _mm_srli_epi32(col, 16)), byte);
        __m128i v = _mm_and_si128(_mm_add_epi32(_mm_srli_epi32(p, 8), rowTerm), byte);
        Skip();
        return Fetch(env, index(u, v));
    }
};

// Rows and columns for environments too big for the 16-bit index.
const uint32_t *EnvAt(const uint32_t *env, uint32_t u, uint32_t v, int32_t envW, int32_t envH) {
    // 64-bit products keep large environments from overflowing, both here and in row * envW.
    int64_t row = (static_cast<int64_t>(v) * envH) >> 8;
    int64_t col = (static_cast<int64_t>(u) * envW) >> 8;
    return env + row * envW + col;
}

struct EnvLookupWide {
    const uint32_t *env;
    int32_t w, h;
    void Row(int32_t) {}
    void Skip() {}
    __m128i Run(__m128i p) const {
        alignas(16) uint32_t t[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(t), p);
        // Replaces each pixel in place, so its two coordinates are taken before it is overwritten.
        for (uint32_t &px : t) px = *EnvAt(env, (px >> 16) & 255, (px >> 8) & 255, w, h);
        return _mm_load_si128(reinterpret_cast<const __m128i *>(t));
    }
};

struct EnvLookupExWide {
    const uint32_t *env;
    int32_t w, h;
    uint32_t xs, ys, col0, row0, colAcc = 0, rowAcc = 0;

    EnvLookupExWide(const uint32_t *e, int32_t envW, int32_t envH, int32_t dstPitch, int32_t dstH,
                    int32_t x0, int32_t y0)
        : env(e), w(envW), h(envH) {
        xs = dstPitch == 0 ? 0 : static_cast<uint32_t>(16777216 / dstPitch);
        ys = dstH == 0 ? 0 : static_cast<uint32_t>(16777216 / dstH);
        // Holds no bias, unlike EnvLookupEx; Run subtracts the 128 itself, and the results agree
        // modulo 256.
        col0 = xs * static_cast<uint32_t>(x0);
        row0 = ys * static_cast<uint32_t>(y0);
    }
    void Row(int32_t y) {
        colAcc = col0;
        rowAcc = row0 + ys * static_cast<uint32_t>(y);
    }
    void Skip() { colAcc += 4 * xs; }
    __m128i Run(__m128i p) {
        alignas(16) uint32_t t[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(t), p);
        for (int i = 0; i < 4; ++i) {
            // Unsigned arithmetic, so a sum below 128 wraps and the mask still gives the right
            // byte.
            uint32_t u = (((t[i] >> 16) & 255) + ((colAcc + i * xs) >> 16) - 128) & 255;
            uint32_t v = (((t[i] >> 8) & 255) + (rowAcc >> 16) - 128) & 255;
            t[i] = *EnvAt(env, u, v, w, h);
        }
        // Has to follow the loop, which derives its four columns from colAcc.
        Skip();
        return _mm_load_si128(reinterpret_cast<const __m128i *>(t));
    }
};

void Ebm(const uint32_t *bump, uint32_t *dst, const uint32_t *env, int32_t width, int32_t height,
         int32_t bumpPitch, int32_t dstPitch, int32_t envW, int32_t envH) {
    if (EnvFastOk(envW, envH))
        Walk(bump, dst, width, height, bumpPitch, dstPitch, EnvLookup(env, envW, envH));
    else
        Walk(bump, dst, width, height, bumpPitch, dstPitch, EnvLookupWide{env, envW, envH});
}

void MaskEbm(const uint32_t *bump, uint32_t *dst, const uint32_t *mask, const uint32_t *env,
             uint32_t maskBits, int32_t width, int32_t height, int32_t bumpPitch,
             int32_t dstPitch, int32_t maskPitch, int32_t envW, int32_t envH, int32_t notMask) {
    MaskTest test(maskBits, notMask);
    if (EnvFastOk(envW, envH))
        WalkMasked(bump, dst, mask, width, height, bumpPitch, dstPitch, maskPitch, test,
                   EnvLookup(env, envW, envH));
    else
        WalkMasked(bump, dst, mask, width, height, bumpPitch, dstPitch, maskPitch, test,
                   EnvLookupWide{env, envW, envH});
}

void EbmEx(const uint32_t *bump, uint32_t *dst, const uint32_t *env, int32_t width,
           int32_t height, int32_t bumpPitch, int32_t dstPitch, int32_t envW, int32_t envH,
           int32_t x0, int32_t y0, int32_t dstH) {
    // dstPitch serves twice in this call: it steps the walker from row to row and sets the
    // kernel's horizontal coordinate step.
    if (EnvFastOk(envW, envH))
        Walk(bump, dst, width, height, bumpPitch, dstPitch,
             EnvLookupEx(env, envW, envH, dstPitch, dstH, x0, y0));
    else
        Walk(bump, dst, width, height, bumpPitch, dstPitch,
             EnvLookupExWide(env, envW, envH, dstPitch, dstH, x0, y0));
}

void MaskEbmEx(const uint32_t *bump, uint32_t *dst, const uint32_t *mask, const uint32_t *env,
               uint32_t maskBits, int32_t width, int32_t height, int32_t bumpPitch,
               int32_t dstPitch, int32_t maskPitch, int32_t envW, int32_t envH, int32_t notMask,
               int32_t x0, int32_t y0, int32_t dstH) {
    MaskTest test(maskBits, notMask);
    if (EnvFastOk(envW, envH))
        WalkMasked(bump, dst, mask, width, height, bumpPitch, dstPitch, maskPitch, test,
                   EnvLookupEx(env, envW, envH, dstPitch, dstH, x0, y0));
    else
        WalkMasked(bump, dst, mask, width, height, bumpPitch, dstPitch, maskPitch, test,
                   EnvLookupExWide(env, envW, envH, dstPitch, dstH, x0, y0));
}

}  // namespace

// Fills the eight lighting entries and leaves the rest of ops as it was, so it can be combined
// with other fill functions.
void FillLightSse2(Ops &ops) {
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
