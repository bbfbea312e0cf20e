// Asteroids: shapes and their blast values, the random shape, the ten-a-second
// physics step, the fuse, shooting them apart, and drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "game/sim/actor.h"
#include "game/sim/actor_list.h"
#include "game/actors/asteroid.h"
#include "game/sim/bodies.h"
#include "game/combat/motion.h"
#include "game/effects/particles.h"
#include "game/render/lights.h"
#include "game/render/vexel_binding.h"
#include "game/core/frame_clock.h"
#include "game/core/input.h"
#include "game/render/images.h"
#include "game/render/back_buffer.h"
#include "game/progression/catalogue.h"
#include "game/progression/ship.h"
#include "game/sim/level_state.h"
#include "game/world/level_map.h"
#include "game/world/map_renderer.h"
#include "game/level/level_file.h"
#include "platform/headless/headless.h"
#include "world_fixture.h"

using namespace starvane;

namespace {

// Starting clock reading in ticks, twelve hours' worth. It lies far beyond a rock's first
// NextThink, which is drawn within the first second, so the first Control runs a physics step at
// once.
constexpr int64_t kNoon = 43200 * platform::kTicksPerSecond;
constexpr int64_t kTenth = platform::kTicksPerSecond / 10;

// Stands in for the player's ship: records what blasts do to it.
class Ship : public Actor {
public:
    void Damage(float Power, int16_t, float, float, HitKind HitType) override {
        damage += Power;
        lastType = HitType;
    }
    float damage = 0;
    HitKind lastType{};
};

// Each test gets a fresh world with a Ship in actor slot 0 and a body owned by that slot, so blast
// damage to the body arrives in Ship::Damage. Tests place rocks with Spawn, drive them with StepAt
// and read the results from World, LevelCredits and ship().
class Asteroids : public testing::Test {
protected:
    void SetUp() override {
        test::FreshWorld();
        testing::internal::CaptureStderr();  // no pictures here
        // The ship far away unless a test moves it.
        World.Actors[0] = std::make_unique<Ship>();
        World.PlayerSlot = 0;
        World.PlayerBody = CreateBody(0, 100000, 100000, 20, Team::Player);
        World.Bodies[World.PlayerBody].ClassName = "player";
    }
    void TearDown() override {
        testing::internal::GetCapturedStderr();
        test::ClearActors();
        test::ClearBodies();
        // LastBlock is the index of the last block in use, so -1 means no walls. These globals
        // outlive the fixture, and a value left set would leak into the next test.
        World.LastBlock = -1;
        FrameDelta = 0;
        LevelCredits = 0;
    }

    // World.Actors owns the rock, so the returned pointer is good until its slot is reset or the
    // actors are cleared. slot_ keeps only the latest slot.
    Asteroid *Spawn(float x, float y, const std::string &data) {
        const int16_t slot = SpawnActor(std::make_unique<Asteroid>(), x, y, data);
        EXPECT_GE(slot, 0);
        slot_ = slot;
        return static_cast<Asteroid *>(World.Actors[slot].get());
    }
    // One Control at clock reading t; true when the asteroid asked to go.
    bool StepAt(Asteroid *a, int64_t t) {
        headless::SetClock(t, 0);
        bool remove = false;
        a->Control(remove);
        return remove;
    }
    // The cast holds only while slot 0 contains a Ship, so a test that clears the actors must put
    // a new one there before calling this.
    Ship &ship() { return *static_cast<Ship *>(World.Actors[0].get()); }

