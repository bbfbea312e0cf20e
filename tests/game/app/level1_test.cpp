// Level 1 flown by the autopilot with the starting equipment, from the game
// folder's own files: it only presses keys, moves the mouse and holds the
// button, exactly as a player at the window would. Proves the first mission
// can be won by a new player, paces it and keeps it so when the level changes.
//
// STARVANE_SHOT_DIR=<folder> writes a picture of the screen at the moments
// worth looking at (start, first shot, the pen in front of the gate, the gate
// opening, the field's fights, the exit).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "autopilot.h"
#include "routes.h"
#include "game/progression/catalogue.h"
#include "game/progression/progress.h"
#include "game/sim/level_state.h"

using namespace starvane;
using autopilot::Waypoint;

namespace {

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

struct Flight {
    const char *name;
    int framesPerSecond;
    uint64_t seed;
    bool paced;  // the reference flight: held to the level's pacing and pay
};


std::string ShotName(const Flight &f, const char *moment) {
    return std::string("level1-") + f.name + "-" + moment;
}

void Fly(const Flight &f) {
    const autopilot::TempConfig config;  // a new player
    autopilot::MissionPlan plan;
    plan.gameDir = GAME_DIR;
    plan.pilot.route = routes::Level1();
    plan.pilot.avoidMines = true;
    plan.seed = f.seed;
    plan.stepTicks = platform::kTicksPerSecond / f.framesPerSecond;
    plan.frameBudget = 120 * f.framesPerSecond;  // the run is about a minute
    bool fightShot = false, penShot = false, gateShot = false, fieldShot = false, strait = false, dock = false;
    plan.onPlay = [&](int frame, const autopilot::Pilot &pilot, const autopilot::MissionRecord &r) {
        const Body &ship = World.Bodies[World.PlayerBody];
        auto save = [&](bool &done, bool when, const char *moment) {
            if (!done && when) done = autopilot::SaveScreen(ShotName(f, moment));
        };
        if (frame == r.startFrame + f.framesPerSecond / 2) autopilot::SaveScreen(ShotName(f, "1-start"));
        save(fightShot, pilot.Fired(), "2-first-fight");
        save(penShot, ship.X > 2470, "3-pen");  // out of corridor B, the pen and the gate ahead
        save(gateShot, autopilot::GateOpen(routes::kLevel1Door) && ship.Y < 1660, "4-gate-open");  // the pen below, the gate above
        save(fieldShot, ship.Y < 1150, "5-door");
        save(strait, ship.X < 1800 && ship.Y < 1150, "6-strait");
        save(dock, ship.X < 1300 && ship.Y < 500, "7-dock");
    };
    plan.onEnd = [&](int, const autopilot::MissionRecord &r) {
        autopilot::SaveScreen(ShotName(f, r.completed ? "8-exit" : "8-destroyed"));
    };
    const autopilot::MissionRecord r = autopilot::FlyMission(plan);

    ASSERT_TRUE(r.started) << "the mission never started: " << r.shopError;
    EXPECT_FALSE(r.destroyed) << "the ship was destroyed after " << r.seconds << " s, waypoint " << r.waypoints
                              << " of " << r.routeSize;
    EXPECT_TRUE(r.completed) << "the exit was not reached in " << plan.frameBudget << " frames; waypoints passed "
                             << r.waypoints << " of " << r.routeSize;
    if (r.completed) {
        EXPECT_GE(r.credits, CheapestUpgrade()) << "the mission does not pay for a first upgrade";
        EXPECT_EQ(r.moneyAtEnd, r.moneyAtStart + r.credits);
        EXPECT_EQ(Level, 2);
    }
    if (f.paced && r.completed) {
        // One meaningful upgrade: with a new player's 350, rockets (600) and
        // little more, never the next hull.
        EXPECT_GE(r.credits, 600);
        EXPECT_LE(r.credits, 800);
        EXPECT_LE(r.seconds, 80) << "the run drags";
        EXPECT_GE(r.enemyShare, 0.5) << "nothing to do half the time";
        EXPECT_LE(r.longestEmptySeconds, 8) << "a long stretch with nothing on screen";
    }
    autopilot::PrintRecord(std::string("level 1, ") + f.name, r, testing::Test::HasFailure());
}

// The reference: a new player's ship at 50 frames a second.
TEST(Level1, TheStartingShipFliesThroughToTheExit) { Fly({"machine-gun", 50, 1, true}); }

// The same ship at other frame rates and with other luck still gets through:
// a level that only the reference flight survives is a level on a knife edge.
TEST(Level1, TheStartingShipGetsThroughAtOtherFrameRatesAndSeeds) {
    for (const Flight &f : {Flight{"machine-gun-40fps", 40, 1, false}, Flight{"machine-gun-100fps", 100, 1, false},
                            Flight{"machine-gun-seed2", 50, 2, false}, Flight{"machine-gun-seed3", 50, 3, false}}) {
        SCOPED_TRACE(f.name);
        Fly(f);
    }
}

}  // namespace
