// Bump-mapped lighting, eight pixels per step with AVX2.
#include <immintrin.h>

#include <cstdint>

#include "vx_ops.h"

namespace vx {
namespace {

// Unaligned forms are used because neither the row starts nor x guarantee a 32-byte boundary,
// where the aligned ones would fault.
__m256i Load(const uint32_t *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
void Store(uint32_t *p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v); }

// Row tails: masked loads read nothing past the row (and give 0 there).
__m256i TailMask(int32_t n) {
    // Lane i is all ones where i < n: n = 3 selects lanes 0, 1 and 2. For n = 0 no lane is set,
    // but then the walks have no tail to process.
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}
__m256i LoadTail(const uint32_t *p, __m256i tail) {
    return _mm256_maskload_epi32(reinterpret_cast<const int *>(p), tail);
}
// Lanes outside the tail keep their old memory, so pixels between the end of the row and the pitch
// are not touched.
void StoreTail(uint32_t *p, __m256i tail, __m256i v) {
    _mm256_maskstore_epi32(reinterpret_cast<int *>(p), tail, v);
}

// The line 1 KiB ahead, for walks that run at memory speed.
void Ahead(const uint32_t *p) { _mm_prefetch(reinterpret_cast<const char *>(p + 256), _MM_HINT_T0); }

// All-ones in the lanes the operation writes.
struct MaskTest {
    // flip holds the sense of the test. With notMask 0 it is all ones and lanes sharing a bit with
    // bits pass; otherwise it is zero and lanes sharing none pass.
    __m256i bits, flip;
    MaskTest(uint32_t maskBits, int32_t notMask)
        : bits(_mm256_set1_epi32(static_cast<int32_t>(maskBits))),
          flip(notMask != 0 ? _mm256_setzero_si256() : _mm256_set1_epi32(-1)) {}
    __m256i operator()(__m256i m) const {
        // One shared bit is enough. With bits = 6 and notMask = 0, mask pixel 2 leaves 2, so fails
        // is 0 and the xor selects the lane; pixel 8 leaves 0, so fails is all ones and the xor
        // clears it.
        __m256i fails = _mm256_cmpeq_epi32(_mm256_and_si256(m, bits), _mm256_setzero_si256());
        return _mm256_xor_si256(fails, flip);
    }
};

// A kernel turns eight source pixels into eight results; Run and Skip both
// move it on by eight columns, Row(y) starts row y. Masked walks skip blocks
// with nothing to write, except for kCheap kernels, where computing every
// block beats the branch on mixed masks; their masked store spares reading
// the destination, and the two input streams are fetched ahead.
template <class K>
void Walk(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t srcPitch,
          int32_t dstPitch, K k) {
    // The tail depends on width alone, so one mask serves all rows. Pitches count pixels, not
    // bytes, since they are added to uint32_t pointers.
    __m256i tail = TailMask(width & 7);
    for (int32_t y = 0; y < height; ++y, src += srcPitch, dst += dstPitch) {
        // Row must come before the first Run of a row: kernels with per-column state rebuild it
        // here, which also undoes the full eight columns that a shorter tail moved them on.
        k.Row(y);
        int32_t x = 0;
        for (; x + 8 <= width; x += 8) Store(dst + x, k.Run(Load(src + x)));
        // The kernel still computes eight lanes; those past the row see a source of 0 and the
        // masked store drops them. A width of 19 takes two full blocks and a tail of 3.
        if (x < width) StoreTail(dst + x, tail, k.Run(LoadTail(src + x, tail)));
    }
}

// The mask has its own pitch and moves in step with src and dst. The kernel is taken by value, so
// its running columns belong to this one walk.
template <class K>
void WalkMasked(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width,
                int32_t height, int32_t srcPitch, int32_t dstPitch, int32_t maskPitch,
                MaskTest test, K k) {
    __m256i tail = TailMask(width & 7);
    for (int32_t y = 0; y < height; ++y, src += srcPitch, dst += dstPitch, mask += maskPitch) {
        k.Row(y);
        int32_t x = 0;
        for (; x + 8 <= width; x += 8) {
            __m256i sel = test(Load(mask + x));
            if constexpr (K::kCheap) {
                // A prefetch is a hint and raises no fault, so near the end of the picture the
                // address may lie past the buffer.
                Ahead(src + x);
                Ahead(mask + x);
                _mm256_maskstore_epi32(reinterpret_cast<int *>(dst + x), sel, k.Run(Load(src + x)));
            } else if (_mm256_testz_si256(sel, sel)) {
                // An empty block must still move the kernel on, or the later blocks of the row
                // would be computed for columns eight too early.
                k.Skip();
            } else {
                _mm256_maskstore_epi32(reinterpret_cast<int *>(dst + x), sel, k.Run(Load(src + x)));
            }
        }
        if (x < width) {
            // The and with tail matters when notMask is set: lanes past the row load as 0, share
            // no bit and pass the inverted test, so without it pixels beyond width would be
            // written.
            __m256i sel = _mm256_and_si256(test(LoadTail(mask + x, tail)), tail);
            _mm256_maskstore_epi32(reinterpret_cast<int *>(dst + x), sel, k.Run(LoadTail(src + x, tail)));
        }
    }
}

// ---- directional light ----

struct Directional {
    static constexpr bool kCheap = true;
    __m256i light;  // lb, lg, lr, la as 16-bit lanes, per pixel

