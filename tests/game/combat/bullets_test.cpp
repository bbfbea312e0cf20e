// Bullets: the cursor rule of AllocBullet, block impacts with their points and
// angles, hits on bodies of the other team, trails, expiry and scroll culling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/sim/actor.h"
#include "game/sim/actor_list.h"
#include "game/combat/bullets.h"
#include "game/sim/bodies.h"
#include "game/combat/motion.h"
#include "game/effects/particles.h"
#include "game/render/lights.h"
#include "game/render/vexel_binding.h"
#include "game/core/frame_clock.h"
#include "game/core/input.h"
#include "game/render/images.h"
#include "game/render/back_buffer.h"
#include "game/sim/level_state.h"
#include "platform/headless/headless.h"
#include "world_fixture.h"

using namespace starvane;

namespace {

constexpr int64_t kNoon = 43200 * platform::kTicksPerSecond;
constexpr double kPi = 3.14159265358979;

// The arguments of one Damage call, kept so that a test can compare them later.
struct DamageCall {
    float power;
    int16_t source;
    float x, y;
    HitKind type;
};

// Stands in for a real actor and only records, so the number of calls as well as their arguments
// can be checked.
class Target : public Actor {
public:
    void Damage(float Power, int16_t OtherU, float pX, float pY, HitKind HitType) override {
        calls.push_back({Power, OtherU, pX, pY, HitType});
    }
    std::vector<DamageCall> calls;
};

class BulletTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::FreshWorld();
        // Sets just the index; no body is created there. CreateBody hands out the first free
        // entry, so the few bodies of a test stay well below it.
        World.PlayerBody = 300;  // out of the way of the bodies made here
    }
    void TearDown() override { ResetLevelState(); }

    static void AddBlock(int16_t x1, int16_t y1, int16_t w, int16_t h) {
        Block &b = World.Blocks[++World.LastBlock];
        b = Block{};
        b.Active = true;
        b.x1 = x1;
        b.y1 = y1;
        b.w = w;
        b.h = h;
        b.x2 = static_cast<int16_t>(x1 + w);
        b.y2 = static_cast<int16_t>(y1 + h);
        b.Bounce1 = b.Bounce2 = 0.5f;
    }
    // AllocBullet only picks a record and does not mark it, so the record is cleared and activated
    // here. Expiry counts from kNoon, not from the current clock, which matters to tests that move
    // the clock first. The reference points into World.Bullets.
    static Bullet &Fire(float x, float y, float vx, float vy, int16_t team = 2) {
        Bullet &b = World.Bullets[AllocBullet()];
        b = Bullet{};
        b.X = x;
        b.Y = y;
        b.VX = vx;
        b.VY = vy;
        b.Team = Team(team);
        b.Damage = 3;
        b.Source = 7;
        b.Expiry = kNoon + 5 * platform::kTicksPerSecond;
        b.Active = true;
        return b;
    }
    // The slot is stored as the body's owner, which is how a hit on the body reaches this Target.
    // Pass team 2 for one on the player's side.
    static Target *Enemy(int16_t slot, float x, float y, float radius, int16_t team = 1) {
        auto t = std::make_unique<Target>();
        // Taken before the move, since World.Actors owns the object afterwards. The pointer is
        // good only while the slot keeps that actor.
        Target *raw = t.get();
        World.Actors[slot] = std::move(t);
        const int16_t body = CreateBody(slot, x, y, radius, Team(team));
        EXPECT_GE(body, 0);
        return raw;
    }
};

TEST_F(BulletTest, AllocBulletStopsAtTheFirstFreeRecordAndKeepsTheCursorThere) {
    // The record under the cursor is examined first: 3 and 4 are taken, so the search ends at 5.
    World.BulletCursor = 3;
    World.Bullets[3].Active = World.Bullets[4].Active = true;
    EXPECT_EQ(AllocBullet(), 5);
    EXPECT_EQ(World.BulletCursor, 5);
    EXPECT_EQ(AllocBullet(), 5);  // not filled yet: handed out again

    // The search wraps past the last record.
    for (int i = 290; i < kMaxBullets; ++i) World.Bullets[i].Active = true;
    // Everything from 290 to the end is taken, so the search runs off the table and finds record 0
    // free.
    World.BulletCursor = 295;
    EXPECT_EQ(AllocBullet(), 0);
    EXPECT_EQ(World.BulletCursor, 0);
}

