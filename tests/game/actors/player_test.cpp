// The player's ship: thrust and damping, the battery, the weapon, damage to
// shield and hull, the exit test, destruction and the scroll window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "game/sim/actor.h"
#include "game/sim/actor_list.h"
#include "game/actors/player_ship.h"
#include "game/core/angles.h"
#include "game/combat/bombs.h"
#include "game/combat/bullets.h"
#include "game/sim/bodies.h"
#include "game/combat/motion.h"
#include "game/effects/particles.h"
#include "game/render/lights.h"
#include "game/render/vexel_binding.h"
#include "game/core/frame_clock.h"
#include "game/core/input.h"
#include "game/app/state_machine.h"
#include "game/sim/mission_events.h"
#include "game/ui/game_state.h"
#include "game/render/images.h"
#include "game/render/back_buffer.h"
#include "game/progression/progress.h"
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
constexpr double kPi = 3.14159265358979;
// Comes to about 2.1213: an acceleration of 300 adds 3 in 0.01 s, and a pushed axis gets 0.7071 of
// that whether or not the other axis is pushed too. W with D therefore gains the full 3 along the
// diagonal, W alone only 2.12.
constexpr float kPush = 0.01f * 300 * 0.70710677f;  // one frame of one axis at 0.7071 of 300

// Builds a known world for each test. The world, the equipment records and the ship's stores are
// globals, so SetUp writes the values the tests calculate with, and a test changes just what it
// examines. Tests then set input, run single frames through Step and read the globals back. The
// expected numbers assume the 0.01 s frame and the noon clock that hold after FreshWorld.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::FreshWorld();
        MouseX = 500, MouseY = 300;  // straight to the right of the ship

        CurHull = HullRecord{};
        CurHull.radius = 30, CurHull.maxSpeed = 200, CurHull.mass = 10, CurHull.strength = 30;
        CurEngine = EngineRecord{};
        CurEngine.force = 3000, CurEngine.power = 3;
        CurShield = ShieldRecord{};
        CurShield.power = 2, CurShield.regeneration = 3, CurShield.strength = 20;
        CurGenerator = GeneratorRecord{};
        CurGenerator.power = 0, CurGenerator.capacity = 40;  // no recharge unless a test wants it
        CurWeapon = WeaponRecord{};
        CurWeapon.speed = 1200, CurWeapon.damage = 3, CurWeapon.energy = 4, CurWeapon.interval = 0.1f;
        CurWeapon.image = 7;
        // Matches the records by hand: force 3000 over mass 10 is 300. Whoever changes the engine
        // or the mass here must change this value and kPush with it.
        ShipMass = 10, ShipAcceleration = 300;
        ShipHull = ShipMaxHull = 30;
        ShipEnergy = ShipMaxEnergy = 40;
        ShipShield = ShipMaxShield = 20;
        LevelCredits = 0;

        World.StartX = 400, World.StartY = 300;
        // Far from the start point, so that no test completes the mission unless it moves the exit
        // under the ship.
        World.ExitX = -1000, World.ExitY = -1000, World.ExitW = 10, World.ExitH = 10;
        CurrentState = GameState::Playing;
        // The exit and destruction tests read CurrentState, Money and DeathTime, so the game's own
        // handlers are installed rather than stubs.
        SetMissionEvents({LevelComplete, PlayerDestroyed});
        Level = 1;
        Money = 100;

        // Comes after the records and the start point, because the new body takes its radius from
        // the hull and its position from StartX and StartY.
        CreatePlayer();
        ASSERT_TRUE(World.Actors[World.PlayerSlot]);
        ship = static_cast<PlayerShip *>(World.Actors[World.PlayerSlot].get());
    }
    void TearDown() override { ResetLevelState(); }

    // Looks the body up by index on each call, so it follows PlayerBody when a test creates the
    // player again. It also still reaches the slot after the ship's destruction, when its Kind is
    // Free.
    Body &S() { return World.Bodies[World.PlayerBody]; }
    // Runs one frame of the ship's own control and returns its request to be removed. Nothing is
    // removed here, so a test can go on examining the actor after a true result.
    bool Step() {
        bool remove = false;
        ship->Control(remove);
        return remove;
    }
    // Replaces the held keys rather than adding to them, so Hold({}) releases everything. Keys is
    // indexed by character code; the cast keeps a char from becoming a negative index.
    static void Hold(std::initializer_list<char> keys) {
        ResetInput();
        for (char c : keys) Keys[static_cast<unsigned char>(c)] = true;
    }
    static int ActiveBullets() {
        int n = 0;
        for (const Bullet &b : World.Bullets) n += b.Active;
        return n;
    }

    // Not an owner: World.Actors holds the actor, and clearing that list leaves this pointer
    // unusable.
    PlayerShip *ship = nullptr;
};

