// The six enemies: spawning, turning, noticing, moving, firing by the clock,
// damage, death and rewards, the mine's fuse and glow, the spy's errands and
// the boss's phases.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "game/actors/enemy.h"
#include "game/core/angles.h"
#include "game/actors/enemy_boss.h"
#include "game/actors/enemy_drone.h"
#include "game/actors/enemy_hunter.h"
#include "game/actors/enemy_mine.h"
#include "game/actors/enemy_spy.h"
#include "game/actors/enemy_turret.h"
#include "game/sim/actor.h"
#include "game/sim/actor_list.h"
#include "game/combat/bombs.h"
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

constexpr int64_t kNoon = 43200 * platform::kTicksPerSecond;
constexpr int64_t kFrame = platform::kTicksPerSecond / 100;  // 0.01 s
constexpr float kPi = 3.14159265f;
// The direction of up. Angles grow counter-clockwise while screen y grows downward, so an enemy
// facing this way fires with a negative VY.
constexpr float kHalfPi = 1.5707964f;

// Tests build enemies with Make, set the fields they need directly, and drive them with Run or
// Frame. The clock reading is kept in now and moves only through Advance, so stamps such as
// NextShotAt can be checked to the tick.
class EnemyTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::Reset();
        now = kNoon;
        test::FreshWorld();
        // A bare player body; the enemies only look at its record.
        World.PlayerBody = CreateBody(-1, 1000, 1000, 30, Team::Player);
        World.Bodies[World.PlayerBody].ClassName = "player";
    }
    void TearDown() override { ResetLevelState(); }

    template <class T>
    T *Make(float x, float y, const std::string &data = "0") {
        const int16_t slot = SpawnActor(std::make_unique<T>(), x, y, data);
        EXPECT_GE(slot, 0);
        return static_cast<T *>(World.Actors[slot].get());
    }
    static bool Run(Actor *e) {
        bool remove = false;
        e->Control(remove);
        return remove;
    }
    // Moves the clock only. Motion and turning use the frame length of 0.01 s, so a single Run
    // moves an enemy by 0.01 s of travel however far the clock was advanced.
    void Advance(int64_t ticks) {
        now += ticks;
        headless::SetClock(now, 0);
    }
    // One frame of 0.01 s: the control, then the clock moves on.
    bool Frame(Actor *e) {
        const bool r = Run(e);
        Advance(kFrame);
        return r;
    }
    static Body &P() { return World.Bodies[World.PlayerBody]; }
    static void PutPlayer(float x, float y) { P().X = x, P().Y = y; }
    static int ActiveBullets() {
        int n = 0;
        for (const Bullet &b : World.Bullets) n += b.Active;
        return n;
    }
    static int ActiveBombs() {
        int n = 0;
        for (const Bomb &b : World.Bombs) n += b.Active;
        return n;
    }
    // Returns the last active entry in table order, which need not be the newest shot. Callers use
    // it when a single bullet is active.
    static const Bullet *LastBullet() {
        const Bullet *last = nullptr;
        for (const Bullet &b : World.Bullets)
            if (b.Active) last = &b;
        return last;
    }
    // LastBlock must hold the index of the last block in use, -1 for none. The far corner and the
    // size are both stored, so they are filled in together: (400, 530) with 200 by 50 gives the
    // corner (600, 580).
    static void AddBlock(int16_t x1, int16_t y1, int16_t w, int16_t h) {
        Block &b = World.Blocks[++World.LastBlock];
        b = Block{};
        b.x1 = x1, b.y1 = y1, b.w = w, b.h = h;
        b.x2 = static_cast<int16_t>(x1 + w), b.y2 = static_cast<int16_t>(y1 + h);
        b.Bounce1 = b.Bounce2 = 0.5f;
        b.Active = true;
    }

    int64_t now = kNoon;
};

// ------------------------------------------------------------- spawning --

struct SpawnCase {
    const char *name;
    std::unique_ptr<Actor> (*make)();
    const char *data;
    int16_t code;
    const char *className;
    float radius, hitPoints, facing;
};

// Each instance has the same signature whatever T is, so the different enemy classes fit one table
// of plain function pointers.
template <class T>
std::unique_ptr<Actor> New() {
    return std::make_unique<T>();
}

// Mine keeps its own HitPoints and is tried first. Whatever is left is cast to Enemy without a
// check, so only enemies may be passed.
float HitPointsOf(Actor *e) {
    if (auto *m = dynamic_cast<Mine *>(e)) return m->HitPoints;
    return static_cast<Enemy *>(e)->HitPoints;
}

TEST_F(EnemyTest, EachClassSpawnsItsBodyNameHitPointsAndFacing) {
    // The data string is the facing angle in radians. The turret skips its first character,
    // whichever it is, and exponent form works: 1e-3 is read as 0.001.
    const SpawnCase cases[] = {
        {"drone", New<Drone>, "3.14159265358979", 2, "enemy_drone", 25, 35, kPi},
        {"hunter", New<Hunter>, "-0.5", 2, "enemy_hunter", 40, 150, -0.5f},
        {"turret, R prefix", New<Turret>, "R1.57", 3, "enemy_turret", 30, 80, 1.57f},
        {"turret, any prefix", New<Turret>, "X1.57", 3, "enemy_turret", 30, 80, 1.57f},
        {"mine ignores data", New<Mine>, "2.5", 4, "enemy_mine", 32, 15, 0},
        {"spy", New<Spy>, "1e-3", 6, "enemy_spy", 20, 35, 0.001f},
        {"boss", New<Boss>, "4.71238898038469", 8, "enemy_boss", 50, 600, 4.712389f},
    };
    for (const SpawnCase &c : cases) {
        SCOPED_TRACE(c.name);
        test::ClearActors();
        const int16_t slot = SpawnActor(c.make(), 300, 200, c.data);
        ASSERT_GE(slot, 0);
        Actor *e = World.Actors[slot].get();
        EXPECT_EQ(static_cast<int16_t>(e->ClassId()), c.code);
        int16_t body = -1;
        // The body is found by its owner rather than through the enemy, so this also proves that
        // spawning recorded the slot as Owner.
        for (int i = 0; i < kMaxBodies; ++i)
            if (World.Bodies[i].Kind == BodyKind::InUse && World.Bodies[i].Owner == slot) body = static_cast<int16_t>(i);
        ASSERT_GE(body, 0);
        const Body &b = World.Bodies[body];
        EXPECT_EQ(b.ClassName, c.className);
        EXPECT_EQ(b.Team, Team::Enemy);
        EXPECT_EQ(b.Radius, c.radius);
        EXPECT_EQ(b.X, 300);
        EXPECT_EQ(b.Y, 200);
        EXPECT_EQ(HitPointsOf(e), c.hitPoints);
        if (auto *en = dynamic_cast<Enemy *>(e)) {
            EXPECT_NEAR(en->FacingAngle, c.facing, 1e-6);
            EXPECT_FALSE(en->Alerted);
        }
        EXPECT_EQ(b.BlastProof, c.code == 3);
        // Freed by hand so that a body from this row cannot match the owner search of the next
        // row, which may get the same slot.
        World.Bodies[body].Kind = BodyKind::Free;
    }
}

