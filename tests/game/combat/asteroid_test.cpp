// Asteroids: shapes and their blast values, the random shape, the ten-a-second
// physics step, the fuse, shooting them apart, and drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "game/actors/cls_entity.h"
#include "game/combat/cls_asteroid.h"
#include "game/combat/mdl_physic.h"
#include "game/effects/mdl_particle.h"
#include "game/gfx/mdl_lights.h"
#include "game/gfx/vexel_bind.h"
#include "game/shell/frm_main.h"
#include "game/shell/mdl_game.h"
#include "game/ui/mdl_items.h"
#include "game/world/mdl_level.h"
#include "platform/headless/headless.h"

namespace {

// Runs clsAsteroid against the global actor, body, block and particle tables on the headless
// platform, with the clock set by hand. A test spawns a rock, calls its Control at chosen times
// and reads the outcome from those tables. Slot 0 holds a recording ship whose body sets off the
// fuse and takes the blast, so a test that resets the tables must rebuild what it needs of the
// ship. A body's Kind of 0 is how the tests see that a blast has used it up.
constexpr int64_t kNoon = 43200 * platform::kTicksPerSecond;
constexpr int64_t kTenth = platform::kTicksPerSecond / 10;

// Stands in for the player's ship: records what blasts do to it.
class Ship : public clsEntity {
public:
    // Adds up the power and keeps the last hit type without calling the base class, so the ship's
    // own health plays no part in the tests.
    void Damage(float Power, int16_t, float, float, uint8_t HitType) override {
        damage += Power;
        lastType = HitType;
    }
    float damage = 0;
    int lastType = 0;
};

// The tables are globals that outlive a test, so they are cleared both before and after each one.
class Asteroids : public testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        headless::SetClock(kNoon, 0);
        platform::SeedRandom(7);
        FrameDelta = 100;  // 0.01 s
        ResetActors();
        ResetBodies();
        ResetParticles();
        for (Block &b : Blocks) b = Block{};
        // With -1 no block counts as present; a test that wants a wall sets this to the wall's
        // index.
        LastBlock = -1;
        LevelCredits = 0;
        ResetImages();
        testing::internal::CaptureStderr();  // no pictures here
        // The ship far away unless a test moves it.
        Actors[0] = std::make_unique<Ship>();
        PlayerSlot = 0;
        PlayerBody = CreateBody(0, 1, 100000, 100000, 20, 2);
        Bodies[PlayerBody].ClassName = "player";
    }
    void TearDown() override {
        testing::internal::GetCapturedStderr();
        ResetActors();
        ResetBodies();
        LastBlock = -1;
        FrameDelta = 0;
        LevelCredits = 0;
    }

    // The returned pointer is borrowed: Actors owns the rock, so ResetActors or clearing its slot
    // ends its life. slot_ keeps the slot of the latest spawn only.
    clsAsteroid *Spawn(float x, float y, const std::string &data) {
        const int16_t slot = SpawnActor(std::make_unique<clsAsteroid>(), x, y, data);
        EXPECT_GE(slot, 0);
        slot_ = slot;
        return static_cast<clsAsteroid *>(Actors[slot].get());
    }
    // One Control at clock reading t; true when the asteroid asked to go.
    bool StepAt(clsAsteroid *a, int64_t t) {
        // The request to go is only reported, not carried out. The rock stays in its slot, so a
        // test can still look at it afterwards.
        headless::SetClock(t, 0);
        bool remove = false;
        a->Control(remove);
        return remove;
    }
    Ship &ship() { return *static_cast<Ship *>(Actors[0].get()); }

    int16_t slot_ = -1;
};

