// The game states and the per-frame dispatch.
#pragma once

#include <cstdint>

extern int32_t GameState;  // also the menu screen on top
extern int64_t DeathTime;  // the world runs on until this clock reading after the ship is lost

void DoFrame();
void UpdateWorld();
void DrawFrozenWorld();
void PlayerDestroyed();