TEST_F(PlayerTest, TheShipStartsAtTheStartPointOnTheLastFreeBodyAsTheTeamTwoPlayer) {
    EXPECT_EQ(S().X, 400);
    EXPECT_EQ(S().Y, 300);
    EXPECT_EQ(S().Radius, 30);
    EXPECT_EQ(S().Team, Team::Player);
    // Body and actor refer to each other by index: PlayerBody leads to the body, and its Owner
    // leads back to the actor's slot.
    EXPECT_EQ(S().Owner, World.PlayerSlot);
    EXPECT_EQ(S().ClassName, "player");
    EXPECT_EQ(static_cast<int16_t>(ship->ClassId()), 1);
}

// One row of the thrust table. The key list only refers to its characters; they live as long as
// the array the rows are written in, so copying rows into a longer-lived container would leave the
// lists dangling.
struct ThrustCase {
    const char *name;
    std::initializer_list<char> keys;
    float vx, vy;  // after one frame from (10, 20)
    bool spends;
};

TEST_F(PlayerTest, KeysPushAlongTheScreenAxesAtSevenTenthsPerAxisAndDampTheRest) {
    // An axis with a net push gains kPush and is not damped; an axis without one keeps 0.99 of its
    // speed. From (10, 20), W alone gives (9.9, 17.88). Opposite keys cancel before the engine is
    // charged, so all four together cost nothing, while W, S and D still pay for the push to the
    // right.
    const ThrustCase cases[] = {
        {"W alone", {'W'}, 0.99f * 10, 20 - kPush, true},
        {"S alone", {'S'}, 0.99f * 10, 20 + kPush, true},
        {"A alone", {'A'}, 10 - kPush, 0.99f * 20, true},
        {"W and D", {'W', 'D'}, 10 + kPush, 20 - kPush, true},
        {"W and S cancel and damp", {'W', 'S', 'D'}, 10 + kPush, 0.99f * 20, true},
        {"all four cancel: drift", {'W', 'S', 'A', 'D'}, 0.99f * 10, 0.99f * 20, false},
        {"no key: drift", {}, 0.99f * 10, 0.99f * 20, false},
    };
    for (const ThrustCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each frame changes velocity and energy, so every row starts again from the same values.
        S().VX = 10, S().VY = 20;
        ShipEnergy = 30;
        Hold(c.keys);
        EXPECT_FALSE(Step());
        EXPECT_NEAR(S().VX, c.vx, 1e-4);
        EXPECT_NEAR(S().VY, c.vy, 1e-4);
        EXPECT_NEAR(ShipEnergy, c.spends ? 30 - 0.03 : 30, 1e-5);  // engine power 3 for 0.01 s
    }
}

TEST_F(PlayerTest, TheSpeedLimitScalesBothAxesDownToTheHullsMaximum) {
    S().VX = 150, S().VY = 150;
    Hold({'D', 'S'});
    Step();
    // The push takes each axis to about 152.12, a speed of 215.1. Scaling both by 200 / 215.1
    // leaves about 141.4 on each, so the direction is kept; clamping the axes separately would let
    // the diagonal exceed 200.
    EXPECT_NEAR(std::hypot(S().VX, S().VY), 200, 1e-3);
    EXPECT_NEAR(S().VX, S().VY, 1e-4);
}

TEST_F(PlayerTest, AnEmptyBatteryIgnoresTheKeysButStillDampsADriftingShip) {
    ShipEnergy = 0;
    S().VX = 10, S().VY = 20;
    Hold({'W'});
    Step();
    EXPECT_EQ(S().VX, 10);  // not even the unpushed axis is damped
    EXPECT_EQ(S().VY, 20);
    Hold({});
    Step();
    EXPECT_NEAR(S().VX, 9.9, 1e-5);
    EXPECT_NEAR(S().VY, 19.8, 1e-5);
}

