/*
 * Runs the particle ring from birth to drawing. Each emitter gives Emit a count and a small
 * function that draws one particle's random values, and Emit writes them into the next slots of
 * World.Particles. UpdateParticles then moves, fades and ends the live ones, and DrawParticles
 * adds their glow and draws their picture at the camera's offset. InitParticles has to run before
 * the first emission, because the emitters copy picture indices out of ParticleImages into the
 * particles.
 */
#include "game/effects/particles.h"

#include <cmath>

#include "game/core/angles.h"
#include "game/core/frame_clock.h"
#include "game/core/numbers.h"
#include "game/render/back_buffer.h"
#include "game/render/camera.h"
#include "game/render/images.h"
#include "game/render/lights.h"
#include "game/render/vexel_binding.h"
#include "platform/platform.h"

namespace starvane {

int16_t ParticleImages[11] = {};

namespace {


// Offsets into ParticleImages, which must match the order of kFiles in InitParticles. The three
// Base entries each start a run of three pictures.
enum : int { kSparkBase = 0, kGlow = 3, kSmoke = 4, kShieldBase = 5, kTrailBase = 8 };

// One of three pictures from base: the middle one about half of the time.
int16_t PickOfThree(int base, float r) {
    // Rounding makes the outer pictures rarer: r = 0.2 gives 0.4 and offset 0, r = 0.5 gives
    // offset 1, r = 0.8 gives 1.6 and offset 2.
    return ParticleImages[base + RoundInt32(2.0 * double(r))];
}

// The emission loop shared by every emitter: each call of make fills one
// particle's direction, speed, lifetime and pictures, drawing its random
// numbers in that order.
template <class Make>
void Emit(int n, float x, float y, Make make) {
    // Without this return an empty burst would still move NextParticle on by one slot.
    if (n <= 0) return;
    // One clock reading serves the whole burst, so lifetimes alone decide which particle ends
    // first.
    const int64_t now = platform::ClockTicks();
    int slot = World.NextParticle;
    for (int k = 0; k < n; ++k) {
        // NextParticle stays put during the loop and k supplies the offset. From 199, a burst of 4
        // fills slots 199, 200, 0 and 1 and leaves NextParticle at 2.
        slot = (World.NextParticle + k) % kParticleCount;
        Particle &p = World.Particles[slot];
        double theta = 0, speed = 0, life = 0;
        int16_t image = 0, glow = 0;
        make(theta, speed, life, image, glow);
        p.x = x;
        p.y = y;
        p.vx = static_cast<float>(std::cos(theta) * speed);
        p.vy = static_cast<float>(std::sin(theta) * speed);
        p.alive = true;
        p.lifetime = SecondsToTicks(life);
        p.endTime = now + p.lifetime;
        // Holds until the first UpdateParticles, so a particle drawn before that is almost black.
        p.brightness = 1;
        p.image = image;
        p.glowImage = glow;
    }
    World.NextParticle = static_cast<int16_t>((slot + 1) % kParticleCount);
}

// Trail and smoke fan over the half circle around the facing's direction.
double FanAngle(float angle) { return double(platform::Random()) * kPi - kPi / 2 - double(angle); }

}  // namespace

void InitParticles() {
    static const char *const kFiles[11] = {
        "Misc/sp1.png", "Misc/sp2.png",   "Misc/sp3.png", "Misc/spm.png",
        "Misc/smoke.png", "Misc/sh1.png", "Misc/sh2.png", "Misc/sh3.png",
        "Misc/sp1.png", "Misc/sp2.png",   "Misc/sp3.png"};
    for (int i = 0; i < 11; ++i) ParticleImages[i] = LoadImage(kFiles[i]);
}

// Emits one particle more than count, so 0 still gives one and -1 gives none.
void SpawnTrail(float x, float y, int16_t count, float angle) {
    Emit(count + 1, x, y, [angle](double &theta, double &speed, double &life, int16_t &image, int16_t &glow) {
        theta = FanAngle(angle);
        speed = 20;
        life = double(platform::Random()) / 4 + 0.3;
        image = PickOfThree(kTrailBase, platform::Random());
        glow = 0;
    });
}

void SpawnSmoke(float x, float y, int16_t count, float angle) {
    Emit(count + 1, x, y, [angle](double &theta, double &speed, double &life, int16_t &image, int16_t &glow) {
        theta = FanAngle(angle);
        speed = 50;
        life = double(platform::Random()) / 2 + 0.5;
        image = ParticleImages[kSmoke];
        glow = 0;
    });
}

void SpawnExplosion(float x, float y) {
    Emit(31, x, y, [](double &theta, double &speed, double &life, int16_t &image, int16_t &glow) {
        // Any direction of the full circle, unlike the fans of trail and smoke.
        theta = double(platform::Random()) * 2 * kPi;
        speed = double(platform::Random()) * 100 + 100;
        life = double(platform::Random()) / 2 + 0.1;
        image = PickOfThree(kSparkBase, platform::Random());
        glow = ParticleImages[kGlow];
    });
}

void SpawnShieldSparks(float x, float y, float speed, float dir, float spread) {
    Emit(6, x, y, [=](double &theta, double &v, double &life, int16_t &image, int16_t &glow) {
        // Spreads evenly around dir: dir 1 and spread 0.5 give angles from 0.75 to 1.25 as the
        // draw goes from 0 to 1.
        theta = double(dir) - double(spread) / 2 + double(platform::Random()) * spread;
        v = (double(platform::Random()) / 2 + 1) * speed;
        life = double(platform::Random()) / 10 + 0.2;
        image = PickOfThree(kShieldBase, platform::Random());
        glow = ParticleImages[kGlow];
    });
}

void SpawnSparks(float x, float y, float speed, float dir, float spread) {
    Emit(16, x, y, [=](double &theta, double &v, double &life, int16_t &image, int16_t &glow) {
        theta = double(dir) - double(spread) / 2 + double(platform::Random()) * spread;
        // Speeds centre on the given one, from 0.75 to 1.25 times it, where shield sparks start at
        // the full speed and go up to 1.5 times.
        v = (double(platform::Random()) / 2 + 0.75) * speed;
        life = double(platform::Random()) / 10 + 0.2;
        image = PickOfThree(kSparkBase, platform::Random());
        glow = ParticleImages[kGlow];
    });
}

void UpdateParticles() {
    // Ageing follows the clock while movement follows FrameDelta, so the two can differ when a
    // frame's step is not its real length.
    const int64_t now = platform::ClockTicks();
    const double dt = FrameSeconds();
    for (Particle &p : World.Particles) {
        if (!p.alive) continue;
        // A particle still moves in the update that ends it.
        if (p.endTime < now) p.alive = false;
        p.x = static_cast<float>(p.x + dt * p.vx);
        p.y = static_cast<float>(p.y + dt * p.vy);
        // Fades in a straight line with the time left: 1000 of 5000 ticks gives 51. The test
        // avoids a division by zero for a lifetime of no ticks.
        if (p.lifetime != 0) p.brightness = static_cast<float>(double((p.endTime - now) * 255) / double(p.lifetime));
    }
}

void DrawParticles() {
    const int32_t n = static_cast<int32_t>(Images.size());
    for (const Particle &p : World.Particles) {
        if (!p.alive) continue;
        // Index 0 means no glow here, whereas for the picture below 0 is an ordinary index. The
        // glow comes first, so it is added even if the picture's index is out of range.
        if (p.glowImage != 0 && p.glowImage < n)
            AddGlow(Images[size_t(p.glowImage)], RoundInt32(double(p.x) - 10 + CameraX), RoundInt32(double(p.y) - 10 + CameraY));
        if (p.image < 0 || p.image >= n) continue;
        const int32_t b = RoundInt32(p.brightness);
        // Clamped before the cast, since a value outside 0 to 255 would wrap in a byte: 256 would
        // turn black. The same k goes into all four channels, so colour and alpha fade together.
        const uint8_t k = static_cast<uint8_t>(b < 0 ? 0 : b > 255 ? 255 : b);
        BackBuffer.ADraw(Images[size_t(p.image)], RoundInt32(double(p.x) + CameraX),
                         RoundInt32(double(p.y) + CameraY), vexel::ARGB_(k, k, k, k));
    }
}

}  // namespace starvane
