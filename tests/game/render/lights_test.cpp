// Point-light search limits, the lit paste into LightBuffer and its reset.
#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>

#include "game/render/back_buffer.h"
#include "game/render/camera.h"
#include "game/render/images.h"
#include "game/render/lights.h"
#include "sprite_test_util.h"

using namespace starvane;

namespace {

using sprite_test::Solid;

constexpr uint32_t kFlatNormal = 0xFF8080FFu;  // facing the viewer
constexpr uint32_t kAmbient = 0x80808080u;

uint32_t Blue(uint32_t p) { return p & 0xFF; }

// The lights of the level under test.
LightTable lights;

class LightsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitLights();
        CameraX = CameraY = 0;
        // A grazing level light: about 59 on a flat surface, so point lights show.
        lights.Add(400, 0, 97, true);
        LightBuffer.ClearBuffer(kAmbient);
    }
    void TearDown() override { lights = LightTable{}; }

    // A 50 x 50 actor centred on (x, y), facing `angle`.
    bool DrawActor(float x, float y, float angle, uint32_t colourPixel = 0xFFFFFFFFu) {
        Sprite workA = Solid(50, 50, kFlatNormal);
        Sprite workB = Solid(50, 50, 0);
        Sprite workC = Solid(50, 50, 0);
        Sprite colour = Solid(50, 50, colourPixel);
        return DrawLitSprite(lights, workA, workB, workC, colour, x, y, 25, 25, angle);
    }
};

TEST_F(LightsTest, LevelLightAloneLightsTheActorWithItsOwnAlpha) {
    ASSERT_TRUE(DrawActor(400, 300, 0));
    EXPECT_EQ(LightBuffer.GetPixel(400, 300), 0x3B3B3B3Bu);  // 59 in all four bytes
    EXPECT_EQ(LightBuffer.GetPixel(374, 300), kAmbient);      // just outside the canvas
}

TEST_F(LightsTest, ActorSearchRadiusIsStrictlyBelow200Pixels) {
    struct Case {
        float lightX;
        bool lit;
    } cases[] = {{400 + 199, true}, {400 + 200, false}, {400 - 200, false}, {400 - 199, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lightX);
        lights.ResetPoints();
        ASSERT_TRUE(lights.Add(c.lightX, 300, 25, false));
        LightBuffer.ClearBuffer(kAmbient);
        ASSERT_TRUE(DrawActor(400, 300, 0));
        if (c.lit) EXPECT_GT(Blue(LightBuffer.GetPixel(400, 300)), 59u);
        else EXPECT_EQ(LightBuffer.GetPixel(400, 300), 0x3B3B3B3Bu);
    }
}

TEST_F(LightsTest, LightsInOnePlaceLightAnActorOnceButAChunkTwice) {
    ASSERT_TRUE(lights.Add(440, 300, 5, false));
    ASSERT_TRUE(DrawActor(400, 300, 0));
    const uint32_t once = LightBuffer.GetPixel(400, 300);
    ASSERT_GT(Blue(once), 59u);
    ASSERT_LT(Blue(once), 255u);

    ASSERT_TRUE(lights.Add(440, 300, 5, false));
    LightBuffer.ClearBuffer(kAmbient);
    ASSERT_TRUE(DrawActor(400, 300, 0));
    EXPECT_EQ(LightBuffer.GetPixel(400, 300), once);

    // The map adds every light in reach, duplicates included.
    auto chunk = [](int count) {
        lights.ResetPoints();
        for (int i = 0; i < count; ++i) lights.Add(200, 200, 10, false);
        Sprite normals = Solid(400, 400, kFlatNormal);
        Sprite light = Solid(400, 400, 0xFF000000u);
        Sprite work = Solid(400, 400, 0xFF000000u);
        LightChunk(lights, normals, light, work, 0, 0);
        return Blue(normals.GetPixel(240, 200));
    };
    const int none = int(chunk(0)), one = int(chunk(1)), two = int(chunk(2));
    ASSERT_GT(one, none);
    ASSERT_LT(two, 255);
    EXPECT_NEAR(two - none, 2 * (one - none), 1);
}