TEST_F(Asteroids, TheShapeSetsRadiusHealthSurfaceAndBlast) {
    // The other values follow from the radius. Shape 1, with radius 70, has 210 health, a blast
    // radius of 210, damage 3500 and impulse 35000, and its surface is 2 * 70 + 20 = 160 wide.
    const struct {
        const char *shape;
        float r;
        int size;
    } cases[] = {{"1", 70, 160}, {"2", 36, 92}, {"3", 36, 92}, {"4", 50, 120},
                 {"5", 18, 56},  {"6", 36, 92}, {"7", 36, 92}};
    for (const auto &c : cases) {
        const clsAsteroid *a = Spawn(300, 400, c.shape);
        const Body &b = Bodies[a->BodyIndex()];
        EXPECT_EQ(b.Radius, c.r) << c.shape;
        EXPECT_EQ(a->Health, 3 * c.r) << c.shape;
        EXPECT_EQ(a->Size(), c.size) << c.shape;
        EXPECT_EQ(b.BlastRadius, 3 * c.r) << c.shape;
        EXPECT_EQ(b.BlastDamage, 50 * c.r) << c.shape;
        EXPECT_EQ(b.BlastImpulse, 500 * c.r) << c.shape;
        EXPECT_EQ(b.FuseDistance, c.r) << c.shape;
        EXPECT_EQ(b.ClassName, "asteroid");
        EXPECT_EQ(b.Team, 1);
        EXPECT_EQ(b.Owner, slot_);
        EXPECT_TRUE(b.Explosive && b.BlastProof) << c.shape;
        EXPECT_EQ(b.VX, 0.0f);
        EXPECT_EQ(b.VY, 0.0f);
        EXPECT_FALSE(a->Dead);
    }
}

TEST_F(Asteroids, AnEmptyParameterDrawsSpinAngleShapeAndThinkInThatOrder) {
    std::map<std::string, int> seen;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        ResetActors();
        ResetBodies();
        platform::SeedRandom(seed);
        // The expected values are drawn first, then the same seed is set again so that Spawn sees
        // the same numbers. An extra draw or a changed order in the spawn code would shift them
        // and fail here.
        const float s = platform::Random() - 0.5f;
        const float angle = platform::Random() * 6.2831855f;
        // A draw of 0.5 gives 3 and so shape 4, while 0.05 gives 0.3, which rounds to 0 and so
        // shape 1.
        const std::string shape = std::to_string(int(std::nearbyint(double(platform::Random()) * 6)) + 1);
        const float think = platform::Random();
        platform::SeedRandom(seed);
        const clsAsteroid *a = Spawn(0, 0, "");
        ASSERT_EQ(a->Shape(), shape) << seed;
        EXPECT_EQ(a->Angle, angle);
        // Spin shrinks as the radius grows: s = 0.25 gives 0.5 on shape 4, whose radius is 50.
        EXPECT_EQ(a->Spin, s * 100 / AsteroidRadius(shape));
        // The drawn think time is counted from clock zero, not from the current time.
        EXPECT_EQ(a->NextThink, int64_t(std::nearbyint(double(think) * platform::kTicksPerSecond)));
        ++seen[shape];
    }
    ASSERT_EQ(seen.size(), 7u);
    // The end shapes get half a rounding interval each.
    EXPECT_LT(seen["1"], seen["4"]);
    EXPECT_LT(seen["7"], seen["4"]);
}

TEST_F(Asteroids, AnUnknownShapeOrAFullBodyTableLeavesAnAsteroidThatGoesQuietly) {
    // The text must match a shape exactly, so even a trailing space makes it unknown.
    for (const char *shape : {"9", "0", "1 ", "astr1"}) {
        clsAsteroid *a = Spawn(0, 0, shape);
        EXPECT_EQ(a->BodyIndex(), -1) << shape;
        // Drawing and damage must both cope with a body index of -1, as either may be called
        // before the next Control removes the rock.
        a->Redraw();
        a->Damage(5, 0, 0, 0, 2);
        EXPECT_TRUE(StepAt(a, kNoon)) << shape;
        Actors[slot_].reset();
    }
    // The ship already holds one body, so asking for kMaxBodies more is certain to fill the table.
    for (int i = 0; i < kMaxBodies; ++i) CreateBody(-1, 1, 0, 0, 1, 1);
    clsAsteroid *a = Spawn(0, 0, "3");
    EXPECT_EQ(a->BodyIndex(), -1);
    EXPECT_TRUE(StepAt(a, kNoon));
    EXPECT_EQ(LevelCredits, 0);
}

