// Motion and collision of bodies against blocks, and explosions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/combat/motion.h"
#include "game/core/frame_clock.h"
#include "game/sim/level_state.h"
#include "world_fixture.h"

using namespace starvane;

namespace {

// One Hit call: velocity before and after, the index of the block and the contact point.
struct HitCall {
    float oldVX, oldVY, newVX, newVY;
    int16_t block;
    float x, y;
};
struct DamageCall {
    float power;
    int16_t other;
    float x, y;
    HitKind type;
};

// Keeps Hit and Damage calls in separate lists in order of arrival, so tests can tell bouncing
// from harm and see which block came first.
class Recorder : public Actor {
public:
    void Hit(float OldVelX, float OldVelY, float NewVelX, float NewVelY, int16_t OtherU, float pX,
             float pY) override {
        hits.push_back({OldVelX, OldVelY, NewVelX, NewVelY, OtherU, pX, pY});
    }
    void Damage(float Power, int16_t OtherU, float pX, float pY, HitKind HitType) override {
        damages.push_back({Power, OtherU, pX, pY, HitType});
    }
    std::vector<HitCall> hits;
    std::vector<DamageCall> damages;
};

// Tests build blocks and bodies in World, then drive them with MoveBody or Explode. MoveBody reads
// the global FrameDelta: tests set it to 0 to resolve an overlap without movement, and TearDown
// puts it back to 0.
class PhysicTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::FreshWorld();
        FrameDelta = 1000;  // 0.1 s
        // The player's body far away, so that no fuse goes off by accident.
        World.PlayerBody = CreateBody(-1, 100000, 100000, 10, Team::Player);
        // Keeps explosions from altering the player's body, whatever radius a test gives them.
        World.Bodies[World.PlayerBody].BlastProof = true;
    }
    void TearDown() override {
        ResetLevelState();
        FrameDelta = 0;
    }

    // Returns the new block's index, which is also what Hit reports. The record is not cleared
    // first, so when a test sets LastBlock back to -1 and reuses it, Active and Crush must be
    // written anew here.
    int16_t AddBlock(int x1, int y1, int w, int h, bool crush = false) {
        World.LastBlock = static_cast<int16_t>(World.LastBlock + 1);
        Block &b = World.Blocks[World.LastBlock];
        b.Active = true;
        b.x1 = int16_t(x1);
        b.y1 = int16_t(y1);
        b.w = int16_t(w);
        b.h = int16_t(h);
        b.x2 = int16_t(x1 + w);
        b.y2 = int16_t(y1 + h);
        b.Bounce1 = b.Bounce2 = 0.5f;
        b.Crush = crush;
        return World.LastBlock;
    }

    // A body owned by a recording actor in the given slot.
    int16_t OwnedBody(int slot, float x, float y, float r, int16_t team, Recorder **rec) {
        auto a = std::make_unique<Recorder>();
        *rec = a.get();
        // World.Actors owns the recorder from here on. The pointer handed back through rec is only
        // borrowed and lasts as long as the slot keeps the actor.
        World.Actors[slot] = std::move(a);
        // The slot number becomes the body's owner, and that link brings Hit and Damage to the
        // recorder.
        return CreateBody(int16_t(slot), x, y, r, Team(team));
    }
};

TEST_F(PhysicTest, FallingBodyBouncesOffTheTopFaceWithTwoPixelsClearance) {
    Recorder *rec;
    const int16_t i = OwnedBody(3, 100, 185, 10, 1, &rec);
    const int16_t j = AddBlock(50, 200, 100, 50);
    // In 0.1 s the body falls 10 to y = 195, so its lower edge at 205 is inside the block. The
    // bounce factor of 0.5 turns 100 into -50, and the body is set back to y = 188.
    World.Bodies[i].VY = 100;
    MoveBody(i);
    EXPECT_FLOAT_EQ(World.Bodies[i].VY, -50);
    EXPECT_FLOAT_EQ(World.Bodies[i].Y + World.Bodies[i].Radius, 198);
    EXPECT_FLOAT_EQ(World.Bodies[i].X, 100);
    ASSERT_EQ(rec->hits.size(), 1u);
    const HitCall &h = rec->hits[0];
    EXPECT_EQ(h.block, j);
    EXPECT_FLOAT_EQ(h.oldVY, 100);
    EXPECT_FLOAT_EQ(h.newVY, -50);
    EXPECT_FLOAT_EQ(h.x, 100);
    EXPECT_FLOAT_EQ(h.y, 200);
    // Clear of the block now: the next frame's move upward meets nothing.
    MoveBody(i);
    // Moving at -50 takes the body from 188 to 183, further from the block, so no second Hit may
    // be reported.
    EXPECT_EQ(rec->hits.size(), 1u);
}

