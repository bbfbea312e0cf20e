// The game's states in action: what each state does with the world in a
// frame, the transitions that come from the world (the ship destroyed, the
// exit reached) and the start of a mission.
#pragma once

#include <cstdint>

namespace starvane {

extern int64_t DeathTime;  // the world runs on until this clock reading after the ship is lost

void DoFrame();
void UpdateWorld();
void DrawFrozenWorld();
void PlayerDestroyed();
void LevelComplete();
// The states that last no longer than one menu step: back to the shop, and
// the start of a mission.
void ResolvePassingStates();
// Load the level named after Level, fit the ship, create it. A level that
// cannot be loaded is reported and leads back to the shop with nothing
// changed.
void StartMission();

}  // namespace starvane