    // set_epi16 lists words from the highest down, so the 0 falls on alpha and the 128s on red,
    // green and blue.
    static __m256i Bias() {
        return _mm256_set_epi16(0, 128, 128, 128, 0, 128, 128, 128, 0, 128, 128, 128, 0, 128, 128, 128);
    }
    explicit Directional(uint32_t l) {
        // Each 128-bit half gets the light twice in the word order b, g, r, a, the same order Run
        // unpacks source pixels into, so madd pairs matching components.
        __m256i w = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int32_t>(l)), _mm256_setzero_si256());
        light = _mm256_sub_epi16(w, Bias());
    }
    void Row(int32_t) {}
    void Skip() {}
    __m256i Run(__m256i p) const {
        __m256i zero = _mm256_setzero_si256();
        // pixels 0,1 | 4,5 and 2,3 | 6,7
        __m256i lo = _mm256_sub_epi16(_mm256_unpacklo_epi8(p, zero), Bias());
        __m256i hi = _mm256_sub_epi16(_mm256_unpackhi_epi8(p, zero), Bias());
        // (d0, d1) per pixel; alpha is unbiased but 255 still fits a signed word.
        __m256i dlo = _mm256_srai_epi32(_mm256_madd_epi16(lo, light), 6);
        // Both shifts come before the sum, as in the scalar DirectionalPixel: halves of -1 and 65
        // give -1 + 1 = 0, while their sum 64 would give 1.
        __m256i dhi = _mm256_srai_epi32(_mm256_madd_epi16(hi, light), 6);
        // The pack puts the pixels back in order.
        __m256i v = _mm256_madd_epi16(_mm256_packs_epi32(dlo, dhi), _mm256_set1_epi16(1));
        // The shifted halves lie within -508..1272, so the pack to 16 bits did not saturate and
        // this clamp is the first limit applied.
        v = _mm256_min_epi32(_mm256_max_epi32(v, zero), _mm256_set1_epi32(255));
        // Copies the low byte of each lane to all four channels, alpha included. Source and light
        // both 0x008080FF give 127 * 127 = 16129, >> 6 = 252, so the result is 0xFCFCFCFC.
        return _mm256_shuffle_epi8(v, _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12,
                                                       0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12));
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
__m256i Grey3(__m256i dot) {
    // The shift is arithmetic, so a negative dot stays negative and clamps to 0. A dot of
    // 104857600 gives 200 and the pixel 0x00C8C8C8.
    __m256i v = _mm256_srai_epi32(dot, 19);
    v = _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(255));
    // A shuffle index with its top bit set writes 0, which is how alpha is cleared.
    const char z = -128;
    return _mm256_shuffle_epi8(v, _mm256_setr_epi8(0, 0, 0, z, 4, 4, 4, z, 8, 8, 8, z, 12, 12, 12, z,
                                                   0, 0, 0, z, 4, 4, 4, z, 8, 8, 8, z, 12, 12, 12, z));
}