TEST_F(EnemyTest, TheMineOffersItselfToSpiesAndCarriesItsBlastSettings) {
    Mine *m = Make<Mine>(100, 100, "");
    const Body &b = World.Bodies[m->BodyIndex()];
    EXPECT_TRUE(b.OfferedToSpies);
    EXPECT_TRUE(b.Explosive);
    EXPECT_EQ(b.BlastDamage, 700);
    EXPECT_EQ(b.BlastImpulse, 5000);
    EXPECT_EQ(b.BlastRadius, 200);
    EXPECT_EQ(b.FuseDistance, 50);
}

TEST_F(EnemyTest, TheTurretLaysItsBaseIntoTheMapAtItsTopLeftCorner) {
    const size_t before = World.PatchList.size();
    // The corner lies 25 px up and left of the centre: 100.5 - 25 = 75.5 and 201.5 - 25 = 176.5.
    // Both halves round to the even neighbour, 76 and 176.
    Make<Turret>(100.5f, 201.5f, "R0");
    ASSERT_EQ(World.PatchList.size(), before + 1);
    const Patch &p = World.PatchList.back();
    EXPECT_EQ(p.x, 76);  // 75.5 to even
    EXPECT_EQ(p.y, 176);
    EXPECT_EQ(p.image, LoadImage("Ships\\TurretBase.png"));
}

TEST_F(EnemyTest, WithoutABodyAnEnemyRemovesItselfAtItsFirstControlWithoutDrawing) {
    for (int i = 0; i < kMaxBodies; ++i) World.Bodies[i].Kind = BodyKind::InUse;
    std::unique_ptr<Actor> (*const makers[])() = {New<Drone>, New<Hunter>,
                                                      New<Turret>, New<Mine>,
                                                      New<Spy>,   New<Boss>};
    for (auto make : makers) {
        test::ClearActors();
        const int16_t slot = SpawnActor(make(), 10, 10, "R0");
        ASSERT_GE(slot, 0);
        World.Actors[slot]->Redraw();
        EXPECT_TRUE(Run(World.Actors[slot].get()));
        EXPECT_EQ(LevelCredits, 0);
    }
}

// --------------------------------------------------------------- turning --

struct TurnCase {
    const char *name;
    float facing, target;
    // In radians per second. One call turns by the rate times the 0.01 s frame, so 4 gives 0.04.
    int32_t rate;
    float expect;
};

TEST_F(EnemyTest, TurnTowardStepsByRateTimesFrameAndSnapsWithinOneStep) {
    // The turn goes the short way round and may leave facing just outside 0 to 2 pi; the next call
    // corrects that first. From 0.02 toward 6.2 one step gives -0.02, and a call starting at -0.02
    // adds 2 pi before stepping, which ends near 6.223. A target of -0.5 becomes about 5.78, so
    // 0.5 turns down to 0.46.
    const TurnCase cases[] = {
        {"within one step: snap", 1.0f, 1.03f, 4, 1.03f},
        {"target ahead counter-clockwise", 1.0f, 2.0f, 4, 1.04f},
        {"target behind clockwise", 2.0f, 1.0f, 4, 1.96f},
        {"rate one", 2.0f, 1.0f, 1, 1.99f},
        {"negative target is brought up", 0.5f, -0.5f, 4, 0.46f},
        {"across the seam keeps stepping down", 0.02f, 6.2f, 4, -0.02f},
        {"facing below zero is corrected first", -0.02f, 6.2f, 4, 6.2831855f - 0.02f - 0.04f},
        {"facing above two pi is corrected first", 6.3f, 0.5f, 4, 6.3f - 6.2831855f + 0.04f},
    };
    for (const TurnCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Copies, because TurnToward changes both arguments: it moves facing and brings a negative
        // target up into range.
        float facing = c.facing, target = c.target;
        TurnToward(facing, target, c.rate);
        EXPECT_NEAR(facing, c.expect, 1e-5);
        EXPECT_GE(target, 0);
    }
}

// ------------------------------------------------------- noticing, damage --

struct NoticeCase {
    const char *name;
    float facing;
    float px, py;  // the ship, with the drone at (500, 500)
    bool alerted;
};

TEST_F(EnemyTest, ADroneNoticesTheShipOnlyNearAndWithinSixtyDegreesOfItsFacing) {
    // The reach ends between 387 and 389 px. For the side case, 1.065 radians is about 61 degrees,
    // and the sine is subtracted because y grows downward. With the ship exactly on top there is
    // no direction to compare, and the drone stays unaware.
    const NoticeCase cases[] = {
        {"ahead, near", 0, 600, 500, true},
        {"ahead, at the edge of 387 px", 0, 887, 500, true},
        {"ahead, beyond 388 px", 0, 889, 500, false},
        {"behind, very close", 0, 440, 500, false},
        {"to the side, 61 degrees", 0, 500 + 100 * std::cos(1.065f), 500 - 100 * std::sin(1.065f), false},
        {"facing up, ship above", kHalfPi, 500, 400, true},
        {"facing up, ship below", kHalfPi, 500, 600, false},
        {"on top of it", 0, 500, 500, false},
    };
    for (const NoticeCase &c : cases) {
        SCOPED_TRACE(c.name);
        test::ClearActors();
        test::ClearBodies();
        World.PlayerBody = CreateBody(-1, c.px, c.py, 30, Team::Player);
        Drone *d = Make<Drone>(500, 500);
        d->FacingAngle = c.facing;
        Run(d);
        EXPECT_EQ(d->Alerted, c.alerted);
        if (!c.alerted) {  // waiting: no steering, no velocity
            EXPECT_EQ(World.Bodies[d->BodyIndex()].VX, 0);
            EXPECT_EQ(d->FacingAngle, c.facing);
        }
    }
}

TEST_F(EnemyTest, DamageAlertsOnlyWhenItComesFromThePlayerOrABlast) {
    PutPlayer(5000, 5000);  // far away: nothing else alerts
    Drone *d = Make<Drone>(500, 500);
    const int16_t other = CreateBody(-1, 520, 500, 5, Team::Enemy);
    d->Damage(5, other, 510, 500, HitKind::Bullet);
    EXPECT_EQ(d->HitPoints, 30);
    EXPECT_FALSE(d->Alerted);
    // Makes the source something that explodes. The blast that follows takes off a single point,
    // yet it alerts the drone although this body is not the player's.
    World.Bodies[other].Explosive = true;
    d->Damage(1, other, 510, 500, HitKind::Blast);
    EXPECT_TRUE(d->Alerted);

    Hunter *h = Make<Hunter>(100, 100);
    h->Damage(1, World.PlayerBody, 100, 100, HitKind::Bullet);
    EXPECT_TRUE(h->Alerted);
    EXPECT_EQ(h->HitPoints, 149);
}

struct RewardCase {
    const char *name;
    std::unique_ptr<Actor> (*make)();
    int16_t reward;
};

