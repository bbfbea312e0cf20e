/*
 * Checks the bump-mapping draws of Sprite: lighting from a normal map, and lookups into an
 * environment picture. PackLightVector is pinned to literal values, and flat normal maps pin a few
 * literal pixels. The other cases build the expected picture by calling the vexel kernels on a
 * sentinel-filled copy of the target, with the clipped start, size, strides and light offset
 * worked out in the test. They therefore test the clipping and argument passing in Sprite and take
 * the kernels' arithmetic as given. Comparing whole surfaces also catches writes outside the
 * clipped region.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/render/vexel_binding.h"
#include "game/render/sprite.h"
#include "sprite_test_util.h"

using namespace starvane;

using sprite_test::Make;
using sprite_test::PixelsOf;
using sprite_test::Solid;

namespace {

// Targets start out in this colour, so an untouched pixel can be told from one drawn black, and a
// cleared alpha byte shows.
constexpr uint32_t kSentinel = 0x5A5A5A5Au;
constexpr uint32_t kFlatNormal = 0x008080FFu;  // x = y = 0, z = 127

TEST(SpriteLight, PackLightVectorValues) {
    struct Case {
        int32_t lx, ly, lz;
        float brite;
        uint32_t packed;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // x, y and z sit in bits 16-23, 8-15 and 0-7, each biased by 128, so 0x808080 is the zero
    // vector. Full length scales to 127.4999, which rounds to 127 and still fits the byte as 0xFF.
    // For (100, -50, 200) the length is 229.13, so x becomes 100 / 229.13 * 127.4999 = 55.6,
    // stored as 56 + 128 = 0xB8.
    const Case cases[] = {
        {0, 0, 1, 1.0f, 0x008080FFu},
        {100, -50, 200, 1.0f, 0x00B864EFu},  // 56, -28, 111
        {0, 0, 0, 1.0f, 0x00808080u},        // no direction: no light
        {100, -50, 200, 2.0f, 0x00B864EFu},  // brightness clamped to 1
        {0, 0, 1, 0.0f, 0x00808080u},
        {0, 0, 1, -1.0f, 0x00808080u},
        {0, 0, 1, nan, 0x00808080u},
        {0, 0, -7, 1.0f, 0x00808001u},
        {-1, 0, 0, 1.0f, 0x00018080u},
        {0, 3, 0, 0.5f, 0x0080C080u},        // 63.74995 rounds to 64
        {INT32_MAX, INT32_MAX, INT32_MAX, 1.0f, 0x00CACACAu},  // 73.6 each, no overflow
    };
    for (const Case &c : cases)
        EXPECT_EQ(Sprite::PackLightVector(c.lx, c.ly, c.lz, c.brite), c.packed)
            << c.lx << "," << c.ly << "," << c.lz << " x" << c.brite;
}

TEST(SpriteLight, DirectionalLightOverAFlatNormalMap) {
    struct Case {
        float brite;
        uint32_t lit;
    };
    const Sprite normals = Solid(6, 4, kFlatNormal);
    // The light points straight along the flat normal, so the whole region gets one value.
    // Brightness 0 must still write 0 to all four bytes; skipping the draw would leave the
    // sentinel.
    for (const Case c : {Case{1.0f, 0xFCFCFCFCu}, Case{2.0f, 0xFCFCFCFCu}, Case{0.0f, 0u}}) {
        Sprite dst = Solid(8, 6, kSentinel);
        dst.DrawDPBM(normals, 1, 1, 0, 0, 1, c.brite, false);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                // The 6x4 map at (1, 1) covers x 1 to 6 and y 1 to 4, which leaves a one-pixel
                // frame to catch an overrun on any side.
                const bool in = x >= 1 && x < 7 && y >= 1 && y < 5;
                ASSERT_EQ(dst.GetPixel(x, y), in ? c.lit : kSentinel) << c.brite << " " << x << "," << y;
            }
    }
}

TEST(SpriteLight, PointLightFallsOffAndKeepsAlphaZero) {
    const Sprite normals = Solid(120, 3, kFlatNormal);
    Sprite dst = Solid(120, 3, kSentinel);
    // The light stands over column 10 at height 50. At column 60 the squared distance is 2500 +
    // 2500 = 5000, against 2500 right below the light, and the value halves with it.
    dst.DrawDPBM(normals, 0, 0, 10, 1, 50, 1.0f, true);
    EXPECT_EQ(dst.GetPixel(10, 1), 0x00FDFDFDu);  // right under the light: 253
    EXPECT_EQ(dst.GetPixel(60, 1), 0x007E7E7Eu);  // 50 pixels to the side: 126
    for (uint32_t p : PixelsOf(dst)) EXPECT_EQ(p >> 24, 0u);
}

// The light offset is relative to the clipped region's corner, not to the
// placement: a map hanging off the left edge still lights under (Lx, Ly).
TEST(SpriteLight, PointLightOffsetFollowsTheClippedCorner) {
    // k is fixed point with 20 fraction bits, limited to -2..2: 3.0 becomes 2 << 20 and 0.25
    // becomes 1 << 18. This range differs from PackLightVector's, where brightness stops at 1 and
    // negative values give no light.
    struct Case {
        int32_t sx, sy;
        float brite;
        int32_t k;  // what the brightness must become
    };
    // No two normals are alike, so a source start that is one pixel off reads different data.
    const Sprite normals =
        Make(40, 6, [](int x, int y) { return 0x00000000u | uint32_t(90 + x) << 16 | uint32_t(100 + 7 * y) << 8 | 230u; });
    for (const Case c : {Case{-10, 0, 1.0f, 1 << 20}, Case{3, -2, 1.0f, 1 << 20}, Case{-10, 0, 3.0f, 2 << 20},
                         Case{0, 0, -5.0f, -(2 << 20)}, Case{0, 0, 0.25f, 1 << 18}}) {
        SCOPED_TRACE(::testing::Message() << c.sx << "," << c.sy << " x" << c.brite);
        Sprite dst = Solid(30, 5, kSentinel);
        dst.DrawDPBM(normals, c.sx, c.sy, 5, 2, 50, c.brite, true);

        // For placement (3, -2) the region starts at (3, 0) and is 27x4, and the source is read
        // from (0, 2). For (-10, 0) it is 30x5, read from (10, 0).
        const int x0 = std::max(0, c.sx), y0 = std::max(0, c.sy);
        const int w = std::min(30, c.sx + 40) - x0, h = std::min(5, c.sy + 6) - y0;
        std::vector<uint32_t> expected = PixelsOf(Solid(30, 5, kSentinel));
        // The kernel counts the light from the first pixel it is given, hence the subtraction:
        // with x0 = 3 it gets 2, which is still column 5 of the target.
        vexel::DPBM_POINT(normals.PixelAddress(x0 - c.sx, y0 - c.sy), &expected[size_t(y0) * 30 + x0], w, h, 40, 30,
                          5 - x0, 2 - y0, 50, c.k);
        EXPECT_EQ(PixelsOf(dst), expected);
    }
    Sprite flat = Solid(30, 1, kSentinel);
    // This check needs no kernel call: the peak must sit at target column 5 although the map
    // starts at -10.
    flat.DrawDPBM(Solid(40, 1, kFlatNormal), -10, 0, 5, 0, 50, 1.0f, true);
    EXPECT_EQ(flat.GetPixel(5, 0), 0x00FDFDFDu);
}

TEST(SpriteLight, MaskedLightingClipsToLockSourceAndMask) {
    const Sprite normals =
        Make(30, 30, [](int x, int y) { return uint32_t(60 + 4 * x) << 16 | uint32_t(200 - 3 * y) << 8 | 200u; });
    // A checkerboard, so a mask start shifted by one pixel in x or y inverts the pattern.
    const Sprite mask = Make(30, 30, [](int x, int y) { return (x ^ y) & 1 ? 0x80000000u : 0u; });
    struct Case {
        int32_t sx, sy, mX, mY;
        bool notMask, point;
    };
    for (const Case c : {Case{0, 0, 0, 0, false, true}, Case{0, 0, 0, 0, true, false},
                         Case{-4, 3, 6, -2, false, true}, Case{-4, 3, 6, -2, true, false},
                         Case{12, 0, 0, 14, false, true}}) {
        SCOPED_TRACE(::testing::Message() << c.sx << "," << c.sy << " mask " << c.mX << "," << c.mY
                                          << (c.point ? " point" : " directional"));
        Sprite dst = Solid(30, 30, kSentinel);
        dst.SetLockRect(10, 20, 10, 20);
        dst.MaskDrawDPBM(normals, mask, c.sx, c.sy, c.mX, c.mY, 0x80000000u, 15, 12, 40, 1.0f, c.notMask, c.point);

        // The region is the overlap of lock, normal map and mask, with exclusive right and bottom
        // edges. For the last case it starts at (12, 14) and is 8x6, so the normals are read from
        // (0, 14) and the mask from (12, 0).
        const int x0 = std::max({10, c.sx, c.mX}), y0 = std::max({10, c.sy, c.mY});
        const int w = std::min({20, c.sx + 30, c.mX + 30}) - x0, h = std::min({20, c.sy + 30, c.mY + 30}) - y0;
        std::vector<uint32_t> expected = PixelsOf(Solid(30, 30, kSentinel));
        const uint32_t *src = normals.PixelAddress(x0 - c.sx, y0 - c.sy);
        const uint32_t *m = mask.PixelAddress(x0 - c.mX, y0 - c.mY);
        uint32_t *d = &expected[size_t(y0) * 30 + x0];
        // Only the point light depends on the region's position. The directional one reads (15,
        // 12, 40) as a direction, so no corner is subtracted.
        if (c.point)
            vexel::MASK_DPBM_POINT(src, d, m, 0x80000000u, w, h, 30, 30, 30, 15 - x0, 12 - y0, 40, 1 << 20,
                                   c.notMask);
        else
            vexel::MASK_DPBM(src, d, m, w, h, Sprite::PackLightVector(15, 12, 40, 1.0f), 0x80000000u, 30,
                             30, 30, c.notMask);
        EXPECT_EQ(PixelsOf(dst), expected);
    }
}

TEST(SpriteLight, EnvironmentBumpMapping) {
    // Each environment pixel holds its own coordinates, x * 16 in the second byte and y in the
    // lowest, so a wrong lookup shows which pixel was read.
    const Sprite env = Make(16, 8, [](int x, int y) { return 0xFF000000u | uint32_t(x * 16) << 8 | uint32_t(y); });
    const Sprite bump = Make(10, 6, [](int x, int y) { return uint32_t(20 * x) << 16 | uint32_t(128 + 9 * y) << 8; });
    const Sprite mask = Make(10, 10, [](int x, int) { return x % 3 ? 0x01000000u : 0u; });

    // A zero bump reads the environment's first pixel everywhere.
    Sprite zero = Solid(12, 12, kSentinel);
    zero.DrawEBM(Solid(5, 5, 0u), env, 2, 3, false);
    EXPECT_EQ(zero.GetPixel(2, 3), env.GetPixel(0, 0));
    EXPECT_EQ(zero.GetPixel(6, 7), env.GetPixel(0, 0));
    EXPECT_EQ(zero.GetPixel(7, 7), kSentinel);

    struct Case {
        bool masked, destLookup;
        int32_t sx, sy;
    };
    for (const Case c : {Case{false, false, -3, 2}, Case{false, true, -3, 2}, Case{false, true, 4, 5},
                         Case{true, false, -3, 2}, Case{true, true, 4, 5}}) {
        SCOPED_TRACE(::testing::Message() << (c.masked ? "masked " : "") << (c.destLookup ? "lookup " : "")
                                          << c.sx << "," << c.sy);
        const int32_t mX = 1, mY = 0;
        Sprite dst = Solid(12, 9, kSentinel);
        if (c.masked)
            dst.MaskDrawEBM(bump, mask, env, c.sx, c.sy, mX, mY, 0x01000000u, false, c.destLookup);
        else
            dst.DrawEBM(bump, env, c.sx, c.sy, c.destLookup);

        // Masked at (4, 5), the mask placed at x = 1 ends at 11 and cuts the width from 8 to 7;
        // the height stays 4.
        int x0 = std::max(0, c.sx), y0 = std::max(0, c.sy);
        int x1 = std::min(12, c.sx + 10), y1 = std::min(9, c.sy + 6);
        if (c.masked) x0 = std::max(x0, mX), y0 = std::max(y0, mY), x1 = std::min(x1, mX + 10), y1 = std::min(y1, mY + 10);
        std::vector<uint32_t> expected = PixelsOf(Solid(12, 9, kSentinel));
        const uint32_t *b = bump.PixelAddress(x0 - c.sx, y0 - c.sy), *m = mask.PixelAddress(x0 - mX, y0 - mY);
        uint32_t *d = &expected[size_t(y0) * 12 + x0];
        const int w = x1 - x0, h = y1 - y0;
        // The lookup variants also take the region's corner and the target height of 9, since the
        // pointer d alone does not tell where in the target it lies.
        if (c.masked && c.destLookup)
            vexel::MASK_EBM_EX(b, d, m, env.PixelAddress(0, 0), 0x01000000u, w, h, 10, 12, 10, 16, 8, 0, x0, y0, 9);
        else if (c.masked)
            vexel::MASK_EBM(b, d, m, env.PixelAddress(0, 0), 0x01000000u, w, h, 10, 12, 10, 16, 8, 0);
        else if (c.destLookup)
            vexel::EBM_EX(b, d, env.PixelAddress(0, 0), w, h, 10, 12, 16, 8, x0, y0, 9);
        else
            vexel::EBM_(b, d, env.PixelAddress(0, 0), w, h, 10, 12, 16, 8);
        EXPECT_EQ(PixelsOf(dst), expected);
    }

    // Without an environment there is nothing to look up.
    Sprite untouched = Solid(12, 9, kSentinel);
    untouched.DrawEBM(bump, Sprite{}, 0, 0, true);
    untouched.MaskDrawEBM(bump, mask, Sprite{}, 0, 0, 0, 0, 0xFFFFFFFFu, true, false);
    EXPECT_EQ(PixelsOf(untouched), PixelsOf(Solid(12, 9, kSentinel)));
}

}  // namespace
