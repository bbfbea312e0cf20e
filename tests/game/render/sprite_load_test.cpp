/*
 * Checks how Sprite loads pictures from a PNG file, another sprite or a text surface, with an
 * optional transform code, target size and crop. The fixture writes test pictures to a temporary
 * folder, and several tests run the same case through two sources to hold them to one result. The
 * sources treat the blend mode differently: a file load keeps the sprite's own, a cropping sprite
 * load copies the source's, and a natural-size surface load resets it to Paint.
 */
#include <gtest/gtest.h>

#include "game/render/sprite.h"
#include "platform/platform.h"
#include "sprite_test_util.h"

using namespace starvane;

using sprite_test::At;
using sprite_test::Make;
using sprite_test::PixelsOf;

namespace {

// Repeats one level in all four bytes, alpha included, so a resize has to filter every channel
// alike. v must stay within 0 to 255, or it carries into the next byte.
uint32_t Grey(uint32_t v) { return v * 0x01010101u; }

class SpriteLoad : public ::testing::Test {
protected:
    // Writes a picture into the temporary folder and returns its path.
    std::string Save(const std::string &name, int w, int h, const std::vector<uint32_t> &pixels) {
        const std::string path = tmp_.path() + "/" + name;
        std::string error;
        // A failed write is reported here but does not stop the test, so the load that follows may
        // fail as well.
        EXPECT_TRUE(platform::SavePng(path, pixels.data(), w, h, &error)) << error;
        return path;
    }
    std::string Save(const std::string &name, const Sprite &s) {
        return Save(name, s.Width(), s.Height(), PixelsOf(s));
    }
    sprite_test::TempDir tmp_;
};

TEST_F(SpriteLoad, MissingFileLeavesTheSpriteAsItWas) {
    const std::string missing = tmp_.path() + "/missing.png";
    Sprite fresh;
    fresh.LoadFromFile(missing, 0, 0, 0);
    EXPECT_EQ(fresh.Width(), 0);
    EXPECT_EQ(fresh.Height(), 0);
    EXPECT_EQ(fresh.PixelAddress(0, 0), nullptr);

    struct Args {
        int32_t trans, w, h;
    };
    // The transform and size arguments would change the sprite if they were applied before the
    // file is known to be readable. Pixels, size and blend mode must all survive.
    for (Args a : {Args{0, 0, 0}, Args{4, 0, 0}, Args{0, 16, 16}, Args{1, 2, 0}}) {
        Sprite s = Make(3, 2, At);
        s.Op(BlendMode::Multiply);
        s.LoadFromFile(missing, a.trans, a.w, a.h);
        EXPECT_EQ(s.Width(), 3);
        EXPECT_EQ(s.Height(), 2);
        EXPECT_EQ(s.Op(), BlendMode::Multiply);
        EXPECT_EQ(PixelsOf(s), PixelsOf(Make(3, 2, At)));
    }
}

TEST_F(SpriteLoad, NaturalSizeKeepsPixelsAlphaAndOp) {
    // Colours under partial alpha, such as 0x80FFFFFF, would come back changed if the load
    // multiplied them by alpha.
    const std::vector<uint32_t> pixels = {0xFF102030u, 0x80FFFFFFu, 0x00000000u,
                                          0x7F010203u, 0xFFFFFFFFu, 0x40A0B0C0u};
    const std::string path = Save("p.png", 3, 2, pixels);
    Sprite s;
    s.Op(BlendMode::Add);
    s.LoadFromFile(path, 0, 0, 0);
    ASSERT_EQ(s.Width(), 3);
    ASSERT_EQ(s.Height(), 2);
    EXPECT_EQ(s.Op(), BlendMode::Add);
    EXPECT_EQ(PixelsOf(s), pixels);
    EXPECT_EQ(s.LockRight(), 3);
    EXPECT_EQ(s.LockBottom(), 2);
}

TEST_F(SpriteLoad, QuarterTurnSwapsTheSize) {
    const std::string path = Save("wide.png", Make(30, 20, At));
    Sprite s;
    s.LoadFromFile(path, 4, 0, 0);
    EXPECT_EQ(s.Width(), 20);
    EXPECT_EQ(s.Height(), 30);
    // ROT_CCW: source (x, y) lands at (h - 1 - y, x)
    EXPECT_EQ(s.GetPixel(19, 0), At(0, 0));
    EXPECT_EQ(s.GetPixel(0, 29), At(29, 19));
}

TEST_F(SpriteLoad, EveryTransformCode) {
    // rows [p q r] and [s t u]
    const uint32_t p = At(0, 0), q = At(1, 0), r = At(2, 0), s = At(0, 1), t = At(1, 1), u = At(2, 1);
    struct Case {
        int32_t trans;
        int w, h;
        std::vector<uint32_t> rows;
    };
    // Codes 4 to 7 swap width and height. All six pixels are distinct, so each code has its own
    // expected order; 4 and 5 undo each other.
    const Case cases[] = {
        {0, 3, 2, {p, q, r, s, t, u}},
        {1, 3, 2, {r, q, p, u, t, s}},     // mirror left-right
        {2, 3, 2, {s, t, u, p, q, r}},     // mirror top-bottom
        {3, 3, 2, {u, t, s, r, q, p}},     // half turn
        {4, 2, 3, {s, p, t, q, u, r}},     // ROT_CCW
        {5, 2, 3, {r, u, q, t, p, s}},     // ROT_CW
        {6, 2, 3, {p, s, q, t, r, u}},     // transpose
        {7, 2, 3, {u, r, t, q, s, p}},     // other diagonal
        // Unknown codes copy the picture as it is, at its own size.
        {8, 3, 2, {p, q, r, s, t, u}},
        {-1, 3, 2, {p, q, r, s, t, u}},
    };
    const Sprite src = Make(3, 2, At);
    const std::string path = Save("small.png", src);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.trans);
        Sprite fromFile;
        fromFile.LoadFromFile(path, c.trans, 0, 0);
        EXPECT_EQ(fromFile.Width(), c.w);
        EXPECT_EQ(fromFile.Height(), c.h);
        EXPECT_EQ(PixelsOf(fromFile), c.rows);