TEST_F(EnemyTest, ZeroHitPointsDoNotKillAndBelowZeroPaysTheRewardAtTheNextControl) {
    const RewardCase cases[] = {
        {"drone", New<Drone>, 75},   {"hunter", New<Hunter>, 75},
        {"turret", New<Turret>, 200}, {"spy", New<Spy>, 300},
        {"boss", New<Boss>, 75},
    };
    PutPlayer(9000, 9000);
    for (const RewardCase &c : cases) {
        SCOPED_TRACE(c.name);
        test::ClearActors();
        // Starting from 10 shows that the reward is added to the credits rather than stored over
        // them.
        LevelCredits = 10;
        const int16_t slot = SpawnActor(c.make(), 200, 200, "R0");
        auto *e = static_cast<Enemy *>(World.Actors[slot].get());
        const int16_t body = e->BodyIndex();
        // Takes off exactly what is left. Zero still counts as alive, so the first Run pays
        // nothing; the extra half point brings it to -0.5 and the next Run removes the enemy.
        e->Damage(e->HitPoints, World.PlayerBody, 200, 200, HitKind::Bullet);
        EXPECT_EQ(e->HitPoints, 0);
        EXPECT_FALSE(Run(e));
        EXPECT_EQ(LevelCredits, 10);
        const int16_t before = World.NextParticle;
        e->Damage(0.5f, World.PlayerBody, 200, 200, HitKind::Bullet);
        EXPECT_TRUE(Run(e));
        EXPECT_EQ(LevelCredits, 10 + c.reward);
        EXPECT_EQ(World.Bodies[body].Kind, BodyKind::Free);
        EXPECT_NE(World.NextParticle, before);  // sparks and the explosion
    }
}

// The sum is clamped and does not wrap: 32700 + 300 = 33000 becomes 32767, and -32760 - 100 =
// -32860 becomes -32768.
TEST_F(EnemyTest, RewardsSaturateAtTheTopOfTheSixteenBitRange) {
    LevelCredits = 32700;
    AddLevelCredits(300);
    EXPECT_EQ(LevelCredits, 32767);
    LevelCredits = -32760;
    AddLevelCredits(-100);
    EXPECT_EQ(LevelCredits, -32768);
}

TEST_F(EnemyTest, CrushingKillsAnyEnemyAtItsNextControl) {
    Turret *t = Make<Turret>(200, 200, "R0");
    // Far more than the turret's 80 points. Being proof against blasts does not help against
    // crushing, and the usual 200 is still paid.
    t->Damage(99999, 0, 0, 0, HitKind::Crushed);
    EXPECT_TRUE(Run(t));
    EXPECT_EQ(LevelCredits, 200);
}

// ----------------------------------------------------------------- drone --

struct DroneMoveCase {
    const char *name;
    float px, py;  // the ship, with the drone at (500, 500)
    float facing;
    float vx, vy;
};

TEST_F(EnemyTest, AnAlertedDroneFliesAtTheShipAndAlongItsMirroredFacingWhenNear) {
    // Near the ship the drone moves along the cosine and sine of its facing without flipping y:
    // facing 0 gives right, facing pi / 2 gives straight down. Far away it heads directly for the
    // ship. The speed is 100 px a second in both cases, so one frame covers 1 px.
    const DroneMoveCase cases[] = {
        {"near, ship to the right: keeps moving right", 600, 500, 0, 100, 0},
        {"near, ship straight above: moves down, away", 500, 400, kHalfPi, 0, 100},
        {"far, ship above: flies up at it", 500, 200, kHalfPi, 0, -100},
        {"far, ship to the left", 100, 500, kPi, -100, 0},
    };
    for (const DroneMoveCase &c : cases) {
        SCOPED_TRACE(c.name);
        test::ClearActors();
        test::ClearBodies();
        World.PlayerBody = CreateBody(-1, c.px, c.py, 30, Team::Player);
        Drone *d = Make<Drone>(500, 500);
        d->FacingAngle = c.facing;
        d->Alerted = true;
        Run(d);
        const Body &b = World.Bodies[d->BodyIndex()];
        EXPECT_NEAR(b.VX, c.vx, 1e-3);
        EXPECT_NEAR(b.VY, c.vy, 1e-3);
        EXPECT_NEAR(b.X, 500 + 0.01f * c.vx, 1e-3);  // moved in the same frame
    }
}

TEST_F(EnemyTest, TheDroneDecidesEveryPointTwoSecondsAndFiresHalfTheTimeWithinReach) {
    PutPlayer(800, 500);
    Drone *d = Make<Drone>(500, 500);
    d->Alerted = true;
    Run(d);
    // 2000 ticks are 0.2 s. A decision needs a clock strictly past the stamp, which is why the
    // test tries the stamp itself and then one tick more.
    EXPECT_EQ(d->NextShotAt, now + 2000);
    const int64_t first = d->NextShotAt;
    Advance(2000);  // the stamp itself has not passed
    Run(d);
    EXPECT_EQ(d->NextShotAt, first);
    Advance(1);
    Run(d);
    EXPECT_EQ(d->NextShotAt, now + 2000);

    // Held in place in front of the ship for 20 s: 100 decisions.
    test::ClearBullets();
    // In frames of 100 ticks the stamp is passed on the 21st frame, so 2000 frames hold about 95
    // decisions and about 48 shots. The bounds of 30 and 70 leave room for chance.
    int shots = 0;
    for (int i = 0; i < 2000; ++i) {
        World.Bodies[d->BodyIndex()].X = 500, World.Bodies[d->BodyIndex()].Y = 500;
        const int before = ActiveBullets();
        Frame(d);
        shots += ActiveBullets() - before;
        for (Bullet &b : World.Bullets) b.Active = false;
    }
    EXPECT_GT(shots, 30);
    EXPECT_LT(shots, 70);
}

TEST_F(EnemyTest, ADroneBulletFliesAlongTheFacingWithoutTheDronesOwnVelocity) {
    PutPlayer(500, 300);  // straight above
    Drone *d = Make<Drone>(500, 500);
    d->FacingAngle = kHalfPi;
    d->Alerted = true;
    for (int i = 0; i < 200 && ActiveBullets() == 0; ++i) {
        // A zero stamp forces a decision on each run. About half of them fire nothing, so up to
        // 200 tries are allowed; the clock stands still meanwhile, which keeps the expected Expiry
        // exact.
        d->NextShotAt = 0;
        Run(d);
    }
    const Bullet *b = LastBullet();
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->VX, 0, 1e-3);
    EXPECT_NEAR(b->VY, -500, 1e-3);
    EXPECT_EQ(b->Damage, 2);
    EXPECT_FALSE(b->Rotate);
    EXPECT_EQ(b->Trail, 0);
    EXPECT_EQ(b->Team, Team::Enemy);
    EXPECT_EQ(b->Source, d->BodyIndex());
    EXPECT_EQ(b->Expiry, now + 5 * platform::kTicksPerSecond);
    EXPECT_EQ(b->Image, LoadImage("Bullets\\white.png"));
}

TEST_F(EnemyTest, NothingIsFiredBeyondSevenHundredPixelsOrIntoAFullBulletTable) {
    PutPlayer(500 + 708, 500);
    Drone *d = Make<Drone>(500, 500);
    d->Alerted = true;
    for (int i = 0; i < 100; ++i) {
        World.Bodies[d->BodyIndex()].X = 500;
        Frame(d);
    }
    EXPECT_EQ(ActiveBullets(), 0);
    // Out of reach the decision is not made at all, so the stamp keeps its initial 0.
    EXPECT_EQ(d->NextShotAt, 0);

    PutPlayer(800, 500);
    Turret *t = Make<Turret>(500, 500, "R0");
    t->Alerted = true;
    // Damage 1 marks the entries. A rocket does 10, so an overwritten entry would show up in the
    // last loop.
    for (Bullet &b : World.Bullets) b.Active = true, b.Damage = 1;
    Run(t);
    EXPECT_NE(t->NextShotAt, 0);  // it tried
    for (const Bullet &b : World.Bullets) EXPECT_EQ(b.Damage, 1);
}

