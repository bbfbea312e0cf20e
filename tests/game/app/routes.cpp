#include "routes.h"

namespace routes {

using autopilot::Waypoint;

// The hangar, corridor A, across the training room, corridor B, by the pen's
// west side until the gate opens, round the pen's top to the gate, up the
// passage, round the door's corner and the small island, through the strait
// and up to the dock.
const std::vector<Waypoint> &Level1() {
    static const std::vector<Waypoint> route = {
        {{725, 1950}},  {{1225, 1950}}, {{1600, 2000}}, {{1925, 2025}}, {{2425, 2025}},
        {{2570, 1825}, kLevel1Door},    {{2575, 1625}}, {{2800, 1600}}, {{2800, 1400}},
        {{2800, 1150}}, {{2450, 950}},  {{2250, 800}},  {{1950, 850}},  {{1700, 900}},
        {{1450, 900}},  {{1300, 800}},  {{1150, 550}},  {{1050, 400}},  {{1050, 260}},
    };
    return route;
}

// Up the canyon left of the big island, under the right cage until its drone
// is shot, under the left one while the window allows, between the cages and
// out by the gate's right half, up the gallery, between the field's islands
// and round the bunker to the exit.
const std::vector<Waypoint> &Level2() {
    static const std::vector<Waypoint> route = {
        {{400, 3350}},  {{380, 3150}},  {{380, 2950}},  {{200, 2850}},  {{200, 2700}},
        {{400, 2600}},  {{600, 2400}, kLevel2RightHalf}, {{200, 2400}}, {{400, 2300}},
        {{400, 2100}},  {{600, 2030}},  {{600, 1850}},  {{400, 1700}},  {{400, 1400}},
        {{450, 1250}},  {{450, 1100}},  {{300, 950}},  {{300, 800}},   {{400, 720}},
        {{175, 650}},   {{175, 450}},   {{400, 330}},   {{400, 100}},
    };
    return route;
}

namespace {

// Level 2's route with the way past the cages, its waypoints 3 to 9, replaced.
std::vector<Waypoint> Level2Through(const std::vector<Waypoint> &cages) {
    std::vector<Waypoint> r = Level2();
    r.erase(r.begin() + 3, r.begin() + 10);
    r.insert(r.begin() + 3, cages.begin(), cages.end());
    return r;
}

}  // namespace

const std::vector<Waypoint> &Level2LeftHalf() {
    static const std::vector<Waypoint> route =
        Level2Through({{{175, 2700}}, {{175, 2450}, kLevel2LeftHalf}, {{175, 2100}}});
    return route;
}

const std::vector<Waypoint> &Level2RightHalf() {
    static const std::vector<Waypoint> route =
        Level2Through({{{600, 2700}}, {{600, 2450}, kLevel2RightHalf}, {{650, 2100}}});
    return route;
}

// Through the band to gate 1, up through the arsenal to gate 2, into the hall
// past the boss towards its west door, along the exit wing's short corridor
// to gate 3 and up its shaft to the exit pad.
const std::vector<Waypoint> &Level3() {
    static const std::vector<Waypoint> route = {
        {{250, 2800}},  {{700, 2710}},  {{1000, 2750}}, {{1300, 2700}}, {{1600, 2600}},
        {{1600, 2480}, kLevel3Gate1},   {{1600, 2380}}, {{1650, 2080}},
        {{1650, 1950}}, {{1650, 1780}}, {{950, 1780}},  {{950, 1550}},  {{950, 1380}},
        {{2200, 1380}}, {{2200, 1250}, kLevel3Gate2},   {{2200, 1100}}, {{1250, 750}},
        {{900, 625}},   {{375, 625}, kLevel3Gate3},     {{350, 340}},
    };
    return route;
}

}  // namespace routes
