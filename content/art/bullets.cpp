// Shots and bombs. The game draws them unlit over the scene, so their shading
// is baked in. Turned shots (rocket, laser, the boss's) point right and stay
// inside a circle of radius 10 about their centre: they are turned on a
// 20 x 20 surface.
//
// Each one is built the same way so that it shows on every floor: a hot core
// far brighter than any floor, a colour no floor has, and a near-black rim
// round the whole silhouette.
#include "content/art/families.h"
#include "content/art/palette.h"

#include <cmath>

namespace art {

namespace {

// A small round shot as crisp bands from the centre out: core, body, rim.
// Only the outer edge is smoothed; at 6 px a blurred band would be no band.
// The rim takes the diagonal pixels too, two deep, so that turning the shot
// without smoothing still leaves it dark all round.
Art Pellet(int size, Color core, Color body) {
    Art art{Image(size, size), {}};
    const float c = float(size) / 2, radius = c + 0.15f;
    const int ss = 8;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int in = 0;
            for (int j = 0; j < ss; ++j)
                for (int i = 0; i < ss; ++i) {
                    float sx = float(x) + (float(i) + 0.5f) / ss, sy = float(y) + (float(j) + 0.5f) / ss;
                    in += std::hypot(sx - c, sy - c) < radius;
                }
            float d = std::hypot(float(x) + 0.5f - c, float(y) + 0.5f - c) / c;
            Color k = d < 0.35f ? core : d < 0.7f ? body : pal::kShotRim;
            art.colour.at(x, y) = Pack(WithAlpha(k, float(in) / float(ss * ss)));
        }
    return art;
}

// Wide enough that turning a shot without smoothing leaves no gap in it.
constexpr float kRim = 1.6f;

// Hot light: white in the middle, its colour toward the rim.
Shader Hot(Color c, float core) {
    return [=](float, float, float inside) {
        return Mix(c, Hex(0xFFFFFF), Smoothstep(0.0f, core, inside) * 0.85f);
    };
}

}  // namespace

Art RedShot() { return Pellet(6, pal::kShotHot, pal::kShotRed); }

// Enemy fire is pink, not the player's red: which way a stream of shots
// goes matters more than what fired it.
Art WhiteShot() { return Pellet(6, Hex(0xFFFFFF), pal::kShotPink); }

Art Blast() {
    const int w = 18, h = 6;
    const float cy = 3;
    Canvas cv(w, h);
    // A two-pixel line, white-hot at the head, in a dark frame. The line's
    // edges lie on pixel rows 2 and 4, so that no pixel of the frame is half
    // line: turned, the outline stays dark.
    cv.Paint(Capsule({2.95f, cy}, {15.05f, cy}, 2.95f), pal::kShotRim);
    cv.Paint(Rect(2.5f, cy - 1, 16, cy + 1), [](float x, float, float) {
        return Mix(Shade(pal::kLaser, 0.85f), Hex(0xF8FFFF), Smoothstep(4.0f, 14.0f, x) * 0.9f);
    });
    return {cv.ResolveColour(), {}};
}

Art Rocket() {
    const int w = 18, h = 8;
    const float cy = 4;
    Canvas cv(w, h);
    Sdf flame = Capsule({3.1f, cy}, {5, cy}, 1.2f);
    Sdf fins = Polygon({{3.8f, cy - 2.5f}, {5.4f, cy - 2.5f}, {8.6f, cy - 1.3f}, {8.6f, cy + 1.3f},
                        {5.4f, cy + 2.5f}, {3.8f, cy + 2.5f}});
    Sdf body = Capsule({5.6f, cy}, {12.2f, cy}, 1.9f);
    Sdf nose = Polygon({{11.8f, cy - 1.9f}, {16.2f, cy}, {11.8f, cy + 1.9f}});
    cv.Part(Grow(Union(Union(flame, fins), Union(body, nose)), kRim), pal::kShotRim, Flat(0.5f));
    cv.Part(flame, Hot(pal::kFire, 0.9f), Flat(1), Mode::Set);
    cv.Part(fins, pal::kEnemyRed, Bevel(1, 1.5f));
    cv.Part(body, Hex(0xF0F3F6), Rounded(1.9f, 2.5f));
    cv.Part(Rect(9.9f, cy - 2.1f, 10.9f, cy + 2.1f), pal::kShotRed, Rounded(1.9f, 2.5f));
    cv.Part(nose, pal::kShotRed, Bevel(1.5f, 2.5f));
    return {cv.ResolveBaked(0.6f, 0.55f), {}};
}

Art Bomb() {
    // Not turned and not lit by a glow: it shows at the ambient half
    // brightness, so it is as bright as it can be, a large white-hot fuse
    // light in a light red shell.
    const int size = 14;
    const float c = 7, cy = 7.5f;
    Canvas cv(size, size);
    Sdf shell = Circle(c, cy, 4.9f);
    Sdf nub = Rect(c - 1.6f, 1.6f, c + 1.6f, 3.8f, 0.6f);
    cv.Part(Grow(Union(shell, nub), kRim), pal::kShotRim, Flat(0.5f));
    cv.Part(nub, Hex(0xB0B6BE), Bevel(0.8f, 5));
    cv.Part(shell, Hex(0xFF3A2A), Dome(4.9f, 4));
    cv.Part(Circle(c, cy, 2.7f), Hot(pal::kShotHot, 1.4f), Flat(0.2f), Mode::Set);
    return {cv.ResolveBaked(0.75f, 0.4f), {}};
}

}  // namespace art
