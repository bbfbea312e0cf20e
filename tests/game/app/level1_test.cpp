// Level 1 flown by the autopilot with the starting equipment, from the game
// folder's own files: it only presses keys, moves the mouse and holds the
// button, exactly as a player at the window would. Proves the first mission
// can be won by a new player and keeps it so when the level changes.
//
// STARVANE_SHOT_DIR=<folder> writes a picture of the screen at the moments
// worth looking at (start, first shot, gate opening, field, exit).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "autopilot.h"
#include "game/progression/catalogue.h"
#include "game/progression/progress.h"
#include "game/sim/level_state.h"

using namespace starvane;
using autopilot::Waypoint;

namespace {

// Hand-placed from the map (cells of 50 px): hangar, corridor A, training
// room, corridor B, gate hall, the passage north, between the field's rocks
// and asteroids, and along the north rim into the dock.
const std::vector<Waypoint> kRoute = {
    {{725, 1950}},  {{1225, 1950}}, {{1900, 1950}}, {{2425, 1950}}, {{2600, 1950}},
    {{2800, 1950}}, {{2750, 1760}}, {{2725, 1700}, 0}, {{2725, 1400}}, {{2725, 1150}},
    {{2600, 1100}}, {{2450, 825}},  {{2325, 800}},  {{1675, 800}},  {{1475, 600}},
    {{1150, 430}},  {{1000, 200}},  {{450, 175}},   {{265, 225}},
};

// The lowest price of any item beyond the starting equipment.
int CheapestUpgrade() {
    int cheapest = INT16_MAX;
    auto scan = [&](const auto &catalogue) {
        for (int i = 1; i < kCatalogueSize; ++i)
            if (!catalogue[i].name.empty() && catalogue[i].price < cheapest) cheapest = catalogue[i].price;
    };
    scan(Hulls);
    scan(Weapons);
    scan(Engines);
    scan(Shields);
    scan(Generators);
    return cheapest;
}

TEST(Level1, TheStartingShipFliesThroughToTheExit) {
    const autopilot::TempConfig config;  // a new player
    autopilot::MissionPlan plan;
    plan.gameDir = GAME_DIR;
    plan.pilot.route = kRoute;
    plan.frameBudget = 6000;  // 120 s of play and menus
    bool fightShot = false, gateShot = false, fieldShot = false;
    plan.onPlay = [&](int frame, const autopilot::Pilot &pilot, const autopilot::MissionRecord &r) {
        const float y = World.Bodies[World.PlayerBody].Y;
        if (frame == r.startFrame + 30) autopilot::SaveScreen("1-start");  // once the map is drawn
        if (!fightShot && pilot.Fired()) fightShot = autopilot::SaveScreen("2-first-fight");
        if (!gateShot && y < 1550) gateShot = autopilot::SaveScreen("3-gate-open");  // the open gate in view
        if (!fieldShot && y < 1000) fieldShot = autopilot::SaveScreen("4-field");
    };
    plan.onEnd = [](int, const autopilot::MissionRecord &r) {
        if (r.completed) autopilot::SaveScreen("5-exit");
    };
    const autopilot::MissionRecord r = autopilot::FlyMission(plan);

    ASSERT_TRUE(r.started) << "the mission never started: " << r.shopError;
    EXPECT_FALSE(r.destroyed) << "the ship was destroyed at frame " << r.endFrame << " after waypoint "
                              << r.waypoints;
    ASSERT_TRUE(r.completed) << "the exit was not reached in " << plan.frameBudget << " frames; waypoints passed "
                             << r.waypoints << " of " << r.routeSize;
    EXPECT_GE(r.hull, 0);
    EXPECT_GE(r.credits, CheapestUpgrade()) << "the mission does not pay for a first upgrade";
    EXPECT_EQ(r.moneyAtEnd, r.moneyAtStart + r.credits);
    EXPECT_EQ(Level, 2);
    std::printf("level 1: completed in %d frames (%.2f s of play), %d credits earned, hull %.1f of %.0f left; "
                "an enemy on screen %.0f%% of the time, the longest stretch without one %.1f s\n",
                r.frames, r.seconds, r.credits, double(r.hull), double(r.maxHull), 100 * r.enemyShare,
                r.longestEmptySeconds);
}

}  // namespace
