/*
 * Turns the current equipment records into the ship's starting values. CurHull must be filled
 * first, as its mass is a divisor.
 */
#include "game/progression/ship.h"

#include "game/core/numbers.h"
#include "game/progression/catalogue.h"

namespace starvane {

float ShipMass = 0, ShipAcceleration = 0, ShipHull = 0, ShipMaxHull = 0, ShipEnergy = 0,
      ShipMaxEnergy = 0, ShipShield = 0, ShipMaxShield = 0;
float HullFraction = 0, ShieldFraction = 0, EnergyFraction = 0;
int16_t LevelCredits = 0;

void AddLevelCredits(int32_t n) { LevelCredits = AddSaturatedInt16(LevelCredits, n); }

void FitShip() {
    ShipMass = CurHull.mass;
    ShipAcceleration = CurEngine.force / CurHull.mass;
    ShipHull = ShipMaxHull = CurHull.strength;
    ShipEnergy = ShipMaxEnergy = CurGenerator.capacity;
    ShipMaxShield = CurShield.strength;
    // Without regeneration the shield starts empty: the first shield has strength 1 but starts at
    // 0.
    ShipShield = CurShield.regeneration > 0 ? ShipMaxShield : 0;
    LevelCredits = 0;
}

}  // namespace starvane