// Subtracting as unsigned makes overflow wrap instead of being undefined.
int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
// Negating as unsigned also covers INT32_MIN, which gives 2147483648.
uint32_t AbsU(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }
int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

// Shared set-up: the columns' dx and den = dx^2 + dy^2 + m^2 (32-bit, wrapping).
struct PointBase {
    // dx0 and dy0 are the offsets at column 0 and row 0, and fall by 1 per pixel. lz keeps its
    // sign for the dot product, while m is its magnitude.
    int32_t dx0, dy0, lz, num, dy = 0;
    uint32_t m;
    __m256i dx, den;

    PointBase(int32_t dx0_, int32_t dy0_, int32_t lz_, int32_t k)
        : dx0(dx0_), dy0(dy0_), lz(lz_), m(AbsU(lz_)) {
        num = static_cast<int32_t>(m * static_cast<uint32_t>(k));
    }
    void Row(int32_t y) {
        dy = WrapSub(dy0, y);
        // dy and m are constant along a row, so only dx^2 changes from lane to lane.
        uint32_t c = static_cast<uint32_t>(dy) * static_cast<uint32_t>(dy) + m * m;
        dx = _mm256_sub_epi32(_mm256_set1_epi32(dx0), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        den = _mm256_add_epi32(_mm256_mullo_epi32(dx, dx), _mm256_set1_epi32(static_cast<int32_t>(c)));
    }
    // den(dx - 8) = den(dx) - 16 dx + 64
    void Advance() {
        // den must be stepped before dx, because the formula needs the old dx. For dx = 10 the
        // dx^2 part goes 100 - 160 + 64 = 4, which is 2^2.
        den = _mm256_add_epi32(_mm256_sub_epi32(den, _mm256_slli_epi32(dx, 4)), _mm256_set1_epi32(64));
        dx = _mm256_sub_epi32(dx, _mm256_set1_epi32(8));
    }
};

// The usual case: |k| < 2^21, coordinates in 16 bits and no overflow (checked
// per call by PointFastOk). Then |q| <= |k| / m < 2^21, so a float quotient is
// within 1 of the exact one and one remainder test fixes it; and |dx q| <= |k| / 2
// never reaches the clamp, so the dot product is q (Nx dx + Ny dy + Nz lz).
struct PointFast : PointBase {
    static constexpr bool kCheap = false;
    __m256i zdx, ydy;  // words (lz, dx) and (dy, 0) per lane
    __m256i numAbs, sign;
    __m256 numF;

