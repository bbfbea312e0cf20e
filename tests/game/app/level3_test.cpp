// Level 3 as shipped. The layout checks load the level and look at where
// things stand: what a player can never see happen in a flight (a gate that
// waits on something no bomb can hurt, a boss that can walk out of its
// zone) is found here by geometry. The flights then win it with loadouts a
// player can afford after levels 1 and 2, bought through the shop's menus
// and flown by keys and mouse alone.
//
// STARVANE_SHOT_DIR=<folder> writes a picture of the screen at the moments
// worth looking at (start, each gate, the boss fight, the exit).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "autopilot.h"
#include "routes.h"
#include "game/actors/gate.h"
#include "game/actors/trigger.h"
#include "game/combat/motion.h"
#include "game/level/level_file.h"
#include "game/level/level_loader.h"
#include "game/progression/progress.h"
#include "game/ui/game_state.h"
#include "game/render/images.h"
#include "game/sim/level_state.h"

using namespace starvane;

namespace {

// ---------------------------------------------------------------- geometry --

struct Rect {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Contact as the collision test counts it: touching is contact.
bool Touches(const Rect &r, float x, float y, float radius) {
    const double hw = (r.x2 - r.x1) / 2.0, hh = (r.y2 - r.y1) / 2.0;
    const double dx = std::fabs(x - r.x1 - hw), dy = std::fabs(y - r.y1 - hh);
    if (hw + radius < dx || hh + radius < dy) return false;
    if (dx < hw || dy < hh) return true;
    const double ex = dx - hw, ey = dy - hh;
    return double(radius) * radius > ex * ex + ey * ey;
}

// Strictly inside, as a bullet is stopped.
bool Inside(const Rect &r, float x, float y) { return r.x1 < x && x < r.x2 && r.y1 < y && y < r.y2; }

struct GateInfo {
    std::string name;
    int16_t block = -1;
    Rect closed, open;
};

struct TriggerInfo {
    std::string target, watch;
    int16_t comparison = 0, threshold = 0;
    Rect zone;
};

// What the loaded level holds, read from the level state.
struct Layout {
    float width = 0, height = 0;
    std::vector<Rect> fixed;  // every block that is not a gate
    std::vector<GateInfo> gates;
    std::vector<TriggerInfo> triggers;
    Rect exit;
    float startX = 0, startY = 0;

    // The solid rectangles with the named gates closed and the rest open.
    std::vector<Rect> Solids(const std::vector<std::string> &closedGates) const {
        std::vector<Rect> out = fixed;
        for (const GateInfo &g : gates) {
            const bool closed = std::find(closedGates.begin(), closedGates.end(), g.name) != closedGates.end();
            out.push_back(closed ? g.closed : g.open);
        }
        return out;
    }
};

Layout ReadLayout() {
    Layout l;
    l.width = float(World.Map.W * kCell);
    l.height = float(World.Map.H * kCell);
    std::vector<int16_t> gateBlocks;
    for (int16_t slot = 0; slot < kMaxActors; ++slot) {
        const Actor *a = World.Actors[slot].get();
        if (!a) continue;
        if (const auto *g = dynamic_cast<const Gate *>(a)) {
            GateInfo info;
            for (int i = 0; i <= World.Targets.Count; ++i)
                if (World.Targets.Slots[i] == slot) info.name = World.Targets.Names[i];
            info.block = g->GateBlock;
            const Block &b = World.Blocks[g->GateBlock];
            info.closed = {float(b.x1), float(b.y1), float(b.x2), float(b.y2)};
            info.open = info.closed;
            // Open, a gate keeps a 60-pixel stub at its fixed end.
            if (g->LeftAnchored)
                info.open.x2 = info.open.x1 + 60;
            else
                info.open.x1 = info.open.x2 - 60;
            l.gates.push_back(info);
            gateBlocks.push_back(g->GateBlock);
        } else if (const auto *t = dynamic_cast<const Trigger *>(a)) {
            l.triggers.push_back({t->TargetName, t->WatchClass, t->Comparison, t->Threshold,
                                  {t->Zone[0], t->Zone[1], t->Zone[2], t->Zone[3]}});
        }
    }
    for (int16_t j = 0; j <= World.LastBlock; ++j) {
        const Block &b = World.Blocks[j];
        if (b.Active && std::find(gateBlocks.begin(), gateBlocks.end(), j) == gateBlocks.end())
            l.fixed.push_back({float(b.x1), float(b.y1), float(b.x2), float(b.y2)});
    }
    l.exit = {float(World.ExitX), float(World.ExitY), float(World.ExitX + World.ExitW),
              float(World.ExitY + World.ExitH)};
    l.startX = World.StartX;
    l.startY = World.StartY;
    return l;
}

// Where a circle's centre can go: a grid of points kStep apart, flooded from
// a start point through the points where the circle touches nothing.
constexpr int kStep = 5;

class Reach {
public:
    Reach(const Layout &l, const std::vector<Rect> &solids, float radius)
        : cols_(int(l.width) / kStep + 1), rows_(int(l.height) / kStep + 1),
          free_(size_t(cols_) * size_t(rows_)), seen_(free_.size()) {
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < cols_; ++c) {
                const float x = float(c * kStep), y = float(r * kStep);
                free_[Index(c, r)] = std::none_of(solids.begin(), solids.end(),
                                                  [&](const Rect &s) { return Touches(s, x, y, radius); });
            }
    }