TEST_F(PhysicTest, FacesBounceAndPlaceTheBodyOnTheirSide) {
    // Block (100, 100) - (200, 200); bodies of radius 10 already overlapping one face.
    struct Case {
        float x, y, vx, vy;
        float ex, ey, evx, evy, contactX, contactY;
    } cases[] = {
        {150, 205, 0, -40, 150, 212, 0, 20, 150, 200},   // bottom face, moving up
        {95, 150, 60, 0, 88, 150, -30, 0, 100, 150},     // left face, moving right
        {205, 150, -60, 8, 212, 150, 30, 8, 200, 150},   // right face, moving left
    };
    // Each body ends up its radius plus 2 outside the face it touched: below the bottom face, 200
    // + 10 + 2 = 212. Only the velocity across the face is reversed and halved, which is why the
    // right-hand case keeps its vertical 8.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // Without clearing, the previous case's body and block would still be in the tables and
        // could take part in this move.
        test::ClearActors();
        test::ClearBodies();
        World.LastBlock = -1;
        const int16_t j = AddBlock(100, 100, 100, 100);
        Recorder *rec;
        const int16_t i = OwnedBody(0, c.x, c.y, 10, 1, &rec);
        World.Bodies[i].VX = c.vx;
        World.Bodies[i].VY = c.vy;
        FrameDelta = 0;  // resolve where it stands
        MoveBody(i);
        EXPECT_FLOAT_EQ(World.Bodies[i].X, c.ex);
        EXPECT_FLOAT_EQ(World.Bodies[i].Y, c.ey);
        EXPECT_FLOAT_EQ(World.Bodies[i].VX, c.evx);
        EXPECT_FLOAT_EQ(World.Bodies[i].VY, c.evy);
        ASSERT_EQ(rec->hits.size(), 1u);
        EXPECT_EQ(rec->hits[0].block, j);
        EXPECT_FLOAT_EQ(rec->hits[0].x, c.contactX);
        EXPECT_FLOAT_EQ(rec->hits[0].y, c.contactY);
    }
}

// Results: 0 is no contact, 1 the top or bottom face, 2 the left or right face, 3 a corner. A
// centre inside the block counts as 1, so the vertical faces win over the side ones.
TEST_F(PhysicTest, CircleRectangleSides) {
    AddBlock(100, 100, 100, 50);  // centre (150, 125)
    struct Case {
        float x, y, r;
        int side;
    } cases[] = {
        {150, 95, 5, 1},   // touching the top face exactly counts
        {150, 94, 5, 0},
        {150, 156, 7, 1},  // bottom
        {93, 125, 7, 2},   // left
        {207, 140, 7, 2},  // right
        {96, 96, 7, 3},    // near the top-left corner, within the radius
        {94, 94, 7, 0},    // inside the bounding square but beyond the radius
        {150, 125, 1, 1},  // centre inside the block
    };
    // The two corner cases differ only in distance: (96, 96) is sqrt(32) = 5.7 from the corner and
    // within the radius of 7, while (94, 94) is sqrt(72) = 8.5 away.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " r " << c.r);
        test::ClearBodies();
        const int16_t i = CreateBody(-1, c.x, c.y, c.r, Team::Enemy);
        EXPECT_EQ(CollideCircleRect(i, 0), c.side);
    }
}

