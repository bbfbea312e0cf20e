// The sound module over the headless recorder: placement, the per-frame
// thinning, the volume and the loops.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/core/frame_clock.h"
#include "game/render/camera.h"
#include "game/render/sound.h"
#include "platform/headless/headless.h"

namespace {

using namespace starvane;

class SoundModule : public testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        CameraX = CameraY = 0;
        FrameDelta = 100;  // 0.01 s
        InitSound(10);
    }
    void TearDown() override { ShutSound(); }

    static std::vector<headless::SoundRecord> Named(const std::string &file) {
        std::vector<headless::SoundRecord> out;
        for (const auto &r : headless::SoundLog())
            if (r.name == file) out.push_back(r);
        return out;
    }
};

TEST(SoundPlacement, PanFollowsTheSideAndOffScreenIsQuieter) {
    const Placement centre = PlaceSound(400, 300, 400, 300);
    EXPECT_EQ(centre.pan, 0);
    EXPECT_EQ(centre.level, 1);
    // Left of the ship is negative, right positive, half a screen is all the way.
    EXPECT_NEAR(PlaceSound(200, 300, 400, 300).pan, -0.5f, 1e-6);
    EXPECT_NEAR(PlaceSound(600, 100, 400, 300).pan, 0.5f, 1e-6);
    EXPECT_EQ(PlaceSound(-300, 300, 400, 300).pan, -1);
    EXPECT_EQ(PlaceSound(1500, 300, 400, 300).pan, 1);
    // The same side of the ship whatever the ship's place on screen.
    EXPECT_LT(PlaceSound(700, 300, 750, 300).pan, 0);
    EXPECT_GT(PlaceSound(100, 300, 50, 300).pan, 0);

    // The quietest corner of the screen is louder than just beyond its edge,
    // and 600 px beyond the edge nothing is heard.
    float quietestOn = 1;
    for (float x : {0.0f, 800.0f})
        for (float y : {0.0f, 600.0f}) quietestOn = std::min(quietestOn, PlaceSound(x, y, 400, 300).level);
    EXPECT_GT(quietestOn, 0.5f);
    EXPECT_LT(PlaceSound(-20, 300, 400, 300).level, quietestOn);
    EXPECT_GT(PlaceSound(-20, 300, 400, 300).level, 0);
    EXPECT_LT(PlaceSound(400, 900, 400, 300).level, PlaceSound(400, 700, 400, 300).level);
    EXPECT_EQ(PlaceSound(400, 1300, 400, 300).level, 0);
    EXPECT_EQ(PlaceSound(NAN, 300, 400, 300).level, 0);
}

TEST_F(SoundModule, APositionedSoundIsPlacedThroughTheCameraFromTheShip) {
    // The ship at world (1000, 500) shows at screen (400, 300).
    CameraX = -600;
    CameraY = -200;
    SetListener(1000, 500);
    PlaySoundAt(Sound::Blast, 800, 500);   // 200 px to its left
    PlaySoundAt(Sound::Laser, 1300, 500);  // 300 px to its right
    PlaySound(Sound::MenuMove);            // not placed
    FlushSounds();
    ASSERT_EQ(headless::SoundLog().size(), 3u);
    const auto blast = Named("Sounds/Blast.wav"), laser = Named("Sounds/Laser.wav"), menu = Named("Sounds/MenuMove.wav");
    ASSERT_EQ(blast.size(), 1u);
    ASSERT_EQ(laser.size(), 1u);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_NEAR(blast[0].pan, -0.5f, 1e-6);
    EXPECT_NEAR(laser[0].pan, 0.75f, 1e-6);
    EXPECT_EQ(menu[0].pan, 0);
    EXPECT_EQ(blast[0].frame, 1);
    EXPECT_EQ(blast[0].voice, -1);
    for (const auto &r : headless::SoundLog()) {
        EXPECT_GT(r.level, 0.3f) << r.name;
        EXPECT_LE(r.level, 1) << r.name;
    }
}

TEST_F(SoundModule, OneFrameKeepsOnlyTheLoudestFewOfAKind) {
    SetListener(400, 300);
    // A minigun's worth of shots in one frame, the nearest in the middle of the list.
    for (float x : {700.0f, 650.0f, 420.0f, 600.0f, 750.0f}) PlaySoundAt(Sound::Minigun, x, 300);
    for (int i = 0; i < 9; ++i) PlaySoundAt(Sound::HitWall, 100.0f + 50 * i, 300);
    FlushSounds();
    const auto shots = Named("Sounds/Minigun.wav"), hits = Named("Sounds/HitWall.wav");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NEAR(shots[0].pan, 20 / 400.0f, 1e-6);  // the nearest, so the loudest
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_GE(hits[0].level, hits[1].level);
    // The next frame has its own allowance.
    PlaySoundAt(Sound::Minigun, 700, 300);
    FlushSounds();
    EXPECT_EQ(Named("Sounds/Minigun.wav").size(), 2u);
    // A frame asks for far more than it may play without harm.
    for (int i = 0; i < 5000; ++i) PlaySoundAt(Sound::HitMetal, 400, 300);
    FlushSounds();
    EXPECT_EQ(Named("Sounds/HitMetal.wav").size(), 2u);
}