TEST_F(PlayerTest, AFrameOfASecondOrMoreStopsADriftingShipRatherThanTurningItRound) {
    // The frame loop never steps more than 0.1 s; the damping holds anyway.
    for (int64_t ticks : {int64_t{5000}, int64_t{10000}, int64_t{20000}, int64_t{50000}}) {
        // Damping multiplies the velocity by 1 minus the frame's seconds, and not by less than 0.
        // At 10000 ticks a second, 5000 ticks leave half; 20000 would give a factor of -1 and
        // reverse the ship without that floor.
        FrameDelta = ticks;
        S().X = 400, S().Y = 300, S().VX = 10, S().VY = -20;
        ShipEnergy = 30;
        Hold({});
        Step();
        const float left = ticks < 10000 ? 0.5f : 0.0f;
        EXPECT_NEAR(S().VX, 10 * left, 1e-4) << ticks;
        EXPECT_NEAR(S().VY, -20 * left, 1e-4) << ticks;
    }
}

TEST_F(PlayerTest, SpendEnergyNeedsStrictlyMoreThanTheAmount) {
    ShipEnergy = 4;
    // Spending the exact balance is refused and takes nothing, so a successful call always leaves
    // some energy behind.
    EXPECT_FALSE(SpendEnergy(4));
    EXPECT_EQ(ShipEnergy, 4);
    EXPECT_TRUE(SpendEnergy(3.5f));
    EXPECT_EQ(ShipEnergy, 0.5f);
}

TEST_F(PlayerTest, FiringNeedsMoreEnergyThanAShotAndWaitsOutTheInterval) {
    MouseLeft = true;
    ShipEnergy = 4;  // exactly one shot's worth: no shot
    Step();
    EXPECT_EQ(ActiveBullets(), 0);
    EXPECT_EQ(ShipEnergy, 4);

    ShipEnergy = 20;
    Step();
    EXPECT_EQ(ActiveBullets(), 1);
    EXPECT_EQ(ShipEnergy, 16);
    // The interval of 0.1 s is 1000 ticks, counted from the shot. The refused attempt before it
    // must not have set the stamp, or this shot would have had to wait.
    EXPECT_EQ(CurWeapon.nextShot, kNoon + 1000);

    // The clock has to pass the stamp: at noon + 1000 the weapon still waits, one tick later it
    // fires.
    headless::SetClock(kNoon + 1000, 0);  // the stamp itself: not yet
    Step();
    EXPECT_EQ(ActiveBullets(), 1);
    headless::SetClock(kNoon + 1001, 0);
    MouseLeft = false;
    MouseRight = true;  // either button fires
    Step();
    EXPECT_EQ(ActiveBullets(), 2);
}

TEST_F(PlayerTest, ABulletKeepsTheShipsVelocityAndAnOrientedOnePointsAlongItsPath) {
    MouseLeft = true;
    for (int16_t oriented : {0, -1}) {
        SCOPED_TRACE(oriented);
        // The bullet is looked for in slot 0, so the previous pass's bullet has to go, and the
        // next line lifts the interval it started.
        test::ClearBullets();
        CurWeapon.nextShot = 0;
        // A flag in which any nonzero value counts as set; -1 is the true value used here.
        CurWeapon.oriented = oriented;
        CurWeapon.bulletKind = 2;
        S().X = 400, S().Y = 300;
        S().VX = 0, S().VY = 100;  // flying down, aiming right
        Step();
        const Bullet &b = World.Bullets[0];
        ASSERT_TRUE(b.Active);
        EXPECT_EQ(b.X, 400);
        EXPECT_EQ(b.Y, 300);
        // The aim is straight right, so the weapon's 1200 goes wholly into x and the ship's own
        // velocity is added on top: 1200 + 0 across, 0 + 99 down.
        EXPECT_NEAR(b.VX, 1200, 1e-3);
        EXPECT_NEAR(b.VY, 99.0, 1e-3);  // the ship's velocity after this frame's damping
        EXPECT_EQ(b.Team, Team::Player);
        EXPECT_EQ(b.Source, World.PlayerBody);
        EXPECT_EQ(b.Image, 7);
        EXPECT_EQ(b.Trail, 2);
        EXPECT_EQ(b.Damage, 3);
        EXPECT_EQ(b.Expiry, kNoon + 5 * platform::kTicksPerSecond);
        EXPECT_EQ(b.Rotate, oriented != 0);
        // Oriented: slightly downward along the path; otherwise the aim.
        EXPECT_NEAR(b.Angle, oriented ? AngleOf(1200, 99) - 1.5707964f : 0.0f, 1e-6);
    }
}