// ---------------------------------------------------------------- hunter --

TEST_F(EnemyTest, AnAimedHunterFiresFastWithinRangeAndDashesUpToFiveHundred) {
    PutPlayer(700, 500);  // 200 px to the right, straight ahead
    Hunter *h = Make<Hunter>(500, 500);
    h->Alerted = true;
    Body &b = World.Bodies[h->BodyIndex()];
    Run(h);
    EXPECT_EQ(h->HoldUntil, now + 8000);
    EXPECT_EQ(ActiveBullets(), 1);
    const Bullet *shot = LastBullet();
    EXPECT_NEAR(shot->VX, 900, 1e-3);
    EXPECT_EQ(shot->Damage, 3);
    EXPECT_EQ(h->NextShotAt, now + 1000);
    EXPECT_NEAR(b.VX, 80, 1e-4);  // one dash push, not scaled by the frame

    int shots = 1;
    // Twenty-one pushes of 80 would come to 1680, so the speed cap of 500 must act. The second
    // shot comes on the 11th frame, because the stamp 0.1 s ahead is reached but not passed on the
    // 10th; a third would need the 22nd.
    for (int i = 0; i < 20; ++i) {
        b.X = 500, b.Y = 500;
        Advance(kFrame);
        const int before = ActiveBullets();
        Run(h);
        shots += ActiveBullets() - before;
        EXPECT_LE(std::hypot(b.VX, b.VY), 500.001f);
    }
    EXPECT_EQ(shots, 2);  // at +0 and +0.11 s: strictly past the stamp
    EXPECT_NEAR(b.VX, 500, 1e-3);
}

TEST_F(EnemyTest, AHunterThatLosesItsAimKeepsDashingForPointEightSecondsThenClosesIn) {
    PutPlayer(1000, 500);
    Hunter *h = Make<Hunter>(500, 500);
    h->Alerted = true;
    Body &b = World.Bodies[h->BodyIndex()];
    Run(h);
    ASSERT_GT(h->HoldUntil, now);
    PutPlayer(500, 1000);  // now straight below: far off its aim (rate 3)
    b.VX = b.VY = 0;
    // One tick before HoldUntil the dash still runs. At HoldUntil itself it has ended, unlike the
    // shot stamps, which must be strictly passed.
    Advance(7999);
    b.X = 500, b.Y = 500;
    Run(h);
    EXPECT_NEAR(std::hypot(b.VX, b.VY), 80, 1e-3);  // still dashing
    Advance(1);
    // A starting velocity other than zero shows the blend: each frame closes about a thirtieth of
    // the gap, so 10 becomes about 9.67 and 20 becomes 36.
    b.VX = 10, b.VY = 20;
    b.X = 500, b.Y = 500;
    Run(h);
    // Relaxes toward (dx, dy) = (0, 500) at 3.33 per second.
    const float k = 0.01f * 3.3333333f;
    EXPECT_NEAR(b.VX, 10 + k * (0 - 10), 1e-3);
    EXPECT_NEAR(b.VY, 20 + k * (500 - 20), 1e-3);
}

TEST_F(EnemyTest, FastWallImpactsWearTheHunterDown) {
    Hunter *h = Make<Hunter>(500, 500);
    // The loss is the squared impact speed over 6000: 300 * 300 + 400 * 400 = 250000 gives about
    // 41.7 and leaves about 108.3. The same impact costs a drone nothing.
    h->Hit(300, 400, -150, 200, 0, 520, 500);
    EXPECT_NEAR(h->HitPoints, 150 - 250000.0f / 6000, 1e-3);
    Drone *d = Make<Drone>(100, 100);
    d->Hit(300, 400, -150, 200, 0, 120, 100);
    EXPECT_EQ(d->HitPoints, 35);
}

// ---------------------------------------------------------------- turret --

TEST_F(EnemyTest, TheTurretFiresInTheFrameAfterNoticingThenOneRocketASecond) {
    PutPlayer(500, 300);  // 200 px above, in front of a turret facing up
    Turret *t = Make<Turret>(500, 500, "R1.5707963267949");
    Frame(t);
    EXPECT_TRUE(t->Alerted);
    EXPECT_EQ(ActiveBullets(), 0);
    Frame(t);
    ASSERT_EQ(ActiveBullets(), 1);
    const Bullet *r = LastBullet();
    EXPECT_NEAR(r->VX, 0, 1e-3);
    EXPECT_NEAR(r->VY, -400, 1e-3);
    EXPECT_EQ(r->Trail, 1);
    EXPECT_TRUE(r->Rotate);
    EXPECT_EQ(r->Damage, 10);
    EXPECT_EQ(r->Image, LoadImage("Bullets\\rocket.png"));
    // The stamp one second ahead is passed on the 101st frame after a shot, so two more rockets
    // fit and the next, due at 3.03 s, falls outside the loop.
    for (int i = 0; i < 300; ++i) Frame(t);  // 3 s more
    EXPECT_EQ(ActiveBullets(), 1 + 2);      // at +1.01 s and +2.02 s
    EXPECT_EQ(World.Bodies[t->BodyIndex()].X, 500);
    EXPECT_EQ(World.Bodies[t->BodyIndex()].Y, 500);
}

TEST_F(EnemyTest, ABlastNextToATurretLeavesItUntouchedAndUnmoved) {
    Turret *t = Make<Turret>(500, 500, "R0");
    // The returned value is the bomb's body index, so the blast can be set on the body record. A
    // radius of 200 puts the turret, 20 px away, well inside.
    const int16_t bomb = DropBomb(0, 520, 500, 10, Team::Player);
    ASSERT_GE(bomb, 0);
    World.Bodies[bomb].BlastRadius = 200, World.Bodies[bomb].BlastDamage = 400, World.Bodies[bomb].BlastImpulse = 10000;
    Explode(bomb);
    const Body &b = World.Bodies[t->BodyIndex()];
    EXPECT_EQ(b.VX, 0);
    EXPECT_EQ(b.VY, 0);
    EXPECT_EQ(t->HitPoints, 80);
    EXPECT_FALSE(t->Alerted);
}

// ------------------------------------------------------------------ mine --

TEST_F(EnemyTest, AMineShotApartPuffsOutWithoutBlastOrReward) {
    PutPlayer(700, 500);
    Mine *m = Make<Mine>(500, 500);
    m->Damage(16, World.PlayerBody, 500, 500, HitKind::Bullet);
    EXPECT_TRUE(m->Dead);
    m->Damage(100, World.PlayerBody, 500, 500, HitKind::Bullet);  // ignored once dead
    // 15 - 16 = -1. Going below zero sets Dead at once, and the unchanged count shows that the
    // second hit was dropped.
    EXPECT_EQ(m->HitPoints, -1);
    EXPECT_TRUE(Run(m));
    EXPECT_EQ(LevelCredits, 0);
    EXPECT_EQ(World.Bodies[m->BodyIndex()].Kind, BodyKind::Free);
    EXPECT_EQ(P().VX, 0);  // no blast
}

