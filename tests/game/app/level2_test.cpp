// Level 2 flown by the autopilot with what a player has after level 1: the
// credits of level 1 in the stored progress, the loadout bought through the
// shop's menus, the run flown by keys and mouse alone. Proves the scrolling
// mission can be won and pays what the shop's prices expect of it.
//
// STARVANE_SHOT_DIR=<folder> writes a picture of the screen at the moments
// worth looking at (start, canyon, cages, gate, gallery, spies, bunker, exit).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "autopilot.h"
#include "routes.h"
#include "game/progression/progress.h"
#include "game/sim/level_state.h"

using namespace starvane;
using autopilot::Waypoint;

namespace {

// 350 to start with and what level 1 pays the starting machine gun.
constexpr int kMoneyAfterLevel1 = 350 + 700;

struct Flight {
    const char *name;
    autopilot::Loadout loadout;
    float bulletSpeed;
    int minCredits, maxCredits;
};

std::string ShotName(const char *flight, const char *moment) { return std::string("level2-") + flight + "-" + moment; }


void Fly(const Flight &f) {
    const autopilot::TempConfig config("[Progress]\nLevel=2\nMoney=" + std::to_string(kMoneyAfterLevel1) + "\n");
    autopilot::MissionPlan plan;
    plan.gameDir = GAME_DIR;
    plan.loadout = f.loadout;
    plan.pilot.route = routes::Level2();
    plan.pilot.bulletSpeed = f.bulletSpeed;
    plan.pilot.avoidMines = true;
    plan.frameBudget = 6000;  // the run is about 70 s at 50 frames a second
    // By the ship's height in the level, once the map is drawn.
    const std::vector<std::pair<float, const char *>> moments = {
        {3450, "1-start"}, {2950, "2-canyon"}, {2450, "3-cages"}, {2050, "4-gate"},
        {1530, "5-gallery"}, {1150, "6-spies"}, {650, "7-bunker"}};
    size_t moment = 0;
    plan.onPlay = [&](int, const autopilot::Pilot &, const autopilot::MissionRecord &r) {
        if (r.frames > 30 && moment < moments.size() && World.Bodies[World.PlayerBody].Y < moments[moment].first)
            autopilot::SaveScreen(ShotName(f.name, moments[moment++].second));
    };
    plan.onEnd = [&](int, const autopilot::MissionRecord &r) {
        autopilot::SaveScreen(ShotName(f.name, r.completed ? "8-exit" : "8-destroyed"));
    };
    const autopilot::MissionRecord r = autopilot::FlyMission(plan);

    ASSERT_TRUE(r.started) << "the mission never started: " << r.shopError;
    EXPECT_EQ(r.fitted.weapon, f.loadout.weapon) << "the shop did not fit the weapon";
    EXPECT_EQ(r.fitted.shield, f.loadout.shield) << "the shop did not fit the shield";
    EXPECT_FALSE(r.destroyed) << "the ship was destroyed after " << r.seconds << " s, waypoint " << r.waypoints
                              << " of " << r.routeSize;
    EXPECT_TRUE(r.completed) << "the exit was not reached in " << plan.frameBudget << " frames; waypoints passed "
                             << r.waypoints << " of " << r.routeSize;
    if (r.completed) {
        EXPECT_GE(r.credits, f.minCredits);
        EXPECT_LE(r.credits, f.maxCredits);
        EXPECT_EQ(r.moneyAtEnd, r.moneyAtStart + r.credits);
        EXPECT_EQ(Level, 3);
    }
    // Whatever the weapon: rockets kill sooner and farther off, and still
    // find something to do half the time and never fly long without.
    if (r.completed) {
        EXPECT_LE(r.longestEmptySeconds, 8) << "a long stretch with nothing on screen";
        EXPECT_LE(r.seconds, 100) << "the run drags";
        EXPECT_GE(r.enemyShare, 0.5) << "nothing to do half the time";
    }
    autopilot::PrintRecord(std::string("level 2, ") + f.name, r, testing::Test::HasFailure());
}

// Starting equipment and the standard shield: 200 of level 1's credits spent.
// The reference: after levels 1 and 2 the player holds 2,000-2,500 credits.
TEST(Level2, TheMachineGunWithAShieldFliesThroughToTheExit) {
    Fly({"machine-gun", {0, 0, 1, 0, 0}, 1200, 1000, 1500});
}

// Rockets and the standard shield, which level 1's credits also buy: they kill
// faster, miss the mines' reward and may earn somewhat more.
TEST(Level2, RocketsWithAShieldFlyThroughToTheExit) {
    Fly({"rockets", {0, 2, 1, 0, 0}, 600, 1000, 1800});
}

}  // namespace