TEST_F(BulletTest, AFullTableHandsOutRecordZeroAfterFourHundredAdvances) {
    for (Bullet &b : World.Bullets) b.Active = true;
    World.BulletCursor = 10;
    EXPECT_EQ(AllocBullet(), 0);
    // The result and the cursor part ways here: record 0 is returned although the cursor has
    // simply moved on 400 places, modulo the table size.
    EXPECT_EQ(World.BulletCursor, (10 + 400) % kMaxBullets);
    // Firing into a full table overwrites record 0.
    Bullet &b = Fire(1, 2, 0, 0);
    EXPECT_EQ(&b, &World.Bullets[0]);
}

// The expected values are the point where the sparks start and the middle direction of their
// spread.
struct ImpactCase {
    const char *name;
    float x, y, vx, vy;  // start and velocity: one 0.01 s step enters the block
    float ix, iy, angle;
};

TEST_F(BulletTest, ABulletStopsAtTheFaceItCameThroughWithSparksBackThatWay) {
    // The block spans 100 .. 200 on both axes.
    const ImpactCase cases[] = {
        {"from the left", 95, 150, 1000, 0, 100, 150, float(-kPi)},
        {"from the right", 205, 150, -1000, 0, 200, 150, 0},
        {"from above", 150, 95, 0, 1000, 150, 100, float(-kPi / 2)},
        {"from below", 150, 205, 0, -1000, 150, 200, float(kPi / 2)},
        // Past a corner: both faces give their point, the vertical one the angle.
        {"from above left", 95, 97, 1000, 1000, 100, 100, float(-kPi / 2)},
        {"from below right", 203, 204, -1000, -1000, 200, 200, float(kPi / 2)},
    };
    for (const ImpactCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs the particle index back at 0, or the count of 16 would include earlier
        // bursts. LastBlock goes to -1 so that AddBlock fills record 0 again.
        ResetLevelState();
        World.LastBlock = -1;
        AddBlock(100, 100, 100, 100);
        Bullet &b = Fire(c.x, c.y, c.vx, c.vy);
        UpdateBullets();
        EXPECT_FALSE(b.Active);
        ASSERT_EQ(World.NextParticle, 16);  // one burst of sparks
        for (int k = 0; k < 16; ++k) {
            const Particle &p = World.Particles[k];
            EXPECT_FLOAT_EQ(p.x, c.ix);
            EXPECT_FLOAT_EQ(p.y, c.iy);
            // Spread pi around the impact angle: never against it.
            const double along = p.vx * std::cos(c.angle) + p.vy * std::sin(c.angle);
            // This is the part of the velocity that lies along the impact angle. Directions within
            // pi / 2 of it on either side give zero or more; the small margin absorbs rounding at
            // the very edge. From the left the angle is -pi, so the sparks must not move right.
            EXPECT_GE(along, -1e-3);
        }
    }
}

TEST_F(BulletTest, ABulletInsideTwoOverlappingBlocksMakesTwoBursts) {
    AddBlock(100, 100, 100, 100);
    // Spans x 80 to 180, so the bullet starting at 95 is already beyond its left face. With no
    // face crossed, the burst starts at the bullet's new position instead of on an edge.
    AddBlock(80, 120, 100, 100);
    Bullet &b = Fire(95, 150, 1000, 0);  // to 105: inside both
    UpdateBullets();
    EXPECT_FALSE(b.Active);
    EXPECT_EQ(World.NextParticle, 32);
    EXPECT_FLOAT_EQ(World.Particles[0].x, 100);  // the left face of the first
    EXPECT_FLOAT_EQ(World.Particles[16].x, 105);  // already past the second's left face
}

TEST_F(BulletTest, ABulletExactlyOnABlocksEdgeIsNotInside) {
    AddBlock(100, 100, 100, 100);
    // The step of 10 ends on x = 100, and the inside test is strict, so the bullet flies on
    // without sparks.
    Bullet &b = Fire(90, 150, 1000, 0);  // to exactly x1
    UpdateBullets();
    EXPECT_TRUE(b.Active);
    EXPECT_FLOAT_EQ(b.X, 100);
    EXPECT_EQ(World.NextParticle, 0);
}

