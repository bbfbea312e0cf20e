// Bombs: lifetime, the wall, the player bomb's proximity scan, the enemy
// bomb's fuse on the player, and the full table.
#include <gtest/gtest.h>

#include "game/sim/actor.h"
#include "game/sim/actor_list.h"
#include "game/combat/bombs.h"
#include "game/sim/bodies.h"
#include "game/combat/motion.h"
#include "game/effects/particles.h"
#include "game/core/frame_clock.h"
#include "game/core/input.h"
#include "game/render/images.h"
#include "game/render/back_buffer.h"
#include "game/sim/level_state.h"
#include "platform/headless/headless.h"
#include "world_fixture.h"

using namespace starvane;

namespace {

// 43200 s is twelve hours. The first test expects a bomb's expiry to be counted from this clock
// reading.
constexpr int64_t kNoon = 43200 * platform::kTicksPerSecond;
constexpr int64_t kFive = 5 * platform::kTicksPerSecond;
constexpr int kExplosion = 31;  // particles of one explosion

// Each test places bodies and blocks straight into World, throws a bomb and calls UpdateBombs. It
// then reads the outcome from the body's Kind, the Active flags and NextParticle.
class BombTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::FreshWorld();
        // The player far away unless a test moves it.
        World.PlayerBody = CreateBody(-1, 5000, 5000, 30, Team::Player);
        World.Bodies[World.PlayerBody].ClassName = "player";
    }
    static void AddBlock(int16_t x1, int16_t y1, int16_t w, int16_t h) {
        // LastBlock is the index of the last block in use, so it is raised before the record is
        // filled.
        Block &b = World.Blocks[++World.LastBlock];
        b = Block{};
        b.Active = true;
        b.x1 = x1, b.y1 = y1, b.w = w, b.h = h;
        b.x2 = static_cast<int16_t>(x1 + w);
        b.y2 = static_cast<int16_t>(y1 + h);
        b.Bounce1 = b.Bounce2 = 0.5f;
    }
    // Overrides motion, fuse and blast radius on the body after DropBomb has set it up. The result
    // indexes World.Bodies, not World.Bombs, and the table must still have room. Team 1 is the
    // enemy, 2 the player.
    static int16_t Throw(float x, float y, float vx, float vy, int16_t team, float fuse = 20) {
        const int16_t b = DropBomb(0, x, y, 10, Team(team));
        EXPECT_GE(b, 0);
        World.Bodies[b].VX = vx;
        World.Bodies[b].VY = vy;
        World.Bodies[b].FuseDistance = fuse;
        World.Bodies[b].BlastRadius = 150;
        return b;
    }
    static int ActiveBombs() {
        int n = 0;
        for (const Bomb &m : World.Bombs) n += m.Active;
        return n;
    }
};

TEST_F(BombTest, APlayerBombWithNothingNearVanishesAfterFiveSecondsWithoutExploding) {
    const int16_t b = Throw(100, 100, 10, 0, 2);
    EXPECT_EQ(World.Bodies[b].Owner, -1);
    EXPECT_TRUE(World.Bodies[b].Explosive);
    EXPECT_EQ(World.Bombs[0].Expiry, kNoon + kFive);
    headless::SetClock(kNoon + kFive, 0);
    UpdateBombs();
    EXPECT_EQ(ActiveBombs(), 1);  // the stamp itself has not passed
    // One step lasts 0.01 s, so a speed of 10 moves the bomb by 0.1.
    EXPECT_FLOAT_EQ(World.Bodies[b].X, 100.1f);
    headless::SetClock(kNoon + kFive + 1, 0);
    UpdateBombs();
    EXPECT_EQ(ActiveBombs(), 0);
    EXPECT_EQ(World.Bodies[b].Kind, BodyKind::Free);  // free again
    EXPECT_EQ(World.NextParticle, 0);    // no explosion
}

TEST_F(BombTest, APlayerBombHittingAWallNextToAnEnemyExplodesOnce) {
    AddBlock(200, 0, 50, 400);
    const int16_t enemy = CreateBody(-1, 185, 160, 20, Team::Enemy);
    World.Bodies[enemy].Owner = 5;  // an owner that is gone: no Damage call
    // The step takes it to x = 195, where its edge at 205 is past the wall at 200. The enemy is
    // then sqrt(10² + 25²) = 26.9 away, inside the reach of 30. Both triggers hold at once, yet
    // just one explosion may follow.
    const int16_t b = Throw(185, 135, 1000, 0, 2);  // reaches the wall this step
    UpdateBombs();
    EXPECT_EQ(World.Bodies[b].Kind, BodyKind::Free);
    EXPECT_EQ(ActiveBombs(), 0);
    EXPECT_EQ(World.NextParticle, kExplosion);
    // A second update shows that the finished bomb does not go off again.
    UpdateBombs();
    EXPECT_EQ(World.NextParticle, kExplosion);
}

// Distances of 29.9 and 30.1 bracket the reach of 30 from both sides.
TEST_F(BombTest, APlayerBombGoesOffWithinItsFuseAndOwnRadiusOfAnEnemy) {
    // Reach = fuse 20 + the bomb's radius 10; the enemy's radius does not count.
    const int16_t nearEnemy = CreateBody(-1, 129.9f, 100, 50, Team::Enemy);
    (void)nearEnemy;
    const int16_t b = Throw(100, 100, 0, 0, 2);
    UpdateBombs();
    EXPECT_EQ(World.Bodies[b].Kind, BodyKind::Free);
    EXPECT_EQ(World.NextParticle, kExplosion);

    test::ClearParticles();
    test::ClearBodies();
    test::ClearBombs();
    // ClearBodies also removed the player, so PlayerBody has to point at a new body before the
    // next update.
    World.PlayerBody = CreateBody(-1, 5000, 5000, 30, Team::Player);
    CreateBody(-1, 130.1f, 100, 50, Team::Enemy);
    const int16_t far = Throw(100, 100, 0, 0, 2);
    UpdateBombs();
    EXPECT_EQ(World.Bodies[far].Kind, BodyKind::InUse);
    EXPECT_EQ(ActiveBombs(), 1);
}

TEST_F(BombTest, AnEnemyBombIgnoresEnemiesButGoesOffNearThePlayer) {
    // Only 5 away and overlapping the bomb, so a scan that included enemies would set it off.
    CreateBody(-1, 105, 100, 30, Team::Enemy);
    const int16_t b = Throw(100, 100, 0, 0, 1);
    UpdateBombs();
    EXPECT_EQ(World.Bodies[b].Kind, BodyKind::InUse);

    World.Bodies[World.PlayerBody].X = 100 + 30 + 20 - 0.5f;  // inside the player's radius + fuse
    World.Bodies[World.PlayerBody].Y = 100;
    UpdateBombs();
    EXPECT_EQ(World.Bodies[b].Kind, BodyKind::Free);
    EXPECT_EQ(ActiveBombs(), 0);
}

TEST_F(BombTest, AFullBombTableRefusesTheNewBomb) {
    for (int i = 0; i < kMaxBombs; ++i) ASSERT_GE(DropBomb(0, float(i), 0, 10, Team::Enemy), 0);
    // Counts the bodies before the refused call, because a body taken and then left behind would
    // not show in the return value.
    int bodies = 0;
    for (const Body &b : World.Bodies) bodies += b.InUse();
    EXPECT_EQ(DropBomb(0, 0, 0, 10, Team::Enemy), -1);
    int after = 0;
    for (const Body &b : World.Bodies) after += b.InUse();
    EXPECT_EQ(after, bodies);  // no body was taken for it
}

}  // namespace
