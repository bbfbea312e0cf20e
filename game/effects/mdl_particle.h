// Particles: explosions, sparks, smoke and trails. One ring of 201 slots; a
// new particle always takes the next slot, overwriting whatever lived there,
// so nothing is allocated during play.
#pragma once

#include <cstdint>

constexpr int kParticleCount = 201;

struct Particle {
    float x = 0, y = 0;     // world pixels
    float vx = 0, vy = 0;   // pixels per second
    int64_t endTime = 0;    // clock reading at which it dies
    int64_t lifetime = 0;   // clock ticks
    float brightness = 0;   // 0-255, recomputed by every update; 1 at birth
    bool alive = false;
    int16_t image = 0;      // Images index
    int16_t glowImage = 0;  // Images index drawn into LightBuffer; 0 = none
};

extern Particle Particles[kParticleCount];
extern int16_t NextParticle;
// sp1-3, the glow, smoke, sh1-3, and sp1-3 again for the trail.
extern int16_t ParticleImages[11];

void InitParticles();
// Kills every slot and restarts the ring at 0.
void ResetParticles();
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
