// The game's state as the JSON object of the headless runner's --report,
// which a recorded window session stores at its end for --verify.
#pragma once

#include <string>

namespace starvane {

std::string ReportJson(int frames);

// Where the player's ship is drawn in the frame; false without a ship.
bool ShipOnScreen(float &x, float &y);

}  // namespace starvane