    // Floods from the free grid point nearest to (x, y); false when there is none near.
    bool From(float x, float y) {
        int bc = -1, br = -1;
        float best = 1e9f;
        const int c0 = int(std::lround(x / kStep)), r0 = int(std::lround(y / kStep));
        for (int r = r0 - 4; r <= r0 + 4; ++r)
            for (int c = c0 - 4; c <= c0 + 4; ++c)
                if (In(c, r) && free_[Index(c, r)]) {
                    const float d = std::hypot(float(c * kStep) - x, float(r * kStep) - y);
                    if (d < best) best = d, bc = c, br = r;
                }
        if (bc < 0) return false;
        std::vector<std::pair<int, int>> todo{{bc, br}};
        seen_[Index(bc, br)] = true;
        while (!todo.empty()) {
            const auto [c, r] = todo.back();
            todo.pop_back();
            const int next[4][2] = {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}};
            for (const auto &n : next)
                if (In(n[0], n[1]) && free_[Index(n[0], n[1])] && !seen_[Index(n[0], n[1])]) {
                    seen_[Index(n[0], n[1])] = true;
                    todo.push_back({n[0], n[1]});
                }
        }
        return true;
    }

    template <class F>
    void ForEach(F &&f) const {
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < cols_; ++c)
                if (seen_[Index(c, r)]) f(float(c * kStep), float(r * kStep));
    }

private:
    bool In(int c, int r) const { return c >= 0 && r >= 0 && c < cols_ && r < rows_; }
    size_t Index(int c, int r) const { return size_t(c) + size_t(cols_) * size_t(r); }
    int cols_, rows_;
    std::vector<bool> free_, seen_;
};

// A shot from a to b meets no block on the way. Edges count as solid: a
// shot along the seam of two blocks is a matter of rounding.
bool ClearShot(const std::vector<Rect> &solids, float ax, float ay, float bx, float by) {
    const float d = std::hypot(bx - ax, by - ay);
    const int n = int(d / 4) + 1;
    for (int k = 1; k <= n; ++k) {
        const float x = ax + (bx - ax) * float(k) / float(n), y = ay + (by - ay) * float(k) / float(n);
        for (const Rect &s : solids)
            if (s.x1 <= x && x <= s.x2 && s.y1 <= y && y <= s.y2) return false;
    }
    return true;
}

std::string Where(float x, float y) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.0f, %.0f) in cell (%d, %d)", double(x), double(y), int(x) / kCell,
                  int(y) / kCell);
    return buf;
}

// ------------------------------------------------------------------ layout --

constexpr float kShipRadius = 30;
// A little room to steer by beyond the hull's own circle.
constexpr float kShipClearance = 5;
constexpr float kTurretSight = 500;
// How far from the ship a turret still shows on the 800 x 600 screen: the
// ship sits near its middle, and the turret's centre stays a little inside.
constexpr float kOnScreenX = 380, kOnScreenY = 280;

