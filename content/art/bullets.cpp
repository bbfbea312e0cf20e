// Shots and bombs. The game draws them unlit over the scene, so their shading
// is baked in. Turned shots (rocket, laser, the boss's) point right and stay
// inside a circle of radius 10 about their centre: they are turned on a
// 20 x 20 surface.
#include "content/art/families.h"
#include "content/art/palette.h"

#include <cmath>

namespace art {

namespace {

// A hot round shot: white core, coloured rim, soft edge.
Art Orb(int size, Color rim, Color core) {
    Art art{Image(size, size), {}};
    float c = float(size) / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float r = std::hypot(float(x) + 0.5f - c, float(y) + 0.5f - c) / c;
            float a = Clamp((1.05f - r) * 2.2f, 0.0f, 1.0f);
            Color k = Mix(core, rim, Smoothstep(0.15f, 0.8f, r));
            art.colour.at(x, y) = Pack(WithAlpha(k, a));
        }
    return art;
}

// A streak along x with a hot centre line.
Art Bolt(int w, int h, Color rim, Color core) {
    Canvas cv(w, h);
    float cy = float(h) / 2;
    cv.Paint(Capsule({cy, cy}, {float(w) - cy, cy}, cy - 0.2f), [=](float x, float, float inside) {
        float t = Clamp(inside / (cy * 0.7f), 0.0f, 1.0f);
        float fade = Smoothstep(0.0f, float(w) * 0.45f, x);  // brighter head, fading tail
        Color k = Mix(rim, core, t * (0.5f + 0.5f * fade));
        return WithAlpha(k, Clamp(0.35f + t, 0.0f, 1.0f) * (0.55f + 0.45f * fade));
    });
    return {cv.ResolveColour(), {}};
}

}  // namespace

Art RedShot() { return Orb(6, pal::kShotRed, Hex(0xFFD0A0)); }

Art WhiteShot() { return Orb(6, Hex(0xFFC870), pal::kShotHot); }

Art Blast() { return Bolt(18, 6, pal::kLaser, Hex(0xF0FFF8)); }

Art Rocket() {
    const int w = 18, h = 8;
    const float cy = 4;
    Canvas cv(w, h);
    // Exhaust first, then fins, body and nose.
    cv.Paint(Capsule({1.5f, cy}, {4, cy}, 1.6f), Mix(pal::kFire, pal::kFireHot, 0.4f));
    cv.Part(Polygon({{4, cy - 3.8f}, {8, cy - 1.5f}, {8, cy + 1.5f}, {4, cy + 3.8f}, {3, cy + 3.8f},
                     {3, cy - 3.8f}}),
            pal::kEnemyRedDark, Bevel(1, 1.5f));
    cv.Part(Capsule({5, cy}, {13, cy}, 1.8f), Hex(0xC8CCD2), Rounded(1.8f, 2.5f));
    cv.Part(Polygon({{12, cy - 1.8f}, {17.3f, cy}, {12, cy + 1.8f}}), pal::kEnemyRed, Bevel(1.5f, 2.5f));
    Image img = cv.ResolveBaked();
    return {img, {}};
}

Art Bomb() {
    const int size = 14;
    const float c = 7;
    Canvas cv(size, size);
    cv.Part(Circle(c, c, 6.3f),
            [=](float, float y, float) {
                return std::fabs(y - c) < 1.3f ? pal::kHazardYellow : Hex(0x3A3C42);
            },
            Dome(6.3f, 6));
    cv.Part(Rect(c - 1.6f, 0.2f, c + 1.6f, 3), Hex(0x6A6E76), Bevel(0.8f, 6.5f));
    cv.Paint(Circle(c + 2.2f, c + 2.4f, 1.3f), pal::kLampRed);
    return {cv.ResolveBaked(0.45f, 0.75f), {}};
}

}  // namespace art
