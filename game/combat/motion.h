// Motion and collision of bodies: moving against the blocks, crushing, fuses
// and blasts.
#pragma once

#include <cstdint>

#include "game/sim/bodies.h"
#include "game/sim/level_state.h"

namespace starvane {

void MoveBody(int16_t i);
void Explode(int16_t i);
// 0 no contact, 1 top/bottom face, 2 left/right face, 3 corner.
int CollideCircleRect(int16_t i, int16_t j);
// The same test for a circle that is not a body yet (the level checker's).
int CircleRectSide(float x, float y, float radius, const Block &k);
void ResolveCollision(int16_t i, int16_t j, int side);

}  // namespace starvane