TEST_F(EnemyTest, AMineAtExactlyZeroTakesTheRewardPathAndBlasts) {
    PutPlayer(600, 500);  // 100 px: outside the fuse, inside the blast
    Mine *m = Make<Mine>(500, 500);
    // Brings the mine to exactly 0, which does not set Dead. Control then treats it as a mine
    // going off, with 100 credits and a push of 5000 / 100 = 50 on the ship.
    m->Damage(15, World.PlayerBody, 500, 500, HitKind::Bullet);
    EXPECT_FALSE(m->Dead);
    EXPECT_TRUE(Run(m));
    EXPECT_EQ(LevelCredits, 100);
    EXPECT_NEAR(P().VX, 5000.0f / 100, 1e-3);
    EXPECT_EQ(World.Bodies[m->BodyIndex()].Kind, BodyKind::Free);
}

struct FuseCase {
    const char *name;
    float px;  // the ship's x, with the mine at (500, 500) and the ship's radius 30
    bool wall;
    bool goesOff;
};

TEST_F(EnemyTest, AMineGoesOffNearTheShipOrOnAWallPayingOneHundred) {
    // The fuse adds the ship's radius: 50 + 30 = 80, so 79 px sets the mine off and 81 px does
    // not. The wall row keeps the ship 1500 px away, so only the wall can act.
    const FuseCase cases[] = {
        {"ship within 50 + 30", 579, false, true},
        {"ship at 81 px", 581, false, false},
        {"wall", 2000, true, true},
    };
    for (const FuseCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row removes the wall and the player's body of the row before.
        test::FreshWorld();
        World.PlayerBody = CreateBody(-1, c.px, 500, 30, Team::Player);
        if (c.wall) AddBlock(400, 530, 200, 50);  // touching the mine's bottom
        Mine *m = Make<Mine>(500, 500);
        EXPECT_EQ(Run(m), c.goesOff);
        EXPECT_EQ(LevelCredits, c.goesOff ? 100 : 0);
        if (c.goesOff) {
            EXPECT_EQ(World.Bodies[m->BodyIndex()].Kind, BodyKind::Free);
            if (!c.wall) {
                EXPECT_GT(P().VX, 0);  // pushed away
            }
        }
    }
}

TEST_F(EnemyTest, AMineCaughtInAnotherBlastVanishesAtItsNextControlWithoutReward) {
    PutPlayer(5000, 5000);
    Mine *m = Make<Mine>(500, 500);
    const int16_t bomb = DropBomb(0, 560, 500, 10, Team::Enemy);
    // 60 px away on the enemy side: 700 / 30 damage.
    World.Bodies[bomb].BlastRadius = 150, World.Bodies[bomb].BlastDamage = 700, World.Bodies[bomb].BlastImpulse = 6000;
    // The blast costs more than the 15 points the mine has, so Dead is set inside Explode. The
    // mine stays in the list until its own Control asks for removal.
    Explode(bomb);
    EXPECT_TRUE(m->Dead);
    EXPECT_TRUE(Run(m));
    EXPECT_EQ(LevelCredits, 0);
}

// ------------------------------------------------------------------- spy --

class SpyTest : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        // Spawned facing 0, to the right, and alerted by hand so that each test starts with the
        // spy already acting.
        spy = Make<Spy>(500, 500);
        spy->Alerted = true;
    }
    Body &S() { return World.Bodies[spy->BodyIndex()]; }
    // Undoes the last frame's travel but keeps the velocity. Tests that depend on the distance to
    // the ship or to a mine call it before a run.
    void Hold() { S().X = 500, S().Y = 500; }
    Spy *spy = nullptr;
};

TEST_F(SpyTest, FarFromTheShipItFliesStraightAtItWithoutBombing) {
    PutPlayer(500 + 301, 500);
    for (int i = 0; i < 200; ++i) {
        Hold();
        Frame(spy);
    }
    EXPECT_NEAR(S().VX, 150, 1e-3);
    EXPECT_NEAR(S().VY, 0, 1e-3);
    EXPECT_EQ(ActiveBombs(), 0);
}

TEST_F(SpyTest, NearTheShipItMovesAlongItsMirroredFacingAndBombsEveryQuarterToThreeQuarters) {
    PutPlayer(500, 300);  // 200 px straight above
    spy->FacingAngle = kHalfPi;
    Run(spy);
    EXPECT_NEAR(S().VX, 0, 1e-3);
    // As with the drone, y is not flipped: the sine of pi / 2 is 1, so VY is +150, while the bomb
    // goes forward with -300.
    EXPECT_NEAR(S().VY, 150, 1e-3);  // down, away from the ship
    ASSERT_EQ(ActiveBombs(), 1);
    const Body &bomb = World.Bodies[World.Bombs[0].Body];
    EXPECT_NEAR(bomb.VY, -300, 1e-3);
    EXPECT_EQ(bomb.BlastDamage, 200);
    EXPECT_EQ(bomb.BlastImpulse, 6000);
    EXPECT_EQ(bomb.BlastRadius, 150);
    EXPECT_EQ(bomb.FuseDistance, 40);
    EXPECT_FALSE(bomb.OfferedToSpies);
    EXPECT_TRUE(bomb.Explosive);
    const int64_t gap = spy->NextBombAt - now;
    EXPECT_GE(gap, 2500);
    EXPECT_LT(gap, 7500);
}

TEST_F(SpyTest, BetweenTheRangesItStrafesAndKeepsItsVelocityInTheFrameItChooses) {
    PutPlayer(500 + 270, 500);
    // Marker values: the frame that draws the strafe direction leaves the velocity untouched, so
    // both must come through unchanged.
    S().VX = 12, S().VY = 34;
    Hold();
    Run(spy);
    EXPECT_EQ(S().VX, 12);
    EXPECT_EQ(S().VY, 34);
    EXPECT_GE(spy->NextStrafeAt - now, 10000);
    EXPECT_LT(spy->NextStrafeAt - now, 20000);
    const int16_t dir = spy->StrafeDir;
    EXPECT_TRUE(dir == -1 || dir == 0 || dir == 1);
    Advance(kFrame);
    Hold();
    Run(spy);
    // With a direction of 1 and facing 0 the angle is pi / 2, giving the velocity (0, 150),
    // straight down. A direction of -1 gives straight up, and 0 stands still.
    const float a = dir * kHalfPi - spy->FacingAngle;
    EXPECT_NEAR(S().VX, dir ? 150 * std::cos(a) : 0, 1e-3);
    EXPECT_NEAR(S().VY, dir ? 150 * std::sin(a) : 0, 1e-3);
    EXPECT_GE(ActiveBombs(), 1);  // it bombs while strafing
}