class Level3Layout : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::ifstream in(std::filesystem::path(GAME_DIR) / "3.smf", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        ParsedLevel level;
        LevelError error;
        ASSERT_TRUE(ParseLevel(bytes.str(), level, error)) << "line " << error.line << ": " << error.problem;
        ResetImages();
        testing::internal::CaptureStderr();  // pictures are not needed here
        ApplyLevel(std::move(level));
        testing::internal::GetCapturedStderr();
        layout_ = ReadLayout();
    }
    static void TearDownTestSuite() { ResetLevelState(); }
    static Layout layout_;
};
Layout Level3Layout::layout_;

TEST_F(Level3Layout, NothingStartsTouchingAWall) {
    // An asteroid that touches rock explodes in its first step; an enemy
    // inside a wall is shoved out of it or stuck.
    for (int16_t i = 0; i < kMaxBodies; ++i) {
        const Body &b = World.Bodies[i];
        if (!b.InUse()) continue;
        for (int16_t j = 0; j <= World.LastBlock; ++j) {
            const Block &k = World.Blocks[j];
            if (!k.Active) continue;
            EXPECT_EQ(CollideCircleRect(i, j), 0) << b.ClassName << " at " << Where(b.X, b.Y) << " touches the block ("
                                                   << k.x1 << ", " << k.y1 << ")-(" << k.x2 << ", " << k.y2 << ")";
        }
    }
}

TEST_F(Level3Layout, EveryGateWaitsOnShipsEveryWeaponCanDestroy) {
    int waits = 0;
    for (const TriggerInfo &t : layout_.triggers) {
        ++waits;
        SCOPED_TRACE(t.target + " waits on " + t.watch);
        ASSERT_EQ(t.comparison, 1) << "a gate opens when the last of them is gone";
        int inside = 0;
        for (const Body &b : World.Bodies) {
            if (!b.InUse() || b.ClassName != t.watch) continue;
            // Bombs hurt only by their blast.
            EXPECT_FALSE(b.BlastProof) << b.ClassName << " at " << Where(b.X, b.Y) << " cannot be bombed";
            EXPECT_EQ(b.Team, Team::Enemy);
            inside += Inside(t.zone, b.X, b.Y);
        }
        EXPECT_GE(inside, t.threshold) << "the gate would open at once";
    }
    EXPECT_EQ(waits, 3) << "each gate waits on ships";
}

TEST_F(Level3Layout, WhatAGateWaitsOnCannotLeaveItsZone) {
    // Once out of the zone a ship counts as gone, though it lives: every way
    // out is shut by the gate itself or narrower than the ship. The other
    // gates are taken as open.
    for (const TriggerInfo &t : layout_.triggers) {
        SCOPED_TRACE(t.target + " waits on " + t.watch);
        for (const Body &b : World.Bodies) {
            // One that starts outside can only keep the gate shut longer.
            if (!b.InUse() || b.ClassName != t.watch || !Inside(t.zone, b.X, b.Y)) continue;
            Reach reach(layout_, layout_.Solids({t.target}), b.Radius);
            ASSERT_TRUE(reach.From(b.X, b.Y)) << b.ClassName << " at " << Where(b.X, b.Y) << " has no room to move";
            int out = 0;
            std::string first;
            reach.ForEach([&](float x, float y) {
                if (Inside(t.zone, x, y)) return;
                if (!out++) first = Where(x, y);
                });
            EXPECT_EQ(out, 0) << b.ClassName << " from " << Where(b.X, b.Y) << " gets out of the zone, first at "
                              << first;
        }
    }
}

TEST_F(Level3Layout, TheShipGetsFromTheStartToTheExitWithRoomToSteer) {
    Reach reach(layout_, layout_.Solids({}), kShipRadius + kShipClearance);
    ASSERT_TRUE(reach.From(layout_.startX, layout_.startY));
    bool reached = false;
    reach.ForEach([&](float x, float y) { reached = reached || Inside(layout_.exit, x, y); });
    EXPECT_TRUE(reached) << "no way for a ship of radius " << kShipRadius + kShipClearance << " with every gate open";
}

