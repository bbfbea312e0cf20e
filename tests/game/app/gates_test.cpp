// Every gate of every shipped level opens for every weapon of the shop: each
// weapon in turn is fitted to the strongest ship the shop sells, so that only
// the weapon decides, and the autopilot flies the level's route, waiting at
// each gate until it opens. The level need not be won.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "autopilot.h"
#include "game/progression/catalogue.h"
#include "game/sim/level_state.h"
#include "routes.h"

using namespace starvane;

namespace {

// A flight through a level and the gates it must open on the way.
struct GateRoute {
    const char *name;
    int level;
    const std::vector<autopilot::Waypoint> &(*route)();
    std::vector<int> gates;
};

// Level 2's halves are a choice: the scroll leaves time for one side's cage.
const GateRoute kRoutes[] = {
    {"level1", 1, routes::Level1, {routes::kLevel1Door}},
    {"level2_right", 2, routes::Level2RightHalf, {routes::kLevel2RightHalf}},
    {"level2_left", 2, routes::Level2LeftHalf, {routes::kLevel2LeftHalf}},
    {"level3", 3, routes::Level3, {routes::kLevel3Gate1, routes::kLevel3Gate2, routes::kLevel3Gate3}},
};

constexpr int kWeapons = 5;

struct GateCase {
    int route;  // index into kRoutes
    int weapon;
};

std::string CaseName(const testing::TestParamInfo<GateCase> &info) {
    return std::string(kRoutes[info.param.route].name) + "_weapon" + std::to_string(info.param.weapon);
}

class EveryWeapon : public testing::TestWithParam<GateCase> {};

struct GateFlight {
    bool allOpened = false;
    std::string summary, failure;
};

// One flight with the weapon fitted to the strongest ship the shop sells.
GateFlight FlyFor(const GateRoute &level, int16_t weapon, uint64_t seed, bool holdStill) {
    const autopilot::TempConfig config("[Progress]\nLevel=" + std::to_string(level.level) +
                                       "\nMoney=0\n[Inventory]\nHull=3\nWeapon=" + std::to_string(weapon) +
                                       "\nShield=3\nEngine=2\nGenerator=3\n");
    WeaponRecord weapons[kCatalogueSize];
    FillWeapons(weapons, [](const std::string &) -> int16_t { return 0; });
    autopilot::MissionPlan plan;
    plan.gameDir = GAME_DIR;
    plan.loadout = {3, weapon, 3, 2, 3};
    plan.seed = seed;
    plan.pilot.route = level.route();
    plan.pilot.avoidMines = true;
    plan.pilot.retrace = true;  // a fight may leave the ship behind a wall
    // The pilot aims ahead of a target by the fitted weapon's shot speed.
    plan.pilot.bulletSpeed = weapons[weapon].speed;
    plan.pilot.bombs = weapons[weapon].isBomb;
    if (holdStill) plan.pilot.strafe = 0;
    plan.frameBudget = 12000;
    int gates = -1;
    std::vector<double> openedAt;
    plan.onPlay = [&](int, const autopilot::Pilot &, const autopilot::MissionRecord &r) {
        if (gates < 0) {
            gates = 0;
            while (autopilot::Gate(gates)) ++gates;
            openedAt.assign(size_t(gates), -1);
        }
        for (int n = 0; n < gates; ++n)
            if (openedAt[size_t(n)] < 0 && autopilot::GateOpen(n)) openedAt[size_t(n)] = r.seconds;
    };
    std::string left;  // the enemies still there at the end
    const auto listLeft = [&] {
        left.clear();
        for (const Body &b : World.Bodies) {
            if (!autopilot::IsEnemy(b)) continue;
            char at[96];
            std::snprintf(at, sizeof at, " %s (%.0f, %.0f)", b.ClassName.c_str(), double(b.X), double(b.Y));
            left += at;
        }
    };
    plan.onEnd = [&](int, const autopilot::MissionRecord &) { listLeft(); };
    const autopilot::MissionRecord r = autopilot::FlyMission(plan);
    if (!r.completed && !r.destroyed) listLeft();  // the frame budget ran out

    GateFlight f;
    char head[160];
    std::snprintf(head, sizeof head, "seed %llu%s: ", static_cast<unsigned long long>(seed),
                  holdStill ? ", holding still" : "");
    if (!r.started || r.fitted.weapon != weapon || gates <= 0) {
        f.failure = std::string(head) + "the mission did not start as planned " + r.shopError;
        return f;
    }
    f.allOpened = true;
    std::string opened;
    for (const int n : level.gates) {
        const double at = n < gates ? openedAt[size_t(n)] : -1;
        char one[32];
        std::snprintf(one, sizeof one, " %.1f s", at);
        opened += one;
        if (at < 0) f.allOpened = false;
    }
    char tail[160];
    std::snprintf(tail, sizeof tail, "; %s after %.1f s at waypoint %zu of %zu, %d credits",
                  r.completed ? "the exit reached" : r.destroyed ? "destroyed" : "not finished", r.seconds,
                  r.waypoints, r.routeSize, r.credits);
    f.summary = std::string(head) + "gates open at" + opened + tail;
    if (!f.allOpened) f.failure = f.summary + "; left:" + left;
    return f;
}

// A gate counts as one a player can open with the weapon once some flight
// opens it: bombs go off only beside their target, and whether one slips
// through a grille turns on small differences, so another seed, or holding
// still instead of weaving, is tried before the gate is called shut.
TEST_P(EveryWeapon, OpensEveryGate) {
    const GateRoute &level = kRoutes[GetParam().route];
    const int16_t weapon = static_cast<int16_t>(GetParam().weapon);
    WeaponRecord weapons[kCatalogueSize];
    FillWeapons(weapons, [](const std::string &) -> int16_t { return 0; });
    std::string failures;
    for (const uint64_t seed : {1, 2, 3}) {
        for (const bool holdStill : {false, true}) {
            const GateFlight f = FlyFor(level, weapon, seed, holdStill);
            if (f.allOpened) {
                std::printf("%s, %s: %s\n", level.name, weapons[weapon].name.c_str(), f.summary.c_str());
                return;
            }
            failures += "\n  " + f.failure;
        }
    }
    ADD_FAILURE() << "no flight opened every gate:" << failures;
}

std::vector<GateCase> AllCases() {
    std::vector<GateCase> out;
    for (int l = 0; l < int(std::size(kRoutes)); ++l)
        for (int w = 0; w < kWeapons; ++w) out.push_back({l, w});
    return out;
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, EveryWeapon, testing::ValuesIn(AllCases()), CaseName);

}  // namespace