    int16_t slot_ = -1;
};

// Health, surface and blast all follow from the radius r: the size is 2r + 20, health and blast
// radius 3r, damage 50r and impulse 500r. Shape 1 with r = 70 gives 160, 210, 3500 and 35000.
TEST_F(Asteroids, TheShapeSetsRadiusHealthSurfaceAndBlast) {
    const struct {
        const char *shape;
        float r;
        int size;
    } cases[] = {{"1", 70, 160}, {"2", 36, 92}, {"3", 36, 92}, {"4", 50, 120},
                 {"5", 18, 56},  {"6", 36, 92}, {"7", 36, 92}};
    for (const auto &c : cases) {
        const Asteroid *a = Spawn(300, 400, c.shape);
        const Body &b = World.Bodies[a->BodyIndex()];
        EXPECT_EQ(b.Radius, c.r) << c.shape;
        EXPECT_EQ(a->Health, 3 * c.r) << c.shape;
        EXPECT_EQ(a->Size(), c.size) << c.shape;
        EXPECT_EQ(b.BlastRadius, 3 * c.r) << c.shape;
        EXPECT_EQ(b.BlastDamage, 50 * c.r) << c.shape;
        EXPECT_EQ(b.BlastImpulse, 500 * c.r) << c.shape;
        EXPECT_EQ(b.FuseDistance, c.r) << c.shape;
        EXPECT_EQ(b.ClassName, "asteroid");
        EXPECT_EQ(b.Team, Team::Enemy);
        EXPECT_EQ(b.Owner, slot_);
        EXPECT_TRUE(b.Explosive && b.BlastProof) << c.shape;
        EXPECT_EQ(b.VX, 0.0f);
        EXPECT_EQ(b.VY, 0.0f);
        EXPECT_FALSE(a->Dead);
    }
}

// Each seed is used twice: first to draw the four numbers here in the expected order, then to let
// the rock draw its own. An extra draw or a changed order in the asteroid shifts the sequence and
// breaks the comparison.
TEST_F(Asteroids, AnEmptyParameterDrawsSpinAngleShapeAndThinkInThatOrder) {
    std::map<std::string, int> seen;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        test::ClearActors();
        test::ClearBodies();
        platform::SeedRandom(seed);
        const float s = platform::Random() - 0.5f;
        const float angle = platform::Random() * 6.2831855f;
        // Rounding to 0 to 6 and adding 1 gives shapes 1 to 7. A draw of 0.5 becomes 3 and so
        // shape 4, while shape 1 needs a draw below about 0.083.
        const std::string shape = std::to_string(int(std::nearbyint(double(platform::Random()) * 6)) + 1);
        const float think = platform::Random();
        platform::SeedRandom(seed);
        const Asteroid *a = Spawn(0, 0, "");
        ASSERT_EQ(a->Shape(), shape) << seed;
        EXPECT_EQ(a->Angle, angle);
        // Smaller rocks spin faster: s = 0.25 gives 25 / 18, about 1.39 radians a second, for
        // shape 5, but 25 / 70, about 0.36, for shape 1.
        EXPECT_EQ(a->Spin, s * 100 / AsteroidRadius(shape));
        EXPECT_EQ(a->NextThink, int64_t(std::nearbyint(double(think) * platform::kTicksPerSecond)));
        ++seen[shape];
    }
    ASSERT_EQ(seen.size(), 7u);
    // The end shapes get half a rounding interval each.
    EXPECT_LT(seen["1"], seen["4"]);
    EXPECT_LT(seen["7"], seen["4"]);
}

TEST_F(Asteroids, AnUnknownShapeOrAFullBodyTableLeavesAnAsteroidThatGoesQuietly) {
    // The last two entries show that the match is exact, with no trimming and no prefix.
    for (const char *shape : {"9", "0", "1 ", "astr1"}) {
        Asteroid *a = Spawn(0, 0, shape);
        EXPECT_EQ(a->BodyIndex(), -1) << shape;
        // With BodyIndex -1 there is no body record to read, so both calls must return without
        // indexing the table.
        a->Redraw();
        a->Damage(5, 0, 0, 0, HitKind::Bullet);
        EXPECT_TRUE(StepAt(a, kNoon)) << shape;
        World.Actors[slot_].reset();
    }
    for (int i = 0; i < kMaxBodies; ++i) CreateBody(-1, 0, 0, 1, Team::Enemy);
    Asteroid *a = Spawn(0, 0, "3");
    EXPECT_EQ(a->BodyIndex(), -1);
    EXPECT_TRUE(StepAt(a, kNoon));
    EXPECT_EQ(LevelCredits, 0);
}

