// Motion and collision of bodies: moving against the blocks, crushing, fuses
// and blasts.
#pragma once

#include <cstdint>

#include "game/sim/bodies.h"

namespace starvane {

void MoveBody(int16_t i);
void Explode(int16_t i);
// 0 no contact, 1 top/bottom face, 2 left/right face, 3 corner.
int CollideCircleRect(int16_t i, int16_t j);
void ResolveCollision(int16_t i, int16_t j, int side);

}  // namespace starvane
