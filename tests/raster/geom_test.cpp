/*
 * Checks flips, quarter turns, box-limited rotation and resizing of 32-bit pixel pictures at each
 * instruction level from 0 up to the detected one. A fixture builds the operation table for its
 * level and the tests call through that table, first on small pictures whose results are worked
 * out by hand, then on random input compared with the scalar table. The rotation tests share one
 * 12 x 10 destination that lives as long as the test object, so a test with several cases refills
 * it before each. Many buffers start out filled with a marker, which is how a missing or stray
 * write shows up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "vx_ops.h"

namespace vx {
// Names the level in test listings instead of dumping its bytes.
void PrintTo(Isa isa, std::ostream *os) { *os << IsaName(isa); }
}  // namespace vx

namespace {

using Pixels = std::vector<uint32_t>;

// Relies on the Isa values being consecutive from 0 with the detected level as the highest usable
// one: a detected value of 2 gives 0, 1 and 2.
std::vector<vx::Isa> Levels() {
    std::vector<vx::Isa> levels;
    for (int i = 0; i <= (int)vx::DetectIsa(); i++) levels.push_back((vx::Isa)i);
    return levels;
}

// Drops level 0, the reference the others are compared with. The result is empty on a machine
// where level 0 is all there is.
std::vector<vx::Isa> FastLevels() {
    std::vector<vx::Isa> levels = Levels();
    levels.erase(levels.begin());
    return levels;
}

// The result becomes part of the test name, so it has to be unique per level and made of letters,
// digits and underscores, as GoogleTest demands.
std::string LevelName(const testing::TestParamInfo<vx::Isa> &info) { return vx::IsaName(info.param); }

// One byte value in all four channels.
uint32_t Grey(uint32_t v) { return v * 0x01010101u; }

// Advances the caller's generator, so two calls in a row give different pictures while a fixed
// seed repeats the whole run. Alpha is random as well.
Pixels RandomPixels(std::mt19937 &rng, size_t n) {
    Pixels p(n);
    for (auto &x : p) x = (uint32_t)rng();
    return p;
}

class GeomTest : public testing::TestWithParam<vx::Isa> {
protected:
    // GoogleTest creates a new fixture object for each test, so the table is rebuilt for the level
    // under test and nothing carries over.
    vx::Ops ops = vx::BuildOps(GetParam());
};

// ---- flips and quarter turns ----------------------------------------------

using TurnFn = decltype(&::FLIP_X);

// The turned pictures are 2 wide and 3 high, so the ROT_CW result reads [r u], [q t], [p s]. That
// is a clockwise turn when row 0 is at the bottom of the picture; with row 0 at the top it looks
// counter-clockwise.
TEST_P(GeomTest, FlipsAndTurnsOfThreeByTwo) {
    enum : uint32_t { p = 0xFF000001, q = 0x80000002, r = 0x00000003, s = 0x7F000004, t = 0x01000005, u = 0xFE000006 };
    const Pixels src = {p, q, r, s, t, u};  // rows [p q r], [s t u]
    struct Case {
        const char *name;
        TurnFn fn;
        Pixels want;  // flips 3 wide, turns 2 wide
    };
    const Case cases[] = {
        {"FLIP_X", ops.FLIP_X, {r, q, p, u, t, s}},
        {"FLIP_Y", ops.FLIP_Y, {s, t, u, p, q, r}},
        {"FLIP_XY", ops.FLIP_XY, {u, t, s, r, q, p}},
        {"ROT_CW", ops.ROT_CW, {r, u, q, t, p, s}},
        {"ROT_CCW", ops.ROT_CCW, {s, p, t, q, u, r}},
        {"FLIP_X_ROT_CCW", ops.FLIP_X_ROT_CCW, {p, s, q, t, r, u}},
        {"FLIP_Y_ROT_CCW", ops.FLIP_Y_ROT_CCW, {u, r, t, q, s, p}},
    };
    for (const Case &c : cases) {
        // The fill differs from all six source values, so a pixel that was not written fails the
        // comparison.
        Pixels dst(6, 0xDEADBEEF);
        c.fn(src.data(), dst.data(), 3, 2);
        EXPECT_EQ(dst, c.want) << c.name;
    }
}

// Width and height differ, so an operation that mixes up its two sizes cannot restore the picture
// by luck.
TEST_P(GeomTest, FlipsAndTurnsUndoThemselves) {
    std::mt19937 rng(7);
    const int32_t w = 7, h = 5;
    const Pixels src = RandomPixels(rng, w * h);
    struct Case {
        const char *name;
        TurnFn there, back;
        bool turns;
    };
    const Case cases[] = {
        {"FLIP_X twice", ops.FLIP_X, ops.FLIP_X, false},
        {"FLIP_Y twice", ops.FLIP_Y, ops.FLIP_Y, false},
        {"FLIP_XY twice", ops.FLIP_XY, ops.FLIP_XY, false},
        {"ROT_CW then ROT_CCW", ops.ROT_CW, ops.ROT_CCW, true},
        {"ROT_CCW then ROT_CW", ops.ROT_CCW, ops.ROT_CW, true},
        {"FLIP_X_ROT_CCW twice", ops.FLIP_X_ROT_CCW, ops.FLIP_X_ROT_CCW, true},
        {"FLIP_Y_ROT_CCW twice", ops.FLIP_Y_ROT_CCW, ops.FLIP_Y_ROT_CCW, true},
    };
    for (const Case &c : cases) {
        Pixels mid(w * h), out(w * h);
        c.there(src.data(), mid.data(), w, h);
        // A turn of a 7 x 5 picture leaves one that is 5 wide and 7 high, so the way back must be
        // given the sizes swapped.
        if (c.turns)
            c.back(mid.data(), out.data(), h, w);
        else
            c.back(mid.data(), out.data(), w, h);
        EXPECT_EQ(out, src) << c.name;
    }
}

TEST_P(GeomTest, FlipsAndTurnsOfEmptyPictureWriteNothing) {
    const Pixels src(8, 1);
    for (TurnFn fn : {ops.FLIP_X, ops.FLIP_Y, ops.FLIP_XY, ops.ROT_CW, ops.ROT_CCW,
                      ops.FLIP_X_ROT_CCW, ops.FLIP_Y_ROT_CCW}) {
        // Both calls write to the same buffer: first zero width with four rows, then four columns
        // with zero height.
        Pixels dst(8, 0xDEADBEEF);
        fn(src.data(), dst.data(), 0, 4);
        fn(src.data(), dst.data(), 4, 0);
        EXPECT_EQ(dst, Pixels(8, 0xDEADBEEF));
    }
}

// ---- DRAW_ROT / DRAW_ROT_AA ------------------------------------------------

struct RotArgs {
    // The box is x0 <= x < x1, y0 <= y < y1 in the destination. Source point (sx, sy) lands on
    // (dX, dY), and sin and cos are 16.16 fixed point. The cases below fit u = sx * 65536 + (x -
    // dX) * cos - (y - dY) * sin and v = sy * 65536 + (x - dX) * sin + (y - dY) * cos.
    int32_t x0, y0, x1, y1, sx, sy, dX, dY, sin, cos;
};

constexpr uint32_t kBack = 0x5A5A5A5A;

// Source pixel values that name their position and keep the alpha byte busy.
Pixels Numbered(int32_t w, int32_t h) {
    // Index 0 gives 0xC0010101 and index 11 gives 0xC00C0C0C, so a wrong pixel in a failure
    // message tells which source position it came from. The values stay distinct and clear of
    // kBack at the sizes used here.
    Pixels p(w * h);
    for (int32_t i = 0; i < w * h; i++) p[i] = 0xC0000000u + 0x10101u * (uint32_t)(i + 1);
    return p;
}

class GeomRotTest : public GeomTest {
protected:
    static constexpr int32_t kW = 12, kH = 10;
    Pixels dst = Pixels(kW * kH, kBack);
    uint32_t At(int32_t x, int32_t y) const { return dst[y * kW + x]; }
    // Puts the arguments in the operation's order: pivots, source size, destination pitch, then
    // sin and cos. The box is passed on unchecked, so callers must keep it within kW x kH.
    void Rot(const Pixels &src, int32_t srcW, int32_t srcH, const RotArgs &a) {
        ops.DRAW_ROT(src.data(), dst.data(), a.x0, a.y0, a.x1, a.y1, a.sx, a.sy, a.dX, a.dY, srcW,
                     srcH, kW, a.sin, a.cos);
    }
    void RotAa(const Pixels &src, int32_t srcW, int32_t srcH, const RotArgs &a) {
        ops.DRAW_ROT_AA(src.data(), dst.data(), a.x0, a.y0, a.x1, a.y1, a.sx, a.sy, a.dX, a.dY,
                        srcW, srcH, kW, a.sin, a.cos);
    }
};

TEST_P(GeomRotTest, NearestPlacesSourceAndLeavesTheRest) {
    const int32_t sw = 4, sh = 3;
    const Pixels src = Numbered(sw, sh);
    // Identity with pivot (1, 2) landing on (6, 5); the mapping of each case
    // as the source pixel (or -1) for destination pixel (x, y).
    struct Case {
        const char *name;
        RotArgs a;
        // Returns an index into src, or -1 where the destination must keep its old value.
        std::function<int(int32_t, int32_t)> from;
    };
    // Pivot 1 landing on 6 shifts columns by 5, and pivot 2 landing on 5 shifts rows by 3. Pixel
    // (6, 5) thus reads column 1 of row 2, index 9.
    auto identity = [](int x, int y) {
        const int sx = x - 5, sy = y - 3;
        return sx >= 0 && sx < 4 && sy >= 0 && sy < 3 ? sy * 4 + sx : -1;
    };
    // In the wrapping case column 5 gives 32768 * 65536 + (5 + 32763) * 65536 = 2^32, which is 0
    // in 32 bits, so the picture lands exactly where the identity puts it.
    const Case cases[] = {
        {"identity", {0, 0, kW, kH, 1, 2, 6, 5, 0, 65536}, identity},
        // Box [6,8) x [4,5): only those two pixels, though more map inside.
        {"box is half-open", {6, 4, 8, 5, 1, 2, 6, 5, 0, 65536},
         [&](int x, int y) { return x >= 6 && x < 8 && y == 4 ? identity(x, y) : -1; }},
        {"empty rows", {0, 4, kW, 4, 1, 2, 6, 5, 0, 65536}, [](int, int) { return -1; }},
        {"rows in reverse", {0, 5, kW, 4, 1, 2, 6, 5, 0, 65536}, [](int, int) { return -1; }},
        {"empty columns", {7, 0, 7, kH, 1, 2, 6, 5, 0, 65536}, [](int, int) { return -1; }},
        // sin = 1, cos = 0: u = sx - (y - dY), v = sy + (x - dX).
        {"quarter turn", {0, 0, kW, kH, 3, 0, 2, 2, 65536, 0},
         [](int x, int y) {
             // Pixel (2, 2) is the pivot and reads column 3 of row 0; pixel (4, 5) reads u = 0, v
             // = 2, index 8.
             const int u = 3 - (y - 2), v = x - 2;
             return u >= 0 && u < 4 && v >= 0 && v < 3 ? v * 4 + u : -1;
         }},
        // Half scale: u = (x - 4) / 2 exactly, so x = 3 gives u = -1/2, which
        // is outside although it truncates to column 0.
        {"fractions below zero are outside", {0, 0, kW, kH, 0, 0, 4, 4, 0, 32768},
         [](int x, int y) {
             // Works with doubled coordinates to stay in whole numbers and to test the sign before
             // halving. Pixel (7, 6) has u2 = 3 and v2 = 2, so it reads column 1 of row 1, index
             // 5.
             const int u2 = x - 4, v2 = y - 4;
             return u2 >= 0 && u2 < 8 && v2 >= 0 && v2 < 6 ? (v2 / 2) * 4 + u2 / 2 : -1;
         }},
        // sx * 65536 and (x - dX) * cos both overflow 32 bits and cancel.
        {"wrapping arithmetic", {0, 0, kW, kH, 32768, 1, -32763, 4, 0, 65536}, identity},
    };
    for (const Case &c : cases) {
        dst.assign(kW * kH, kBack);
        Rot(src, sw, sh, c.a);
        for (int32_t y = 0; y < kH; y++)
            for (int32_t x = 0; x < kW; x++) {
                const int i = c.from(x, y);
                // Compares the whole destination, not just the box, so writes outside the box are
                // caught too.
                ASSERT_EQ(At(x, y), i < 0 ? kBack : src[i]) << c.name << " at " << x << "," << y;
            }
    }
}

// The two calls draw into rows 0 and 1 of one destination, so the second needs no refill; its dY
// of 1 makes row 1 sample source row 0.
TEST_P(GeomRotTest, NearestUpperBoundIsExclusive) {
    const Pixels src = Numbered(4, 1);
    // cos = 65536: x = 4 gives u = 4 << 16 exactly, outside.
    Rot(src, 4, 1, {0, 0, 6, 1, 0, 0, 0, 0, 0, 65536});
    EXPECT_EQ(At(3, 0), src[3]);
    EXPECT_EQ(At(4, 0), kBack);
    // cos = 65535: x = 4 gives u = (4 << 16) - 4, still column 3.
    Rot(src, 4, 1, {0, 1, 6, 2, 0, 0, 0, 1, 0, 65535});
    EXPECT_EQ(At(4, 1), src[3]);
    // 5 * 65535 = 327675 has the integer part 4, the first column outside.
    EXPECT_EQ(At(5, 1), kBack);
}

// The bilinear sample of a 2 x 2 source placed at (1, 1) with pivot (0, 0)
// falls between pixels everywhere (fu = fv = 32768): column x samples
// between source columns x - 2 and x - 1, so columns 1 and 3 blend with the
// destination, column 2 is inside and columns 0 and 4 are untouched.
TEST_P(GeomRotTest, BilinearBlendsEdgesWithDestination) {
    const Pixels src(4, Grey(200));
    const uint32_t old = 0x40404040;  // 64 in every channel
    dst.assign(kW * kH, old);
    RotAa(src, 2, 2, {0, 0, 5, 5, 0, 0, 1, 1, 0, 65536});
    // A corner takes one quarter of the source: (200 + 3 * 64) / 4 = 98. An edge takes half: (200
    // + 64) / 2 = 132. Both are whole numbers, so rounding plays no part in this test.
    const uint32_t corner = Grey(98), edge = Grey(132), inside = Grey(200), none = old;
    const uint32_t want[5][5] = {
        {none, none, none, none, none},   {none, corner, edge, corner, none},
        {none, edge, inside, edge, none}, {none, corner, edge, corner, none},
        {none, none, none, none, none},
    };
    for (int32_t y = 0; y < 5; y++)
        for (int32_t x = 0; x < 5; x++) EXPECT_EQ(At(x, y), want[y][x]) << x << "," << y;
}

// Sampling is centred, so half a pixel comes off u and v. With cos = 65536, pixel (1, 1) gets
// 65536 - 32768 = 32768: column 0 with a fraction of one half. With pivot 1 and cos = 32769 it
// gets 65536 + 32769 - 32768 = 65537: column 1 with fraction 1.
TEST_P(GeomRotTest, BilinearSamples) {
    struct Case {
        const char *name;
        Pixels src;
        int32_t srcW, srcH;
        RotArgs a;
        uint32_t want;  // at (1, 1)
    };
    const Case cases[] = {
        // Halfway between four pixels: (10 + 20 + 30 + 41) / 4 = 25.25.
        {"average floors", {Grey(10), Grey(20), Grey(30), Grey(41)}, 2, 2,
         {0, 0, 3, 3, 0, 0, 0, 0, 0, 65536}, Grey(25)},
        // Each byte from its own bytes: alpha (255 + 128) / 4, red 25,
        // green 255 / 4, blue (255 + 128) / 4.
        {"channels apart", {0xFF0A0000, 0x0014FF00, 0x001E00FF, 0x80290080}, 2, 2,
         {0, 0, 3, 3, 0, 0, 0, 0, 0, 65536}, 0x5F193F5F},
        // fu = fv = 1 on a uniform 255 area: each product floors on its own.
        {"uniform 255 gives 254", Pixels(16, 0xFFFFFFFF), 4, 4,
         {0, 0, 3, 3, 1, 1, 0, 0, 0, 32769}, 0xFEFEFEFE},
        // Half scale puts (1, 1) on the centre of source (0, 0): fu = fv = 0,
        // where the weight 65536 - fu is a full 65536.
        {"on a pixel centre", {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00}, 2, 2,
         {0, 0, 3, 3, 0, 0, 0, 0, 0, 32768}, 0x11223344},
    };
    for (const Case &c : cases) {
        dst.assign(kW * kH, kBack);
        RotAa(c.src, c.srcW, c.srcH, c.a);
        EXPECT_EQ(At(1, 1), c.want) << c.name;
    }
}

TEST_P(GeomRotTest, BilinearSkipsPixelsFarOutside) {
    const Pixels src(9, Grey(200));
    // Pivot (1, 1) at (5, 5): only ui, vi in [-1, 3) are drawn, so the box
    // pixels with ui = -2 or ui = 3 stay as they were.
    RotAa(src, 3, 3, {0, 0, kW, kH, 1, 1, 5, 5, 0, 65536});
    for (int32_t y = 0; y < kH; y++)
        for (int32_t x = 0; x < kW; x++) {
            // x = 4 gives u = 0, less one half, so ui = -1; x = 7 gives 2.5, so ui = 2. A corner
            // that is only a quarter source still comes to about 117 against the old 90, so
            // comparing with kBack does detect it.
            const bool drawn = x >= 4 && x <= 7 && y >= 4 && y <= 7;
            EXPECT_EQ(At(x, y) != kBack, drawn) << x << "," << y;
        }
}

// ---- RESIZE ------------------------------------------------------------------

TEST_P(GeomTest, ResizeWorkedExamples) {
    // Shrinking averages by overlap: 3 -> 2 weighs 2:1 and 1:2, so (2 * 30 + 60) / 3 = 40. Growing
    // blends two neighbours and ends exactly on the last pixel: 2 -> 4 weighs 4:0, 3:1, 2:2 and
    // 0:4, so 255 / 4 floors to 63 and 255 / 2 to 127.
    struct Case {
        const char *name;
        std::vector<uint32_t> src;  // grey levels
        int32_t srcW, srcH, dstW, dstH;
        std::vector<uint32_t> want;
    };
    const Case cases[] = {
        {"shrink row 3 -> 2", {30, 60, 90}, 3, 1, 2, 1, {40, 80}},
        {"grow row 2 -> 4", {0, 255}, 2, 1, 4, 1, {0, 63, 127, 255}},
        {"grow column 2 -> 4", {0, 255}, 1, 2, 1, 4, {0, 63, 127, 255}},
        // Weights 3:0, 2:1, 0:3 over 3: the middle is 50, not 60.
        {"grow 2 -> 3 gives the left tap the extra unit", {30, 90}, 2, 1, 3, 1, {30, 50, 90}},
        // Overlaps 3+2 | 1+3+1 | 2+3 over 5.
        {"shrink 5 -> 3", {10, 20, 30, 40, 50}, 5, 1, 3, 1, {14, 30, 46}},
        {"shrink 5 -> 3 column", {10, 20, 30, 40, 50}, 1, 5, 1, 3, {14, 30, 46}},
        {"shrink 2 x 2 -> 1", {10, 20, 30, 41}, 2, 2, 1, 1, {25}},
        {"shrink to one", {1, 2, 3, 4, 5, 6, 7}, 7, 1, 1, 1, {4}},
        // x: [30 60 90] -> 2, y: 2 -> 4; one division of the whole sum by 12.
        {"shrink x, grow y", {30, 60, 90, 90, 120, 151}, 3, 2, 2, 4,
         {40, 80, 55, 95, 70, 110, 100, 140}},
        {"grow 1 -> 3", {77}, 1, 1, 3, 1, {77, 77, 77}},
    };
    for (const Case &c : cases) {
        Pixels src, want;
        for (uint32_t v : c.src) src.push_back(Grey(v));
        for (uint32_t v : c.want) want.push_back(Grey(v));
        // The extra pixel at the end is a guard. It is checked first, then removed so that the
        // sizes match for the comparison.
        Pixels dst(want.size() + 1, kBack);
        ops.RESIZE(src.data(), dst.data(), c.srcW, c.srcH, c.dstW, c.dstH);
        EXPECT_EQ(dst.back(), kBack) << c.name << ": wrote past the picture";
        dst.pop_back();
        EXPECT_EQ(dst, want) << c.name;
    }
}

TEST_P(GeomTest, ResizeKeepsChannelsApart) {
    const uint32_t p = 0xFF0080C7, q = 0x01FE4000;
    const Pixels src = {p, p, p, q, q, q};
    Pixels dst(4);
    // Within a row the pixels are equal, so any overlap weights must give back p or q exactly,
    // alpha included.
    ops.RESIZE(src.data(), dst.data(), 3, 2, 2, 2);
    EXPECT_EQ(dst, (Pixels{p, p, q, q}));
    ops.RESIZE(src.data(), dst.data(), 3, 2, 1, 1);
    // (255+1)/2, (0+254)/2, (128+64)/2, (199+0)/2
    EXPECT_EQ(dst[0], 0x807F6063u);
}

TEST_P(GeomTest, ResizeSameSizeCopies) {
    std::mt19937 rng(3);
    // Only the first pair names its type; the element type of the list is deduced from it and the
    // other pairs convert to it.
    for (auto [w, h] : {std::pair{1, 1}, {7, 5}, {16, 3}, {33, 9}}) {
        const Pixels src = RandomPixels(rng, w * h);
        Pixels dst(w * h);
        ops.RESIZE(src.data(), dst.data(), w, h, w, h);
        EXPECT_EQ(dst, src) << w << "x" << h;
    }
}

// Zeroes each of the four sizes in turn, keeping the other three valid, and checks the shared
// buffer once at the end.
TEST_P(GeomTest, ResizeToZeroWritesNothing) {
    const Pixels src(6, Grey(9));
    Pixels dst(6, kBack);
    ops.RESIZE(src.data(), dst.data(), 3, 2, 0, 2);
    ops.RESIZE(src.data(), dst.data(), 3, 2, 2, 0);
    ops.RESIZE(src.data(), dst.data(), 0, 2, 2, 2);
    ops.RESIZE(src.data(), dst.data(), 3, 0, 2, 2);
    EXPECT_EQ(dst, Pixels(6, kBack));
}

// An axis total of 32768 or more (one tall picture) still sums exactly.
TEST_P(GeomTest, ResizeTallPicture) {
    const int32_t h = 40000;
    Pixels src(h);
    uint64_t sum[2] = {0, 0};
    for (int32_t y = 0; y < h; y++) {
        // The blue and alpha bytes repeat with different periods, so their averages differ:
        // 4992720 / 40000 floors to 124 and 5093856 / 40000 to 127, which makes 0x7F00007C.
        src[y] = (uint32_t)(y % 251) | (uint32_t)(y % 256) << 24;
        sum[0] += y % 251;
        sum[1] += y % 256;
    }
    Pixels dst(1);
    ops.RESIZE(src.data(), dst.data(), 1, h, 1, 1);
    EXPECT_EQ(dst[0], (uint32_t)(sum[0] / h) | (uint32_t)(sum[1] / h) << 24);

    const Pixels two = {Grey(0), Grey(255)};
    Pixels tall(h);
    ops.RESIZE(two.data(), tall.data(), 1, 2, 1, h);
    EXPECT_EQ(tall.front(), Grey(0));
    // Halfway down, the blend is about half of 255, and 127.5 floors to 127.
    EXPECT_EQ(tall[h / 2], Grey(127));
    EXPECT_EQ(tall.back(), Grey(255));
}

// ---- fast paths against the scalar definition --------------------------------

class GeomFastTest : public GeomTest {};

// Each round draws one set of arguments and gives it to the scalar table and to this level, for
// both the nearest and the bilinear form.
TEST_P(GeomFastTest, RotationsMatchScalar) {
    const vx::Ops ref = vx::BuildOps(vx::Isa::Scalar);
    std::mt19937 rng(11);
    // Both bounds are included. The standard leaves the distribution's algorithm open, so the same
    // seed may produce other cases with another standard library.
    auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    for (int iter = 0; iter < 400; iter++) {
        const int32_t sw = in(1, 40), sh = in(1, 40), dw = in(1, 60), dh = in(1, 60);
        const Pixels src = RandomPixels(rng, sw * sh), back = RandomPixels(rng, dw * dh);
        const double angle = std::uniform_real_distribution<double>(-7, 7)(rng);
        const double scale = iter % 4 == 0 ? 1.0 : std::uniform_real_distribution<double>(0.3, 3)(rng);
        // Dividing by the scale makes the source step smaller for larger pictures: scale 2 with
        // angle 0 gives cos = 32768, half a source pixel per destination pixel.
        int32_t sin = (int32_t)std::lround(std::sin(angle) * 65536 / scale);
        int32_t cos = (int32_t)std::lround(std::cos(angle) * 65536 / scale);
        // Every seventh round is an exact unrotated copy, which random angles would practically
        // never produce.
        if (iter % 7 == 0) sin = 0, cos = 65536;
        // A box inside the destination, the pivot anywhere near the source.
        const int32_t x0 = in(0, dw), x1 = in(x0, dw), y0 = in(0, dh), y1 = in(y0, dh);
        // The pivot may lie up to 5 pixels outside the source and 10 outside the destination, so
        // parts of the box often map outside the source.
        const int32_t sx = in(-5, sw + 5), sy = in(-5, sh + 5), dX = in(-10, dw + 10), dY = in(-10, dh + 10);
        for (bool aa : {false, true}) {
            // A pointer to a table field, so the same choice can be applied to both tables.
            auto fn = aa ? &vx::Ops::DRAW_ROT_AA : &vx::Ops::DRAW_ROT;
            // Both runs start from the same background, so blended edges see the same old pixels
            // and untouched pixels must agree as well.
            Pixels want = back, got = back;
            (ref.*fn)(src.data(), want.data(), x0, y0, x1, y1, sx, sy, dX, dY, sw, sh, dw, sin, cos);
            (ops.*fn)(src.data(), got.data(), x0, y0, x1, y1, sx, sy, dX, dY, sw, sh, dw, sin, cos);
            ASSERT_EQ(got, want) << (aa ? "DRAW_ROT_AA" : "DRAW_ROT") << " iter " << iter;
        }
    }
}

TEST_P(GeomFastTest, ResizeMatchesScalar) {
    const vx::Ops ref = vx::BuildOps(vx::Isa::Scalar);
    std::mt19937 rng(5);
    auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    for (int iter = 0; iter < 400; iter++) {
        // Source and destination sizes are drawn independently, so one axis may shrink while the
        // other grows or keeps its size.
        const int32_t sw = in(1, 40), sh = in(1, 40), dw = in(1, 40), dh = in(1, 40);
        const Pixels src = RandomPixels(rng, sw * sh);
        Pixels want(dw * dh), got(dw * dh);
        ref.RESIZE(src.data(), want.data(), sw, sh, dw, dh);
        ops.RESIZE(src.data(), got.data(), sw, sh, dw, dh);
        ASSERT_EQ(got, want) << sw << "x" << sh << " -> " << dw << "x" << dh;
    }
}

// GoogleTest ties parameterized tests to their exact fixture class, so each derived fixture needs
// a line of its own here.
INSTANTIATE_TEST_SUITE_P(Levels, GeomTest, testing::ValuesIn(Levels()), LevelName);
INSTANTIATE_TEST_SUITE_P(Levels, GeomRotTest, testing::ValuesIn(Levels()), LevelName);
INSTANTIATE_TEST_SUITE_P(Levels, GeomFastTest,
testing::ValuesIn(FastLevels()), LevelName);
// With no level above 0 the suite gets no parameters, which GoogleTest would otherwise report as a
// failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GeomFastTest);

}  // namespace