TEST_F(SpyTest, AMineInReachIsSoughtFirstWithoutBombsAndItsExplosionEndsTheSeeking) {
    PutPlayer(500, 300);
    Mine *m = Make<Mine>(700, 500);  // 200 px
    const int16_t mb = m->BodyIndex();
    Run(spy);
    EXPECT_TRUE(spy->Seeking);
    EXPECT_EQ(spy->TargetBody, mb);
    // Taking the offer down keeps the mine from being chosen again by a later scan.
    EXPECT_FALSE(World.Bodies[mb].OfferedToSpies);
    for (Bomb &b : World.Bombs) b = Bomb{};
    test::ClearBodies();  // bombs gone; put the two bodies back
    // ClearBodies also wiped the records of the spy and the mine, but both actors keep their
    // indices, so the records are rebuilt in the same places. The player comes last, since
    // CreateBody could otherwise take one of those two slots.
    World.Bodies[spy->BodyIndex()] = Body{};
    World.Bodies[spy->BodyIndex()].Kind = BodyKind::InUse, World.Bodies[spy->BodyIndex()].Team = Team::Enemy,
    World.Bodies[spy->BodyIndex()].Radius = 20;
    World.Bodies[mb].Kind = BodyKind::InUse, World.Bodies[mb].X = 700, World.Bodies[mb].Y = 500;
    World.PlayerBody = CreateBody(-1, 500, 300, 30, Team::Player);
    for (int i = 0; i < 10; ++i) {
        Hold();
        Frame(spy);
    }
    EXPECT_TRUE(spy->Seeking);
    EXPECT_EQ(ActiveBombs(), 0);
    EXPECT_NEAR(std::hypot(S().VX, S().VY), 150, 1e-3);
    // Freeing the record stands for the explosion; the seeking ends because the target body is no
    // longer in use.
    World.Bodies[mb].Kind = BodyKind::Free;  // it went off
    Hold();
    Run(spy);
    EXPECT_FALSE(spy->Seeking);
    EXPECT_FALSE(spy->Carrying);
}

TEST_F(SpyTest, OneScanCanTakeTheOfferFromTwoMinesAndTheFartherIsNeverPickedUp) {
    PutPlayer(500, 2000);
    // The scan goes in index order and switches when it meets a nearer mine. The farther one is
    // spawned first so that it is taken, loses its offer, and is then dropped for the nearer one
    // without getting the offer back.
    Mine *far = Make<Mine>(700, 500);   // 200 px, lower body index
    Mine *near = Make<Mine>(600, 500);  // 100 px
    ASSERT_LT(far->BodyIndex(), near->BodyIndex());
    Run(spy);
    EXPECT_EQ(spy->TargetBody, near->BodyIndex());
    EXPECT_FALSE(World.Bodies[far->BodyIndex()].OfferedToSpies);
    EXPECT_FALSE(World.Bodies[near->BodyIndex()].OfferedToSpies);
}

TEST_F(SpyTest, ItPicksUpTheMineAndThrowsItAtOnceWhenAlreadyAimedWithinThreeHundred) {
    PutPlayer(700, 500);  // 200 px to the right, straight ahead
    Mine *m = Make<Mine>(540, 500);  // 40 px ahead
    Body &mine = World.Bodies[m->BodyIndex()];
    Run(spy);  // the scan finds it
    ASSERT_TRUE(spy->Seeking);
    Advance(kFrame);
    Hold();
    Run(spy);  // within 50 px: picked up, put 50 px ahead and, aimed already, thrown
    EXPECT_FALSE(spy->CanGrab);
    EXPECT_FALSE(spy->Carrying);
    EXPECT_FALSE(spy->Seeking);
    EXPECT_NEAR(mine.X, 550, 1e-3);
    EXPECT_NEAR(mine.Y, 500, 1e-3);
    EXPECT_NEAR(mine.VX, 500, 1e-3);
    EXPECT_NEAR(mine.VY, 0, 1e-3);

    // Nothing is taken again.
    Mine *m2 = Make<Mine>(520, 520);
    for (int i = 0; i < 30; ++i) Frame(spy);
    EXPECT_TRUE(World.Bodies[m2->BodyIndex()].OfferedToSpies);
}

TEST_F(SpyTest, AMineThatGoesOffInItsGripEndsTheSpysOneGrab) {
    PutPlayer(500, 300);
    // 30 px is within the pickup range of 50, but the ship is straight above while the spy faces
    // right, so the spy has to carry the mine while it turns.
    Mine *m = Make<Mine>(530, 500);
    Run(spy);
    Advance(kFrame);
    Run(spy);
    ASSERT_TRUE(spy->Carrying);
    World.Bodies[m->BodyIndex()].Kind = BodyKind::Free;  // it went off at a pillar
    Hold();
    Frame(spy);
    EXPECT_FALSE(spy->Carrying);
    EXPECT_FALSE(spy->CanGrab);

    // A second mine in reach is left where it is.
    Mine *m2 = Make<Mine>(520, 520);
    for (int i = 0; i < 30; ++i) {
        Hold();
        Frame(spy);
    }
    EXPECT_FALSE(spy->Seeking);
    EXPECT_FALSE(spy->Carrying);
    EXPECT_TRUE(World.Bodies[m2->BodyIndex()].OfferedToSpies);
}

TEST_F(SpyTest, TheThrowWaitsUntilTheTurnTowardTheShipHasFinished) {
    PutPlayer(500, 300);  // straight above; the spy faces right
    Mine *m = Make<Mine>(530, 500);
    Body &mine = World.Bodies[m->BodyIndex()];
    Run(spy);
    Advance(kFrame);
    Run(spy);
    ASSERT_TRUE(spy->Carrying);
    int frames = 0;
    while (spy->Carrying && frames < 100) {
        Hold();
        Frame(spy);
        ++frames;
        if (spy->Carrying) {
            float fx, fy;
            // Forward turns the facing into a screen direction, so the carried mine sits 50 px
            // ahead and swings round with the spy.
            Forward(spy->FacingAngle, fx, fy);
            EXPECT_NEAR(mine.X, 500 + 50 * fx, 1e-2);
            EXPECT_NEAR(mine.Y, 500 + 50 * fy, 1e-2);
        }
    }
    EXPECT_FALSE(spy->Carrying);
    EXPECT_GE(frames, 20);  // pi/2 at 6 rad/s: 0.26 s
    // The last step snaps onto the target angle, and that is what lets the throw happen.
    EXPECT_NEAR(spy->FacingAngle, kHalfPi, 1e-6);
    EXPECT_NEAR(mine.VY, -500, 1e-3);
}

// ------------------------------------------------------------------ boss --

class BossTest : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        PutPlayer(800, 500);  // 300 px ahead
        // The boss faces 0, straight at the ship, so it is aimed from the start and its weapon
        // phases can fire without turning first.
        boss = Make<Boss>(500, 500);
        boss->Alerted = true;
    }
    Body &B() { return World.Bodies[boss->BodyIndex()]; }
    void Hold() { B().X = 500, B().Y = 500; }
    Boss *boss = nullptr;
};