TEST_F(Asteroids, PhysicsRunsOnlyWhenTheClockIsStrictlyPastTheNextThink) {
    clsAsteroid *a = Spawn(300, 300, "5");
    EXPECT_FALSE(StepAt(a, kNoon));  // the first step runs at once
    EXPECT_EQ(a->NextThink, kNoon + kTenth);
    // A wall appears against it; the next wall test is a tenth of a second away.
    LastBlock = 0;
    // The wall's left edge at 310 lies inside the rock's reach of 300 + 18 = 318.
    Blocks[0] = Block{true, 310, 250, 400, 350, 90, 100, 0.5f, 0.5f, false};
    const int16_t body = a->BodyIndex();
    EXPECT_FALSE(StepAt(a, kNoon + kTenth / 2));
    // At exactly the due time nothing runs yet; one tick later the step does.
    EXPECT_FALSE(StepAt(a, kNoon + kTenth));
    EXPECT_EQ(Bodies[body].Kind, 1);
    EXPECT_FALSE(StepAt(a, kNoon + kTenth + 1));
    EXPECT_EQ(Bodies[body].Kind, 0) << "the wall set it off";
    // Its next Control removes it with a puff: no second blast and no reward.
    const int16_t next = NextParticle;
    EXPECT_TRUE(StepAt(a, kNoon + kTenth + 2));
    EXPECT_NE(NextParticle, next);
    EXPECT_EQ(LevelCredits, 0);
}

TEST_F(Asteroids, TheShipTouchingABigRockTakesTheFullBlast) {
    clsAsteroid *a = Spawn(500, 500, "1");
    // Ship radius 20 + fuse 70: 89 px away is touching.
    const float d = 89;
    Bodies[PlayerBody].X = 500 + d;
    Bodies[PlayerBody].Y = 500;
    EXPECT_FALSE(StepAt(a, kNoon));
    EXPECT_EQ(Bodies[a->BodyIndex()].Kind, 0);
    // Damage and push are the blast values divided by the distance: 3500 / 89 is about 39.3 and
    // 35000 / 89 about 393.3. The ship lies straight to the right, so the push is all in VX.
    EXPECT_FLOAT_EQ(ship().damage, 3500 / d);
    EXPECT_EQ(ship().lastType, 4);
    EXPECT_FLOAT_EQ(Bodies[PlayerBody].VX, 35000 / d);
    EXPECT_EQ(Bodies[PlayerBody].VY, 0.0f);
    // The step that blasts does not ask to go; the following Control does, and it pays nothing.
    EXPECT_TRUE(StepAt(a, kNoon + 1));
    EXPECT_EQ(LevelCredits, 0);

    // 91 px away: the fuse does not go off.
    ResetBodies();
    PlayerBody = CreateBody(0, 1, 591, 500, 20, 2);
    a = Spawn(500, 500, "1");
    EXPECT_FALSE(StepAt(a, kNoon));
    EXPECT_EQ(Bodies[a->BodyIndex()].Kind, 1);
}

TEST_F(Asteroids, ShootingLeavesHitPointsAndOnlyExactlyZeroPaysAndBlasts) {
    // Health starts at 3 * 18 = 54. After 27 hits it is exactly 0, which leaves Dead unset until
    // the next Control blasts and pays 10 credits. The 28th hit takes it to -2, which sets Dead,
    // and the rock then goes without blast or pay.
    const struct {
        int hits;  // bullets of 2 damage on a shape-5 rock (54 hit points)
        float health;
        bool dead, pays;
    } cases[] = {{2, 50, false, false}, {26, 2, false, false}, {27, 0, false, true}, {28, -2, true, false}};
    for (const auto &c : cases) {
        ResetBodies();
        ResetActors();
        // A fresh ship starts each case with no recorded damage, so a blast from an earlier case
        // cannot leak into this one.
        Actors[0] = std::make_unique<Ship>();
        // Inside the blast radius (54) but outside the fuse (20 + 18).
        PlayerBody = CreateBody(0, 1, 545, 500, 20, 2);
        LevelCredits = 0;
        clsAsteroid *a = Spawn(500, 500, "5");
        const int16_t body = a->BodyIndex();
        // Uses up the immediate first step, so the hits fall between two physics steps.
        EXPECT_FALSE(StepAt(a, kNoon));
        for (int i = 0; i < c.hits; ++i) a->Damage(2, PlayerBody, 510, 500, 2);
        EXPECT_EQ(a->Health, c.health) << c.hits;
        EXPECT_EQ(a->Dead, c.dead) << c.hits;
        const bool gone = StepAt(a, kNoon + kTenth + 1);
        EXPECT_EQ(gone, c.dead || c.pays) << c.hits;
        EXPECT_EQ(LevelCredits, c.pays ? 10 : 0) << c.hits;
        EXPECT_EQ(ship().damage > 0, c.pays) << c.hits;
        EXPECT_EQ(Bodies[PlayerBody].VX > 0, c.pays) << c.hits;
        if (gone) {
            EXPECT_EQ(Bodies[body].Kind, 0) << c.hits;
        }
        // Once dead, further shots do nothing.
        if (c.dead) {
            a->Damage(2, PlayerBody, 510, 500, 2);
            EXPECT_EQ(a->Health, c.health);
        }
    }
}

