// Blend family and masked twins, on every instruction-set level this CPU has.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <string>
#include <vector>

#include "vx_ops.h"

namespace {

std::vector<vx::Isa> Levels() {
    std::vector<vx::Isa> levels;
    // Levels count up from 0 to the detected one, so a CPU is also tested on each level below its
    // best. FastLevels relies on the scalar level coming first.
    for (int i = 0; i <= int(vx::DetectIsa()); ++i) levels.push_back(vx::Isa(i));
    return levels;
}

// GoogleTest puts this in the test's name, so the names must be unique and made of letters, digits
// and underscores.
std::string LevelName(const testing::TestParamInfo<vx::Isa> &info) {
    return vx::IsaName(info.param);
}

// The values start at 0 and appear as numbers in failure traces. A new entry also needs a place in
// kAllOps and a case in both CallPlain and CallMasked, or the loops over all operations miss it.
enum class Op { Paint, Add, Add2D, Mod, Mod2X, Max, Min, AlphaT, AlphaB, Blend, MoveByte, MoveBit, VMulAdd };
const Op kAllOps[] = {Op::Paint, Op::Add,    Op::Add2D,  Op::Mod,   Op::Mod2X,    Op::Max,    Op::Min,
                      Op::AlphaT, Op::AlphaB, Op::Blend, Op::MoveByte, Op::MoveBit, Op::VMulAdd};

// The operation's own arguments: k for BLEND; chSrc/chDest, mbSrc/mbDest or
// Mul/Add for the three with two.
struct Extras {
    // Zero for the operations that take no arguments; CallPlain and CallMasked then ignore both.
    uint32_t a = 0, b = 0;
};

// A buffer with a gap after each row, so writes past the region show.
struct Image {
    // The pitch counts pixels, not bytes. It must stay declared before px, because members are
    // initialised in declaration order and the size of px is computed from it.
    int32_t width, height, pitch;
    std::vector<uint32_t> px;
    Image(int32_t w, int32_t h, int32_t gap, uint32_t fill)
        : width(w), height(h), pitch(w + gap), px(size_t(pitch) * h, fill) {}
    // x may run past width up to pitch - 1, which is how the tests reach the gap.
    uint32_t &at(int32_t x, int32_t y) { return px[size_t(y) * pitch + x]; }
    uint32_t *data() { return px.data(); }
};

// Gives all thirteen operations one signature, so that the tests can loop over them. MOVE_BYTE
// takes signed positions, so the casts turn a stored uint32_t(-1) back into -1.
void CallPlain(const vx::Ops &o, Op op, Extras e, const uint32_t *s, uint32_t *d, int32_t w, int32_t h,
               int32_t sp, int32_t dp) {
    switch (op) {
    case Op::Paint: o.PAINT(s, d, w, h, sp, dp); break;
    case Op::Add: o.ADD_(s, d, w, h, sp, dp); break;
    case Op::Add2D: o.ADD_2D(s, d, w, h, sp, dp); break;
    case Op::Mod: o.MOD_(s, d, w, h, sp, dp); break;
    case Op::Mod2X: o.MOD_2X(s, d, w, h, sp, dp); break;
    case Op::Max: o.MAX_(s, d, w, h, sp, dp); break;
    case Op::Min: o.MIN_(s, d, w, h, sp, dp); break;
    case Op::AlphaT: o.ALPHA_T(s, d, w, h, sp, dp); break;
    case Op::AlphaB: o.ALPHA_B(s, d, w, h, sp, dp); break;
    case Op::Blend: o.BLEND(s, d, w, h, sp, dp, e.a); break;
    case Op::MoveByte: o.MOVE_BYTE(s, d, w, h, sp, dp, int32_t(e.a), int32_t(e.b)); break;
    case Op::MoveBit: o.MOVE_BIT(s, d, w, h, sp, dp, e.a, e.b); break;
    case Op::VMulAdd: o.V_MUL_ADD(s, d, w, h, sp, dp, e.a, e.b); break;
    }
}

// The masked counterpart of CallPlain, with the same meaning of e. The mask bits sit between the
// height and the pitches, and the operation's own arguments come last, after notMask.
void CallMasked(const vx::Ops &o, Op op, Extras e, const uint32_t *s, uint32_t *d, const uint32_t *m,
                int32_t w, int32_t h, uint32_t bits, int32_t sp, int32_t dp, int32_t mp, int32_t notMask) {
    switch (op) {
    case Op::Paint: o.MASK_PAINT(s, d, m, w, h, bits, sp, dp, mp, notMask); break;
    case Op::Add: o.MASK_ADD(s, d, m, w, h, bits, sp, dp, mp, notMask); break;
    case Op::Add2D: o.MASK_ADD_2D(s, d, m, w, h, bits, sp, dp, mp, notMask); break;
    case Op::Mod: o.MASK_MOD(s, d, m, w, h, bits, sp, dp, mp, notMask); break;
    case Op::Mod2X: o.MASK_MOD_2X(s, d, m, w, h, bits, sp, dp, mp, notMask); break;
    case Op::Max: o.MASK_MAX(s, d, m, w, h, bits, sp, dp, mp, notMask); break;
    case Op::Min: o.MASK_MIN(s, d, m, w, h, bits, sp, dp, mp, notMask); break;
    case Op::AlphaT: o.MASK_ALPHA_T(s, d, m, w, h, bits, sp, dp, mp, notMask); break;
    case Op::AlphaB: o.MASK_ALPHA_B(s, d, m, w, h, bits, sp, dp, mp, notMask); break;
    case Op::Blend: o.MASK_BLEND(s, d, m, w, h, bits, sp, dp, mp, notMask, e.a); break;
    case Op::MoveByte: o.MASK_MOVE_BYTE(s, d, m, w, h, bits, sp, dp, mp, notMask, int32_t(e.a), int32_t(e.b)); break;
    case Op::MoveBit: o.MASK_MOVE_BIT(s, d, m, w, h, bits, sp, dp, mp, notMask, e.a, e.b); break;
    case Op::VMulAdd: o.MASK_V_MUL_ADD(s, d, m, w, h, bits, sp, dp, mp, notMask, e.a, e.b); break;
    }
}

// One pixel's worth of work with its expected result. The plain and the masked test both fill
// whole regions with s and d, so one row checks an operation at every width and position.
struct Example {
    const char *what;
    Op op;
    // For V_MUL_ADD a is Mul and b is Add; the rows fit s * Mul / 128 + 2 * (Add - 128), clamped
    // to 0-255. Mul 0 with Add FF gives 2 * 127 = 254, and 80 with 80 gives s unchanged. For
    // MOVE_BYTE the positions wrap at 4, so 7 means byte 3 and -2 means byte 2.
    Extras e;
    // Some results by hand: ADD_2D on FF and 00 gives (255 + 0 + 1) / 2 = 0x80. MOD_2X on C8 and
    // 64 gives 200 * 100 / 128 = 156 = 0x9C. ALPHA_B at alpha 255 on C8 over 64 gives (200 * 255 +
    // 100 * 1) / 256 = 199 = 0xC7, one less than the source.
    uint32_t s, d, want;
};

// Channels are written A R G B in the hex literals.
const Example kExamples[] = {
    {"paint copies", Op::Paint, {}, 0x12345678, 0xFFFFFFFF, 0x12345678},
    {"add saturates every channel", Op::Add, {}, 0xC8C8C8C8, 0x64646464, 0xFFFFFFFF},
    {"add per channel", Op::Add, {}, 0x01FF7F10, 0x00018110, 0x01FFFF20},
    {"add2d rounds halves up", Op::Add2D, {}, 0x010000FF, 0x02FF0000, 0x02800080},
    {"mod: 255*255 -> 254, 128*77 -> 38", Op::Mod, {}, 0xFF80FF00, 0xFF4D10FF, 0xFE260F00},
    {"mod2x: 128 keeps, 255*255 clamps", Op::Mod2X, {}, 0x80FFC810, 0x4DFF6408, 0x4DFF9C01},
    {"max per channel", Op::Max, {}, 0x10F08000, 0x20E08001, 0x20F08001},
    {"min per channel", Op::Min, {}, 0x10F08000, 0x20E08001, 0x10E08000},
    {"alpha_t copies alpha 0x80", Op::AlphaT, {}, 0x80123456, 0x11111111, 0x80123456},
    {"alpha_t skips alpha 0x7F", Op::AlphaT, {}, 0x7F123456, 0x11111111, 0x11111111},
    {"alpha_b alpha 0 keeps d", Op::AlphaB, {}, 0x00FFFFFF, 0x12345678, 0x12345678},
    {"alpha_b alpha 255 gives s or s-1", Op::AlphaB, {}, 0xFFC8FFFF, 0x1064FF00, 0xFEC7FFFE},
    {"alpha_b half, alpha blends too", Op::AlphaB, {}, 0x80FF0040, 0x4000FF80, 0x607F7F60},
    {"blend k=0 keeps d", Op::Blend, {0}, 0xFFFFFFFF, 0x12345678, 0x12345678},
    {"blend k=FF000000 only alpha", Op::Blend, {0xFF000000}, 0xFF112233, 0x00445566, 0xFE445566},
    {"blend 128 rounds halves down", Op::Blend, {0x80808080}, 0x01FF0003, 0x02000001, 0x017F0002},
    {"blend factor per channel byte", Op::Blend, {0x004080FF}, 0xAAFFC864, 0x550064C8, 0x553F9664},
    {"move_byte 7,4 is 3 -> 0", Op::MoveByte, {7, 4}, 0xAB123456, 0x11223344, 0x112233AB},
    {"move_byte 0 -> 2", Op::MoveByte, {0, 2}, 0x000000CD, 0x11223344, 0x11CD3344},
    {"move_byte -1,-2 is 3 -> 2", Op::MoveByte, {uint32_t(-1), uint32_t(-2)}, 0xAB000000, 0x11223344, 0x11AB3344},
    {"move_bit mbSrc 0 clears", Op::MoveBit, {0, 0x00FF0000}, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF00FFFF},
    {"move_bit test passes sets", Op::MoveBit, {0x80000000, 0x0000000F}, 0x80000000, 0x12345670, 0x1234567F},
    {"move_bit test fails clears", Op::MoveBit, {0x80000000, 0x0000000F}, 0x7FFFFFFF, 0x1234567F, 0x12345670},
    {"v_mul_add 0,0 clamps to 0", Op::VMulAdd, {0, 0}, 0xFFFFFFFF, 0x12345678, 0x00000000},
    {"v_mul_add 0,FF gives 254", Op::VMulAdd, {0, 0xFFFFFFFF}, 0x12345678, 0x12345678, 0xFEFEFEFE},
    {"v_mul_add 80,80 copies s", Op::VMulAdd, {0x80808080, 0x80808080}, 0x12345678, 0xFFFFFFFF, 0x12345678},
    {"v_mul_add clamps high", Op::VMulAdd, {0xFFFFFFFF, 0xFFFFFFFF}, 0xFFFFFFFF, 0, 0xFFFFFFFF},
    {"v_mul_add per channel byte", Op::VMulAdd, {0x80FF4080, 0x80808070}, 0x1080FF10, 0xABCDEF01, 0x10FF7F00},
};

// Widths that reach every vector step and tail length of every level.
const int32_t kWidths[] = {1, 3, 4, 7, 8, 13, 16, 19, 31};
// Differs from every want in the table, so a result written past the row's end shows.
constexpr uint32_t kGap = 0xDEADBEEF;

class BlendTest : public testing::TestWithParam<vx::Isa> {
  protected:
    // GoogleTest makes a new fixture for each test, so the table is built afresh for the level
    // under test.
    vx::Ops ops = vx::BuildOps(GetParam());
};

TEST_P(BlendTest, WorkedExamplesFillTheRegionOnly) {
    for (const Example &ex : kExamples) {
        for (int32_t w : kWidths) {
            SCOPED_TRACE(testing::Message() << ex.what << ", width " << w);
            // Source and destination have different gaps, so an operation that mixed up the two
            // pitches would go wrong from the second row on.
            Image src(w, 3, 5, ex.s), dst(w, 3, 2, ex.d);
            for (int32_t y = 0; y < 3; ++y) dst.at(w, y) = dst.at(w + 1, y) = kGap;
            CallPlain(ops, ex.op, ex.e, src.data(), dst.data(), w, 3, src.pitch, dst.pitch);
            for (int32_t y = 0; y < 3; ++y) {
                for (int32_t x = 0; x < w; ++x) ASSERT_EQ(dst.at(x, y), ex.want) << x << "," << y;
                ASSERT_EQ(dst.at(w, y), kGap);
                ASSERT_EQ(dst.at(w + 1, y), kGap);
            }
        }
    }
}

// Every twin, in both senses, on a mask that selects alternate positions by
// one bit: selected positions get the plain result, the others keep d.
TEST_P(BlendTest, AlphaBAndBlendFollowTheirRuleForEveryFactorAtTheChannelExtremes) {
    // Every factor 0-255 against source and destination channels at and
    // next to the ends of their range, where a 16-bit sum could overflow.
    const uint32_t ends[] = {0, 1, 127, 128, 254, 255};
    // The weights add up to 256 while f stops at 255, so the destination keeps at least 1/256: 255
    // over 0 at f = 255 gives 65025 >> 8 = 254. The largest sum, 255 * 256 = 65280, fits an
    // unsigned 16-bit lane but not a signed one.
    const auto rule = [](uint32_t s, uint32_t d, uint32_t f) { return (s * f + d * (256 - f)) >> 8; };
    std::vector<uint32_t> src, dst;
    for (uint32_t f = 0; f < 256; ++f)
        for (uint32_t s : ends)
            for (uint32_t d : ends) {
                // The factor sits in the source's alpha, and the colour channels hold s, d, s
                // against d, s, d in the destination, so one pixel tests the pair both ways round.
                src.push_back(f << 24 | s << 16 | d << 8 | s);
                dst.push_back(d << 24 | d << 16 | s << 8 | d);
            }
    // All 256 * 6 * 6 = 9216 pixels form a single row.
    const int32_t w = int32_t(src.size());
    std::vector<uint32_t> alphaB = dst;
    ops.ALPHA_B(src.data(), alphaB.data(), w, 1, w, w);
    for (int32_t i = 0; i < w; ++i) {
        const uint32_t s = src[size_t(i)], d = dst[size_t(i)], f = s >> 24;
        uint32_t want = 0;
        // Each result is at most 255, so the shifted bytes cannot run into one another when
        // joined.
        for (int c = 0; c < 32; c += 8) want |= rule(s >> c & 255, d >> c & 255, f) << c;
        ASSERT_EQ(alphaB[size_t(i)], want) << std::hex << s << " over " << d;
    }
    for (uint32_t f : {0u, 1u, 127u, 128u, 254u, 255u}) {
        // The channels get differing factors, so taking a factor from the wrong byte shows: f =
        // 127 gives k = 0x7F807F2A.
        const uint32_t k = f << 24 | (255 - f) << 16 | f << 8 | (f ^ 0x55);
        std::vector<uint32_t> blend = dst;
        ops.BLEND(src.data(), blend.data(), w, 1, w, w, k);
        for (int32_t i = 0; i < w; ++i) {
            const uint32_t s = src[size_t(i)], d = dst[size_t(i)];
            uint32_t want = 0;
            for (int c = 0; c < 32; c += 8) want |= rule(s >> c & 255, d >> c & 255, k >> c & 255) << c;
            ASSERT_EQ(blend[size_t(i)], want) << std::hex << s << " over " << d << " by " << k;
        }
    }
}

TEST_P(BlendTest, MaskedTwinsTouchOnlySelectedPositions) {
    struct Sense {
        int32_t notMask;
        bool selectsSetBit;
    };
    // Any non-zero notMask inverts the test, hence both 1 and -1.
    const Sense senses[] = {{0, true}, {1, false}, {-1, false}};
    for (const Example &ex : kExamples) {
        for (int32_t w : kWidths) {
            for (Sense sense : senses) {
                SCOPED_TRACE(testing::Message() << ex.what << ", width " << w << ", notMask " << sense.notMask);
                // Three different gaps, so that no pitch can stand in for another.
                Image src(w, 3, 1, ex.s), dst(w, 3, 3, ex.d), mask(w, 3, 4, 0);
                for (int32_t y = 0; y < 3; ++y)
                    for (int32_t x = 0; x < w; ++x)
                        mask.at(x, y) = (x + y) % 3 == 0 ? 0x20000000 : 0xDFFFFFFF;
                CallMasked(ops, ex.op, ex.e, src.data(), dst.data(), mask.data(), w, 3, 0x20000000,
                           src.pitch, dst.pitch, mask.pitch, sense.notMask);
                for (int32_t y = 0; y < 3; ++y)
                    for (int32_t x = 0; x < w; ++x) {
                        // Every third position has the tested bit set, shifted by one on each row.
                        // The others have all bits but that one, so code that merely looked for a
                        // non-zero mask pixel would select them.
                        const bool selected = ((x + y) % 3 == 0) == sense.selectsSetBit;
                        ASSERT_EQ(dst.at(x, y), selected ? ex.want : ex.d) << x << "," << y;
                    }
            }
        }
    }
}

TEST_P(BlendTest, MaskBitsZero) {
    for (Op op : kAllOps) {
        SCOPED_TRACE(int(op));
        const Extras e{0x40404040, 0x80C08090};
        Image src(21, 2, 1, 0xC0806040), mask(21, 2, 0, 0xFFFFFFFF);
        Image none(21, 2, 0, 0x9080A0B0), inverted = none, plain = none;
        // With no bits to test, no mask pixel can pass even though all are 0xFFFFFFFF: the normal
        // sense must leave the destination alone, and the inverted sense must match the plain
        // operation.
        CallMasked(ops, op, e, src.data(), none.data(), mask.data(), 21, 2, 0, src.pitch, none.pitch, mask.pitch, 0);
        CallMasked(ops, op, e, src.data(), inverted.data(), mask.data(), 21, 2, 0, src.pitch, inverted.pitch,
                   mask.pitch, -1);
        CallPlain(ops, op, e, src.data(), plain.data(), 21, 2, src.pitch, plain.pitch);
        EXPECT_EQ(none.px, std::vector<uint32_t>(none.px.size(), 0x9080A0B0));
        EXPECT_EQ(inverted.px, plain.px);
    }
}

TEST_P(BlendTest, ZeroMaskInvertedProcessesEverything) {
    Image src(11, 2, 0, 0x80FF8000), dst(11, 2, 0, 0x00000000), mask(11, 2, 0, 0);
    // Adding to a zero destination yields the source, so each of the 11 * 2 = 22 pixels shows
    // whether it was processed.
    ops.MASK_ADD(src.data(), dst.data(), mask.data(), 11, 2, 0xFFFFFFFF, 11, 11, 11, 7);
    EXPECT_EQ(dst.px, std::vector<uint32_t>(22, 0x80FF8000));
}

// With the destination as its own mask, the test sees the old destination.
TEST_P(BlendTest, MaskPaintWithDestinationAsMask) {
    for (int32_t w : kWidths) {
        SCOPED_TRACE(w);
        Image src(w, 2, 0, 0x00ABCDEF), dst(w, 2, 0, 0);
        // Odd columns are selected, since one set bit out of the tested 0xFF000000 is enough. The
        // painted value has alpha 0, so code that read the mask again after storing would take a
        // painted pixel for an unselected one.
        for (int32_t x = 0; x < w; ++x) dst.at(x, 0) = dst.at(x, 1) = x % 2 ? 0x01000000 : 0x00FFFFFF;
        ops.MASK_PAINT(src.data(), dst.data(), dst.data(), w, 2, 0xFF000000, w, w, w, 0);
        for (int32_t x = 0; x < w; ++x) {
            EXPECT_EQ(dst.at(x, 0), x % 2 ? 0x00ABCDEFu : 0x00FFFFFFu);
            EXPECT_EQ(dst.at(x, 1), dst.at(x, 0));
        }
    }
}

// Both the mask and the source's alpha must select.
TEST_P(BlendTest, MaskAlphaTNeedsBothTests) {
    // The four pixels cover the combinations of passing and failing alpha with set and clear mask,
    // and just the first passes both.
    const uint32_t srcPx[4] = {0x80000001, 0x7F000002, 0x80000003, 0x7F000004};
    const uint32_t maskPx[4] = {1, 1, 0, 0};
    uint32_t dst[4] = {9, 9, 9, 9};
    ops.MASK_ALPHA_T(srcPx, dst, maskPx, 4, 1, 1, 4, 4, 4, 0);
    EXPECT_EQ(dst[0], 0x80000001u);
    EXPECT_EQ(dst[1], 9u);
    EXPECT_EQ(dst[2], 9u);
    EXPECT_EQ(dst[3], 9u);
}

// src and dst may be the same region.
TEST_P(BlendTest, InPlace) {
    for (Op op : {Op::Paint, Op::Add, Op::AlphaB, Op::Mod2X}) {
        Image img(19, 2, 1, 0x80FF4020), ref = img;
        // The reference run reads from a separate copy, so its source cannot change while the
        // destination is written.
        Image copy = img;
        CallPlain(ops, op, {}, copy.data(), ref.data(), 19, 2, copy.pitch, ref.pitch);
        CallPlain(ops, op, {}, img.data(), img.data(), 19, 2, img.pitch, img.pitch);
        EXPECT_EQ(img.px, ref.px) << int(op);
    }
}

// Fast levels against the scalar definition on random pixels, with widths
// that reach every tail and pitches wider than the region.
class BlendFastTest : public BlendTest {};

TEST_P(BlendFastTest, MatchesScalarOnRandomRegions) {
    const vx::Ops ref = vx::BuildOps(vx::Isa::Scalar);
    // A fixed seed, so a failure comes back with the same pixels on the next run.
    std::mt19937 rng(1234);
    auto fillRandom = [&](Image &img) {
        // Fills the gaps too, so the final comparison also catches a write there.
        for (uint32_t &p : img.px) {
            p = rng();
            if (rng() % 4 == 0) p &= 0x00FFFFFF;  // plenty of alpha 0
            // Applied after the line that clears alpha, so a pixel picked by both ends up with
            // alpha 255.
            if (rng() % 4 == 0) p |= 0xFF000000;  // and of alpha 255
        }
    };
    for (Op op : kAllOps) {
        for (int32_t w = 1; w <= 40; ++w) {
            SCOPED_TRACE(testing::Message() << "op " << int(op) << ", width " << w);
            const int32_t h = 3;
            Image src(w, h, 3, 0), mask(w, h, 5, 0), dst(w, h, 2, 0);
            fillRandom(src);
            fillRandom(dst);
            // runs of all-set, all-clear and random mask pixels, as sprite shapes give
            for (size_t i = 0; i < mask.px.size();) {
                const uint32_t kind = rng() % 3;
                // Runs ignore row ends and carry on through the gap, so a row can start in the
                // middle of one.
                for (uint32_t run = 1 + rng() % 20; run != 0 && i < mask.px.size(); --run, ++i)
                    mask.px[i] = kind == 0 ? 0u : kind == 1 ? ~0u : uint32_t(rng());
            }
            // Every other width, the factors of the game's ambient light, which halve.
            const Extras e = w % 2 == 0 ? Extras{0x40404040u, 0x80808080u} : Extras{uint32_t(rng()), uint32_t(rng())};
            // Both start from the same destination, so pixels that an operation should leave alone
            // must match as well.
            Image want = dst, got = dst;
            CallPlain(ref, op, e, src.data(), want.data(), w, h, src.pitch, want.pitch);
            CallPlain(ops, op, e, src.data(), got.data(), w, h, src.pitch, got.pitch);
            ASSERT_EQ(got.px, want.px);
            for (int32_t notMask : {0, 1}) {
                // A single random bit: all-set and all-clear runs answer alike for any bit, while
                // random pixels depend on which one it is.
                const uint32_t bits = 1u << (rng() % 32);
                Image mwant = dst, mgot = dst;
                CallMasked(ref, op, e, src.data(), mwant.data(), mask.data(), w, h, bits, src.pitch,
                           mwant.pitch, mask.pitch, notMask);
                CallMasked(ops, op, e, src.data(), mgot.data(), mask.data(), w, h, bits, src.pitch, mgot.pitch,
                           mask.pitch, notMask);
                ASSERT_EQ(mgot.px, mwant.px) << "notMask " << notMask;
            }
        }
    }
}

// Regions that start at every pixel of a 32-byte block, so that the vector
// walkers meet each split of a row into aligned vectors and row ends; gapless
// regions (whose rows a walker may take as one) and ones with gaps; the mask
// in a buffer of its own or the destination itself; small regions and one
// past the size up to which a walker may treat regions differently (64 K
// pixels). Every buffer has guard pixels around the region, and whole
// buffers are compared.
TEST_P(BlendFastTest, MaskedRowEndsAtEveryStart) {
    const vx::Ops ref = vx::BuildOps(vx::Isa::Scalar);
    std::mt19937 rng(4321);
    struct Layout {
        const char *what;
        // The source and the destination share gap; the mask has its own unless it is the
        // destination.
        int32_t gap, maskGap;
        bool maskIsDst;
    };
    const Layout layouts[] = {{"gapless", 0, 0, false},
                              {"gaps", 3, 3, false},
                              {"gapless but the mask", 0, 2, false},
                              {"gapless, mask is dst", 0, 0, true},
                              {"gaps, mask is dst", 5, 5, true}};
    std::vector<std::pair<int32_t, int32_t>> sizes;
    for (int32_t w : {1, 3, 7, 8, 9, 15, 16, 17, 24, 31, 33, 150})
        for (int32_t h : {1, 3}) sizes.push_back({w, h});
    // 263 * 250 = 65750 pixels, just over 65536.
    sizes.push_back({263, 250});
    // A region whose first pixel lies `start` pixels past a 32-byte boundary.
    struct Region {
        std::vector<uint32_t> px;
        size_t origin;
        uint32_t *at() { return px.data() + origin; }
    };
    auto region = [&](int32_t pitch, int32_t h, int32_t start) {
        // The 32 extra pixels cover the largest origin, 7 + 8 + 7 = 22, and leave at least 10
        // guard pixels behind the region.
        Region r{std::vector<uint32_t>(size_t(pitch) * h + 32), 0};
        for (uint32_t &p : r.px) p = rng();
        const size_t misaligned = (reinterpret_cast<uintptr_t>(r.px.data()) & 31) / 4;
        // The first term steps to the next 32-byte boundary, 8 pixels being 32 bytes. If the
        // buffer begins 16 bytes past one, misaligned is 4, and start 3 gives 4 + 8 + 3 = 15.
        r.origin = (8 - misaligned) % 8 + 8 + size_t(start);  // at least 8 guard pixels before
        return r;
    };
    // Op values start at 0, so -1 cannot be mistaken for one of them.
    const int kClear = -1;  // MASK_CLEAR_C, alongside the thirteen twins
    std::vector<int> cases{kClear};
    for (Op op : kAllOps) cases.push_back(int(op));
    for (int op : cases) {
        for (const Layout &layout : layouts) {
            for (const auto &size : sizes) {
                const int32_t w = size.first, h = size.second;
                // Just the 263 by 250 size exceeds 4096. It runs at one start instead of eight to
                // keep the test short.
                const bool large = w * h > 4096;
                for (int32_t start = large ? 5 : 0; start < (large ? 6 : 8); ++start) {
                    for (int32_t notMask : {0, 1}) {
                        SCOPED_TRACE(testing::Message() << "op " << op << ", " << layout.what << ", width " << w
                                                        << ", height " << h << ", start " << start << ", notMask "
                                                        << notMask);
                        const int32_t pitch = w + layout.gap;
                        const int32_t maskPitch = layout.maskIsDst ? pitch : w + layout.maskGap;
                        // The buffers are asked for at different starts, so aligning for one does
                        // not align the others: start 6 gives 1 for the source, 6 for the
                        // destination and 3 for the mask.
                        Region src = region(pitch, h, (start + 3) % 8), dst = region(pitch, h, start);
                        Region mask = region(maskPitch, h, (start + 5) % 8);
                        // runs of all-set and all-clear pixels, with a few odd ones
                        for (size_t i = 0; i < mask.px.size();) {
                            const uint32_t kinds[] = {0u, ~0u, 0xFF000000u, 0u};
                            const uint32_t kind = rng() % 4;
                            for (uint32_t run = 1 + rng() % (large ? 80 : 12); run != 0 && i < mask.px.size();
                                 --run, ++i)
                                mask.px[i] = kind == 3 ? uint32_t(rng()) : kinds[kind];
                        }
                        // The buffers have equal lengths here, because maskPitch equals pitch in
                        // these layouts.
                        if (layout.maskIsDst) dst.px = mask.px;  // then the test sees the old destination
                        // Half the time the whole alpha byte is tested, where any set bit counts,
                        // otherwise one bit.
                        const uint32_t bits = rng() % 2 ? 0xFF000000u : 1u << (rng() % 32);
                        const Extras e{uint32_t(rng()), uint32_t(rng())};
                        Region want = dst, got = dst;
                        auto call = [&](const vx::Ops &o, Region &out) {
                            // The mask must point into the buffer being written, not into dst, or
                            // the two runs would read a mask that never changes under them.
                            const uint32_t *m = layout.maskIsDst ? out.at() : mask.at();
                            // Clearing has no source; e.a is the value it writes.
                            if (op == kClear)
                                o.MASK_CLEAR_C(out.at(), m, w, h, bits, pitch, maskPitch, e.a, notMask);
                            else
                                CallMasked(o, Op(op), e, src.at(), out.at(), m, w, h, bits, pitch, pitch, maskPitch,
                                           notMask);
                        };
                        call(ref, want);
                        call(ops, got);
                        ASSERT_EQ(got.px, want.px);
                    }
                }
            }
        }
    }
}

std::vector<vx::Isa> FastLevels() {
    std::vector<vx::Isa> levels = Levels();
    // Drops the scalar level, which is the reference and would be compared with itself. The list
    // is empty when the CPU has no other level.
    levels.erase(levels.begin());
    return levels;
}

INSTANTIATE_TEST_SUITE_P(Levels, BlendTest, testing::ValuesIn(Levels()), LevelName);
// Deriving from BlendTest shares its fixture but not its tests, so this runs just the two
// comparisons with the scalar level.
INSTANTIATE_TEST_SUITE_P(Levels, BlendFastTest, testing::ValuesIn(FastLevels()), LevelName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BlendFastTest);  // a CPU with only the scalar level

}  // namespace
