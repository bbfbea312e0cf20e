/*
 * Draws through the Sprite methods and compares the resulting pixels with a reference worked out
 * separately: a plain per-pixel loop with 64-bit coordinates, or a direct call to the raster
 * library on the same data. Destinations start from a known fill or pattern and are mostly
 * compared in full, so a stray write outside the clipped region fails as surely as a missing
 * pixel. The tables mix ordinary overlaps with positions at the int32 limits, where careless
 * clipping arithmetic would overflow. Tiling must also leave the lock rectangle as it found it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <set>

#include "game/render/vexel_binding.h"
#include "game/render/sprite.h"
#include "sprite_test_util.h"

using namespace starvane;

using sprite_test::At;
using sprite_test::Make;
using sprite_test::PixelsOf;
using sprite_test::Solid;

namespace {

// A pixel that still holds this value counts as not drawn.
constexpr uint32_t kSentinel = 0x5A5A5A5Au;

// Half-open, in the argument order of SetLockRect: {2, 9, 3, 15} means x from 2 to 8 and y from 3
// to 14. Both horizontal limits come first, so it does not read as two corners.
struct Rect {
    int32_t left, right, top, bottom;
};

// What Draw mode 1 must leave: the source copied wherever it overlaps the lock.
std::vector<uint32_t> ExpectedCopy(int dw, int dh, Rect lock, const Sprite &src, int sx,
                                   int sy) {
    std::vector<uint32_t> out(size_t(dw) * dh, kSentinel);
    for (int y = lock.top; y < lock.bottom; ++y)
        for (int x = lock.left; x < lock.right; ++x) {
            // Widened before subtracting: with x = 0 and sx = INT32_MIN the result is 2147483648,
            // one more than int32_t can hold.
            const int64_t u = int64_t{x} - sx, v = int64_t{y} - sy;
            if (u >= 0 && u < src.Width() && v >= 0 && v < src.Height())
                out[size_t(y) * dw + x] = src.GetPixel(int(u), int(v));
        }
    return out;
}

// The lock is set after the fill, so pixels outside it hold the sentinel too and show a draw that
// ignores the lock.
Sprite Destination(int w, int h, Rect lock) {
    Sprite d = Solid(w, h, kSentinel);
    d.SetLockRect(lock.left, lock.right, lock.top, lock.bottom);
    return d;
}

TEST(SpriteDraw, ClipsAgainstTheLockAtAnyPosition) {
    struct Case {
        int32_t sx, sy;
        Rect lock;
        int srcSize;
    };
    const Rect full{0, 20, 0, 20}, inner{10, 20, 10, 20};
    // The last three rows must draw nothing and must not wrap round into view: INT32_MAX - 5 plus
    // the width 10 does not fit in int32_t, and neither does 0 - INT32_MIN.
    const Case cases[] = {
        {-5, -5, full, 10},  // bottom-right 5x5 of the source in the top-left corner
        {15, 15, full, 10},
        {15, -3, full, 10},
        {-10, 0, full, 10},  // touching the left edge from outside: nothing
        {20, 0, full, 10},
        {0, 20, full, 10},
        {0, 0, inner, 30},   // only [10,20)^2, from the source's [10,20)^2
        {-4, 12, inner, 30},
        {INT32_MIN, INT32_MIN, full, 10},
        {INT32_MAX, INT32_MAX, full, 10},
        {INT32_MAX - 5, 3, full, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sx << "," << c.sy << " lock " << c.lock.left);
        const Sprite src = Make(c.srcSize, c.srcSize, At);
        Sprite dst = Destination(20, 20, c.lock);
        dst.Draw(src, c.sx, c.sy, BlendMode::Paint);
        EXPECT_EQ(PixelsOf(dst), ExpectedCopy(20, 20, c.lock, src, c.sx, c.sy));
    }
}

// One pixel through a library operation directly: the value a blend mode must give.
uint32_t Direct(const std::function<void(const uint32_t *, uint32_t *)> &op, uint32_t s, uint32_t d) {
    // Both pixels arrive by value, so the operation writes to a local copy and the caller's d can
    // serve again for the next mode.
    op(&s, &d);
    return d;
}

TEST(SpriteDraw, EachBlendModeReachesItsOperation) {
    const uint32_t s = 0x70C04020u, d = 0x60509878u, factor = 0x30A0FF10u;
    using Plain = void (*)(const uint32_t *, uint32_t *, int32_t, int32_t, int32_t, int32_t);
    // Ordered by mode number, as plain[op - 1] serves modes 1 to 9. Mode 10 is kept out because
    // BLEND takes a factor as an extra argument. Renumbering BlendMode means reordering this
    // table.
    const Plain plain[] = {vexel::PAINT, vexel::ALPHA_T, vexel::ALPHA_B, vexel::ADD_2D, vexel::ADD_,
                           vexel::MOD_,  vexel::MOD_2X,  vexel::MAX_,    vexel::MIN_};
    std::set<uint32_t> seen;
    for (int32_t op = 1; op <= 10; ++op) {
        SCOPED_TRACE(op);
        const uint32_t expected =
            op == 10 ? Direct([&](const uint32_t *a, uint32_t *b) { vexel::BLEND(a, b, 1, 1, 1, 1, factor); }, s, d)
                     : Direct([&](const uint32_t *a, uint32_t *b) { plain[op - 1](a, b, 1, 1, 1, 1); }, s, d);
        seen.insert(expected);

        // The 3x3 source at (1, 1) covers 1 to 3 on both axes, so (2, 2) is blended and (0, 0)
        // must keep d.
        Sprite src = Solid(3, 3, s);
        src.BlendFactor(factor);
        Sprite dst = Solid(4, 4, d);
        dst.Draw(src, 1, 1, BlendMode(op));
        EXPECT_EQ(dst.GetPixel(2, 2), expected);
        EXPECT_EQ(dst.GetPixel(0, 0), d);

        // The source's own mode stands in for 0.
        Sprite viaSourceOp = Solid(4, 4, d);
        // Set only now, after the first draw has shown that a mode passed as an argument works
        // without it. The last masked draw below relies on this setting as well.
        src.Op(BlendMode(op));
        viaSourceOp.Draw(src, 1, 1, BlendMode::Default);
        EXPECT_EQ(viaSourceOp.GetPixel(2, 2), expected);

        // Masked twin: drawn where the mask passes, untouched where it fails.
        const Sprite mask = Make(3, 3, [](int x, int) { return x == 0 ? 0u : 0x01000000u; });
        // Mask and source both start at (1, 1), so destination column 1 meets mask column 0, which
        // fails, and column 2 meets a passing one. The inverted draw further down swaps the two
        // results.
        Sprite masked = Solid(4, 4, d);
        masked.MaskDraw(src, mask, 1, 1, 1, 1, 0x01000000u, false, BlendMode(op));
        EXPECT_EQ(masked.GetPixel(2, 2), expected);
        EXPECT_EQ(masked.GetPixel(1, 2), d);
        Sprite maskedViaSource = Solid(4, 4, d);
        maskedViaSource.MaskDraw(src, mask, 1, 1, 1, 1, 0x01000000u, true, BlendMode::Default);
        EXPECT_EQ(maskedViaSource.GetPixel(1, 2), expected);
        EXPECT_EQ(maskedViaSource.GetPixel(2, 2), d);
    }
    EXPECT_EQ(seen.size(), 10u) << "the test pixel must tell every mode apart";
}

TEST(SpriteDraw, UnknownModesDrawNothing) {
    struct Case {
        int32_t op, srcOp;
    };
    // A non-zero mode is taken as it is, so {11, 1} must not fall back on the source's valid mode
    // 1. With 0 the source's mode is used, and in the last three rows that one names no operation
    // either.
    const Case cases[] = {{11, 1}, {-1, 1}, {12, 1}, {0, 11}, {0, 0}, {0, -3}};
    // All bits set, so the mask passes everywhere and only the mode can be the reason that nothing
    // is drawn.
    const Sprite mask = Solid(3, 3, 0xFFFFFFFFu);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.op << " / source " << c.srcOp);
        Sprite src = Solid(3, 3, 0xFFFFFFFFu);
        src.Op(BlendMode(c.srcOp));
        Sprite dst = Solid(4, 4, kSentinel);
        dst.Draw(src, 0, 0, BlendMode(c.op));
        dst.MaskDraw(src, mask, 0, 0, 0, 0, 0xFFFFFFFFu, false, BlendMode(c.op));
        EXPECT_EQ(PixelsOf(dst), std::vector<uint32_t>(16, kSentinel));
    }
}

TEST(SpriteDraw, MaskDrawDrawsInsideLockSourceAndMask) {
    struct Case {
        const char *name;
        int32_t sx, sy, mX, mY;
        uint32_t maskBits;
        bool notMask;
        Rect lock;
    };
    const Rect full{0, 20, 0, 20};
    // The drawn area is the overlap of lock, source and mask. In "three rectangles" the source
    // spans [-3,27) x [4,34), the mask [1,10) x [-2,9) and the lock [2,9) x [3,15), which leaves
    // [2,9) x [4,9): each of the three sets at least one edge.
    const Case cases[] = {
        {"aligned", 2, 2, 2, 2, 0xFF000000u, false, full},
        {"mask offset", 2, 3, 6, 1, 0xFF000000u, false, full},
        {"inverted", 2, 3, 6, 1, 0xFF000000u, true, full},
        {"three rectangles", -3, 4, 1, -2, 0x80000000u, false, {2, 9, 3, 15}},
        {"lock 10..20", 0, 0, 0, 0, 0xFF000000u, false, {10, 20, 10, 20}},
        {"mask elsewhere", 0, 0, 12, 12, 0xFF000000u, true, full},
        {"no bits", 2, 2, 2, 2, 0u, false, full},
        {"no bits inverted", 2, 2, 2, 2, 0u, true, full},  // like Draw over the intersection
    };
    // 30x30 source; 9x11 mask: a checker of opaque and clear pixels
    const Sprite src = Make(30, 30, At);
    // The two values differ only in bit 31. One selected bit is enough to pass, so under
    // 0xFF000000 both kinds of pixel pass, while 0x80000000 tells them apart.
    const Sprite mask = Make(9, 11, [](int x, int y) { return (x + y) % 2 ? 0xFF000000u : 0x7F000000u; });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Sprite dst = Destination(20, 20, c.lock);
        dst.MaskDraw(src, mask, c.sx, c.sy, c.mX, c.mY, c.maskBits, c.notMask, BlendMode::Paint);
        // Begin with the unmasked copy, then put the sentinel back wherever the mask does not let
        // the pixel through.
        std::vector<uint32_t> expected = ExpectedCopy(20, 20, c.lock, src, c.sx, c.sy);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const int u = x - c.mX, v = y - c.mY;
                const bool inMask = u >= 0 && u < mask.Width() && v >= 0 && v < mask.Height();
                // Inverting flips the bit test but not the bounds: a pixel outside the mask's
                // rectangle stays undrawn in both senses. With maskBits 0 the test is false
                // everywhere, so nothing passes plain and the whole overlap passes inverted.
                const bool pass = inMask && ((mask.GetPixel(u, v) & c.maskBits) != 0) != c.notMask;
                if (!pass) expected[size_t(y) * 20 + x] = kSentinel;
            }
        EXPECT_EQ(PixelsOf(dst), expected);
    }
}

TEST(SpriteDraw, MaskDrawWithTheSourceAsMask) {
    const Sprite src = Make(4, 4, [](int x, int) { return x < 2 ? 0xFF00FF00u : 0x000000FFu; });
    Sprite dst = Solid(4, 4, kSentinel);
    // Source and mask share one position, so each pixel's own alpha decides: columns 0 and 1 are
    // copied, columns 2 and 3 are left alone.
    dst.MaskDraw(src, src, 0, 0, 0, 0, 0xFF000000u, false, BlendMode::Paint);
    EXPECT_EQ(dst.GetPixel(1, 1), 0xFF00FF00u);
    EXPECT_EQ(dst.GetPixel(2, 1), kSentinel);
}

// The other two-buffer and masked methods: each must hand the library the
// clipped region with the right start addresses, pitches and extra arguments.
// Destination 8x8, source 5x5 at (2, 1), mask 5x5 at (3, 3): the plain region
// is [2,7) x [1,6) and the masked one [3,7) x [3,6).
TEST(SpriteDraw, OtherMethodsPassRegionAndArguments) {
    using Pixels = std::vector<uint32_t>;
    // Pairs a Sprite method with the library call it must amount to. The direct call receives
    // start addresses and a clipped size worked out by hand, so it does not depend on Sprite's
    // clipping.
    struct Case {
        const char *name;
        bool masked;
        std::function<void(Sprite &, const Sprite &, const Sprite &)> method;
        std::function<void(const uint32_t *, uint32_t *, const uint32_t *, int32_t, int32_t)> direct;
    };
    // Counted in pixels and equal to the widths of source, destination and mask.
    const int sp = 5, dp = 8, mp = 5;  // pitches
    const Case cases[] = {
        {"ADraw", false, [](auto &d, auto &s, auto &) { d.ADraw(s, 2, 1, 0x80FF4000u); },
         [&](auto *s, auto *d, auto *, int32_t w, int32_t h) { vexel::BLEND(s, d, w, h, sp, dp, 0x80FF4000u); }},
        {"MulAddS2X", false, [](auto &d, auto &s, auto &) { d.MulAddS2X(s, 2, 1, 0x40C08020u, 0x90708010u); },
         [&](auto *s, auto *d, auto *, int32_t w, int32_t h) { vexel::V_MUL_ADD(s, d, w, h, sp, dp, 0x40C08020u, 0x90708010u); }},
        {"MoveByte", false, [](auto &d, auto &s, auto &) { d.MoveByte(s, 2, 1, 2, 3); },
         [&](auto *s, auto *d, auto *, int32_t w, int32_t h) { vexel::MOVE_BYTE(s, d, w, h, sp, dp, 2, 3); }},
        {"MoveBit", false, [](auto &d, auto &s, auto &) { d.MoveBit(s, 2, 1, 0x00000100u, 0x00800001u); },
         [&](auto *s, auto *d, auto *, int32_t w, int32_t h) { vexel::MOVE_BIT(s, d, w, h, sp, dp, 0x00000100u, 0x00800001u); }},
        {"MaskMulAddS2X", true,
         [](auto &d, auto &s, auto &m) { d.MaskMulAddS2X(s, m, 2, 1, 3, 3, 0x40C08020u, 0x90708010u, 0x01000000u, false); },
         [&](auto *s, auto *d, auto *m, int32_t w, int32_t h) {
             vexel::MASK_V_MUL_ADD(s, d, m, w, h, 0x01000000u, sp, dp, mp, 0, 0x40C08020u, 0x90708010u);
         }},
        {"MaskMoveByte", true,
         [](auto &d, auto &s, auto &m) { d.MaskMoveByte(s, m, 2, 1, 3, 3, 0, 2, 0x01000000u, true); },
         [&](auto *s, auto *d, auto *m, int32_t w, int32_t h) {
             vexel::MASK_MOVE_BYTE(s, d, m, w, h, 0x01000000u, sp, dp, mp, 1, 0, 2);
         }},
        {"MaskMoveBit", true,
         [](auto &d, auto &s, auto &m) { d.MaskMoveBit(s, m, 2, 1, 3, 3, 0x00000001u, 0xF0000000u, 0x01000000u, false); },
         [&](auto *s, auto *d, auto *m, int32_t w, int32_t h) {
             vexel::MASK_MOVE_BIT(s, d, m, w, h, 0x01000000u, sp, dp, mp, 0, 0x00000001u, 0xF0000000u);
         }},
    };
    // The unsigned products wrap, but no value repeats within the 25 pixels, nor within the 64 of
    // the destination below. A wrong start address or pitch therefore picks up different data.
    const Sprite src = Make(5, 5, [](int x, int y) { return 0x11223344u * uint32_t(x + 5 * y + 1); });
    const Sprite mask = Make(5, 5, [](int x, int y) { return (x * y) % 3 ? 0x01000000u : 0u; });
    const Pixels dstStart = PixelsOf(Make(8, 8, [](int x, int y) { return 0x9E3779B9u * uint32_t(x + 8 * y + 7); }));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Sprite dst = Make(8, 8, [&](int x, int y) { return dstStart[size_t(y) * 8 + x]; });
        c.method(dst, src, mask);

        // The masked region starts at destination (3, 3). With the source at (2, 1) that is source
        // pixel (1, 2), index 2 * 5 + 1 = 11, and mask pixel (0, 0); its size is 7 - 3 = 4 by 6 -
        // 3 = 3. The plain region starts at source (0, 0) and destination index 1 * 8 + 2 = 10,
        // with the full 5x5.
        Pixels expected = dstStart;
        const Pixels s = PixelsOf(src), m = PixelsOf(mask);
        if (c.masked)
            c.direct(&s[2 * 5 + 1], &expected[3 * 8 + 3], &m[0], 4, 3);
        else
            c.direct(&s[0], &expected[1 * 8 + 2], nullptr, 5, 5);
        EXPECT_EQ(PixelsOf(dst), expected);
    }
}

TEST(SpriteDraw, MaskClearBufferClipsTheMaskToTheLock) {
    const Sprite mask = Make(6, 6, [](int x, int) { return x % 2 ? 0x80000000u : 0u; });
    struct Case {
        int32_t mX, mY;
        bool notMask;
    };
    // In the first case the mask spans x from -2 to 3 and the lock leaves 1 to 3; these are mask
    // columns 3, 4 and 5, so the odd ones clear x = 1 and x = 3. The second is cut at the right
    // and bottom and inverted, clearing x = 5 and x = 7. The third misses the buffer.
    for (const Case c : {Case{-2, 1, false}, Case{5, 5, true}, Case{20, 0, false}}) {
        Sprite dst = Destination(10, 10, {1, 9, 0, 8});
        dst.MaskClearBuffer(mask, c.mX, c.mY, 0xC0FFEE00u, 0x80000000u, c.notMask);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const int u = x - c.mX, v = y - c.mY;
                const bool in = x >= 1 && x < 9 && y < 8 && u >= 0 && u < 6 && v >= 0 && v < 6;
                const bool pass = in && ((mask.GetPixel(u, v) & 0x80000000u) != 0) != c.notMask;
                ASSERT_EQ(dst.GetPixel(x, y), pass ? 0xC0FFEE00u : kSentinel) << x << "," << y;
            }
    }
}

TEST(SpriteDraw, MaskInterSectorCountsOverTheWholeBuffer) {
    // destination: opaque left half; source: opaque on its even columns
    Sprite dst = Make(10, 10, [](int x, int) { return x < 5 ? 0xFF000000u : 0x00FFFFFFu; });
    // The source at (0, 0) does not touch this one-pixel lock, so the count of 8 expected there
    // could not come out if the lock were applied.
    dst.SetLockRect(8, 9, 8, 9);  // ignored
    const Sprite src = Make(4, 4, [](int x, int) { return x % 2 ? 0u : 0xFFFFFFFFu; });
    struct Case {
        int32_t sx, sy;
        uint32_t bits;
        int32_t count;
    };
    // A pixel counts when source and destination both have a selected bit. At (0, 0) source
    // columns 0 and 2 lie on the opaque half: 2 columns of 4 rows give 8. At (-1, -1) only column
    // 2 counts, and its first row is cut off, which leaves 3.
    const Case cases[] = {
        {0, 0, 0xFF000000u, 8},  {3, 0, 0xFF000000u, 4},   // only x = 3 overlaps opaque (col 0)
        {-1, -1, 0xFF000000u, 3}, {0, 0, 0x00FFFFFFu, 0},
        {6, 0, 0x00FFFFFFu, 8},  {10, 0, 0xFFFFFFFFu, 0}, {-4, 0, 0xFFFFFFFFu, 0},
        {INT32_MAX, INT32_MIN, 0xFFFFFFFFu, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dst.MaskInterSector(src, c.sx, c.sy, c.bits), c.count) << c.sx << "," << c.sy;
}

// ---------------------------------------------------------------- TileDraw --

TEST(SpriteDraw, TileDrawPhaseAndArea) {
    struct Case {
        int32_t dX, dY, w, h, sx, sy;
        Rect lock;
    };
    const Rect full{0, 128, 0, 128};
    // The tile grid starts at dX + sx, dY + sy and repeats every 32 pixels both ways, clipped to
    // the area and the lock. In the row with dX = -2000000000 the area ends at x = 50, and as dX
    // is a multiple of 32, a tile still starts at x = 0. The last row's area ends at INT32_MIN +
    // INT32_MAX = -1, left of the buffer, so nothing is drawn.
    const Case cases[] = {
        {0, 0, 100, 100, 0, 0, full},      // copies at -32, 0, 32, 64, 96
        {0, 0, 100, 100, 10, 0, full},     // columns at -22, 10, 42, 74
        {5, 3, 50, 40, -10, 0, full},      // columns from dX - 10
        {5, 3, 50, 40, -33, 7, full},      // columns from dX - 1
        {5, 3, 50, 40, 64, -64, full},     // whole tiles: no shift
        {-20, -30, 60, 70, 3, 5, full},    // area partly off the buffer
        {-2000000000, 0, 2000000050, 9, 0, 0, full},
        {10, 10, 200, 200, 1, 2, {20, 60, 30, 50}},  // area wider than the lock
        {70, 0, 20, 20, 0, 0, {20, 60, 30, 50}},     // area right of the lock: nothing
        {0, 0, 20, 20, 0, 0, {20, 60, 30, 50}},      // area left of the lock: nothing
        {30, 40, 0, 5, 0, 0, full},                  // zero width: nothing
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, full},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, full},
    };
    const Sprite tile = Make(32, 32, At);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dX << "," << c.dY << " " << c.w << "x" << c.h << " shift "
                                          << c.sx << "," << c.sy);
        Sprite dst = Destination(128, 128, c.lock);
        dst.TileDraw(tile, c.dX, c.dY, c.w, c.h, c.sx, c.sy, BlendMode::Paint);
        // Drawing must not leave the lock narrowed to the tiled area.
        EXPECT_EQ(dst.LockLeft(), c.lock.left);
        EXPECT_EQ(dst.LockRight(), c.lock.right);
        EXPECT_EQ(dst.LockTop(), c.lock.top);
        EXPECT_EQ(dst.LockBottom(), c.lock.bottom);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                // The far edges are summed in 64 bits, because dX + w can reach twice INT32_MAX.
                const bool in = x >= c.lock.left && x < c.lock.right && y >= c.lock.top &&
                                y < c.lock.bottom && x >= int64_t{c.dX} && x < int64_t{c.dX} + c.w &&
                                y >= int64_t{c.dY} && y < int64_t{c.dY} + c.h;
                // The % operator keeps the sign of its left side, hence the second step. With dX =
                // 0 and sx = 10, x = 0 gives -10 and so tile column 22, which fits a copy that
                // starts at -22.
                const auto mod32 = [](int64_t v) { return int(((v % 32) + 32) % 32); };
                const uint32_t expected =
                    in ? At(mod32(int64_t{x} - c.dX - c.sx), mod32(int64_t{y} - c.dY - c.sy)) : kSentinel;
                ASSERT_EQ(dst.GetPixel(x, y), expected) << x << "," << y;
            }
    }
}

TEST(SpriteDraw, TileDrawUsesTheModeAndRestoresTheLockAlways) {
    Sprite tile = Solid(8, 8, 0x01010101u);
    tile.Op(BlendMode::Add);  // ADD_ through Op 0
    Sprite dst = Destination(16, 16, {2, 14, 1, 15});
    dst.TileDraw(tile, 0, 0, 16, 16, 3, 3, BlendMode::Default);
    // No byte carries in this sum, so the result is 0x5B5B5B5B. It also shows that the copies do
    // not overlap, since a second addition would give 0x5C5C5C5C.
    EXPECT_EQ(dst.GetPixel(5, 5), kSentinel + 0x01010101u);
    EXPECT_EQ(dst.GetPixel(1, 5), kSentinel);

    const Sprite empty;
    // Has a width but no height, so testing the width alone would not catch it. Finding the tile
    // phase with a zero size would mean a division by zero.
    const Sprite thin = Solid(4, 0, 0);
    for (const Sprite *src : {&empty, &thin}) {
        dst.TileDraw(*src, 0, 0, 16, 16, 0, 0, BlendMode::Paint);  // zero-sized tile: nothing, lock kept
        EXPECT_EQ(dst.LockLeft(), 2);
        EXPECT_EQ(dst.LockRight(), 14);
        EXPECT_EQ(dst.LockTop(), 1);
        EXPECT_EQ(dst.LockBottom(), 15);
    }
    // The 5x5 areas miss the lock on its right, bottom, left and top in turn. The first two begin
    // exactly on the exclusive edge, at x = 14 and y = 15.
    for (auto [dX, dY] : {std::pair{14, 0}, {0, 15}, {-20, 0}, {0, -20}}) {
        dst.TileDraw(tile, dX, dY, 5, 5, 0, 0, BlendMode::Paint);  // each early exit restores the lock
        EXPECT_EQ(dst.LockLeft(), 2);
        EXPECT_EQ(dst.LockRight(), 14);
        EXPECT_EQ(dst.LockTop(), 1);
        EXPECT_EQ(dst.LockBottom(), 15);
    }
}

// -------------------------------------------------------------- DrawRotate --

int32_t Fixed(double v) { return static_cast<int32_t>(std::llrint(v * 65536.0)); }

TEST(SpriteDraw, DrawRotateAtZeroIsACopyToThePivotOffset) {
    struct Case {
        int32_t sx, sy, dX, dY;
    };
    const Sprite src = Make(9, 7, At);
    // Source point (sx, sy) lands on (dX, dY), so without a turn the copy starts at their
    // difference: pivot (4, 3) at (10, 10) starts at (6, 7). The pivot may lie outside the source,
    // as -3 does, and the last case falls wholly off the left side.
    for (const Case c : {Case{0, 0, 0, 0}, Case{4, 3, 10, 10}, Case{4, 3, 1, 2}, Case{8, 6, 30, 30},
                         Case{-3, 2, 5, 5}, Case{2, 2, -20, 4}}) {
        SCOPED_TRACE(::testing::Message() << c.sx << "," << c.sy << " -> " << c.dX << "," << c.dY);
        Sprite rotated = Destination(32, 32, {0, 32, 0, 32});
        rotated.DrawRotate(src, c.sx, c.sy, c.dX, c.dY, 0.0f, false);
        Sprite drawn = Destination(32, 32, {0, 32, 0, 32});
        drawn.Draw(src, c.dX - c.sx, c.dY - c.sy, BlendMode::Paint);
        EXPECT_EQ(PixelsOf(rotated), PixelsOf(drawn));
    }
}

// With y growing downwards, an offset (u, v) from the pivot lands at (v, -u): (0, 1) goes to (1,
// 0) and (1, 0) to (0, -1).
TEST(SpriteDraw, DrawRotateQuarterTurnIsCounterClockwise) {
    const Sprite src = Make(9, 9, At);
    Sprite dst = Destination(32, 32, {0, 32, 0, 32});
    dst.DrawRotate(src, 4, 4, 10, 10, float(std::numbers::pi / 2), false);
    EXPECT_EQ(dst.GetPixel(10, 10), At(4, 4));
    EXPECT_EQ(dst.GetPixel(11, 10), At(4, 5));  // below the pivot lands right of it
    EXPECT_EQ(dst.GetPixel(10, 9), At(5, 4));   // right of the pivot lands above it
}

// The box must hold every pixel the turned source covers, so drawing through
// it equals the library call over the whole lock rectangle.
TEST(SpriteDraw, DrawRotateBoxCoversTheTurnedSource) {
    struct Case {
        float angle;
        int32_t sx, sy, dX, dY;
        Rect lock;
        bool aa;
    };
    const Rect full{0, 64, 0, 48};
    // The turns go both ways and past a quarter, some pivots sit near a corner of the buffer, and
    // two locks are smaller than the buffer, so the box gets clipped on different sides.
    const Case cases[] = {
        {0.3f, 5, 4, 30, 20, full, false},    {-1.1f, 0, 0, 10, 10, full, false},
        {2.5f, 11, 3, 40, 30, full, false},   {3.14159265f, 6, 4, 32, 24, full, false},
        {0.7f, 6, 4, 2, 3, full, false},      {-2.2f, 6, 4, 60, 45, full, false},
        {0.7f, 6, 4, 20, 20, {15, 25, 18, 30}, false},
        {1.0f, 6, 4, 30, 20, full, true},     {-0.4f, 3, 8, 20, 25, {10, 40, 5, 44}, true},
        {0.5f, 6, 4, 2000000000, 20, full, false},  // far away: nothing, and no overflow
        {0.5f, 6, 4, -2000000000, -2000000000, full, true},
        {0.5f, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, full, false},
    };
    const Sprite src = Make(13, 9, At);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.angle << " pivot " << c.sx << "," << c.sy << " at "
                                          << c.dX << "," << c.dY << (c.aa ? " AA" : ""));
        Sprite dst = Destination(64, 48, c.lock);
        dst.DrawRotate(src, c.sx, c.sy, c.dX, c.dY, c.angle, c.aa);

        // Starts out the same as dst. Where the library call below is skipped it stays all
        // sentinel, so the far cases require that DrawRotate draws nothing.
        Sprite ref = Destination(64, 48, c.lock);
        // The library takes sine and cosine in 16.16 fixed point, where 1.0 is 65536; Fixed rounds
        // to the nearest step.
        const double a = c.angle;
        // Keeps the extreme coordinates away from the direct call. The values are widened first
        // because the absolute value of INT32_MIN does not fit in int32_t.
        if (std::abs(int64_t{c.dX}) < 100000 && std::abs(int64_t{c.sx}) < 100000)
            (c.aa ? vexel::DRAW_ROT_AA : vexel::DRAW_ROT)(
                src.PixelAddress(0, 0), ref.PixelAddress(0, 0), c.lock.left, c.lock.top, c.lock.right,
                c.lock.bottom, c.sx, c.sy, c.dX, c.dY, 13, 9, 64, Fixed(std::sin(a)), Fixed(std::cos(a)));
        EXPECT_EQ(PixelsOf(dst), PixelsOf(ref));
    }
}

}  // namespace
