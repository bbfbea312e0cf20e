// Bombs: explosive bodies without an owner actor, drawn as a picture riding on
// their body. They explode on a wall, near a target of the other side, or
// vanish after five seconds.
#pragma once

#include <cstdint>

#include "game/sim/level_state.h"

namespace starvane {

// The new bomb's body index; -1 when the bomb table or the body table is
// full, and then nothing is dropped.
int16_t DropBomb(int16_t image, float x, float y, float radius, Team team);
void UpdateBombs();
void DrawBombs();

}  // namespace starvane
