/*
 * Checks text drawing through platform::DrawText by reading back the pixels of a TextSurface. The
 * tests go through one helper that draws and returns the measured box, then look at pixels inside
 * that box or over the whole surface. A surface can be larger than the last text and keeps its
 * pixels between draws, so a test that needs a blank one makes its own. Pixels carry coverage in
 * the top byte and colour channels already scaled by it.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {

using platform::TextSurface;

struct Drawn {
    int w = 0, h = 0;
};

Drawn Draw(TextSurface &surface, const std::string &text, uint32_t colour, int size) {
    Drawn d;
    std::string error;
    EXPECT_TRUE(platform::DrawText(surface, text, colour, size, d.w, d.h, &error)) << error;
    return d;
}

uint32_t At(const TextSurface &s, int x, int y) {
    return s.pixels[size_t(y) * s.width + x];
}

// Counts pixels with non-zero alpha in the top left w by h box. The box must fit the surface,
// since At does not check its arguments.
int CoveredPixels(const TextSurface &s, int w, int h) {
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            n += (At(s, x, y) >> 24) != 0;
    return n;
}

TEST(PlatformText, CyrillicRendersWithCoverageInAlpha) {
    TextSurface surface;
    Drawn d = Draw(surface, "Привет, мир", 0x00FFFFFF, 12);
    ASSERT_GT(d.w, 0);
    // 12 pt at 96 dpi is a 16-pixel em; Courier New's line is 18 pixels.
    EXPECT_GE(d.h, 16);
    EXPECT_LE(d.h, 20);
    ASSERT_GE(surface.width, d.w);
    ASSERT_GE(surface.height, d.h);
    ASSERT_EQ(surface.pixels.size(), size_t(surface.width) * surface.height);
    // Eleven glyphs: plenty of covered pixels, some fully, all white scaled by coverage.
    EXPECT_GT(CoveredPixels(surface, d.w, d.h), 100);
    bool full = false;
    // Walks the whole surface, not just the text box: pixels outside it must also be white scaled
    // by their alpha, and plain zero meets that with a = 0.
    for (uint32_t px : surface.pixels) {
        uint32_t a = px >> 24;
        ASSERT_EQ(px, a << 24 | a << 16 | a << 8 | a);
        full |= a == 255;
    }
    EXPECT_TRUE(full);
}

TEST(PlatformText, ColourArrivesAsBgrAndIsScaledByCoverage) {
    struct Case {
        uint32_t colourBGR;
        uint32_t r, g, b;
    } cases[] = {
        {0x000000FF, 255, 0, 0},
        {0x00FF0000, 0, 0, 255},
        {0x00FF8000, 0, 128, 255},
        {0x00204060, 0x60, 0x40, 0x20},
    };
    for (const Case &c : cases) {
        TextSurface surface;
        Drawn d = Draw(surface, "W#@", c.colourBGR, 20);
        ASSERT_GT(CoveredPixels(surface, d.w, d.h), 0);
        for (uint32_t px : surface.pixels) {
            uint32_t a = px >> 24;
            // Adding 127 before dividing rounds to the nearest value: v = 128 with a = 128 gives
            // (16384 + 127) / 255 = 64.
            auto scaled = [a](uint32_t v) { return (v * a + 127) / 255; };
            ASSERT_EQ(px, a << 24 | scaled(c.r) << 16 | scaled(c.g) << 8 | scaled(c.b))
                << std::hex << c.colourBGR << " " << px;
        }
    }
}

TEST(PlatformText, MeasureGrowsWithTextAndPointSize) {
    TextSurface surface;
    Drawn shortText = Draw(surface, "AB", 0xFFFFFF, 12);
    Drawn longText = Draw(surface, "ABCD", 0xFFFFFF, 12);
    Drawn bigger = Draw(surface, "AB", 0xFFFFFF, 24);
    EXPECT_GT(longText.w, shortText.w);
    EXPECT_EQ(longText.h, shortText.h);
    EXPECT_GT(bigger.w, shortText.w);
    EXPECT_GT(bigger.h, shortText.h);
    // A monospaced font: Cyrillic letters are as wide as Latin ones.
    EXPECT_EQ(Draw(surface, "ЖЖЖЖ", 0xFFFFFF, 12).w, longText.w);

    // Empty text succeeds with no width but still reports the height of a line.
    Drawn empty = Draw(surface, "", 0xFFFFFF, 12);
    EXPECT_EQ(empty.w, 0);
    EXPECT_EQ(empty.h, shortText.h);
}

TEST(PlatformText, SurfaceKeepsEarlierContentUntilCleared) {
    TextSurface surface;
    Drawn wide = Draw(surface, "MMMMMMMMMMMMMMMM", 0xFFFFFF, 10);
    // A full copy, because the next draw changes the surface and may resize its pixel buffer.
    const TextSurface first = surface;
    ASSERT_GT(CoveredPixels(first, wide.w, wide.h), 0);

    // A narrow but tall text: the surface grows downward, the first text's
    // right part must survive both the growth and the second draw.
    Drawn tall = Draw(surface, "i", 0x0000FF, 40);
    ASSERT_LT(tall.w, wide.w);
    ASSERT_GT(tall.h, wide.h);
    EXPECT_GE(surface.height, tall.h);
    EXPECT_EQ(surface.width, first.width);
    // Counts non-blank pixels among those compared, so the check cannot pass on an area that was
    // empty from the start.
    int kept = 0;
    for (int y = 0; y < wide.h; ++y)
        for (int x = tall.w; x < wide.w; ++x) {
            ASSERT_EQ(At(surface, x, y), At(first, x, y)) << x << "," << y;
            kept += At(first, x, y) != 0;
        }
    EXPECT_GT(kept, 0);
    // Inside its box the second text replaced the first, background included.
    for (int y = 0; y < tall.h; ++y)
        for (int x = 0; x < tall.w; ++x)
            ASSERT_EQ(At(surface, x, y) & 0x0000FFFF, 0u);

    // Taken before clearing, which must zero the pixels yet leave the dimensions alone.
    int w = surface.width, h = surface.height;
    platform::ClearTextSurface(surface);
    EXPECT_EQ(surface.width, w);
    EXPECT_EQ(surface.height, h);
    EXPECT_EQ(CoveredPixels(surface, w, h), 0);
    for (uint32_t px : surface.pixels)
        ASSERT_EQ(px, 0u);
}

TEST(PlatformText, BadSizeFailsWithMessage) {
    // A new surface shows that the refused call allocated no pixels either.
    TextSurface surface;
    int w = -1, h = -1;
    std::string error;
    EXPECT_FALSE(platform::DrawText(surface, "x", 0xFFFFFF, 0, w, h, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(surface.pixels.empty());
}

}  // namespace
