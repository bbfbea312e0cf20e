// The game states and the per-frame dispatch.
#pragma once

#include <cstdint>

extern int32_t GameState;  // also the menu screen on top
extern int64_t DeathTime;  // the world runs on until this clock reading after the ship is lost

void DoFrame();
void UpdateWorld();
void DrawFrozenWorld();
void PlayerDestroyed();
void LevelComplete();
// State 14 at the menu step: load the level named after Level, fit the ship,
// create it. A level that cannot be loaded is reported and leads back to the
// shop with nothing changed.
void StartMission();
