// Particles and glows.
//
// Particles are blended into the scene by their brightness alone: the whole
// rectangle replaces the background in proportion, alpha is not read. So they
// are small and have no black frame: their edges are dim fire, not holes.
// Glows are added into the light buffer, where 0 adds nothing.
#include "content/art/families.h"
#include "content/art/palette.h"

#include <cmath>

namespace art {

namespace {

// Radial ramp from `core` at the centre to `edge` at the rim, opaque.
Art Dot(int size, Color core, Color mid, Color edge) {
    Art art{Image(size, size), {}};
    float c = float(size) / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float r = std::hypot(float(x) + 0.5f - c, float(y) + 0.5f - c) / (c * 1.2f);
            Color k = r < 0.5f ? Mix(core, mid, r * 2) : Mix(mid, edge, Clamp(r * 2 - 1, 0.0f, 1.0f));
            art.colour.at(x, y) = Pack(WithAlpha(k, 1));
        }
    return art;
}

// Additive light: grey-scale falloff with a tint, 0 at the rim.
Art Glow(int size, Color tint, float peak) {
    Art art{Image(size, size), {}};
    float c = float(size) / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float r = std::hypot(float(x) + 0.5f - c, float(y) + 0.5f - c) / c;
            float v = Clamp(1 - r, 0.0f, 1.0f);
            v = v * v * peak;
            art.colour.at(x, y) = Pack({tint.r * v, tint.g * v, tint.b * v, v});
        }
    return art;
}

}  // namespace

Art Spark(int size) {
    // sp1 small and white-hot, sp3 a larger ember.
    switch (size) {
    case 1: return Dot(3, pal::kFireHot, pal::kFire, Shade(pal::kFire, 0.75f));
    case 2: return Dot(4, Hex(0xFFFFF0), pal::kFireHot, pal::kFire);
    default: return Dot(5, pal::kFireHot, pal::kFire, Hex(0xA83A10));
    }
}

Art ExplosionGlow() { return Glow(20, Hex(0xFFB060), 0.75f); }

Art BulletGlow() {
    // Light where the shot is, not a halo round it: the light buffer also
    // multiplies the shot, and a shot drawn by its corner (the round ones) has
    // its core 4 px from the centre. So full light out to there, then a fall.
    const int size = 20;
    const Color tint = Hex(0xFFF0DC);
    Art art{Image(size, size), {}};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float r = std::hypot(float(x) + 0.5f - 10, float(y) + 0.5f - 10) / 10;
            float v = 0.5f * (1 - Smoothstep(0.45f, 0.95f, r));
            art.colour.at(x, y) = Pack({tint.r * v, tint.g * v, tint.b * v, v});
        }
    return art;
}

Art Smoke() { return Dot(5, Hex(0x9A9A9C), Hex(0x707074), Hex(0x4E4E52)); }

Art ShieldSpark(int size) {
    switch (size) {
    case 1: return Dot(3, Hex(0xE0F6FF), pal::kShield, Shade(pal::kShield, 0.7f));
    case 2: return Dot(4, Hex(0xFFFFFF), Hex(0x90D8FF), pal::kShield);
    default: return Dot(5, Hex(0xC8F0FF), pal::kShield, Hex(0x1C4C90));
    }
}

}  // namespace art