TEST_F(BulletTest, ABulletDamagesEveryBodyOfTheOtherTeamItTouchesAndSetsOffBombs) {
    Target *a = Enemy(3, 300, 300, 20);
    Target *b = Enemy(4, 310, 300, 20);
    Target *friendly = Enemy(5, 305, 300, 20, 2);
    // The bullet ends sqrt(5² + 10²) = 11.2 from this centre, inside the radius of 15. The body
    // has no owner and is given no blast values; the targets expect one call each, so its
    // explosion must add none.
    const int16_t bomb = CreateBody(-1, 300, 310, 15, Team::Enemy);
    Bullet &shot = Fire(295, 300, 1000, 0);  // to (305, 300)
    UpdateBullets();
    EXPECT_FALSE(shot.Active);
    // Both centres are 5 from the bullet's end point. The first hit must not end the scan, or the
    // second target would get no call.
    for (Target *t : {a, b}) {
        ASSERT_EQ(t->calls.size(), 1u);
        EXPECT_EQ(t->calls[0].power, 3);
        EXPECT_EQ(t->calls[0].source, 7);
        EXPECT_FLOAT_EQ(t->calls[0].x, 305);
        EXPECT_FLOAT_EQ(t->calls[0].y, 300);
        EXPECT_EQ(t->calls[0].type, HitKind::Bullet);
    }
    EXPECT_TRUE(friendly->calls.empty());
    EXPECT_EQ(World.Bodies[bomb].Kind, BodyKind::Free);  // exploded
    EXPECT_EQ(World.NextParticle, 31);      // one explosion
}

TEST_F(BulletTest, AnEnemyBulletPassesThroughEnemyBombs) {
    const int16_t bomb = CreateBody(-1, 300, 300, 10, Team::Enemy);
    // It ends at 305, well within the bomb's radius of 10, so only the shared team keeps the bomb
    // whole.
    Bullet &shot = Fire(295, 300, 1000, 0, 1);
    UpdateBullets();
    EXPECT_TRUE(shot.Active);
    EXPECT_EQ(World.Bodies[bomb].Kind, BodyKind::InUse);
}

TEST_F(BulletTest, TrailsComeFromTheOldPositionAtMostEveryHundredthOfASecond) {
    Bullet &rocket = Fire(10, 20, 1000, 0);
    rocket.Trail = 1;
    rocket.Angle = 0.5f;
    UpdateBullets();
    EXPECT_EQ(World.NextParticle, 2);  // smoke with count 1
    // The rocket has moved on to x = 20 by now, so 10 shows that the smoke starts where the step
    // began.
    EXPECT_EQ(World.Particles[0].x, 10);
    EXPECT_EQ(World.Particles[0].y, 20);
    // Floats near 43200 are about 0.0039 apart, so 43200.01 is stored as roughly 43200.0117. The
    // tolerance allows for one such gap.
    EXPECT_NEAR(rocket.NextTrail, 43200.01, 0.004);  // a float of seconds

    UpdateBullets();  // same clock reading: not yet
    EXPECT_EQ(World.NextParticle, 2);
    headless::SetClock(kNoon + 100, 0);
    UpdateBullets();
    EXPECT_EQ(World.NextParticle, 2);  // 0.01 s on, but the float stamp lies a little later

    Bullet &laser = Fire(0, 0, 0, 0);
    laser.Trail = 2;
    // At 43200.02 the rocket's stamp has passed, and the laser leaves its first trail in the same
    // update.
    headless::SetClock(kNoon + 200, 0);
    UpdateBullets();
    EXPECT_EQ(World.NextParticle, 2 + 2 + 3);  // smoke again, and a trail of count 2
}

TEST_F(BulletTest, ABulletExpiresOnlyWhenTheClockIsPastItsStamp) {
    Bullet &b = Fire(0, 0, 0, 0);
    headless::SetClock(b.Expiry, 0);
    UpdateBullets();
    EXPECT_TRUE(b.Active);
    // A single tick past the stamp is enough; the reading equal to it was not.
    headless::SetClock(b.Expiry + 1, 0);
    UpdateBullets();
    EXPECT_FALSE(b.Active);
}