TEST_F(BossTest, TheCalmRotationIsPauseGunPauseBombsPauseBlastsAndAgain) {
    Run(boss);
    EXPECT_EQ(boss->Phase, 1);
    EXPECT_EQ(boss->PhaseEndAt, now + 10000);
    EXPECT_EQ(ActiveBullets() + ActiveBombs(), 0);
    const int64_t start = now;
    Advance(10000);  // the end itself: the pause still runs
    Hold();
    Run(boss);
    EXPECT_EQ(boss->Phase, 1);
    Advance(1);
    Hold();
    Run(boss);
    EXPECT_EQ(boss->Phase, 2);
    EXPECT_EQ(boss->PhaseEndAt, start + 10001 + 20000);
    // Puts the boss back at the start of a pause, so that the counted rotation below begins with a
    // full one.
    boss->Phase = 1;
    boss->PhaseEndAt = now + 10000;

    struct Seen {
        int bullets = 0, bombs = 0;
    } seen[6];
    int16_t order[12] = {}, changes = 0, last = boss->Phase;
    // Pauses last 1 s and weapon phases 2 s, so phases 1, 2, 3, 4, 5 and 0 together take just over
    // 9 s. Ten seconds are enough to see the six changes checked in order.
    for (int i = 0; i < 1000; ++i) {  // 10 s
        Hold();
        const int bullets = ActiveBullets(), bombs = ActiveBombs();
        const int16_t phase = boss->Phase;
        Frame(boss);
        // A frame in which the phase changes is left out of the counts, since its shots could not
        // be assigned to one phase.
        if (boss->Phase == phase) {
            seen[phase].bullets += ActiveBullets() - bullets;
            seen[phase].bombs += ActiveBombs() - bombs;
        }
        if (boss->Phase != last && changes < 12) order[changes++] = last = boss->Phase;
        for (Bullet &b : World.Bullets) b.Active = false;
        test::ClearBombs();
    }
    EXPECT_EQ(order[0], 2);
    EXPECT_EQ(order[1], 3);
    EXPECT_EQ(order[2], 4);
    EXPECT_EQ(order[3], 5);
    EXPECT_EQ(order[4], 0);
    EXPECT_EQ(order[5], 1);
    for (int odd : {1, 3, 5}) EXPECT_EQ(seen[odd].bullets + seen[odd].bombs, 0) << odd;
    // A shot needs a clock strictly past its stamp, which stretches a gap of 0.1 s to 0.11 s in
    // these frames, so the count may fall a little below 2 / 0.1.
    EXPECT_NEAR(seen[2].bullets, 20, 1);  // weapon 1: 2 s at 0.1 s
    EXPECT_EQ(seen[2].bombs, 0);
    EXPECT_NEAR(seen[4].bombs, 4, 1);     // weapon 2: 2 s at 0.5 s
    EXPECT_NEAR(seen[0].bullets, 10, 1);  // weapon 0: 2 s at 0.2 s
}

TEST_F(BossTest, GunShotsFlyAlongTheFacingWithTheirPictureTiltedUpToThirtyDegrees) {
    boss->Phase = 2;
    boss->PhaseEndAt = now + 20000;
    for (int i = 0; i < 50; ++i) {
        Hold();
        test::ClearBullets();
        // A zero stamp makes the gun fire on each run, so fifty random tilts are checked. The
        // limit 0.5235988 is pi / 6, or 30 degrees, and only the picture is tilted, not the
        // flight.
        boss->NextShotAt = 0;
        Run(boss);
        const Bullet *b = LastBullet();
        ASSERT_NE(b, nullptr);
        EXPECT_NEAR(b->VX, 1200, 1e-2);
        EXPECT_NEAR(b->VY, 0, 1e-2);
        EXPECT_EQ(b->Damage, 3);
        EXPECT_TRUE(b->Rotate);
        EXPECT_LE(std::fabs(b->Angle - boss->FacingAngle), 0.5235988f + 1e-6f);
    }
    boss->Phase = 4;
    boss->NextShotAt = 0;
    Run(boss);
    ASSERT_EQ(ActiveBombs(), 1);
    const Body &bomb = World.Bodies[World.Bombs[0].Body];
    EXPECT_NEAR(bomb.VX, 300, 1e-3);
    EXPECT_EQ(bomb.BlastDamage, 400);
    EXPECT_EQ(bomb.BlastRadius, 50);
    EXPECT_EQ(bomb.BlastImpulse, 10000);
    EXPECT_EQ(bomb.FuseDistance, 20);
}

TEST_F(BossTest, BelowTwoHundredItIsEnragedInItsNextFrameWhateverThePhase) {
    Run(boss);
    ASSERT_EQ(boss->Phase, 1);
    // 600 - 401 = 199. Damage only lowers the points; the check for less than 200 is made in
    // Control, so Enraged is still false right after the hit.
    boss->Damage(401, World.PlayerBody, 500, 500, HitKind::Bullet);
    EXPECT_FALSE(boss->Enraged);
    Advance(kFrame);
    Hold();
    Run(boss);
    EXPECT_TRUE(boss->Enraged);
    EXPECT_EQ(boss->Phase, 2);
    // The run above fired at this same clock reading, so, counting frames from 0, the loop sees
    // shots in frames 11, 22 and so on up to 495, which makes 45.
    int shots = 0;
    for (int i = 0; i < 500; ++i) {  // 5 s: no pause
        Hold();
        const int before = ActiveBullets();
        Frame(boss);
        shots += ActiveBullets() - before;
        for (Bullet &b : World.Bullets) b.Active = false;
        EXPECT_EQ(boss->Phase, 2);
    }
    EXPECT_EQ(shots, 45);  // every 11th frame: strictly past each 0.1 s stamp
    EXPECT_TRUE(boss->Enraged);
}

struct BossTurnCase {
    const char *name;
    float hitPoints;
    float step;
};

TEST_F(BossTest, TheEnragedBossTurnsThreeTimesAsFastAndBrakesWhenNotAimed) {
    const BossTurnCase cases[] = {{"calm", 600, 0.01f}, {"enraged", 150, 0.03f}};
    for (const BossTurnCase &c : cases) {
        SCOPED_TRACE(c.name);
        PutPlayer(500, 200);  // straight above, the boss faces right
        boss->HitPoints = c.hitPoints;
        boss->FacingAngle = 0;
        // With the ship off its aim the enraged boss only slows down: 100 * 0.995 * 0.98 = 97.51.
        B().VX = 100, B().VY = 0;
        Hold();
        Run(boss);
        EXPECT_NEAR(boss->FacingAngle, c.step, 1e-6);
        if (c.hitPoints < 200) {  // drag, then the brake: no push
            EXPECT_NEAR(B().VX, 100 * 0.995f * 0.98f, 1e-3);
        }
    }
}

TEST_F(BossTest, ACalmBossNearTheShipPushesAlongItsMirroredFacingAndNeverPassesFiveHundred) {
    PutPlayer(500, 300);  // 200 px above: near
    boss->FacingAngle = kHalfPi;
    B().VX = 0, B().VY = 0;
    Hold();
    Run(boss);
    EXPECT_NEAR(B().VY, 0.01f * 100, 1e-4);  // down, away
    // Just under the limit, so without the cap the next push of 1 would pass 500.
    B().VX = 0, B().VY = 499.9f;
    for (int i = 0; i < 50; ++i) {
        Hold();
        Frame(boss);
        EXPECT_LE(std::hypot(B().VX, B().VY), 500.001f);
    }
}