TEST_F(Asteroids, PhysicsRunsOnlyWhenTheClockIsStrictlyPastTheNextThink) {
    Asteroid *a = Spawn(300, 300, "5");
    EXPECT_FALSE(StepAt(a, kNoon));  // the first step runs at once
    EXPECT_EQ(a->NextThink, kNoon + kTenth);
    // A wall appears against it; the next wall test is a tenth of a second away.
    World.LastBlock = 0;
    // The left face is at x = 310, while the rock of radius 18 at x = 300 reaches 318, so the next
    // wall test must find an overlap.
    World.Blocks[0] = Block{true, 310, 250, 400, 350, 90, 100, 0.5f, 0.5f, false};
    const int16_t body = a->BodyIndex();
    EXPECT_FALSE(StepAt(a, kNoon + kTenth / 2));
    EXPECT_FALSE(StepAt(a, kNoon + kTenth));
    EXPECT_EQ(World.Bodies[body].Kind, BodyKind::InUse);
    // One tick past the stamp the step runs. The blast frees the body, yet Control still returns
    // false; the actor leaves only at its next call.
    EXPECT_FALSE(StepAt(a, kNoon + kTenth + 1));
    EXPECT_EQ(World.Bodies[body].Kind, BodyKind::Free) << "the wall set it off";
    // Its next Control removes it with a puff: no second blast and no reward.
    const int16_t next = World.NextParticle;
    EXPECT_TRUE(StepAt(a, kNoon + kTenth + 2));
    EXPECT_NE(World.NextParticle, next);
    EXPECT_EQ(LevelCredits, 0);
}

TEST_F(Asteroids, TheShipTouchingABigRockTakesTheFullBlast) {
    Asteroid *a = Spawn(500, 500, "1");
    // Ship radius 20 + fuse 70: 89 px away is touching.
    const float d = 89;
    World.Bodies[World.PlayerBody].X = 500 + d;
    World.Bodies[World.PlayerBody].Y = 500;
    EXPECT_FALSE(StepAt(a, kNoon));
    EXPECT_EQ(World.Bodies[a->BodyIndex()].Kind, BodyKind::Free);
    // Damage and push fall off with distance: 3500 / 89 is about 39.3 and 35000 / 89 about 393.
    // The ship lies level with the rock, so the whole push is along x.
    EXPECT_FLOAT_EQ(ship().damage, 3500 / d);
    EXPECT_EQ(ship().lastType, HitKind::Blast);
    EXPECT_FLOAT_EQ(World.Bodies[World.PlayerBody].VX, 35000 / d);
    EXPECT_EQ(World.Bodies[World.PlayerBody].VY, 0.0f);
    EXPECT_TRUE(StepAt(a, kNoon + 1));
    EXPECT_EQ(LevelCredits, 0);

    // 91 px away: the fuse does not go off.
    test::ClearBodies();
    // ClearBodies also dropped the player's body, so PlayerBody must be set to a new one. Its 91
    // px are just beyond 20 + 70.
    World.PlayerBody = CreateBody(0, 591, 500, 20, Team::Player);
    a = Spawn(500, 500, "1");
    EXPECT_FALSE(StepAt(a, kNoon));
    EXPECT_EQ(World.Bodies[a->BodyIndex()].Kind, BodyKind::InUse);
}

TEST_F(Asteroids, ShootingLeavesHitPointsAndOnlyExactlyZeroPaysAndBlasts) {
    // Health starts at 3 * 18 = 54, so 27 bullets leave exactly 0 and 28 leave -2. Dead is set
    // only below zero, and that path gives neither reward nor blast.
    const struct {
        int hits;  // bullets of 2 damage on a shape-5 rock (54 hit points)
        float health;
        bool dead, pays;
    } cases[] = {{2, 50, false, false}, {26, 2, false, false}, {27, 0, false, true}, {28, -2, true, false}};
    for (const auto &c : cases) {
        test::ClearBodies();
        test::ClearActors();
        World.Actors[0] = std::make_unique<Ship>();
        // Inside the blast radius (54) but outside the fuse (20 + 18).
        World.PlayerBody = CreateBody(0, 545, 500, 20, Team::Player);
        LevelCredits = 0;
        Asteroid *a = Spawn(500, 500, "5");
        const int16_t body = a->BodyIndex();
        EXPECT_FALSE(StepAt(a, kNoon));
        for (int i = 0; i < c.hits; ++i) a->Damage(2, World.PlayerBody, 510, 500, HitKind::Bullet);
        EXPECT_EQ(a->Health, c.health) << c.hits;
        EXPECT_EQ(a->Dead, c.dead) << c.hits;
        const bool gone = StepAt(a, kNoon + kTenth + 1);
        EXPECT_EQ(gone, c.dead || c.pays) << c.hits;
        EXPECT_EQ(LevelCredits, c.pays ? 10 : 0) << c.hits;
        EXPECT_EQ(ship().damage > 0, c.pays) << c.hits;
        EXPECT_EQ(World.Bodies[World.PlayerBody].VX > 0, c.pays) << c.hits;
        if (gone) {
            EXPECT_EQ(World.Bodies[body].Kind, BodyKind::Free) << c.hits;
        }
        // Once dead, further shots do nothing.
        if (c.dead) {
            a->Damage(2, World.PlayerBody, 510, 500, HitKind::Bullet);
            EXPECT_EQ(a->Health, c.health);
        }
    }
}