TEST_F(Level3Layout, ATurretIsOnScreenWheneverItCanHitTheShip) {
    // A turret notices the ship 500 px away and fires at once; the screen
    // shows less than that. Walls must hide it until it is on screen.
    const std::vector<Rect> solids = layout_.Solids({});
    Reach ship(layout_, solids, kShipRadius);
    ASSERT_TRUE(ship.From(layout_.startX, layout_.startY));
    int turrets = 0;
    for (const Body &b : World.Bodies) {
        if (!b.InUse() || b.ClassName != "enemy_turret") continue;
        ++turrets;
        int hidden = 0;
        std::string first;
        ship.ForEach([&](float x, float y) {
            const float dx = x - b.X, dy = y - b.Y, d = std::hypot(dx, dy);
            if (d >= kTurretSight || (std::fabs(dx) < kOnScreenX && std::fabs(dy) < kOnScreenY)) return;
            // The rocket needs only to come within the hull's radius.
            const float k = (d - kShipRadius) / d;
            if (!ClearShot(solids, b.X, b.Y, b.X + dx * k, b.Y + dy * k)) return;
            if (!hidden++) first = Where(x, y);
        });
        EXPECT_EQ(hidden, 0) << "the turret at " << Where(b.X, b.Y) << " can hit a ship that does not see it, first at "
                             << first;
    }
    EXPECT_GT(turrets, 0);
}

// ------------------------------------------------------------------ flights --

using autopilot::Waypoint;

// The credits a player holds when level 3 starts: 350 to begin with, 700
// from level 1 with the machine gun and 1,400 from level 2, less what was
// bought before level 2. Rockets are counted at their full price, without
// the machine gun's trade-in: the least such a player can hold.
constexpr int kMoneyShieldBought = 350 + 700 - 200 + 1400;         // the standard shield
constexpr int kMoneyRocketsBought = 350 + 700 - 600 - 200 + 1400;  // rockets and the standard shield

struct Flight {
    const char *name;
    std::string progress;        // the stored progress the game starts from
    autopilot::Loadout loadout;  // what the shop fits before the mission
    int moneyLeft;               // after the shop, each fitted item traded in
    float bulletSpeed;
    int minCredits, maxCredits;
    int framesPerSecond = 50;
};

std::string Progress(int money, int weapon) {
    return "[Progress]\nLevel=3\nMoney=" + std::to_string(money) + "\n[Inventory]\nWeapon=" +
           std::to_string(weapon) + "\nShield=1\n";
}

std::string ShotName(const Flight &f, const std::string &moment) {
    const std::string rate = f.framesPerSecond == 50 ? "" : "-" + std::to_string(f.framesPerSecond) + "fps";
    return std::string("level3-") + f.name + rate + "-" + moment;
}