TEST_F(BossTest, AnAimedEnragedBossChargesAndIsCappedByItsSpeedBeforeThePush) {
    boss->HitPoints = 100;
    // Drag leaves 597 and the push adds 3, making 600. The cap divides by the speed before the
    // push, so the result is 600 / 597 * 500, about 502.5 and slightly above 500.
    B().VX = 600, B().VY = 0;
    Hold();
    Run(boss);
    // After the drag 597; +3 push; scaled by 597/500.
    EXPECT_NEAR(B().VX, (600 * 0.995f + 3) / (600 * 0.995f) * 500, 1e-2);
}

// ------------------------------------------------------------- lit drawing --

class MineDrawTest : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        vexel::SetLibraryDir(STARVANE_TEST_VEXEL_DIR);
        BackBuffer.Init(800, 600, BlendMode::Default);
        LightBuffer.Init(800, 600, BlendMode::Paint);
        World.Lights.level = LevelLightVector{0, 0, 100};
        World.Lights.ResetPoints();
        // The pictures are made in memory in the slots their names map to, 32 by 32 for the mine
        // and 4 by 4 for the glow, so that the expected edges can be computed.
        Images[size_t(LoadImage("Ships\\Mine.png"))].Init(32, 32, BlendMode::AlphaBlend);
        Images[size_t(LoadImage("Ships\\MineNorm.png"))].Init(100, 100, BlendMode::Paint);
        Images[size_t(LoadImage("Ships\\MineBack.png"))].Init(4, 4, BlendMode::Add);
        Images[size_t(LoadImage("Ships\\Mine.png"))].ClearBuffer(0xFFFF0000);
        Images[size_t(LoadImage("Ships\\MineNorm.png"))].ClearBuffer(0xFF8080FF);
        Images[size_t(LoadImage("Ships\\MineBack.png"))].ClearBuffer(0x00101010);
    }
};

TEST_F(MineDrawTest, AnOnScreenMineDrawsItsPictureAndFourGlowsAndAnOffScreenOneNothing) {
    Mine *m = Make<Mine>(400, 300);
    Sprite &glow = Images[size_t(LoadImage("Ships\\MineBack.png"))];
    const auto draw = [&] {
        BackBuffer.ClearBuffer(0xFF000000);
        LightBuffer.ClearBuffer(0x80808080);
        m->Redraw();
    };
    // A glow of 0 adds nothing, so this first draw gives the light without glows. It is copied to
    // plain because the second draw clears LightBuffer.
    glow.ClearBuffer(0);
    draw();
    const auto red = [](uint32_t c) { return c >> 16 & 0xFF; };
    // A 32 px picture centred on (400, 300) covers x from 384 to 415 and y from 284 to 315.
    EXPECT_GE(red(BackBuffer.GetPixel(384, 284)), 0xF0u);  // top-left 16 px up and left
    EXPECT_EQ(BackBuffer.GetPixel(383, 284), 0xFF000000u);
    EXPECT_GE(red(BackBuffer.GetPixel(415, 315)), 0xF0u);
    EXPECT_EQ(BackBuffer.GetPixel(416, 316), 0xFF000000u);
    Sprite plain;
    plain.Init(800, 600, BlendMode::Paint);
    plain.Draw(LightBuffer, 0, 0, BlendMode::Paint);

    // The glows are added last, on top of the pasted light, at (+-22, +-22).
    glow.ClearBuffer(0x00101010);
    draw();
    int changed = 0;
    for (int y = 250; y < 350; ++y)
        for (int x = 350; x < 450; ++x) {
            const uint32_t before = plain.GetPixel(x, y), after = LightBuffer.GetPixel(x, y);
            // The offsets of 22 lead to each glow's top-left corner: 400 - 22 = 378 and 400 + 22 =
            // 422, each glow being 4 px wide.
            const bool inGlow = ((x >= 378 && x < 382) || (x >= 422 && x < 426)) &&
                                ((y >= 278 && y < 282) || (y >= 322 && y < 326));
            if (!inGlow) {
                ASSERT_EQ(after, before) << x << "," << y;
                continue;
            }
            ++changed;
            for (int shift : {0, 8, 16}) {
                const uint32_t b = before >> shift & 0xFF, a = after >> shift & 0xFF;
                // Each colour channel gains 0x10 and stops at 0xFF instead of wrapping.
                ASSERT_EQ(a, b + 0x10 > 0xFF ? 0xFFu : b + 0x10) << x << "," << y;
            }
        }
    EXPECT_EQ(changed, 4 * 16);

    World.Bodies[m->BodyIndex()].X = 2000;  // corner far beyond 900 px
    draw();
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            ASSERT_EQ(BackBuffer.GetPixel(x, y), 0xFF000000u);
            ASSERT_EQ(LightBuffer.GetPixel(x, y), 0x80808080u);
        }
}


struct LitCase {
    const char *name;
    std::unique_ptr<Actor> (*make)();
    const char *colour, *normal;
};

// Every turning enemy pastes its turned picture centred on its body.
TEST_F(MineDrawTest, EveryTurningEnemyDrawsItsPictureCentredOnItsBodyAndTurned) {
    const LitCase cases[] = {
        {"drone", New<Drone>, "Ships\\Drone.png", "Ships\\DroneNorm.png"},
        {"hunter", New<Hunter>, "Ships\\Hunter.png", "Ships\\HunterNorm.png"},
        {"turret", New<Turret>, "Ships\\Turret.png", "Ships\\TurretNorm.png"},
        {"spy", New<Spy>, "Ships\\Spy.png", "Ships\\SpyNorm.png"},
        {"boss", New<Boss>, "Ships\\Boss.png", "Ships\\BossNorm.png"},
    };
    for (const LitCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A 40 x 10 bar pointing right; facing up turns it to 10 x 40.
        Sprite &colour = Images[size_t(LoadImage(c.colour))];
        colour.Init(40, 10, BlendMode::AlphaBlend);
        colour.ClearBuffer(0xFF00FF00);
        Sprite &normal = Images[size_t(LoadImage(c.normal))];
        normal.Init(40, 10, BlendMode::Paint);
        normal.ClearBuffer(0xFF8080FF);
        test::ClearActors();
        // The turret's data needs a leading character in front of the angle.
        const bool turret = std::string(c.name) == "turret";
        const int16_t slot = SpawnActor(c.make(), 400, 300, turret ? "R1.5707963267949" : "1.5707963267949");
        auto *e = static_cast<Enemy *>(World.Actors[slot].get());
        EXPECT_NEAR(e->FacingAngle, kHalfPi, 1e-6);
        BackBuffer.ClearBuffer(0xFF000000);
        LightBuffer.ClearBuffer(0x80808080);
        e->Redraw();
        const auto green = [](uint32_t px) { return px >> 8 & 0xFF; };
        EXPECT_GE(green(BackBuffer.GetPixel(400, 300)), 0xF0u);
        // 17 px above the centre lies inside the turned bar's half-length of 20 but outside the 5
        // px of an unturned one. For the point 15 px to the right it is the other way round.
        EXPECT_GE(green(BackBuffer.GetPixel(400, 283)), 0xF0u);  // along the turned bar
        EXPECT_EQ(BackBuffer.GetPixel(415, 300), 0xFF000000u);   // not across it
        EXPECT_NE(LightBuffer.GetPixel(400, 300), 0x80808080u);  // its light was pasted
    }
}

}  // namespace
