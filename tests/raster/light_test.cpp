/*
 * Checks lighting of pictures of normals by a directional or a point light, and environment
 * lookups driven by a bump picture, at each instruction level up to the detected one. Worked
 * examples first pin down the arithmetic of the plain operations. The masked forms are then held
 * against their plain twins, and each level above the scalar one is compared with the scalar table
 * on random arguments. That last comparison reseeds its generator before each of the two runs, so
 * an operation callback must draw its random arguments from that generator to receive the same
 * ones twice.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "vx_ops.h"

namespace {

// Counts up through the numeric Isa values, so it depends on them being consecutive from 0 and on
// the detected level being the highest one the machine can run.
std::vector<vx::Isa> Levels() {
    std::vector<vx::Isa> v;
    for (int i = 0; i <= static_cast<int>(vx::DetectIsa()); ++i) v.push_back(static_cast<vx::Isa>(i));
    return v;
}

// The levels with their own code: comparing the scalar level with itself
// could never fail.
std::vector<vx::Isa> FastLevels() {
    std::vector<vx::Isa> v = Levels();
    v.erase(v.begin());
    return v;
}

// GoogleTest puts this into the test name, so it must be unique per level and free of characters
// other than letters, digits and underscores.
std::string LevelName(const testing::TestParamInfo<vx::Isa> &info) { return vx::IsaName(info.param); }

class LightLevel : public testing::TestWithParam<vx::Isa> {
protected:
    vx::Ops ops = vx::BuildOps(GetParam());
};

// Marks destination pixels as not written. No lighting result can equal it, since those have equal
// colour bytes.
constexpr uint32_t kSentinel = 0xDEADBEEF;
constexpr uint32_t kFlat = 0x00808080;  // facing the viewer without z: (128, 128, 128)

// The arguments must fit in a byte, because a larger one would spill into the channel above. In a
// normal or a light, a colour channel v stands for v - 128, so 128 means zero.
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 0) { return a << 24 | r << 16 | g << 8 | b; }

// ---------------------------------------------------------------- DPBM_

class LightDirectional : public LightLevel {};

// The greys follow from two halves, (red * red + alpha * alpha) >> 6 and (green * green + blue *
// blue) >> 6, each a product of normal and light, added and clamped to 0..255. Colours count from
// 128, alpha from 0. Straight light gives 127 * 127 >> 6 = 252; alpha 255 * 64 >> 6 = 255 plus
// -128 * 127 >> 6 = -254 leaves 1.
TEST_P(LightDirectional, WorkedExamples) {
    struct Case {
        const char *what;
        uint32_t normal, light, grey;
    };
    const Case cases[] = {
        {"flat under straight light", Rgb(128, 128, 255), Rgb(128, 128, 255), 252},
        {"alpha 255 x 64 adds 255 to a facing-away normal", Rgb(128, 128, 0, 255), Rgb(128, 128, 255, 64), 1},
        {"facing away", Rgb(128, 128, 1), Rgb(128, 128, 255), 0},
        {"halves floored apart: 159 + 92, not 252", Rgb(205, 128, 229), Rgb(205, 128, 229), 251},
        {"negative half floors down, not toward 0", Rgb(255, 127, 129), Rgb(255, 130, 129), 251},
        // alpha 255 x 255 next to large negative products: no 16-bit saturation
        {"madd range", Rgb(255, 255, 255, 255), Rgb(0, 0, 0, 255), 254},
        {"clamped high", Rgb(255, 255, 255, 255), Rgb(255, 255, 255, 255), 255},
    };
    for (const Case &c : cases) {
        // A 9-pixel row runs the vector body and the tail.
        std::vector<uint32_t> src(9, c.normal), dst(9, kSentinel);
        ops.DPBM_(src.data(), dst.data(), 9, 1, c.light, 9, 9);
        // The grey goes into all four bytes, alpha included, unlike the point light, which leaves
        // alpha 0.
        for (uint32_t d : dst) EXPECT_EQ(d, c.grey * 0x01010101u) << c.what;
    }
}

// ---------------------------------------------------------------- DPBM_POINT

class LightPoint : public LightLevel {
protected:
    // Lights a single pixel, so dx0 and dy0 are exactly its offset to the light. The region test
    // below uses this as its per-pixel reference.
    uint32_t One(uint32_t normal, int32_t dx0, int32_t dy0, int32_t lz, int32_t k) {
        uint32_t d = kSentinel;
        ops.DPBM_POINT(&normal, &d, 1, 1, 1, 1, dx0, dy0, lz, k);
        return d;
    }
};

// Here q = |lz| * k / (dx * dx + dy * dy + lz * lz), truncated, and the grey is the dot product of
// the normal with (dx, dy, lz) * q, shifted right by 19. Under the light, 50 * 2^20 / 2500 gives q
// = 20971 and 127 * 50 * 20971 >> 19 = 253. At 50 to the side the divisor is 5000, so q = 10485
// and the grey is 126.
TEST_P(LightPoint, WorkedExamples) {
    struct Case {
        const char *what;
        uint32_t normal;
        int32_t dx0, dy0, lz, k;
        uint32_t grey;
    };
    const int32_t k20 = 1 << 20, k21 = 1 << 21;
    const Case cases[] = {
        {"right under the light: q = 20971", Rgb(128, 128, 255), 0, 0, 50, k20, 253},
        {"50 to the side: q = 10485", Rgb(128, 128, 255), 50, 0, 50, k20, 126},
        {"same, other side", Rgb(128, 128, 255), -50, 0, 50, k20, 126},
        {"tilted 45 degrees toward the light", Rgb(218, 128, 218), 50, 0, 50, k20, 179},
        {"tilted away from the light", Rgb(218, 128, 218), -50, 0, 50, k20, 0},
        {"tilted toward a light below", Rgb(128, 218, 218), 0, 50, 50, k20, 179},
        {"negative lz lights the back", Rgb(128, 128, 1), 0, 0, -50, k20, 253},
        {"negative lz leaves the front dark", Rgb(128, 128, 255), 0, 0, -50, k20, 0},
        {"negative lz: X keeps its sign", Rgb(218, 128, 38), 50, 0, -50, k20, 179},
        // k = 2^21, lz = dx = 1: q = 2^20, so X = 2^20 clamps to 2^20 - 1 and
        // 127 (2^20 - 1) >> 19 is 253 rather than 254.
        {"X clamped at 2^20 - 1", Rgb(255, 128, 128), 1, 0, 1, k21, 253},
        {"Y clamped at 2^20 - 1", Rgb(128, 255, 128), 0, 1, 1, k21, 253},
        {"-2^20 is not clamped", Rgb(1, 128, 128), -1, 0, 1, k21, 254},
        {"zero distance (our choice: dark)", Rgb(128, 128, 255), 0, 0, 0, k20, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(One(c.normal, c.dx0, c.dy0, c.lz, c.k), c.grey * 0x00010101u) << c.what;
}

// dx = dx0 - column and dy = dy0 - row, across vector bodies and tails.
TEST_P(LightPoint, LightPositionInRegion) {
    // The pitch leaves three padding pixels per row, and a width of 101 leaves a tail after any
    // vector body of 4, 8 or 16 pixels.
    const int w = 101, h = 3, pitch = 104;
    const uint32_t right = Rgb(218, 128, 218), flat = Rgb(128, 128, 255);
    std::vector<uint32_t> src(pitch * h, right), dst(pitch * h, kSentinel);
    for (int x = 0; x < w; ++x) src[2 * pitch + x] = flat;
    // The light is above column 50 of row 2.
    ops.DPBM_POINT(src.data(), dst.data(), w, h, pitch, pitch, 50, 2, 50, 1 << 20);
    EXPECT_EQ(dst[2 * pitch + 50], 253u * 0x010101u);
    EXPECT_EQ(dst[2 * pitch + 0], 126u * 0x010101u);
    EXPECT_EQ(dst[2 * pitch + 100], 126u * 0x010101u);
    // Here dx = 50 and dy = 2, so q = 52428800 / 5004 = 10477, and 90 * (50 + 50) * 10477 >> 19 is
    // still 179.
    EXPECT_EQ(dst[0], 179u * 0x010101u);  // tilted toward the light 50 to the right
    EXPECT_EQ(dst[100], 0u);              // tilted away from it
    // The first padding pixel of row 1 must stay untouched.
    EXPECT_EQ(dst[pitch + 101], kSentinel);
    // Recomputes each pixel alone with its own offset, so an error in stepping dx or dy across the
    // region shows up at the pixel where it starts.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(dst[y * pitch + x], One(src[y * pitch + x], 50 - x, 2 - y, 50, 1 << 20))
                << x << "," << y;
}

// q must be the exact truncated quotient. The cases put |lz| k / den within
// a few units of an integer (remainder near 0 or den) and choose a normal
// with Nx dx + Ny dy + Nz lz >= 2^19, so that q off by one changes I.
TEST_P(LightPoint, QuotientExactAtRemainderEdges) {
    std::mt19937 rng(7);
    int tested = 0;
    // Candidates that miss the conditions below are skipped without being counted, so the loop
    // runs until 400 usable ones have been compared.
    while (tested < 400) {
        int64_t m = 2000 + rng() % 1500, dx = 1500 + rng() % 2000, dy = 1500 + rng() % 2000;
        int64_t den = dx * dx + dy * dy + m * m, q = 1 + rng() % 100;
        bool upper = rng() & 1;
        // Aims at the last numerator that still gives q, or at the first one that does.
        int64_t n = upper ? (q + 1) * den - 1 : q * den;
        // n has to be a multiple of m for k to be whole. The upper case rounds down and the lower
        // case rounds up, so both move inward and the quotient stays q. With m = 2000, a lower n
        // of 4500 would become 6000.
        n -= upper ? n % m : -((m - n % m) % m);
        // Rounding may have moved n far from the edge; more than 64 away no longer probes the
        // remainder limit.
        if (upper ? (q + 1) * den - 1 - n > 64 : n - q * den > 64) continue;
        // Each component of the normal 0x00FFFFFF is 127, so s is the dot product before scaling
        // by q. It is at least 127 * 5000 = 635000, above 2^19 = 524288, so one step of q moves
        // the grey by at least 1.
        int64_t k = n / m, s = 127 * (dx + dy + m);
        // Keeps k below 2^21, the numerator within 31 bits and the grey below its upper clamp,
        // where a wrong q could hide.
        if (k >= (1 << 21) || n >= (int64_t{1} << 31) || (q * s >> 19) > 254) continue;
        ASSERT_EQ(n / den, q);
        uint32_t grey = static_cast<uint32_t>(q * s >> 19);
        ASSERT_EQ(One(0x00FFFFFF, static_cast<int32_t>(dx), static_cast<int32_t>(dy), static_cast<int32_t>(m),
                      static_cast<int32_t>(k)),
                  grey * 0x010101u)
            << "dx " << dx << " dy " << dy << " lz " << m << " k " << k;
        ++tested;
    }
}

// ---------------------------------------------------------------- EBM_, EBM_EX

// Environment pixel (column c, row r) holds r << 12 | c, alpha 0xA5.
std::vector<uint32_t> CodedEnv(int w, int h) {
    // Both sizes must stay at or below 4096 so that the column keeps to the low 12 bits and the
    // row stays below alpha. Row 2, column 3 is 0xA5002003.
    std::vector<uint32_t> env(static_cast<size_t>(w) * h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) env[r * w + c] = 0xA5000000u | uint32_t(r) << 12 | uint32_t(c);
    return env;
}
uint32_t Coded(uint32_t col, uint32_t row) { return 0xA5000000u | row << 12 | col; }

class LightEnv : public LightLevel {};

// The column is red * envW >> 8 and the row is green * envH >> 8. With a 3 x 5 picture, red 255
// gives 765 >> 8 = 2 and green 128 gives 640 >> 8 = 2. Blue and alpha of the bump pixel vary
// between cases without affecting the result.
TEST_P(LightEnv, Lookups) {
    struct Case {
        const char *what;
        uint32_t bump;
        int envW, envH;
        uint32_t col, row;
    };
    const Case cases[] = {
        {"red = green = 0: first pixel", Rgb(0, 0, 77, 99), 256, 256, 0, 0},
        {"red = green = 255: last pixel", Rgb(255, 255, 3, 1), 256, 256, 255, 255},
        {"red picks the column, green the row", Rgb(255, 128, 0), 3, 5, 2, 2},
        {"green picks the row, red the column", Rgb(128, 255, 0), 3, 5, 1, 4},
        {"(u envW) >> 8", Rgb(100, 200, 0), 100, 50, 39, 39},
    };
    for (const Case &c : cases) {
        // Eleven equal pixels leave a tail of three after a vector body of 4 or 8.
        std::vector<uint32_t> env = CodedEnv(c.envW, c.envH), bump(11, c.bump), dst(11, kSentinel);
        ops.EBM_(bump.data(), dst.data(), env.data(), 11, 1, 11, 11, c.envW, c.envH);
        for (uint32_t d : dst) EXPECT_EQ(d, Coded(c.col, c.row)) << c.what;
    }
}

TEST_P(LightEnv, DisplacedByPosition) {
    // An 800 x 600 destination: xs = 20971, ys = 27962.
    std::vector<uint32_t> env = CodedEnv(256, 256), bump(800, kFlat), dst(800 * 2, kSentinel);
    // The source pitch of 0 makes both rows read the same 800 bump pixels. The scale across comes
    // from the destination pitch: 256 * 65536 / 800 = 20971. The one down comes from the last
    // argument: 256 * 65536 / 600 = 27962.
    ops.EBM_EX(bump.data(), dst.data(), env.data(), 800, 2, 0, 800, 256, 256, 0, 299, 600);
    EXPECT_EQ(dst[0], Coded(0, 127));  // row 299
    EXPECT_EQ(dst[800], Coded(0, 127));  // row 300: 8388600 >> 16 = 127
    EXPECT_EQ(dst[800 + 400], Coded(127, 127));  // 8388400 >> 16 = 127, not 128
    EXPECT_EQ(dst[800 + 799], Coded(255, 127));
    EXPECT_EQ(dst[800 + 401], Coded(128, 127));

    struct Case {
        const char *what;
        uint32_t bump;
        int32_t x0, y0;
        uint32_t col, row;
    };
    const Case cases[] = {
        {"x0 starts the column accumulator", kFlat, 400, 0, 127, 0},
        {"y0 starts the row accumulator", kFlat, 0, 300, 0, 127},
        {"red adds to the column", Rgb(130, 128, 0), 0, 0, 2, 0},
        {"wraps around the picture", Rgb(255, 128, 0), 799, 0, 126, 0},
        {"green below 128 wraps to the bottom", Rgb(128, 127, 0), 0, 0, 0, 255},
        {"negative x0", kFlat, -1, 0, 255, 0},
    };
    // The region is one pixel, yet the destination pitch remains 800, because the horizontal step
    // is derived from it. In the wrapping case column 255 plus 255 - 128 = 127 makes 382, which
    // comes back to 126 in a picture 256 wide.
    for (const Case &c : cases) {
        uint32_t b = c.bump, d = kSentinel;
        ops.EBM_EX(&b, &d, env.data(), 1, 1, 1, 800, 256, 256, c.x0, c.y0, 600);
        EXPECT_EQ(d, Coded(c.col, c.row)) << c.what;
    }
}

// ---------------------------------------------------------------- masked forms

struct Region {
    // The three pitches differ from each other and from the width, so a swapped pitch reads or
    // writes the wrong pixels. The seed is fixed, so each Region holds the same data.
    static constexpr int w = 37, h = 3, srcPitch = 41, dstPitch = 39, maskPitch = 40;
    std::vector<uint32_t> src, mask, env;
    Region() : src(srcPitch * h), mask(maskPitch * h), env(256 * 256) {
        std::mt19937 rng(3);
        for (uint32_t &p : src) p = rng();
        // Only bits 8 to 11 can be set, and Check tests two of them, so about a quarter of the
        // pixels fail the mask.
        for (uint32_t &p : mask) p = rng() & 0x0F00u;
        for (uint32_t &p : env) p = rng();
    }
};

// Each masked form against its plain twin: same results where processed, the
// destination untouched elsewhere. Distinct pitches and a light / bits pair
// that cannot stand in for each other catch argument-order slips; columns
// and rows after masked-out ones show that dx, dy and the accumulators still
// advance.
class LightMasked : public LightLevel {
protected:
    using Plain = std::function<void(const Region &, uint32_t *)>;
    using Masked = std::function<void(const Region &, uint32_t *, uint32_t bits, int32_t notMask)>;

    // Runs the plain form once for the expected pixels, then the masked form for each notMask
    // value into a fresh destination.
    void Check(const Plain &plain, const Masked &masked) {
        Region r;
        std::vector<uint32_t> want(Region::dstPitch * Region::h, kSentinel);
        plain(r, want.data());
        const uint32_t bits = 0x0300;
        // Any nonzero value, negative ones included, must invert the mask in the same way.
        for (int32_t notMask : {0, 1, -5}) {
            std::vector<uint32_t> got(Region::dstPitch * Region::h, kSentinel);
            masked(r, got.data(), bits, notMask);
            for (int y = 0; y < Region::h; ++y)
                for (int x = 0; x < Region::w; ++x) {
                    bool pass = (r.mask[y * Region::maskPitch + x] & bits) != 0;
                    // A mask pixel of 0x0C00 shares no bit with 0x0300, so it is skipped when
                    // notMask is 0 and processed when it is 1 or -5.
                    bool processed = pass != (notMask != 0);
                    uint32_t g = got[y * Region::dstPitch + x];
                    ASSERT_EQ(g, processed ? want[y * Region::dstPitch + x] : kSentinel)
                        << "x " << x << " y " << y << " notMask " << notMask;
                }
            // The two padding columns of each destination row must keep the marker.
            for (int y = 0; y < Region::h; ++y)
                for (int x = Region::w; x < Region::dstPitch; ++x)
                    ASSERT_EQ(got[y * Region::dstPitch + x], kSentinel);
        }
    }
};

TEST_P(LightMasked, Dpbm) {
    const uint32_t light = 0x40A0F0C0;
    Check([&](const Region &r, uint32_t *d) { ops.DPBM_(r.src.data(), d, r.w, r.h, light, r.srcPitch, r.dstPitch); },
          [&](const Region &r, uint32_t *d, uint32_t bits, int32_t notMask) {
              ops.MASK_DPBM(r.src.data(), d, r.mask.data(), r.w, r.h, light, bits, r.srcPitch, r.dstPitch,
                            r.maskPitch, notMask);
          });
}

TEST_P(LightMasked, DpbmPoint) {
    // At column 11 of row 1 dx is 9 and dy is 0, so q = k / 18. The smaller k gives dx * q =
    // 524286, the larger one 1572858, which is past the limit of 2^20 - 1.
    for (int32_t k : {1 << 20, 3 << 20}) {  // both sides of the no-clamp case
        Check([&](const Region &r, uint32_t *d) {
                  ops.DPBM_POINT(r.src.data(), d, r.w, r.h, r.srcPitch, r.dstPitch, 20, 1, 9, k);
              },
              [&](const Region &r, uint32_t *d, uint32_t bits, int32_t notMask) {
                  // The mask bits follow the mask pointer here, whereas MASK_DPBM takes them after
                  // the light.
                  ops.MASK_DPBM_POINT(r.src.data(), d, r.mask.data(), bits, r.w, r.h, r.srcPitch, r.dstPitch,
                                      r.maskPitch, 20, 1, 9, k, notMask);
              });
    }
}

TEST_P(LightMasked, Ebm) {
    Check([&](const Region &r, uint32_t *d) {
              // 200 x 300 needs 60000 of the 65536 environment pixels. Unequal sizes reveal a swap
              // of width and height.
              ops.EBM_(r.src.data(), d, r.env.data(), r.w, r.h, r.srcPitch, r.dstPitch, 200, 300);
          },
          [&](const Region &r, uint32_t *d, uint32_t bits, int32_t notMask) {
              ops.MASK_EBM(r.src.data(), d, r.mask.data(), r.env.data(), bits, r.w, r.h, r.srcPitch, r.dstPitch,
                           r.maskPitch, 200, 300, notMask);
          });
}

TEST_P(LightMasked, EbmEx) {
    Check([&](const Region &r, uint32_t *d) {
              ops.EBM_EX(r.src.data(), d, r.env.data(), r.w, r.h, r.srcPitch, r.dstPitch, 256, 256, 5, 7, 11);
          },
          [&](const Region &r, uint32_t *d, uint32_t bits, int32_t notMask) {
              // notMask comes before x0, y0 and the destination height here, not last as in the
              // other masked forms.
              ops.MASK_EBM_EX(r.src.data(), d, r.mask.data(), r.env.data(), bits, r.w, r.h, r.srcPitch,
                              r.dstPitch, r.maskPitch, 256, 256, notMask, 5, 7, 11);
          });
}

// ---------------------------------------------------------------- fast paths against the definition

class LightAgainstScalar : public LightLevel {
protected:
    vx::Ops scalar = vx::BuildOps(vx::Isa::Scalar);
    std::mt19937 rng{11};

    // Both bounds are included and lo must not exceed hi. The span is computed in 64 bits so that
    // wide ranges do not overflow: Between(-4, 4) takes a remainder by 9, 0 to 8, and adds it to
    // -4.
    int32_t Between(int32_t lo, int32_t hi) {
        return static_cast<int32_t>(lo + static_cast<int64_t>(rng() % (static_cast<uint64_t>(hi) - lo + 1)));
    }
    std::vector<uint32_t> Random(size_t n) {
        std::vector<uint32_t> v(n);
        for (uint32_t &p : v) p = rng();
        return v;
    }

    // Runs op on the scalar table and on this level with the same random
    // buffers (widths 1..40, pitches above the width) and compares.
    template <class Op>
    void Compare(int rounds, Op op) {
        for (int i = 0; i < rounds; ++i) {
            int w = Between(1, 40), h = Between(1, 4);
            int sp = w + Between(0, 5), dp = w + Between(0, 5), mp = w + Between(0, 5);
            std::vector<uint32_t> src = Random(size_t(sp) * h), mask = Random(size_t(mp) * h);
            // got starts as a copy of want with random content, so pixels that must be left alone,
            // padding included, are compared too.
            std::vector<uint32_t> want = Random(size_t(dp) * h), got = want;
            // Seeding before each call makes op draw the same arguments both times. Without it the
            // two tables would be given different work.
            uint32_t seed = rng();
            rng.seed(seed);
            op(scalar, src.data(), want.data(), mask.data(), w, h, sp, dp, mp);
            rng.seed(seed);
            op(ops, src.data(), got.data(), mask.data(), w, h, sp, dp, mp);
            ASSERT_EQ(got, want) << "round " << i << " w " << w << " h " << h;
        }
    }
    // The random shift varies the number of usable bits from 32 down to 1, so sparse masks occur
    // as well as dense ones, and zero is possible.
    uint32_t MaskBits() { return rng() >> Between(0, 31); }
    // About half the calls get 0; the rest get an arbitrary value, since only zero or nonzero
    // matters.
    int32_t NotMask() { return rng() % 2 ? 0 : static_cast<int32_t>(rng()); }
};

TEST_P(LightAgainstScalar, Dpbm) {
    Compare(300, [&](const vx::Ops &o, const uint32_t *s, uint32_t *d, const uint32_t *m, int w, int h, int sp,
                     int dp, int mp) {
        uint32_t light = rng();
        if (rng() % 2) o.DPBM_(s, d, w, h, light, sp, dp);
        else o.MASK_DPBM(s, d, m, w, h, light, MaskBits(), sp, dp, mp, NotMask());
    });
}

// Three kinds of lights: the game's, far away, and arbitrary 32-bit
// arguments (outside the contract every level still gives the definition's result).
TEST_P(LightAgainstScalar, DpbmPoint) {
    Compare(1500, [&](const vx::Ops &o, const uint32_t *s, uint32_t *d, const uint32_t *m, int w, int h,
                      int sp, int dp, int mp) {
        int32_t dx0, dy0, lz, k;
        switch (rng() % 3) {
        case 0:
            dx0 = Between(-600, 600), dy0 = Between(-600, 600), lz = Between(1, 400);
            // One draw in eight takes the upper end 2^21 itself, which a uniform draw would hardly
            // ever hit.
            k = rng() % 8 ? Between(0, 1 << 21) : (1 << 21);
            if (rng() % 4 == 0) lz = -lz;
            break;
        case 1:
            dx0 = Between(-30000, 30000), dy0 = Between(-30000, 30000), lz = Between(1, 20000);
            // Keeps lz * k below 2^31: lz = 20000 allows k up to 107368, and their product is
            // 2147360000.
            k = Between(0, static_cast<int32_t>((int64_t{1} << 31) / (lz + 1)));
            // 46000 squared is 2116000000, so with dy and lz added the squared distance can pass
            // 2^31, though it stays below 2^32.
            if (rng() % 8 == 0) dx0 = Between(40000, 46000);
            break;
        default:
            dx0 = static_cast<int32_t>(rng()), dy0 = static_cast<int32_t>(rng()), lz = static_cast<int32_t>(rng());
            k = static_cast<int32_t>(rng());
            // Shifting by a random amount spreads the magnitudes, so small values turn up as often
            // as huge ones.
            if (rng() % 2) lz >>= Between(0, 31), k >>= Between(0, 31);
            // Puts the light within or close to the region at a height of -1, 0 or 1, which brings
            // in tiny divisors and zero distance.
            if (rng() % 4 == 0) dx0 = Between(-40, 40), dy0 = Between(-4, 4), lz = Between(-1, 1);
        }
        if (rng() % 2) o.DPBM_POINT(s, d, w, h, sp, dp, dx0, dy0, lz, k);
        else o.MASK_DPBM_POINT(s, d, m, MaskBits(), w, h, sp, dp, mp, dx0, dy0, lz, k, NotMask());
    });
}

TEST_P(LightAgainstScalar, Ebm) {
    // 300 * 300 covers the largest environment drawn below; the second buffer serves the single
    // row of 40000.
    std::vector<uint32_t> env = Random(300 * 300), wide = Random(40000);
    Compare(400, [&](const vx::Ops &o, const uint32_t *s, uint32_t *d, const uint32_t *m, int w, int h, int sp,
                     int dp, int mp) {
        int32_t ew = Between(1, 300), eh = Between(1, 300);
        const uint32_t *e = env.data();
        if (rng() % 8 == 0) e = wide.data(), ew = 40000, eh = 1;  // too wide for 16-bit indexing
        // Any 32-bit start position is allowed, so the accumulators wrap in many rounds.
        int32_t x0 = static_cast<int32_t>(rng()), y0 = static_cast<int32_t>(rng());
        // One round in eight takes a height of any size, which may turn out zero or negative after
        // the cast.
        int32_t dstH = rng() % 8 ? Between(1, 2000) : static_cast<int32_t>(rng() >> Between(0, 31));
        switch (rng() % 4) {
        case 0: o.EBM_(s, d, e, w, h, sp, dp, ew, eh); break;
        case 1: o.MASK_EBM(s, d, m, e, MaskBits(), w, h, sp, dp, mp, ew, eh, NotMask()); break;
        case 2: o.EBM_EX(s, d, e, w, h, sp, dp, ew, eh, x0, y0, dstH); break;
        default:
            o.MASK_EBM_EX(s, d, m, e, MaskBits(), w, h, sp, dp, mp, ew, eh, NotMask(), x0, y0, dstH);
        }
    });
}

// GoogleTest runs a parameterized suite only for the fixture named here, so a new fixture needs
// its own line even if it derives from one listed.
INSTANTIATE_TEST_SUITE_P(Levels, LightDirectional, testing::ValuesIn(Levels()), LevelName);
INSTANTIATE_TEST_SUITE_P(Levels, LightPoint, testing::ValuesIn(Levels()), LevelName);
INSTANTIATE_TEST_SUITE_P(Levels, LightEnv, testing::ValuesIn(Levels()), LevelName);
INSTANTIATE_TEST_SUITE_P(Levels, LightMasked, testing::ValuesIn(Levels()), LevelName);
INSTANTIATE_TEST_SUITE_P(Levels, LightAgainstScalar, testing::ValuesIn(FastLevels()), LevelName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LightAgainstScalar);  // a CPU with only the scalar level

}  // namespace