// With isBomb set, the same trigger and energy rules apply, but the shot becomes a body of its own
// with a bomb entry pointing to it, and no bullet slot is used. The weapon's damage, push and
// radius become the body's blast values.
TEST_F(PlayerTest, TheBombWeaponDropsAnExplosiveBodyWithTheWeaponsBlast) {
    CurWeapon.isBomb = -1;
    CurWeapon.speed = 300, CurWeapon.damage = 500.5f, CurWeapon.energy = 30;
    CurWeapon.blastPush = 4000, CurWeapon.blastRadius = 150;
    MouseLeft = true;
    Step();
    EXPECT_EQ(ActiveBullets(), 0);
    ASSERT_TRUE(World.Bombs[0].Active);
    const Body &b = World.Bodies[World.Bombs[0].Body];
    // No actor stands behind the bomb's body, so there is no slot to refer to.
    EXPECT_EQ(b.Owner, -1);
    EXPECT_EQ(b.Radius, 10);
    EXPECT_EQ(b.Team, Team::Player);
    EXPECT_TRUE(b.Explosive);
    EXPECT_EQ(b.BlastDamage, 500);  // halves to even
    EXPECT_EQ(b.BlastRadius, 150);
    EXPECT_EQ(b.BlastImpulse, 4000);
    EXPECT_EQ(b.FuseDistance, 20);
    EXPECT_NEAR(b.VX, 300, 1e-3);
    // The bomb is paid for like a bullet: 40 - 30.
    EXPECT_EQ(ShipEnergy, 10);
}

TEST_F(PlayerTest, AHitBeyondTheShieldEmptiesItAndTheRestGoesToTheHull) {
    const int16_t enemy = CreateBody(-1, 300, 300, 20, Team::Enemy);  // left of the ship
    ship->Damage(30, enemy, 370, 300, HitKind::Bullet);
    // The shield absorbs its whole 20 of the 30 and the remaining 10 comes off the hull, 30 to 20.
    EXPECT_EQ(ShipShield, 0);
    EXPECT_EQ(ShipHull, 20);
    // Particles are taken in order from a cleared list, so NextParticle is also the number
    // emitted: 6 for the shield and 16 for the hull.
    EXPECT_EQ(World.NextParticle, 6 + 16);  // shield sparks, then hull sparks
    for (int k = 0; k < 22; ++k) {
        EXPECT_EQ(World.Particles[k].x, 370);
        EXPECT_GT(World.Particles[k].vx, 0);  // away from the shooter
    }

    test::ClearParticles();
    // The hull stays at 20 from the first hit; 10 damage fits within the shield and must leave it
    // there.
    ShipShield = 20;
    ship->Damage(10, enemy, 370, 300, HitKind::Bullet);
    EXPECT_EQ(ShipShield, 10);
    EXPECT_EQ(ShipHull, 20);
    EXPECT_EQ(World.NextParticle, 6);  // shield sparks only
}

TEST_F(PlayerTest, WallSparksAreFasterOnlyForReboundsAbove300) {
    for (float rebound : {150.0f, 300.0f, 600.0f}) {
        SCOPED_TRACE(rebound);
        test::ClearParticles();
        ShipShield = 20;
        ImpactShip(1, -rebound, 0, 430, 300, World.PlayerBody);
        // Sparks start at 100, or at a third of the rebound speed when that is above 300. Both
        // rules give 100 at exactly 300, so there is no jump; 600 gives 200, spread up to half as
        // much again.
        const double base = rebound > 300 ? rebound / 3 : 100;
        for (int k = 0; k < 6; ++k) {
            EXPECT_GE(std::hypot(World.Particles[k].vx, World.Particles[k].vy), base - 1e-3);
            EXPECT_LT(std::hypot(World.Particles[k].vx, World.Particles[k].vy), base * 1.5 + 1e-3);
            EXPECT_LT(World.Particles[k].vx, 0);  // along the rebound
        }
        EXPECT_EQ(ShipShield, 19);
    }
}

TEST_F(PlayerTest, AWallImpactCostsTheSquaredSpeedOverMassAndSixThousand) {
    ship->Hit(600, 0, -300, 0, 0, 430, 300);
    // 600 squared over mass 10 and 6000 is 6, leaving 14 of the shield. The rebound speed of 300
    // plays no part in the cost.
    EXPECT_NEAR(ShipShield, 20 - 600.0 * 600 / 10 / 6000, 1e-4);
}

