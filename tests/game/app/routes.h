// The routes the mission tests fly through the shipped levels, hand-placed
// from each level's map (cells of 50 px).
#pragma once

#include <vector>

#include "autopilot.h"

namespace routes {

// Level 1: gate 0, the door held shut by the drones of the pen.
constexpr int kLevel1Door = 0;
const std::vector<autopilot::Waypoint> &Level1();

// Level 2: gates 0 and 1, the left and right halves of the caged drones' gate.
constexpr int kLevel2LeftHalf = 0, kLevel2RightHalf = 1;
const std::vector<autopilot::Waypoint> &Level2();
// Straight to one cage, under it until its half has opened, and out by it.
const std::vector<autopilot::Waypoint> &Level2LeftHalf();
const std::vector<autopilot::Waypoint> &Level2RightHalf();

// Level 3: the band's gate, the arsenal's and the hall's.
constexpr int kLevel3Gate1 = 0, kLevel3Gate2 = 1, kLevel3Gate3 = 2;
const std::vector<autopilot::Waypoint> &Level3();

}  // namespace routes