TEST_F(PhysicTest, CornerHitPushesTheBodyOutAlongTheCornerNormal) {
    Recorder *rec;
    // The centre is (-4, -3) from the corner, a distance of 5, so the normal is (-0.8, -0.6).
    const int16_t i = OwnedBody(1, 96, 97, 10, 1, &rec);  // off the top-left corner (100, 100)
    AddBlock(100, 100, 50, 50);
    World.Bodies[i].VX = 30;
    World.Bodies[i].VY = -20;
    FrameDelta = 0;
    MoveBody(i);
    ASSERT_EQ(rec->hits.size(), 1u);
    EXPECT_FLOAT_EQ(rec->hits[0].newVX, 30);  // reported as magnitudes
    EXPECT_FLOAT_EQ(rec->hits[0].newVY, 20);
    EXPECT_FLOAT_EQ(rec->hits[0].x, 100);
    EXPECT_FLOAT_EQ(rec->hits[0].y, 100);
    // Fourteen along the normal from the corner is (-11.2, -8.4), which puts the body at (88.8,
    // 91.6).
    const float dx = World.Bodies[i].X - 100, dy = World.Bodies[i].Y - 100;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 14.0, 1e-4);  // radius + 4 from the corner
    EXPECT_NEAR(dx / dy, 4.0 / 3.0, 1e-4);                   // along the old normal
    // Each new component is the old magnitude times that part of the normal: -24 and -12. The sign
    // comes from the normal alone, and the block's bounce factor of 0.5 plays no part.
    EXPECT_NEAR(World.Bodies[i].VX, -0.8 * 30, 1e-4);
    EXPECT_NEAR(World.Bodies[i].VY, -0.6 * 20, 1e-4);
}