TEST_F(PlayerTest, AHullOfExactlyZeroSurvivesAndBelowZeroTheShipExplodes) {
    ShipHull = 0;
    EXPECT_FALSE(Step());
    EXPECT_EQ(CurrentState, GameState::Playing);
    EXPECT_EQ(S().Kind, BodyKind::InUse);

    ShipHull = -0.01f;
    EXPECT_TRUE(Step());
    EXPECT_EQ(S().Kind, BodyKind::Free);
    EXPECT_EQ(CurrentState, GameState::Destroyed);
    // The clock still stands at noon, so the stamp lies two seconds after the explosion.
    EXPECT_EQ(DeathTime, kNoon + 2 * platform::kTicksPerSecond);
    EXPECT_EQ(World.NextParticle, 31);  // the explosion
}

struct ExitCase {
    float x, y;
    bool inside;
};

TEST_F(PlayerTest, TheMissionEndsStrictlyInsideTheExitAndPaysTheCredits) {
    World.ExitX = 380, World.ExitY = 280, World.ExitW = 40, World.ExitH = 40;
    // The exit covers 380 to 420 by 280 to 320. The ship's centre is what counts, not its radius
    // of 30: a centre on an edge is still outside, half a pixel further in completes the mission.
    const ExitCase cases[] = {
        {380, 300, false}, {420, 300, false}, {400, 280, false}, {400, 320, false},
        {380.5f, 300, true}, {400, 319.5f, true},
    };
    for (const ExitCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // A completed mission changes the state and pays out, so each case starts afresh;
        // otherwise the 75 credits would add up from case to case.
        CurrentState = GameState::Playing, Level = 1, Money = 100, LevelCredits = 75;
        S().X = c.x, S().Y = c.y;
        Step();
        EXPECT_EQ(CurrentState, c.inside ? GameState::MissionComplete : GameState::Playing);
        EXPECT_EQ(Money, c.inside ? 175 : 100);
    }
}

TEST_F(PlayerTest, TheGeneratorChargesUpToItsCapacityAndTheShieldDrawsWhileBelowMaximum) {
    CurGenerator.power = 30;
    // 30 for 0.01 s adds 0.3, which would reach 40.2 and is cut to 40. The shield is full and
    // draws nothing, or the battery would end below its capacity.
    ShipEnergy = 39.9f;
    ShipShield = 20;
    RechargeShip();
    EXPECT_EQ(ShipEnergy, 40);

    ShipEnergy = 10;
    ShipShield = 10;
    RechargeShip();
    // The generator adds 0.3 and the shield takes 2 * 0.01 = 0.02 for its 0.03 of regeneration.
    EXPECT_NEAR(ShipEnergy, 10 + 0.3 - 0.02, 1e-5);
    EXPECT_NEAR(ShipShield, 10.03, 1e-5);

    // A shield that regenerates nothing still draws its power.
    CurShield.regeneration = 0;
    ShipEnergy = 10;
    RechargeShip();
    EXPECT_NEAR(ShipEnergy, 10 + 0.3 - 0.02, 1e-5);
    EXPECT_NEAR(ShipShield, 10.03, 1e-5);

    ShipShield = 19.99f;
    CurShield.regeneration = 3;
    RechargeShip();
    EXPECT_EQ(ShipShield, 20);  // capped at the shield's strength
}

TEST_F(PlayerTest, TheShipPointsAtTheMouse) {
    Step();
    EXPECT_NEAR(ship->FacingAngle, 0, 1e-6);
    MouseX = 400, MouseY = 200;
    Step();
    // Angles grow anticlockwise as seen on the screen: above the ship is plus a quarter turn
    // although y grows downward.
    EXPECT_NEAR(ship->FacingAngle, kPi / 2, 1e-6);
    // Screen position is world position plus camera, so the ship at x 400 appears at 300, directly
    // above the pointer. Without the camera the angle would come out diagonal.
    CameraX = -100;  // the pointer is in screen pixels
    MouseX = 300, MouseY = 400;
    Step();
    EXPECT_NEAR(ship->FacingAngle, -kPi / 2, 1e-6);
}