TEST_F(SoundModule, VolumeIsClampedAndZeroIsSilent) {
    const struct { float volume, master; } cases[] = {
        {0, 0}, {3, std::sqrt(0.3f)}, {10, 1}, {-2, 0}, {25, 1}, {INFINITY, 1}, {NAN, std::sqrt(0.3f)},
    };
    for (const auto &c : cases) {
        SetSoundVolume(c.volume);
        EXPECT_NEAR(SoundMaster(), c.master, 1e-6) << c.volume;
    }
    SetSoundVolume(5);
    PlaySound(Sound::Purchase);
    FlushSounds();
    const float atFive = headless::SoundLog().at(0).level;
    SetSoundVolume(10);
    PlaySound(Sound::Purchase);
    FlushSounds();
    EXPECT_NEAR(headless::SoundLog().at(1).level / atFive, 1 / std::sqrt(0.5f), 1e-5);

    InitSound(0);
    headless::ClearSoundLog();
    for (int frame = 0; frame < 20; ++frame) {
        PlaySound(Sound::MenuChoose);
        PlaySoundAt(Sound::BigBlast, 400, 300);
        HoldLoop(Loop::Engine, 1, 400, 300);
        FlushSounds();
    }
    EXPECT_TRUE(headless::SoundLog().empty());
}

TEST_F(SoundModule, ALoopFollowsItsHolderAndFadesOutWhenLetGo) {
    SetListener(400, 300);
    for (int frame = 0; frame < 60; ++frame) {
        HoldLoop(Loop::Engine, frame < 30 ? 0.25f : 1.0f, 400, 300);
        FlushSounds();
    }
    auto engine = Named("Sounds/Engine.wav");
    ASSERT_GE(engine.size(), 2u);
    EXPECT_EQ(engine.front().voice, int(Loop::Engine));
    EXPECT_GT(engine.back().level, engine.front().level);  // more thrust, louder
    const float full = engine.back().level;
    // Its gain at volume 10 is 0.4; the recorder notes steps of 0.1.
    EXPECT_GT(full, 0.3f);
    EXPECT_LE(full, 0.4f);

    for (int frame = 0; frame < 100; ++frame) FlushSounds();
    engine = Named("Sounds/Engine.wav");
    EXPECT_EQ(engine.back().level, 0);  // stopped
    EXPECT_EQ(engine.back().voice, int(Loop::Engine));

    // Two gates move: the louder one, on screen, is where the motor is heard.
    for (int frame = 0; frame < 20; ++frame) {
        HoldLoop(Loop::GateMotor, 1, 1400, 300);
        HoldLoop(Loop::GateMotor, 1, 200, 300);
        FlushSounds();
    }
    const auto motor = Named("Sounds/GateMotor.wav");
    ASSERT_FALSE(motor.empty());
    EXPECT_NEAR(motor.back().pan, -0.5f, 1e-6);
}

// starvane-headless runs with the log off: over many frames it would only grow.
TEST_F(SoundModule, WithTheLogOffNothingIsRecordedButTheLoopsAreFollowed) {
    SetListener(400, 300);
    headless::SetSoundLogging(false);
    for (int frame = 0; frame < 20; ++frame) {
        PlaySound(Sound::MenuChoose);
        HoldLoop(Loop::Engine, 1, 400, 300);
        FlushSounds();
    }
    EXPECT_TRUE(headless::SoundLog().empty());
    headless::SetSoundLogging(true);
    for (int frame = 0; frame < 5; ++frame) {
        HoldLoop(Loop::Engine, 1, 400, 300);
        FlushSounds();
    }
    EXPECT_TRUE(Named("Sounds/Engine.wav").empty());  // it was running at that level all along
    PlaySound(Sound::MenuChoose);
    FlushSounds();
    EXPECT_EQ(Named("Sounds/MenuChoose.wav").size(), 1u);
    headless::Reset();  // turns it back on, for whatever runs next
    PlaySound(Sound::MenuChoose);
    FlushSounds();
    EXPECT_EQ(Named("Sounds/MenuChoose.wav").size(), 1u);
}

}  // namespace
