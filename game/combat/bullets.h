// Bullets: light-weight projectiles in the level state's shared table,
// outside the actor list and the body table. A shooter claims a record with
// AllocBullet and fills it; the update moves it, stops it at the first block
// it enters and hands its damage to the bodies of the other team it touches.
#pragma once

#include <cstdint>

#include "game/render/sprite.h"
#include "game/sim/level_state.h"

namespace starvane {

extern int16_t BulletGlow;  // "Misc/Bback.png"
extern Sprite BulletWork;   // 20 x 20, for turning a picture

// A free record, searching on from the cursor; 0 when the search gives up
// (the caller then overwrites record 0).
int16_t AllocBullet();
void UpdateBullets();
void DrawBullets();
void InitBulletGraphics();

}  // namespace starvane