    PointFast(int32_t dx0_, int32_t dy0_, int32_t lz_, int32_t k) : PointBase(dx0_, dy0_, lz_, k) {
        // The division works on magnitudes and the sign is put back at the end, so the quotient
        // truncates toward zero like C++ integer division.
        numAbs = _mm256_set1_epi32(static_cast<int32_t>(AbsU(num)));
        numF = _mm256_set1_ps(static_cast<float>(AbsU(num)));
        sign = _mm256_set1_epi32(num < 0 ? -1 : 1);
    }
    void Row(int32_t y) {
        PointBase::Row(y);
        // The & 0xFFFF keeps the sign bits of a negative lz out of the dx word.
        zdx = _mm256_or_si256(_mm256_slli_epi32(dx, 16), _mm256_set1_epi32(lz & 0xFFFF));
        ydy = _mm256_set1_epi32(dy & 0xFFFF);
    }
    void Skip() {
        Advance();
        // The low word of the addend is 0, so dx in the high word drops by 8 and lz stays as it
        // is.
        zdx = _mm256_add_epi32(zdx, _mm256_set1_epi32(-8 * 65536));
    }
    __m256i Quotient() const {
        // The estimate may be off by one either way. For 7 / 2 an estimate of 4 leaves r = -1 and
        // is lowered to 3; an estimate of 2 leaves r = 3 >= 2 and is raised to 3.
        __m256i q = _mm256_cvttps_epi32(_mm256_div_ps(numF, _mm256_cvtepi32_ps(den)));
        __m256i r = _mm256_sub_epi32(numAbs, _mm256_mullo_epi32(q, den));
        q = _mm256_add_epi32(q, _mm256_cmpgt_epi32(_mm256_setzero_si256(), r));  // r < 0: one too big
        // The compare is strict, so r >= den is written as r > den - 1. r still belongs to the
        // uncorrected q, and as den is at least 1 here, at most one of the two corrections
        // applies.
        __m256i big = _mm256_cmpgt_epi32(r, _mm256_sub_epi32(den, _mm256_set1_epi32(1)));
        q = _mm256_sub_epi32(q, big);  // r >= den: one too small
        // sign is 1 or -1; a 0 there would make this instruction zero the quotient.
        return _mm256_sign_epi32(q, sign);
    }
    __m256i Run(__m256i p) {
        // Quotient and the sums below read den and zdx of the current block, so Skip has to come
        // after them.
        __m256i q = Quotient();
        // Flipping the top bit turns a biased byte into a signed one: 0x80 becomes 0, 0xFF becomes
        // 127 and 0x00 becomes -128.
        __m256i n = _mm256_xor_si256(p, _mm256_set1_epi32(0x00808080));
        __m256i zx = _mm256_srai_epi16(_mm256_slli_epi16(n, 8), 8);  // words Nz, Nx
        __m256i y_ = _mm256_srai_epi16(n, 8);                         // words Ny, (alpha)
        // The first madd gives Nz lz + Nx dx, the second Ny dy + alpha * 0; the zero word in ydy
        // is what keeps alpha out.
        __m256i s = _mm256_add_epi32(_mm256_madd_epi16(zx, zdx), _mm256_madd_epi16(y_, ydy));
        __m256i out = Grey3(_mm256_mullo_epi32(q, s));
        Skip();
        return out;
    }
};

bool PointFastOk(int32_t width, int32_t height, int32_t dx0, int32_t dy0, int32_t lz, int32_t k) {
    // |dx0 - x| is largest at the first or last column, so testing both ends covers the row. dx0 =
    // 320 and width = 640 give 320 and -319, hence ax = 320. Rows work the same way.
    int64_t dxFar = static_cast<int64_t>(dx0) - width + 1, dyFar = static_cast<int64_t>(dy0) - height + 1;
    int64_t ax = Abs64(dx0) > Abs64(dxFar) ? Abs64(dx0) : Abs64(dxFar);
    int64_t ay = Abs64(dy0) > Abs64(dyFar) ? Abs64(dy0) : Abs64(dyFar);
    int64_t m = Abs64(lz), ak = Abs64(k);
    // m >= 1 keeps den from being 0, and the last limit keeps it positive as a signed value. The
    // 32767 tests must stand before the squares, which could overflow even int64 for extreme
    // offsets. Tail lanes past width may break the limits, but they are not stored.
    return m >= 1 && m <= 32767 && ak < 2097152 && m * ak < 2147483648 && ax <= 32767 &&
           ay <= 32767 && ax * ax + ay * ay + m * m < 2147483648;
}

// Everything else, exactly as the definition: the double quotient truncates
// to the exact integer one for any 32-bit operands, products wrap at 32 bits.
struct PointClamped : PointBase {
    static constexpr bool kCheap = false;
    using PointBase::PointBase;
    void Skip() { Advance(); }
    static __m256i Clamp(__m256i v) {
        // The same limits as in the scalar PointPixel: -2^20 to 2^20 - 1.
        return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_set1_epi32(-1048576)), _mm256_set1_epi32(1048575));
    }
    __m256i Run(__m256i p) {
        __m256d n4 = _mm256_set1_pd(num);
        // The conversion returns 0x80000000 for results that do not fit. For INT32_MIN / -1 that
        // equals the wrapped quotient; for a den of 0 it is cleared below.
        __m128i qlo = _mm256_cvttpd_epi32(_mm256_div_pd(n4, _mm256_cvtepi32_pd(_mm256_castsi256_si128(den))));
        __m128i qhi = _mm256_cvttpd_epi32(_mm256_div_pd(n4, _mm256_cvtepi32_pd(_mm256_extracti128_si256(den, 1))));
        __m256i q = _mm256_inserti128_si256(_mm256_castsi128_si256(qlo), qhi, 1);
        q = _mm256_andnot_si256(_mm256_cmpeq_epi32(den, _mm256_setzero_si256()), q);  // x / 0 = 0
        __m256i x = Clamp(_mm256_mullo_epi32(dx, q));
        __m256i y = Clamp(_mm256_mullo_epi32(_mm256_set1_epi32(dy), q));
        // Unlike x and y, z is not clamped; it just wraps, as in the scalar code.
        __m256i z = _mm256_mullo_epi32(_mm256_set1_epi32(lz), q);
        __m256i n = _mm256_xor_si256(p, _mm256_set1_epi32(0x00808080));
        // Moving a component to the top byte and shifting back arithmetically extends its sign. Nx
        // comes from bits 16..23, Ny from 8..15 and Nz from 0..7.
        __m256i nx = _mm256_srai_epi32(_mm256_slli_epi32(n, 8), 24);
        __m256i ny = _mm256_srai_epi32(_mm256_slli_epi32(n, 16), 24);
        __m256i nz = _mm256_srai_epi32(_mm256_slli_epi32(n, 24), 24);
        __m256i dot = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(nx, x), _mm256_mullo_epi32(ny, y)),
                                       _mm256_mullo_epi32(nz, z));
        Skip();
        return Grey3(dot);
    }
};