TEST_F(Asteroids, AnAsteroidWhoseBodyWasTakenByAnotherDoesNotTouchIt) {
    Asteroid *a = Spawn(300, 300, "4");
    const int16_t body = a->BodyIndex();
    Explode(body);  // a blast of its own, e.g. from a bullet on an ownerless body
    const int16_t other = CreateBody(-1, 900, 900, 5, Team::Enemy);
    // The checks below mean something only if the freed index was handed out again, so the test
    // stops here otherwise.
    ASSERT_EQ(other, body);
    // One point off 150 cannot kill a shape 4 rock; Dead comes from finding that the body is no
    // longer its own.
    a->Damage(1, 0, 0, 0, HitKind::Bullet);
    EXPECT_TRUE(a->Dead);
    EXPECT_TRUE(StepAt(a, kNoon));
    EXPECT_EQ(World.Bodies[other].Kind, BodyKind::InUse);
    EXPECT_EQ(World.Bodies[other].X, 900.0f);
}

TEST_F(Asteroids, TheSpinTurnsItEveryFrameWhetherOrNotAStepRuns) {
    Asteroid *a = Spawn(300, 300, "2");
    const float start = a->Angle;
    // 250 ticks are 0.025 s. The two Controls therefore turn the rock by 0.05 * Spin, although
    // only the first runs a physics step.
    FrameDelta = 250;
    StepAt(a, kNoon);
    StepAt(a, kNoon + 1);  // no physics step, still turning
    EXPECT_FLOAT_EQ(a->Angle, start + 2 * 0.025f * a->Spin);
}

TEST_F(Asteroids, RedrawLightsAndDrawsTheTurnedPictureAtTheBody) {
    vexel::SetLibraryDir(STARVANE_TEST_VEXEL_DIR);
    BackBuffer = Sprite();
    BackBuffer.Init(800, 600, BlendMode::Paint);
    InitLights();
    World.Lights.level = {0, 0, 100};
    const auto picture = [](const char *name, uint32_t colour) {
        const int16_t slot = AddImage();
        ImageNames[size_t(slot)] = name;
        Images[size_t(slot)].Init(36, 36, BlendMode::Paint);
        Images[size_t(slot)].ClearBuffer(colour);
    };
    picture("Ships\\Ast\\Astr5.png", 0xFFC08040u);
    picture("Ships\\Ast\\Astr5Norm.png", 0xFF8080FFu);
    // A screen position is world plus camera: 400 - 100 and 350 - 50 put the rock at (300, 300).
    CameraX = -100;
    CameraY = -50;
    Asteroid *a = Spawn(400, 350, "5");
    a->Angle = 0;
    BackBuffer.ClearBuffer(0xFF000000u);
    LightBuffer.ClearBuffer(0);
    a->Redraw();
    // Screen centre (300, 300); the 36 x 36 picture on a 56 x 56 surface.
    // Anti-aliased sampling may lose a step per channel.
    const auto near = [](uint32_t got, uint32_t want) {
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int(got >> shift & 0xFF) - int(want >> shift & 0xFF)) > 1) return false;
        return true;
    };
    EXPECT_PRED2(near, BackBuffer.GetPixel(300, 300), 0xFFC08040u);
    EXPECT_PRED2(near, BackBuffer.GetPixel(300 - 17, 300 - 17), 0xFFC08040u);
    // The picture ends 18 px from the centre and its surface 28 px, so a point 22 px out shows
    // that the margin leaves the background alone.
    EXPECT_EQ(BackBuffer.GetPixel(300 - 22, 300), 0xFF000000u);
    EXPECT_EQ(BackBuffer.GetPixel(300 + 22, 300), 0xFF000000u);
    EXPECT_NE(LightBuffer.GetPixel(300, 300), 0u) << "its shading goes into the light buffer";
    a->Dead = true;
    BackBuffer.ClearBuffer(0xFF000000u);
    a->Redraw();
    EXPECT_EQ(BackBuffer.GetPixel(300, 300), 0xFF000000u);
    CameraX = CameraY = 0;
}

}  // namespace
