// Particles: explosions, sparks, smoke and trails, in the level state's ring
// of 201 slots. A new particle always takes the next slot, overwriting
// whatever lived there, so nothing is allocated during play.
#pragma once

#include <cstdint>

#include "game/sim/level_state.h"

namespace starvane {

// sp1-3, the glow, smoke, sh1-3, and sp1-3 again for the trail.
extern int16_t ParticleImages[11];

void InitParticles();
void UpdateParticles();
void DrawParticles();

// Emitters; positions in world pixels, angles in radians. Trail and smoke fan
// over the half circle centred on the facing angle's direction,
// (cos(-angle), sin(-angle)); the others take dir as a plain direction.
void SpawnTrail(float x, float y, int16_t count, float angle);
void SpawnSmoke(float x, float y, int16_t count, float angle);
void SpawnExplosion(float x, float y);
void SpawnShieldSparks(float x, float y, float speed, float dir, float spread);
void SpawnSparks(float x, float y, float speed, float dir, float spread);

}  // namespace starvane