void DpbmPoint(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height,
               int32_t srcPitch, int32_t dstPitch, int32_t dx0, int32_t dy0, int32_t lz,
               int32_t k) {
    // The kernel is chosen once for the whole rectangle, so neither needs a range test per pixel.
    // Where the check passes, both give the same bytes.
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
    // The check covers the full rectangle, including pixels the mask leaves out.
    if (PointFastOk(width, height, dx0, dy0, lz, k))
        WalkMasked(src, dst, mask, width, height, srcPitch, dstPitch, maskPitch, test,
                   PointFast(dx0, dy0, lz, k));
    else
        WalkMasked(src, dst, mask, width, height, srcPitch, dstPitch, maskPitch, test,
                   PointClamped(dx0, dy0, lz, k));
}

// ---- environment lookups ----

bool EnvFastOk(int32_t envW, int32_t envH) {
    // Below 2^15 a size is still positive as a signed 16-bit word, which madd requires.
    return envW > 0 && envH > 0 && envW < 32768 && envH < 32768;
}

// Index of the environment pixel for bytes u and v (lanes of 0..255), by
// 16-bit multiply-adds (envW, envH < 2^15).
struct EnvIndex {
    __m256i w, h;
    EnvIndex(int32_t envW, int32_t envH) : w(_mm256_set1_epi32(envW)), h(_mm256_set1_epi32(envH)) {}
    __m256i operator()(__m256i u, __m256i v) const {
        // The high words are 0, so each madd is a plain 16-bit multiply with a 32-bit result. In a
        // 100 x 50 environment u = 128 and v = 200 give row 10000 >> 8 = 39, column 12800 >> 8 =
        // 50 and index 3950.
        __m256i row = _mm256_srli_epi32(_mm256_madd_epi16(v, h), 8);
        __m256i col = _mm256_srli_epi32(_mm256_madd_epi16(u, w), 8);
        // row is less than envH, so it fits a signed word too.
        return _mm256_add_epi32(_mm256_madd_epi16(row, w), col);
    }
};