TEST_F(PhysicTest, BodyCentredOnACornerIsPushedOutDiagonally) {
    // The distance to the corner is zero here, so no normal can be had by dividing by it. The
    // expected way out is the diagonal leading away from the block, 14 / sqrt(2) = 9.9 on each
    // axis.
    const int16_t i = CreateBody(-1, 150, 150, 10, Team::Enemy);  // bottom-right corner of the block
    AddBlock(100, 100, 50, 50);
    FrameDelta = 0;
    MoveBody(i);
    // Stops the test on a NaN or an infinity before the position is compared.
    ASSERT_TRUE(std::isfinite(World.Bodies[i].X) && std::isfinite(World.Bodies[i].Y));
    EXPECT_NEAR(World.Bodies[i].X - 150, 14 / std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(World.Bodies[i].Y - 150, 14 / std::sqrt(2.0), 1e-4);
}

TEST_F(PhysicTest, CrushingNeedsTwoCrushingBlocksInOneMove) {
    struct Case {
        bool leftCrush, rightCrush;
        size_t damages;
    } cases[] = {{true, true, 1}, {true, false, 0}, {false, false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.leftCrush << c.rightCrush);
        test::ClearActors();
        test::ClearBodies();
        World.LastBlock = -1;
        // Two gate leaves 20 pixels apart squeeze a body of radius 12.
        AddBlock(0, 0, 100, 100, c.leftCrush);
        // The gap runs from 100 to 120 and the body from 98 to 122, so it overlaps both leaves by
        // 2. Being pushed off the left one only drives it further into the right.
        AddBlock(120, 0, 100, 100, c.rightCrush);
        Recorder *rec;
        const int16_t i = OwnedBody(2, 110, 50, 12, 2, &rec);
        FrameDelta = 0;
        MoveBody(i);
        ASSERT_EQ(rec->damages.size(), c.damages);
        // A crush has no single contact point and no attacking body, so the recorded index and
        // position are plain zeros.
        if (c.damages) {
            EXPECT_FLOAT_EQ(rec->damages[0].power, 99999);
            EXPECT_EQ(rec->damages[0].type, HitKind::Crushed);
            EXPECT_EQ(rec->damages[0].other, 0);
            EXPECT_FLOAT_EQ(rec->damages[0].x, 0);
            EXPECT_FLOAT_EQ(rec->damages[0].y, 0);
        }
        // The count must be back at 0 once the move is over, in harmless cases too, or single
        // touches in separate frames would add up to a crush.
        EXPECT_EQ(World.Bodies[i].CrushCount, 0);
        // The count starts afresh with every move: touching one leaf later is harmless.
        rec->damages.clear();
        World.Blocks[1].Active = false;
        // The first move displaced the body, so it is put back to overlap the left leaf alone.
        World.Bodies[i].X = 110;
        MoveBody(i);
        EXPECT_TRUE(rec->damages.empty());
    }
}

TEST_F(PhysicTest, MoveIntegratesByTheFrameTime) {
    const int16_t i = CreateBody(-1, 10, 20, 5, Team::Enemy);
    World.Bodies[i].VX = 40;
    World.Bodies[i].VY = -80;
    // At 10000 ticks a second, 250 ticks are 0.025 s, so the speeds 40 and -80 give steps of 1 and
    // -2.
    FrameDelta = 250;  // 25 ms
    MoveBody(i);
    EXPECT_FLOAT_EQ(World.Bodies[i].X, 11);
    EXPECT_FLOAT_EQ(World.Bodies[i].Y, 18);
    EXPECT_FLOAT_EQ(World.Bodies[i].PrevVX, 40);
    World.Bodies[i].Kind = BodyKind::Free;  // free bodies stay put
    MoveBody(i);
    EXPECT_FLOAT_EQ(World.Bodies[i].X, 11);
    // Inactive blocks are not there.
    World.Bodies[i].Kind = BodyKind::InUse;
    // The body near (11, 18) is inside this block, so an active one would have changed its
    // velocity.
    AddBlock(0, 0, 100, 100);
    World.Blocks[0].Active = false;
    MoveBody(i);
    EXPECT_FLOAT_EQ(World.Bodies[i].VX, 40);
}

// Both bodies are 100 from the blast. The player side gets 1000 / 100 = 10 of push and 300 / 100 =
// 3 of damage; the enemy side gets twice that, 20 and 6. The push points from the bomb to the
// body, hence the negative VY for the one above.
TEST_F(PhysicTest, BlastPushesThePlayerSideHalfAsHardAsTheEnemySide) {
    Recorder *pl, *en;
    const int16_t bomb = CreateBody(-1, 0, 0, 4, Team::Enemy);
    World.Bodies[bomb].BlastRadius = 150;
    World.Bodies[bomb].BlastImpulse = 1000;
    World.Bodies[bomb].BlastDamage = 300;
    const int16_t p = OwnedBody(0, 100, 0, 10, 2, &pl);
    const int16_t e = OwnedBody(1, 0, -100, 10, 1, &en);
    Explode(bomb);
    EXPECT_FLOAT_EQ(World.Bodies[p].VX, 10);
    EXPECT_FLOAT_EQ(World.Bodies[p].VY, 0);
    EXPECT_FLOAT_EQ(World.Bodies[e].VX, 0);
    EXPECT_FLOAT_EQ(World.Bodies[e].VY, -20);
    ASSERT_EQ(pl->damages.size(), 1u);
    EXPECT_FLOAT_EQ(pl->damages[0].power, 3);
    // For a blast, the second argument is the index of the exploding body, not of an actor.
    EXPECT_EQ(pl->damages[0].other, bomb);
    EXPECT_EQ(pl->damages[0].type, HitKind::Blast);
    EXPECT_FLOAT_EQ(pl->damages[0].x, 90);  // on the surface facing the blast
    EXPECT_FLOAT_EQ(pl->damages[0].y, 0);
    ASSERT_EQ(en->damages.size(), 1u);
    EXPECT_FLOAT_EQ(en->damages[0].power, 6);
    EXPECT_FLOAT_EQ(en->damages[0].y, -90);
    // Explode releases the body itself, so its index may be handed out again by the next
    // CreateBody.
    EXPECT_EQ(World.Bodies[bomb].Kind, BodyKind::Free);
    EXPECT_FALSE(World.Bodies[bomb].Explosive);
}

TEST_F(PhysicTest, BlastReachIsStrictAndBlastProofBodiesAreSpared) {
    Recorder *edge, *proof;
    const int16_t bomb = CreateBody(-1, 0, 0, 4, Team::Enemy);
    World.Bodies[bomb].BlastRadius = 100;
    World.Bodies[bomb].BlastImpulse = 1000;
    World.Bodies[bomb].BlastDamage = 50;
    // Its centre is exactly at the blast radius of 100. The near side is at 90, so the result also
    // shows that the body's own radius does not extend the reach.
    const int16_t a = OwnedBody(0, 100, 0, 10, 1, &edge);
    const int16_t b = OwnedBody(1, 10, 0, 10, 1, &proof);
    // At a distance of 10 this body would be hit hard, so only the flag can explain why nothing
    // happens to it.
    World.Bodies[b].BlastProof = true;
    Explode(bomb);
    EXPECT_FLOAT_EQ(World.Bodies[a].VX, 0);
    EXPECT_TRUE(edge->damages.empty());
    EXPECT_FLOAT_EQ(World.Bodies[b].VX, 0);
    EXPECT_TRUE(proof->damages.empty());
}

// With a distance of zero the damage is divided by 0.1 for the player side and by half that, 0.05,
// for the enemy side: 500 and 1000.
TEST_F(PhysicTest, BodyAtTheBlastCentreIsDamagedButNotPushed) {
    struct Case {
        int16_t team;
        float power;
    } cases[] = {{1, 50 / 0.05f}, {2, 50 / 0.1f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.team);
        test::ClearBodies();
        test::ClearActors();
        Recorder *self, *twin;
        const int16_t i = OwnedBody(0, 30, 40, 8, c.team, &self);
        World.Bodies[i].BlastRadius = 100;
        World.Bodies[i].BlastImpulse = 1000;
        World.Bodies[i].BlastDamage = 50;
        World.Bodies[i].Explosive = true;
        // Shares the centre of the exploding body. Explode(i) damages its own owner as well, so
        // both recorders expect one call.
        const int16_t k = OwnedBody(1, 30, 40, 8, c.team, &twin);
        Explode(i);
        for (Recorder *r : {self, twin}) {
            ASSERT_EQ(r->damages.size(), 1u);
            EXPECT_NEAR(r->damages[0].power, c.power, 1e-2);
            EXPECT_FLOAT_EQ(r->damages[0].x, 30);
            EXPECT_FLOAT_EQ(r->damages[0].y, 40);
        }
        // There is no direction from a centre to itself, so the velocity must stay zero rather
        // than become NaN.
        EXPECT_FLOAT_EQ(World.Bodies[k].VX, 0);
        EXPECT_FLOAT_EQ(World.Bodies[k].VY, 0);
        EXPECT_EQ(World.Bodies[i].Kind, BodyKind::Free);
    }
}

TEST_F(PhysicTest, ExplosiveBodyTouchingABlockExplodesEvenWithoutItsOwner) {
    Recorder *near;
    AddBlock(0, 100, 100, 100);
    // Owned by slot 7, whose actor is gone.
    const int16_t i = CreateBody(7, 50, 95, 5, Team::Enemy);
    World.Bodies[i].Explosive = true;
    World.Bodies[i].BlastRadius = 100;
    World.Bodies[i].BlastImpulse = 1000;
    World.Bodies[i].BlastDamage = 10;
    // Fifty above the bomb and within its radius of 100, it serves as the witness that a real
    // blast took place and not merely a removal.
    const int16_t k = OwnedBody(0, 50, 45, 5, 1, &near);
    FrameDelta = 0;
    MoveBody(i);
    EXPECT_EQ(World.Bodies[i].Kind, BodyKind::Free);
    EXPECT_FALSE(World.Bodies[i].Explosive);
    EXPECT_LT(World.Bodies[k].VY, 0);  // pushed up, away from the blast
    EXPECT_EQ(near->damages.size(), 1u);
}

TEST_F(PhysicTest, ExplodingOnOneBlockStillMeetsTheRemainingBlocks) {
    AddBlock(0, 0, 100, 100);
    AddBlock(120, 0, 100, 100);
    Recorder *rec;
    // Squeezed between two blocks, the body explodes on the first and is freed halfway through the
    // move. The loop over the blocks still goes on, and the owner hears of the second block too.
    const int16_t i = OwnedBody(0, 110, 50, 12, 1, &rec);
    World.Bodies[i].Explosive = true;
    FrameDelta = 0;
    MoveBody(i);
    EXPECT_EQ(World.Bodies[i].Kind, BodyKind::Free);
    ASSERT_EQ(rec->hits.size(), 2u);
    EXPECT_EQ(rec->hits[1].block, 1);
}

TEST_F(PhysicTest, EnemyExplosivesFuseNearThePlayer) {
    World.Bodies[World.PlayerBody].X = 0;
    World.Bodies[World.PlayerBody].Y = 0;  // radius 10
    struct Case {
        float x;
        int16_t team;
        bool explodes;
    } cases[] = {{29.9f, 1, true}, {30.0f, 1, false}, {5.0f, 2, false}};
    // The reach is the player's radius plus the fuse, 10 + 20 = 30, and the comparison is strict.
    // The bomb's own radius of 4 does not count. The player's side never triggers it, even at a
    // distance of 5.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " team " << c.team);
        const int16_t i = CreateBody(-1, c.x, 0, 4, Team(c.team));
        World.Bodies[i].Explosive = true;
        World.Bodies[i].FuseDistance = 20;
        FrameDelta = 0;
        MoveBody(i);
        EXPECT_EQ(World.Bodies[i].Kind == BodyKind::Free, c.explodes);
        // Bodies that did not explode would stay in the table, so the entry is emptied before the
        // next case.
        World.Bodies[i] = Body{};
    }
}