void Fly(const Flight &f) {
    const autopilot::TempConfig config(f.progress);
    autopilot::MissionPlan plan;
    plan.gameDir = GAME_DIR;
    plan.loadout = f.loadout;
    plan.pilot.route = routes::Level3();
    plan.pilot.bulletSpeed = f.bulletSpeed;
    plan.pilot.avoidMines = true;
    plan.pilot.retrace = true;
    plan.stepTicks = platform::kTicksPerSecond / f.framesPerSecond;
    plan.frameBudget = 180 * f.framesPerSecond;
    bool gateShot[3] = {false, false, false}, bossShot = false;
    int bossSeen = -1;
    plan.onPlay = [&](int frame, const autopilot::Pilot &, const autopilot::MissionRecord &r) {
        if (frame == r.startFrame + f.framesPerSecond / 2) autopilot::SaveScreen(ShotName(f, "1-start"));
        const Body &ship = World.Bodies[World.PlayerBody];
        // Each gate from its waypoint, as the ship comes up to it shut.
        for (const Waypoint &w : routes::Level3())
            if (w.waitForGate >= 0 && !gateShot[w.waitForGate] &&
                std::hypot(w.at.x - ship.X, w.at.y - ship.Y) < 150)
                gateShot[w.waitForGate] = autopilot::SaveScreen(
                    ShotName(f, std::to_string(w.waitForGate + 2) + "-gate" + std::to_string(w.waitForGate + 1)));
        // The boss fight under way, a few seconds after the boss came into view.
        if (bossSeen < 0)
            for (const Body &b : World.Bodies)
                if (autopilot::IsEnemy(b) && b.ClassName == "enemy_boss" && autopilot::OnScreen(b)) bossSeen = frame;
        if (!bossShot && bossSeen >= 0 && frame >= bossSeen + 3 * f.framesPerSecond)
            bossShot = autopilot::SaveScreen(ShotName(f, "5-boss"));
    };
    plan.onEnd = [&](int, const autopilot::MissionRecord &r) {
        autopilot::SaveScreen(ShotName(f, r.completed ? "6-exit" : "6-destroyed"));
    };
    const autopilot::MissionRecord r = autopilot::FlyMission(plan);

    ASSERT_TRUE(r.started) << "the mission never started: " << r.shopError;
    EXPECT_EQ(r.fitted.weapon, f.loadout.weapon) << "the shop did not fit the weapon";
    EXPECT_EQ(r.fitted.shield, f.loadout.shield) << "the shop did not fit the shield";
    EXPECT_EQ(r.fitted.engine, f.loadout.engine) << "the shop did not fit the engine";
    EXPECT_EQ(r.fitted.generator, f.loadout.generator) << "the shop did not fit the generator";
    EXPECT_EQ(r.moneyAtStart, f.moneyLeft) << "the shop took the wrong price";
    EXPECT_FALSE(r.destroyed) << "the ship was destroyed after " << r.seconds << " s, waypoint " << r.waypoints
                              << " of " << r.routeSize;
    EXPECT_TRUE(r.completed) << "the exit was not reached in " << plan.frameBudget << " frames; waypoints passed "
                             << r.waypoints << " of " << r.routeSize;
    if (r.completed) {
        EXPECT_GE(r.credits, f.minCredits);
        EXPECT_LE(r.credits, f.maxCredits);
        EXPECT_EQ(r.moneyAtEnd, r.moneyAtStart + r.credits);
        EXPECT_EQ(CurrentState, GameState::EndOfDemo) << "the last level ends the demo";
        // Whatever the weapon and the frame rate: rockets kill sooner and
        // farther off, and still find something to do half the time.
        EXPECT_LE(r.longestEmptySeconds, 8) << "a long stretch with nothing on screen";
        EXPECT_GE(r.enemyShare, 0.5) << "nothing to do half the time";
        EXPECT_LE(r.seconds, 130) << "the run drags";
        // The boss fight is the hardest of the campaign, not a wall: won
        // with hull to spare.
        EXPECT_GE(r.hull, r.maxHull / 3) << "won with the hull nearly gone";
    }
    autopilot::PrintRecord(std::string("level 3, ") + f.name + ", " + std::to_string(f.framesPerSecond) + " fps", r,
                           testing::Test::HasFailure());
}

// The reference: the machine gun kept, the standard shield fitted before
// level 2, and the impulse engine with the fusion reactor that feeds it
// bought now.
Flight MachineGun(int framesPerSecond) {
    return {"machine-gun", Progress(kMoneyShieldBought, 0), {0, 0, 1, 1, 1}, kMoneyShieldBought + 150 - 600 + 100 - 500,
            1200, 1400, 2400, framesPerSecond};
}

// Rockets bought before level 2, the plasma shield now: they kill faster,
// from farther, and leave the mines' reward.
Flight Rockets(int framesPerSecond) {
    return {"rockets", Progress(kMoneyRocketsBought, 2), {0, 2, 2, 0, 0}, kMoneyRocketsBought + 200 - 500, 600, 1200,
            2200, framesPerSecond};
}

TEST(Level3, TheMachineGunWithAnImpulseEngineAndAReactorWins) { Fly(MachineGun(50)); }

TEST(Level3, RocketsWithAPlasmaShieldWin) { Fly(Rockets(50)); }

// Both loadouts at other frame rates: a boss fight that only the reference
// rate survives is a fight on a knife edge.
struct RateCase {
    bool rockets;
    int framesPerSecond;
};

class Level3AtFrameRate : public testing::TestWithParam<RateCase> {};

TEST_P(Level3AtFrameRate, Wins) {
    const RateCase c = GetParam();
    Fly(c.rockets ? Rockets(c.framesPerSecond) : MachineGun(c.framesPerSecond));
}

INSTANTIATE_TEST_SUITE_P(Rates, Level3AtFrameRate,
                         testing::Values(RateCase{false, 40}, RateCase{false, 60}, RateCase{false, 100},
                                         RateCase{true, 40}, RateCase{true, 60}, RateCase{true, 100}),
                         [](const testing::TestParamInfo<RateCase> &info) {
                             return std::string(info.param.rockets ? "Rockets" : "MachineGun") +
                                    std::to_string(info.param.framesPerSecond) + "fps";
                         });

}  // namespace