TEST_F(BulletTest, OnAScrollingLevelABulletOutsideTheWindowIsDroppedAfterOneLastStep) {
    World.ScrollMode = true;
    World.ScrollX = 100;
    World.ScrollY = 50;
    // The bullet's last step ends at 98, only 3 from this centre, so the hit is due even though
    // the bullet is already left of the window at 100.
    Target *t = Enemy(3, 95, 300, 20);
    Bullet &out = Fire(99, 300, -100, 0);
    // Exactly 800 right of and 600 below the scroll origin, and still kept.
    Bullet &in = Fire(900, 650, 0, 0);
    UpdateBullets();
    EXPECT_FALSE(out.Active);
    EXPECT_FLOAT_EQ(out.X, 98);
    EXPECT_EQ(t->calls.size(), 1u);  // the last step still hits
    EXPECT_TRUE(in.Active);
}

TEST_F(BulletTest, DrawingAddsAGlowAndPlacesPlainAndTurnedPictures) {
    vexel::SetLibraryDir(STARVANE_TEST_VEXEL_DIR);
    ResetImages();
    BackBuffer.Init(800, 600, BlendMode::Default);
    LightBuffer.Init(800, 600, BlendMode::Paint);
    InitBulletGraphics();
    Images[size_t(BulletGlow)].Init(20, 20, BlendMode::Paint);
    // Replaces the glow after InitBulletGraphics with a flat colour, so that one layer raises each
    // channel by exactly 1, from 0x80 to 0x81.
    Images[size_t(BulletGlow)].ClearBuffer(0x01010101);
    const int16_t pic = AddImage();
    // Unequal sides let a quarter turn show up as a swap of width and height.
    Images[size_t(pic)].Init(4, 2, BlendMode::AlphaBlend);
    Images[size_t(pic)].ClearBuffer(0xFFFF0000);
    BackBuffer.ClearBuffer(0xFF000000);
    LightBuffer.ClearBuffer(0x80808080);
    // The camera offset is added to world positions, so (100, 100) lands on (110, 120) on the
    // screen.
    CameraX = 10;
    CameraY = 20;

    Bullet &plain = Fire(100, 100, 0, 0);
    plain.Image = pic;
    Bullet &turned = Fire(300, 300, 0, 0);
    turned.Image = pic;
    turned.Rotate = true;
    turned.Angle = float(kPi / 2);
    DrawBullets();

    EXPECT_EQ(LightBuffer.GetPixel(100, 110), 0x81818181u);  // glow from (X + 10 - 10, Y + 20 - 10)
    EXPECT_EQ(LightBuffer.GetPixel(99, 110), 0x80808080u);
    // Accepts a slightly weakened red but no green or blue, and ignores alpha.
    auto red = [](uint32_t c) { return (c >> 16 & 0xFF) >= 0xF0 && (c & 0xFFFF) == 0; };
    // Plain: top-left at the screen position.
    EXPECT_TRUE(red(BackBuffer.GetPixel(110, 120)));
    EXPECT_TRUE(red(BackBuffer.GetPixel(113, 121)));
    // This pixel and the next one checked lie just past the 4 by 2 picture, which pins down its
    // size as well as its place.
    EXPECT_EQ(BackBuffer.GetPixel(114, 120), 0xFF000000u);
    EXPECT_EQ(BackBuffer.GetPixel(110, 122), 0xFF000000u);
    // Turned a quarter: 2 wide and 4 high, centred on (310, 320).
    int count = 0, minX = 800, maxX = 0, minY = 600, maxY = 0;
    // Searches 20 pixels each way around the expected centre. The bounds start out reversed, so
    // the first red pixel sets all four.
    for (int y = 300; y < 340; ++y)
        for (int x = 290; x < 330; ++x)
            if (red(BackBuffer.GetPixel(x, y))) {
                ++count;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    // Eight pixels in a span of 2 by 4 leave no room for gaps or stray pixels.
    EXPECT_EQ(count, 8);
    EXPECT_EQ(maxX - minX, 1);
    EXPECT_EQ(maxY - minY, 3);
    // An even width has its middle between two pixels; columns 309 and 310, for instance, average
    // 309.5, hence the tolerance.
    EXPECT_NEAR((minX + maxX) / 2.0, 310, 1.0);
    EXPECT_NEAR((minY + maxY) / 2.0, 320, 1.0);
}

}  // namespace
