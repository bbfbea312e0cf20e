#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/core/screen.h"
#include "game/render/back_buffer.h"
#include "game/render/sprite.h"
#include "sprite_test_util.h"
#include "test_backend.h"

using namespace starvane;

using sprite_test::At;
using sprite_test::Make;
using sprite_test::PixelsOf;

namespace {

struct Lock {
    int32_t left, right, top, bottom;
    bool operator==(const Lock &) const = default;
};
Lock LockOf(const Sprite &s) { return {s.LockLeft(), s.LockRight(), s.LockTop(), s.LockBottom()}; }

TEST(SpriteSurface, NewSpriteIsEmpty) {
    Sprite s;
    EXPECT_EQ(s.Width(), 0);
    EXPECT_EQ(s.Height(), 0);
    EXPECT_EQ(s.Op(), BlendMode::Paint);
    EXPECT_EQ(s.BlendFactor(), 0u);
    EXPECT_EQ(LockOf(s), (Lock{0, 0, 0, 0}));
    EXPECT_EQ(s.PixelAddress(0, 0), nullptr);
    EXPECT_EQ(s.GetPixel(0, 0), 0u);
    s.SetPixel(0, 0, 5);  // no buffer, empty lock: nothing to write
    s.ClearBuffer(0xFFFFFFFFu);
    s.ClearRect(0, 10, 0, 10, 1);
    test_backend::ResetPresent();
    s.Present();
    EXPECT_EQ(test_backend::LastPresent().count, 0);
}

TEST(SpriteSurface, InitSizesClearsAndKeeps) {
    Sprite s;
    s.Init(100, 50, BlendMode::Default);
    EXPECT_EQ(s.Width(), 100);
    EXPECT_EQ(s.Height(), 50);
    EXPECT_EQ(s.Op(), BlendMode::Paint);
    EXPECT_EQ(LockOf(s), (Lock{0, 100, 0, 50}));
    EXPECT_EQ(PixelsOf(s), std::vector<uint32_t>(100 * 50, 0u));
    EXPECT_EQ(s.PixelAddress(3, 2), s.PixelAddress(0, 0) + 2 * 100 + 3);

    s.SetPixel(7, 7, 0xABCDEF01u);
    s.SetLockRect(1, 2, 1, 2);
    s.Init(100, 50, BlendMode::Add2D);  // same size: only Op changes, pixels and lock survive
    EXPECT_EQ(s.Op(), BlendMode::Add2D);
    EXPECT_EQ(s.GetPixel(7, 7), 0xABCDEF01u);
    EXPECT_EQ(LockOf(s), (Lock{1, 2, 1, 2}));

    s.Init(0, 0, BlendMode::AlphaBlend);  // only Op
    EXPECT_EQ(s.Op(), BlendMode::AlphaBlend);
    EXPECT_EQ(s.Width(), 100);
    EXPECT_EQ(s.GetPixel(7, 7), 0xABCDEF01u);

    s.Init(100, 0, BlendMode::Default);  // one size given: the other is kept, but the buffer is new
    EXPECT_EQ(s.Width(), 100);
    EXPECT_EQ(s.Height(), 50);
    EXPECT_EQ(s.GetPixel(7, 7), 0u);
    EXPECT_EQ(LockOf(s), (Lock{0, 100, 0, 50}));

    s.Init(20, 30, BlendMode::Default);
    EXPECT_EQ(s.Width(), 20);
    EXPECT_EQ(s.Height(), 30);
    EXPECT_EQ(PixelsOf(s), std::vector<uint32_t>(20 * 30, 0u));
}

TEST(SpriteSurface, OneSizeOnAnEmptySpriteMakesNoPixels) {
    Sprite s;
    s.Init(5, 0, BlendMode::Default);
    EXPECT_EQ(s.Width(), 5);
    EXPECT_EQ(s.Height(), 0);
    EXPECT_EQ(s.PixelAddress(0, 0), nullptr);
    EXPECT_EQ(LockOf(s), (Lock{0, 5, 0, 0}));
    s.ClearBuffer(1);
    EXPECT_EQ(s.GetPixel(0, 0), 0u);

    // Drawing it, or into it, clips to nothing.
    Sprite dst = sprite_test::Solid(8, 8, 0x11111111u);
    dst.Draw(s, 0, 0, BlendMode::Paint);
    dst.DrawRotate(s, 0, 0, 4, 4, 0.5f, false);
    dst.TileDraw(s, 0, 0, 8, 8, 0, 0, BlendMode::Paint);
    EXPECT_EQ(PixelsOf(dst), std::vector<uint32_t>(64, 0x11111111u));
    Sprite src = sprite_test::Solid(4, 4, 0xFFFFFFFFu);
    s.Draw(src, 0, 0, BlendMode::Paint);
    s.DrawRotate(src, 0, 0, 2, 2, 0.0f, true);
}

TEST(SpriteSurface, SetLockRectClampsEachEdge) {
    struct Case {
        int32_t left, right, top, bottom;
        Lock expected;
    };
    const Case cases[] = {
        {10, 5, -3, 20, {10, 64, 0, 16}},   // right not beyond left, bottom beyond the height
        {-5, -2, 0, 10, {0, -2, 0, 10}},    // right compared with the unclamped left: empty
        {2, 8, 3, 9, {2, 8, 3, 9}},
        {64, 70, 16, 17, {0, 64, 0, 16}},   // edges at or past the size fall back to the buffer
        {0, 0, 0, 0, {0, 64, 0, 16}},
        {63, 64, 15, 16, {63, 64, 15, 16}},
    };
    for (const Case &c : cases) {
        Sprite s;
        s.Init(64, 16, BlendMode::Default);
        s.SetLockRect(c.left, c.right, c.top, c.bottom);
        EXPECT_EQ(LockOf(s), c.expected) << c.left << "," << c.right << "," << c.top << "," << c.bottom;
    }
}

TEST(SpriteSurface, SetPixelHonoursTheLockGetPixelTheBuffer) {
    Sprite s;
    s.Init(10, 10, BlendMode::Default);
    s.SetLockRect(2, 5, 2, 5);
    s.SetPixel(1, 3, 9);  // inside the buffer, outside the lock
    s.SetPixel(5, 3, 9);
    s.SetPixel(3, 3, 7);
    EXPECT_EQ(s.GetPixel(1, 3), 0u);
    EXPECT_EQ(s.GetPixel(5, 3), 0u);
    EXPECT_EQ(s.GetPixel(3, 3), 7u);

    s.SetLockRect(0, 0, 0, 0);
    s.SetPixel(9, 9, 0xDEADBEEFu);
    s.SetPixel(10, 0, 1);
    s.SetPixel(-1, 0, 1);
    EXPECT_EQ(s.GetPixel(9, 9), 0xDEADBEEFu);
    for (auto [x, y] : {std::pair{-1, 0}, {10, 0}, {0, -1}, {0, 10}, {INT32_MIN, INT32_MAX}})
        EXPECT_EQ(s.GetPixel(x, y), 0u) << x << "," << y;
}

TEST(SpriteSurface, ClearBufferFillsTheLockRectangleOnly) {
    Sprite s;
    s.Init(6, 5, BlendMode::Default);
    s.SetLockRect(1, 4, 2, 4);
    s.ClearBuffer(0x80FF0000u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(s.GetPixel(x, y), (x >= 1 && x < 4 && y >= 2 && y < 4) ? 0x80FF0000u : 0u);

    s.SetLockRect(-5, -2, 0, 10);  // empty lock: nothing happens
    s.ClearBuffer(1);
    EXPECT_EQ(s.GetPixel(0, 0), 0u);
}

TEST(SpriteSurface, ClearRectIntersectsWithTheLock) {
    struct Case {
        int32_t left, right, top, bottom;
        int x0, x1, y0, y1;  // expected filled area; empty when x0 >= x1
    };
    const Case cases[] = {
        {0, 100, 0, 100, 2, 8, 1, 6},      // clipped to the lock
        {3, 5, 2, 4, 3, 5, 2, 4},
        {-10, 3, -10, 2, 2, 3, 1, 2},
        {5, 5, 0, 10, 0, 0, 0, 0},         // Left >= Right
        {6, 2, 0, 10, 0, 0, 0, 0},
        {8, 20, 0, 10, 0, 0, 0, 0},        // right of the lock
        {0, 10, 6, 9, 0, 0, 0, 0},         // below the lock
        {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, 2, 8, 1, 6},
    };
    for (const Case &c : cases) {
        Sprite s;
        s.Init(10, 8, BlendMode::Default);
        s.SetLockRect(2, 8, 1, 6);
        s.ClearRect(c.left, c.right, c.top, c.bottom, 0x12345678u);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool in = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                ASSERT_EQ(s.GetPixel(x, y), in ? 0x12345678u : 0u)
                    << c.left << "," << c.right << "," << c.top << "," << c.bottom << " at " << x
                    << "," << y;
            }
    }
}

TEST(SpriteSurface, PropertiesStoreAnyValue) {
    Sprite s;
    s.Op(BlendMode(-7));
    s.BlendFactor(0xFFFFFFFFu);
    EXPECT_EQ(s.Op(), BlendMode(-7));
    EXPECT_EQ(s.BlendFactor(), 0xFFFFFFFFu);
}

TEST(SpriteSurface, PresentShowsTheWholeBuffer) {
    Sprite s = Make(7, 3, At);
    s.SetLockRect(1, 2, 1, 2);
    test_backend::ResetPresent();
    s.Present();
    const auto &p = test_backend::LastPresent();
    EXPECT_EQ(p.count, 1);
    EXPECT_EQ(p.pixels, s.PixelAddress(0, 0));
    EXPECT_EQ(p.w, 7);
    EXPECT_EQ(p.h, 3);
}

// The window lends its own image to a frame that paints every pixel, which
// is then shown without a copy; a frame that keeps some of the last one
// takes it back into the own buffer first, as the next image holds another.
TEST(BackBuffer, OnlyAFrameThatPaintsEverythingIsDrawnIntoTheWindowsImage) {
    const size_t n = size_t(kScreenW) * kScreenH;
    std::vector<uint32_t> image(n, 0xDEADBEEFu);
    InitBackBuffer();
    test_backend::LendFrames(image.data());
    test_backend::ResetPresent();

    BeginFrame(true);
    BackBuffer.ClearBuffer(0xFF102030u);
    BackBuffer.Present();
    EXPECT_EQ(test_backend::LastPresent().pixels, image.data());
    EXPECT_EQ(image[n - 1], 0xFF102030u);
    const Sprite copy = BackBuffer;  // a copy has pixels of its own
    EXPECT_NE(copy.PixelAddress(0, 0), image.data());

    BeginFrame(false);
    std::fill(image.begin(), image.end(), 0u);  // the window is free to reuse it now
    BackBuffer.SetPixel(0, 0, 0xFF00FF00u);
    BackBuffer.Present();
    EXPECT_NE(test_backend::LastPresent().pixels, image.data());
    EXPECT_EQ(BackBuffer.GetPixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(BackBuffer.GetPixel(kScreenW - 1, kScreenH - 1), 0xFF102030u);
    EXPECT_EQ(copy.GetPixel(5, 5), 0xFF102030u);
    EXPECT_EQ(image[1], 0u);

    // Nothing lent: the own buffer, as headless.
    test_backend::LendFrames(nullptr);
    BeginFrame(true);
    EXPECT_FALSE(BackBuffer.DrawsIntoLentPixels());
    test_backend::LendFrames(image.data());
    BeginFrame(true);
    EXPECT_TRUE(BackBuffer.DrawsIntoLentPixels());
    StopDrawingIntoWindow();
    EXPECT_FALSE(BackBuffer.DrawsIntoLentPixels());
    test_backend::LendFrames(nullptr);
}

}  // namespace