TEST_F(Asteroids, AnAsteroidWhoseBodyWasTakenByAnotherDoesNotTouchIt) {
    clsAsteroid *a = Spawn(300, 300, "4");
    const int16_t body = a->BodyIndex();
    Explode(body);  // a blast of its own, e.g. from a bullet on an ownerless body
    // The freed index is handed out again, and the ASSERT makes sure of it, since the rest only
    // means something when both share one index.
    const int16_t other = CreateBody(-1, 1, 900, 900, 5, 1);
    ASSERT_EQ(other, body);
    // One point cannot kill a rock with 150 health, so Dead here comes from the lost body.
    a->Damage(1, 0, 0, 0, 2);
    EXPECT_TRUE(a->Dead);
    EXPECT_TRUE(StepAt(a, kNoon));
    EXPECT_EQ(Bodies[other].Kind, 1);
    EXPECT_EQ(Bodies[other].X, 900.0f);
}

TEST_F(Asteroids, TheSpinTurnsItEveryFrameWhetherOrNotAStepRuns) {
    clsAsteroid *a = Spawn(300, 300, "2");
    const float start = a->Angle;
    FrameDelta = 250;
    StepAt(a, kNoon);
    StepAt(a, kNoon + 1);  // no physics step, still turning
    // FrameDelta 250 is 0.025 s, and two Controls turn the rock by twice that times Spin.
    EXPECT_FLOAT_EQ(a->Angle, start + 2 * 0.025f * a->Spin);
}

TEST_F(Asteroids, RedrawLightsAndDrawsTheTurnedPictureAtTheBody) {
    vexel::SetLibraryDir(VEXEL_DIR);
    BackBuffer = Vexel_Sprite();
    BackBuffer.Init(800, 600, 1);
    InitLights();
    LevelLight = {0, 0, 100};
    // Registers a plain 36 x 36 picture under a name, so the rock has something to draw without
    // reading a file.
    const auto picture = [](const char *name, uint32_t colour) {
        const int16_t slot = AddImage();
        ImageNames[size_t(slot)] = name;
        Images[size_t(slot)].Init(36, 36, 1);
        Images[size_t(slot)].ClearBuffer(colour);
    };
    picture("Ships\\Ast\\Astr5.png", 0xFFC08040u);
    picture("Ships\\Ast\\Astr5Norm.png", 0xFF8080FFu);
    CameraX = -100;
    CameraY = -50;
    clsAsteroid *a = Spawn(400, 350, "5");
    // Unturned, the square's corner region covers the sample 17 px out on both axes; at 45 degrees
    // that point would fall outside the picture.
    a->Angle = 0;
    BackBuffer.ClearBuffer(0xFF000000u);
    LightBuffer.ClearBuffer(0);
    a->Redraw();
    // Screen centre (300, 300); the 36 x 36 picture on a 56 x 56 surface.
    // Anti-aliased sampling may lose a step per channel.
    const auto near = [](uint32_t got, uint32_t want) {
        // Compares the four bytes one at a time, allowing a difference of 1 in each.
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int(got >> shift & 0xFF) - int(want >> shift & 0xFF)) > 1) return false;
        return true;
    };
    EXPECT_PRED2(near, BackBuffer.GetPixel(300, 300), 0xFFC08040u);
    EXPECT_PRED2(near, BackBuffer.GetPixel(300 - 17, 300 - 17), 0xFFC08040u);
    // 22 px from the centre is past the picture's half width of 18 but within the surface's 28, so
    // the margin must leave the background showing.
    EXPECT_EQ(BackBuffer.GetPixel(300 - 22, 300), 0xFF000000u);
    EXPECT_EQ(BackBuffer.GetPixel(300 + 22, 300), 0xFF000000u);
    EXPECT_NE(LightBuffer.GetPixel(300, 300), 0u) << "its shading goes into the light buffer";
    a->Dead = true;
    BackBuffer.ClearBuffer(0xFF000000u);
    a->Redraw();
    EXPECT_EQ(BackBuffer.GetPixel(300, 300), 0xFF000000u);
    // SetUp does not touch the camera, so it is put back here for later tests.
    CameraX = CameraY = 0;
}

}  // namespace