        Sprite fromSprite;
        fromSprite.LoadFromSprite(src, c.trans, 0, 0, false);
        EXPECT_EQ(PixelsOf(fromSprite), c.rows);
    }
}

TEST_F(SpriteLoad, CropTakesTheTopLeftAndCopiesOp) {
    Sprite src = Make(100, 40, At);
    src.Op(BlendMode::AlphaBlend);
    Sprite s;
    // Height 0 means the source's 40 rows are kept. Code 5 would otherwise swap the sides, so the
    // 60x40 result also shows that no turn took place.
    s.LoadFromSprite(src, 5, 60, 0, true);  // Trans is ignored when cropping
    ASSERT_EQ(s.Width(), 60);
    ASSERT_EQ(s.Height(), 40);
    EXPECT_EQ(s.Op(), BlendMode::AlphaBlend);
    EXPECT_EQ(PixelsOf(s), PixelsOf(Make(60, 40, At)));
}

TEST_F(SpriteLoad, ResizeAndTransformOrder) {
    struct Case {
        const char *name;
        std::vector<uint32_t> src;  // grey levels
        int sw, sh;
        int32_t trans, w, h;
        std::vector<uint32_t> expected;
    };
    // w and h give the size after the transform, and 0 keeps a side. Shrinking averages by
    // coverage: in 3 to 2, the first pixel is (30 + 60 / 2) / 1.5 = 40. Growing 0, 255 to 4 steps
    // by a quarter, rounds down and ends on the last source pixel. That is lopsided, so the order
    // of mirror and resize shows in the result: the transform goes first only when the result has
    // more pixels than the source.
    const Case cases[] = {
        {"shrink", {30, 60, 90}, 3, 1, 0, 2, 0, {40, 80}},
        {"grow", {0, 255}, 2, 1, 0, 4, 0, {0, 63, 127, 255}},
        // more pixels: mirror first, then grow ([255, 0] grown, not [0,63,127,255] mirrored)
        {"grow then mirror", {0, 255}, 2, 1, 1, 4, 0, {255, 191, 127, 0}},
        // fewer pixels though x grows: resize first ([0, 85, 255]), then mirror
        {"shrink then mirror", {0, 255, 0, 255}, 2, 2, 1, 3, 1, {255, 85, 0}},
        {"same area: resize then mirror", {0, 255, 0, 255}, 2, 2, 1, 4, 1, {255, 127, 63, 0}},
        // a quarter turn with a resize: 1x3 column, shrunk and turned into a 2x1 row
        {"shrink and turn", {30, 60, 90}, 1, 3, 4, 2, 1, {80, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Sprite src = Make(c.sw, c.sh, [&](int x, int y) { return Grey(c.src[y * c.sw + x]); });
        Sprite s;
        s.LoadFromSprite(src, c.trans, c.w, c.h, false);
        std::vector<uint32_t> expected;
        for (uint32_t v : c.expected) expected.push_back(Grey(v));
        EXPECT_EQ(PixelsOf(s), expected);

        Sprite fromFile;
        // The file is rewritten for each case under the same name, so a load that reused an
        // earlier picture by path would fail here.
        fromFile.LoadFromFile(Save("r.png", src), c.trans, c.w, c.h);
        EXPECT_EQ(PixelsOf(fromFile), expected);
    }
}

TEST_F(SpriteLoad, FromSpriteEdgeSources) {
    Sprite s = Make(3, 2, At);
    // Source and target are one object, so the source pixels must stay readable until the mirrored
    // copy is complete.
    s.LoadFromSprite(s, 1, 0, 0, false);  // itself
    EXPECT_EQ(s.GetPixel(0, 0), At(2, 0));
    EXPECT_EQ(s.GetPixel(2, 1), At(0, 1));

    const Sprite empty;
    Sprite sized;
    // An empty source still yields the requested 4x3 size, filled with zeros.
    sized.LoadFromSprite(empty, 1, 4, 3, false);
    EXPECT_EQ(sized.Width(), 4);
    EXPECT_EQ(sized.Height(), 3);
    EXPECT_EQ(PixelsOf(sized), std::vector<uint32_t>(12, 0u));
    Sprite cropped;
    cropped.LoadFromSprite(Make(2, 2, At), 0, 4, 4, true);  // larger than the source: no overread
    EXPECT_EQ(cropped.GetPixel(1, 1), At(1, 1));
    // The part of the 4x4 crop beyond the 2x2 source stays 0.
    EXPECT_EQ(cropped.GetPixel(3, 3), 0u);
}

TEST_F(SpriteLoad, FromObjectCopiesTheSurface) {
    platform::TextSurface text;
    text.width = 3;
    text.height = 2;
    // The last pixel is fully transparent. In the mirrored copy it has to move to the start of the
    // second row like any other.
    text.pixels = {At(0, 0), At(1, 0), At(2, 0), At(0, 1), At(1, 1), 0x00000000u};

    Sprite s;
    s.Op(BlendMode::Multiply2X);
    s.LoadFromObject(text, 0, 0, 0, false);
    EXPECT_EQ(s.Op(), BlendMode::Paint);  // the natural load resets the blend mode
    EXPECT_EQ(PixelsOf(s), text.pixels);

    Sprite mirrored;
    mirrored.LoadFromObject(text, 1, 0, 0, false);
    EXPECT_EQ(PixelsOf(mirrored),
              (std::vector<uint32_t>{At(2, 0), At(1, 0), At(0, 0), 0u, At(1, 1), At(0, 1)}));

    Sprite cropped;
    cropped.LoadFromObject(text, 0, 2, 1, true);
    EXPECT_EQ(PixelsOf(cropped), (std::vector<uint32_t>{At(0, 0), At(1, 0)}));

    Sprite none;
    // A surface without pixels leaves a new sprite empty.
    none.LoadFromObject(platform::TextSurface{}, 0, 0, 0, false);
    EXPECT_EQ(none.Width(), 0);
}

}  // namespace