TEST_F(PhysicTest, CreateBodyTakesTheFirstFreeEntryAndStartsItClean) {
    const int16_t a = CreateBody(4, 1, 2, 3, Team::Enemy);
    // Dirties the entry on purpose, so that the checks after its reuse can find anything left
    // over.
    World.Bodies[a].VX = 9;
    World.Bodies[a].ClassName = "enemy_drone";
    World.Bodies[a].Explosive = true;
    World.Bodies[a].OfferedToSpies = true;
    const int16_t b = CreateBody(5, 0, 0, 1, Team::Enemy);
    EXPECT_EQ(b, a + 1);
    // Freeing changes only Kind; the old values stay in the record, so CreateBody has to reset
    // them.
    World.Bodies[a].Kind = BodyKind::Free;
    const int16_t c = CreateBody(6, 7, 8, 3, Team::Player);
    // The freed entry comes before the one in use at b, so the search starts from the front and
    // not after the latest body.
    EXPECT_EQ(c, a);
    const Body &r = World.Bodies[c];
    EXPECT_EQ(r.Owner, 6);
    EXPECT_EQ(r.Kind, BodyKind::InUse);
    EXPECT_FLOAT_EQ(r.X, 7);
    EXPECT_FLOAT_EQ(r.RadiusSq, 9);
    EXPECT_EQ(r.Team, Team::Player);
    EXPECT_FLOAT_EQ(r.VX, 0);
    EXPECT_TRUE(r.ClassName.empty());
    EXPECT_FALSE(r.Explosive);
    EXPECT_FALSE(r.OfferedToSpies);
}

TEST_F(PhysicTest, FullTableRefusesANewBodyAndTheRefusalIsHarmless) {
    // The body made in SetUp already takes one entry, so the loop runs until CreateBody refuses
    // instead of counting to a fixed number.
    while (CreateBody(-1, 0, 0, 1, Team::Enemy) >= 0) {
    }
    EXPECT_EQ(CreateBody(-1, 0, 0, 1, Team::Enemy), -1);
    MoveBody(-1);  // callers may pass the refusal on
    Explode(-1);
    // Had -1 been taken for a real index, some entry might have been freed; all of them must still
    // be in use.
    for (const Body &b : World.Bodies) EXPECT_EQ(b.Kind, BodyKind::InUse);
}

}  // namespace