// Eight plain loads: faster than vpgatherdd on the CPUs measured.
__m256i Fetch(const uint32_t *env, __m256i index) {
    // The alignment is required by the aligned store. Nothing is range-checked here: the indices
    // stay inside the environment because u and v are cut to 0..255 first.
    alignas(32) uint32_t i[8];
    _mm256_store_si256(reinterpret_cast<__m256i *>(i), index);
    return _mm256_setr_epi32(static_cast<int32_t>(env[i[0]]), static_cast<int32_t>(env[i[1]]),
                             static_cast<int32_t>(env[i[2]]), static_cast<int32_t>(env[i[3]]),
                             static_cast<int32_t>(env[i[4]]), static_cast<int32_t>(env[i[5]]),
                             static_cast<int32_t>(env[i[6]]), static_cast<int32_t>(env[i[7]]));
}

struct EnvLookup {
    static constexpr bool kCheap = false;
    const uint32_t *env;
    EnvIndex index;
    EnvLookup(const uint32_t *e, int32_t envW, int32_t envH) : env(e), index(envW, envH) {}
    void Row(int32_t) {}
    void Skip() {}
    __m256i Run(__m256i p) const {
        __m256i byte = _mm256_set1_epi32(255);
        // The mask strips the alpha bits above u. Tail lanes loaded as 0 still fetch env[0] before
        // the store drops them.
        __m256i u = _mm256_and_si256(_mm256_srli_epi32(p, 16), byte);
        __m256i v = _mm256_and_si256(_mm256_srli_epi32(p, 8), byte);
        return Fetch(env, index(u, v));
    }
};

// 16777216 is 256 * 65536, so n steps raise acc >> 16 by about 256. n = 640 gives 26214, and after
// 320 steps the upper part is 127.
uint32_t Step(int32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(16777216 / n); }

// The accumulators carry a bias of 2^23 so that (acc >> 16) already holds the
// -128 (mod 256) of the rule.
struct EnvLookupEx {
    static constexpr bool kCheap = false;
    const uint32_t *env;
    EnvIndex index;
    uint32_t xs, ys, col0, row0;
    __m256i col, colStep, rowTerm;

    EnvLookupEx(const uint32_t *e, int32_t envW, int32_t envH, int32_t dstPitch, int32_t dstH,
                int32_t x0, int32_t y0)
        : env(e), index(envW, envH), xs(Step(dstPitch)), ys(Step(dstH)) {
        // A negative x0 wraps as unsigned and is still right modulo 2^32. 0x800000 >> 16 is 128,
        // so byte 128 with x0 = 0 gives 256 & 255 = 0, the same as 128 - 128.
        col0 = xs * static_cast<uint32_t>(x0) + 0x800000u;
        row0 = ys * static_cast<uint32_t>(y0) + 0x800000u;
        colStep = _mm256_set1_epi32(static_cast<int32_t>(xs * 8));
    }
    void Row(int32_t y) {
        __m256i lane = _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int32_t>(xs)),
                                          _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        col = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(col0)), lane);
        // The row's share is the same for all columns, so it is shifted once here. It is computed
        // from y directly, not carried over from the row before.
        rowTerm = _mm256_set1_epi32(static_cast<int32_t>((row0 + ys * static_cast<uint32_t>(y)) >> 16));
    }
    void Skip() { col = _mm256_add_epi32(col, colStep); }
    __m256i Run(__m256i p) {
        __m256i byte = _mm256_set1_epi32(255);
        // Alpha bits and a sum above 255 are cut by the mask, so a displaced lookup wraps round
        // the environment instead of leaving it.
        __m256i u = _mm256_and_si256(_mm256_add_epi32(_mm256_srli_epi32(p, 16), _mm256_srli_epi32(col, 16)), byte);
        __m256i v = _mm256_and_si256(_mm256_add_epi32(_mm256_srli_epi32(p, 8), rowTerm), byte);
        Skip();
        return Fetch(env, index(u, v));
    }
};

