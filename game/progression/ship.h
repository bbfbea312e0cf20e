// The ship's run-time values for a mission: what FitShip sets from the fitted
// equipment, what the ship flies with and the HUD shows, and the credits the
// mission has earned so far.
#pragma once

#include <cstdint>

namespace starvane {

extern float ShipMass, ShipAcceleration, ShipHull, ShipMaxHull, ShipEnergy, ShipMaxEnergy,
    ShipShield, ShipMaxShield;
// Current over maximum, kept by the ship every frame; the HUD draws them.
extern float HullFraction, ShieldFraction, EnergyFraction;
// Earned during the mission; paid into Money when the mission is complete.
extern int16_t LevelCredits;

// LevelCredits += n, held at the ends of the 16-bit range.
void AddLevelCredits(int32_t n);
// The ship's values from the current records, and no credits yet.
void FitShip();

}  // namespace starvane