TEST_F(LightsTest, ChunkLightReachIsAbout264Pixels) {
    auto edgeValue = [](float lightX) {
        lights.ResetPoints();
        if (lightX > 0) lights.Add(lightX, 200, 50, false);
        Sprite normals = Solid(400, 400, kFlatNormal);
        Sprite light = Solid(400, 400, 0xFF000000u);
        Sprite work = Solid(400, 400, 0xFF000000u);
        LightChunk(lights, normals, light, work, 0, 0);
        return normals.GetPixel(399, 200);
    };
    const uint32_t unlit = edgeValue(0);
    EXPECT_NE(edgeValue(200 + 260), unlit);
    EXPECT_EQ(edgeValue(200 + 265), unlit);
}

TEST_F(LightsTest, ChunkOffsetMovesLightsIntoChunkCoordinates) {
    // World (1300, 700) is (100, 300) in the chunk whose world origin is (1200, 400).
    lights.Add(1300, 700, 10, false);
    Sprite normals = Solid(400, 400, kFlatNormal);
    Sprite light = Solid(400, 400, 0xFF000000u);
    Sprite work = Solid(400, 400, 0xFF000000u);
    LightChunk(lights, normals, light, work, -1200, -400);
    EXPECT_EQ(Blue(normals.GetPixel(100, 300)), 255u);
    EXPECT_LT(Blue(normals.GetPixel(300, 100)), Blue(normals.GetPixel(100, 300)));
}

TEST_F(LightsTest, PointLightOnAnActorUsesFourTimesItsHeightAtDoubleBrightness) {
    // 30 pixels to the right, height 5: lz = 20, k = 2^21, flat normal.
    // q = 20 * 2^21 / (30^2 + 20^2) = 32263; I = 127 * 20 * q >> 19 = 156; plus 59.
    lights.Add(430, 300, 5, false);
    ASSERT_TRUE(DrawActor(400, 300, 0));
    EXPECT_EQ(LightBuffer.GetPixel(400, 300), 0x3BD7D7D7u);
}

TEST_F(LightsTest, PointLightOffsetIsFixedAt25WhateverThePictureSize) {
    // An 80 x 80 actor lit by a light on its centre: the light lands at
    // (25, 25) of the picture, 15 pixels up and left of the centre.
    lights.Add(400, 300, 2, false);
    Sprite workA = Solid(80, 80, kFlatNormal);
    Sprite workB = Solid(80, 80, 0);
    Sprite workC = Solid(80, 80, 0);
    Sprite colour = Solid(80, 80, 0xFFFFFFFFu);
    ASSERT_TRUE(DrawLitSprite(lights, workA, workB, workC, colour, 400, 300, 40, 40, 0));
    EXPECT_EQ(LightBuffer.GetPixel(385, 285), 0x3BFFFFFFu);  // right under it: saturated
    EXPECT_LT(Blue(LightBuffer.GetPixel(400, 300)), 255u);
}

TEST_F(LightsTest, ActorFarFromTheScreenIsNotLit) {
    // The test is on the canvas's top-left corner: (x - 25, y - 25) on the screen.
    EXPECT_TRUE(DrawActor(25, 25 + 900, 0));
    EXPECT_TRUE(DrawActor(25 + 540, 25 + 720, 0));
    CameraX = -100;
    EXPECT_TRUE(DrawActor(25 + 1000, 25, 0));

    CameraX = 0;
    Sprite workA = Solid(50, 50, kFlatNormal);
    Sprite workB = Solid(50, 50, 0x12345678u);
    Sprite workC = Solid(50, 50, 0x12345678u);
    Sprite colour = Solid(50, 50, 0xFFFFFFFFu);
    EXPECT_FALSE(DrawLitSprite(lights, workA, workB, workC, colour, 25, 25 + 901, 25, 25, 0));
    EXPECT_EQ(workB.GetPixel(0, 0), 0x12345678u);  // nothing drawn
    EXPECT_EQ(workC.GetPixel(0, 0), 0x12345678u);
}

TEST_F(LightsTest, OnlyColourPixelsWithAlphaBit32AreLit) {
    struct Case {
        uint32_t alpha;
        bool lit;
    } cases[] = {{0, false}, {31, false}, {32, true}, {33, true}, {64, false}, {96, true}, {255, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alpha);
        LightBuffer.ClearBuffer(kAmbient);
        ASSERT_TRUE(DrawActor(400, 300, 0, (c.alpha << 24) | 0x00FFFFFFu));
        EXPECT_EQ(LightBuffer.GetPixel(400, 300), c.lit ? 0x3B3B3B3Bu : kAmbient);
    }
}