// Environments too big for the 16-bit index: one pixel at a time.
const uint32_t *EnvAt(const uint32_t *env, uint32_t u, uint32_t v, int32_t envW, int32_t envH) {
    // The products are 64-bit because large sizes may not fit 32. envW = 40000 and u = 255 give
    // 10200000 >> 8 = 39843, still inside the row.
    int64_t row = (static_cast<int64_t>(v) * envH) >> 8;
    int64_t col = (static_cast<int64_t>(u) * envW) >> 8;
    return env + row * envW + col;
}

struct EnvLookupWide {
    static constexpr bool kCheap = false;
    const uint32_t *env;
    int32_t w, h;
    // The plain constructor leaves these at 0, so Run adds nothing and one body serves both kinds
    // of lookup.
    uint32_t xs = 0, ys = 0, col0 = 0, row0 = 0, colAcc = 0, rowAcc = 0;

    // EBM_: no displacement.
    EnvLookupWide(const uint32_t *e, int32_t envW, int32_t envH) : env(e), w(envW), h(envH) {}
    // EBM_EX: biased like EnvLookupEx.
    EnvLookupWide(const uint32_t *e, int32_t envW, int32_t envH, int32_t dstPitch, int32_t dstH,
                  int32_t x0, int32_t y0)
        : env(e), w(envW), h(envH), xs(Step(dstPitch)), ys(Step(dstH)) {
        col0 = xs * static_cast<uint32_t>(x0) + 0x800000u;
        row0 = ys * static_cast<uint32_t>(y0) + 0x800000u;
    }
    void Row(int32_t y) {
        colAcc = col0;
        rowAcc = row0 + ys * static_cast<uint32_t>(y);
    }
    void Skip() { colAcc += 8 * xs; }
    __m256i Run(__m256i p) {
        alignas(32) uint32_t t[8];
        _mm256_store_si256(reinterpret_cast<__m256i *>(t), p);
        for (uint32_t i = 0; i < 8; ++i) {
            // colAcc belongs to lane 0; i * xs brings it to lane i's own column.
            uint32_t u = ((t[i] >> 16) + ((colAcc + i * xs) >> 16)) & 255;
            uint32_t v = ((t[i] >> 8) + (rowAcc >> 16)) & 255;
            // t serves as input and output, so the pixel is replaced after both its bytes have
            // been read.
            t[i] = *EnvAt(env, u, v, w, h);
        }
        Skip();
        return _mm256_load_si256(reinterpret_cast<const __m256i *>(t));
    }
};

void Ebm(const uint32_t *bump, uint32_t *dst, const uint32_t *env, int32_t width, int32_t height,
         int32_t bumpPitch, int32_t dstPitch, int32_t envW, int32_t envH) {
    if (EnvFastOk(envW, envH))
        Walk(bump, dst, width, height, bumpPitch, dstPitch, EnvLookup(env, envW, envH));
    else
        Walk(bump, dst, width, height, bumpPitch, dstPitch, EnvLookupWide(env, envW, envH));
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
                   EnvLookupWide(env, envW, envH));
}

void EbmEx(const uint32_t *bump, uint32_t *dst, const uint32_t *env, int32_t width,
           int32_t height, int32_t bumpPitch, int32_t dstPitch, int32_t envW, int32_t envH,
           int32_t x0, int32_t y0, int32_t dstH) {
    // dstPitch has two roles: it is the row step of the walk and, in the kernel, the divisor of
    // the horizontal step.
    if (EnvFastOk(envW, envH))
        Walk(bump, dst, width, height, bumpPitch, dstPitch,
             EnvLookupEx(env, envW, envH, dstPitch, dstH, x0, y0));
    else
        Walk(bump, dst, width, height, bumpPitch, dstPitch,
             EnvLookupWide(env, envW, envH, dstPitch, dstH, x0, y0));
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
                   EnvLookupWide(env, envW, envH, dstPitch, dstH, x0, y0));
}

}  // namespace

// Sets just the lighting entries of ops. The functions execute AVX2 instructions, so the CPU must
// support them before an entry is called.
void FillLightAvx2(Ops &ops) {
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