TEST_F(PlayerTest, ASlowScrollAdvancesTheWindowAtItsSpeedAtAThousandFramesASecond) {
    World.ScrollMode = true;
    World.ScrollX = 0, World.ScrollY = 0;
    World.ScrollSpeedX = 0, World.ScrollSpeedY = -10;
    FrameDelta = 10;  // 0.001 s: 0.01 pixels a frame
    // Each frame moves the window by far less than a pixel; if the fraction were dropped, it would
    // never move. A thousand steps of 0.01 make the 10 pixels expected below.
    for (int i = 0; i < 1000; ++i) ASSERT_FALSE(Step());
    EXPECT_EQ(World.ScrollY, -10);
    EXPECT_NEAR(S().Y, 290, 1e-2);  // the ship rides with the window
    EXPECT_NEAR(S().VY, 0, 1e-6);   // and keeps its own velocity relative to it
}

TEST_F(PlayerTest, TheScrollWindowHoldsTheShipAtItsMarginAndAWallBeyondItCrushesIt) {
    World.ScrollMode = true;
    World.ScrollX = 0, World.ScrollY = 0;
    World.ScrollSpeedX = World.ScrollSpeedY = 0;
    S().X = 10, S().VX = -100;
    Step();
    // The left margin is 20 pixels, measured to the ship's centre. Being held there stops the
    // outward velocity but costs no hull.
    EXPECT_NEAR(S().X, 20, 1e-4);
    EXPECT_EQ(S().VX, 0);
    EXPECT_EQ(ShipHull, 30);

    // A wall that pushes the held ship out past the window's edge.
    Block &w = World.Blocks[++World.LastBlock];
    w = Block{};
    w.Active = true;
    w.x1 = 760, w.x2 = 780, w.y1 = 0, w.y2 = 600, w.w = 20, w.h = 600;
    w.Bounce2 = 0.5f;
    // Clear of a wall that ends at 780, a ship of radius 30 has its centre at 810 or more, beyond
    // the window's edge at 800. Wall and window cannot both be satisfied.
    S().X = 790, S().Y = 300;
    // The hull is tested before the crush is applied in the same frame, so the fatal damage takes
    // effect one Step later.
    EXPECT_FALSE(Step());  // crushed in this frame ...
    EXPECT_GT(S().X, 800);
    EXPECT_LT(ShipHull, -99000);
    EXPECT_TRUE(Step());  // ... destroyed in the next
    EXPECT_EQ(CurrentState, GameState::Destroyed);
}

TEST_F(PlayerTest, TheShipIsDrawnCentredOnItsScreenPosition) {
    vexel::SetLibraryDir(STARVANE_TEST_VEXEL_DIR);
    BackBuffer.Init(800, 600, BlendMode::Default);
    LightBuffer.Init(800, 600, BlendMode::Paint);
    ResetImages();
    const int16_t colour = AddImage(), normal = AddImage();
    Images[size_t(colour)].Init(20, 10, BlendMode::AlphaBlend);
    Images[size_t(colour)].ClearBuffer(0xFFFF0000);
    Images[size_t(normal)].Init(20, 10, BlendMode::Paint);
    Images[size_t(normal)].ClearBuffer(0xFF8080FF);
    CurHull.image = colour;
    CurHull.normalMap = normal;
    // The images have to be in the hull record before the player is made again. Clearing the list
    // also takes away the ship from SetUp, so the rest works through p.
    test::ClearActors();
    test::ClearBodies();
    CreatePlayer();
    PlayerShip *p = static_cast<PlayerShip *>(World.Actors[World.PlayerSlot].get());
    CameraX = 10, CameraY = -20;
    BackBuffer.ClearBuffer(0xFF000000);
    p->Redraw();
    // Starts inside out, so the first matching pixel sets all four bounds. If nothing is drawn
    // they stay that way, and the width check fails with -800.
    int minX = 800, maxX = -1, minY = 600, maxY = -1;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if ((BackBuffer.GetPixel(x, y) >> 16 & 0xFF) >= 0xC0) {  // not the smoothed rim
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    // Facing right, unturned: 20 x 10 around (410, 280), give or take the
    // smoothing's half pixel.
    EXPECT_NEAR((minX + maxX + 1) / 2.0, 410, 1);
    EXPECT_NEAR((minY + maxY + 1) / 2.0, 280, 1);
    EXPECT_NEAR(maxX - minX + 1, 20, 2);
    EXPECT_NEAR(maxY - minY + 1, 10, 2);
}

}  // namespace