TEST_F(LightsTest, PixelsTheLevelLightMissesKeepTheBufferEvenUnderAPointLight) {
    lights.Add(100, 0, 0, true);  // grazing: 0 on a flat surface
    lights.Add(400, 300, 25, false);
    ASSERT_TRUE(DrawActor(400, 300, 0));
    EXPECT_EQ(LightBuffer.GetPixel(400, 300), kAmbient);
}

TEST_F(LightsTest, LitPictureTurnsWithTheActor) {
    // Facing up, a light above the actor is in front of it; the lit side
    // must end up on top on the screen.
    lights.Add(400, 300 - 60, 10, false);
    ASSERT_TRUE(DrawActor(400, 300, std::numbers::pi_v<float> / 2));
    const uint32_t top = Blue(LightBuffer.GetPixel(400, 280));
    const uint32_t bottom = Blue(LightBuffer.GetPixel(400, 320));
    EXPECT_GT(top, bottom);
    EXPECT_NEAR(double(Blue(LightBuffer.GetPixel(380, 300))),
                double(Blue(LightBuffer.GetPixel(420, 300))), 3);
}

TEST_F(LightsTest, ApplyLightMapMultipliesAndResetsToHalfBrightness) {
    BackBuffer = Sprite();
    BackBuffer.Init(800, 600, BlendMode::Default);
    BackBuffer.ClearBuffer(0xFF804020u);
    LightBuffer.ClearBuffer(kAmbient);
    LightBuffer.SetPixel(10, 10, 0xFFFFFFFFu);
    ApplyLightMap();
    EXPECT_EQ(BackBuffer.GetPixel(0, 0), 0x7F402010u);
    EXPECT_EQ(BackBuffer.GetPixel(10, 10), 0xFE7F3F1Fu);
    for (int y = 0; y < 600; y += 7)
        for (int x = 0; x < 800; x += 7) ASSERT_EQ(LightBuffer.GetPixel(x, y), kAmbient) << x << "," << y;
    EXPECT_EQ(LightBuffer.GetPixel(799, 599), kAmbient);
    BackBuffer = Sprite();
}

TEST(Lights, InitMakesABlackScreenSizedBufferAndATableStartsEmpty) {
    InitLights();
    ASSERT_EQ(LightBuffer.Width(), 800);
    ASSERT_EQ(LightBuffer.Height(), 600);
    EXPECT_EQ(LightBuffer.GetPixel(0, 0), 0u);
    EXPECT_EQ(LightBuffer.GetPixel(799, 599), 0u);
    LightTable table;
    EXPECT_EQ(table.last, -1);
    table.Add(1, 2, 3, false);
    table.ResetPoints();
    EXPECT_EQ(table.last, -1);
    // The level light is not a list entry and still goes in.
    EXPECT_TRUE(table.Add(1, 2, 3, true));
    EXPECT_EQ(table.last, -1);
}

TEST(Lights, PointLightsBeyondThe51stAreRefused) {
    lights.ResetPoints();
    for (int i = 0; i < kMaxLights; ++i) ASSERT_TRUE(lights.Add(float(i), 0, 10, false));
    EXPECT_FALSE(lights.Add(99, 99, 10, false));
    EXPECT_EQ(lights.last, kMaxLights - 1);
    EXPECT_EQ(lights.positions[kMaxLights - 1][0], float(kMaxLights - 1));
    // The level light is not a list entry and still goes in.
    EXPECT_TRUE(lights.Add(1, 2, 3, true));
    lights = LightTable{};
}

TEST(Lights, LevelLightRoundsHalvesToEvenAndReplacesTheOldOne) {
    struct Case {
        float x, y;
        int16_t ex, ey;
    } cases[] = {{2.5f, 3.5f, 2, 4}, {-2.5f, -3.5f, -2, -4}, {0.4f, 7.6f, 0, 8}};
    for (const Case &c : cases) {
        lights.Add(c.x, c.y, 9, true);
        EXPECT_EQ(lights.level.x, c.ex);
        EXPECT_EQ(lights.level.y, c.ey);
        EXPECT_EQ(lights.level.z, 9);
    }
    EXPECT_EQ(lights.last, -1);
    lights = LightTable{};
}

}  // namespace
