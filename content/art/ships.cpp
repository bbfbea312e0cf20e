// Ships, mines and asteroids. Every ship points right (facing angle 0) and is
// centred in its picture, which the game turns about its centre. Outlines are
// given as their upper half in local coordinates (x toward the nose, y toward
// the right-hand side, centre at 0, 0) and mirrored: a shape change is an edit
// of these point lists.
//
// The game places point lights as if every picture's centre were 25 px in
// from its corner, so sizes stay close to 50 x 50 where the body radius
// allows.
#include "content/art/families.h"
#include "content/art/palette.h"

#include <cmath>

namespace art {

namespace {

constexpr float kPi = 3.14159265f;

// Brushed metal: a faint grain, darker right at the silhouette.
Shader Metal(Color c, uint32_t seed = 1, float grain = 0.07f) {
    return [=](float x, float y, float inside) {
        float n = Noise(x * 0.7f, y * 0.25f, 0, seed);
        Color k = Shade(c, 1 - grain + 2 * grain * n);
        return inside < 1.0f ? Shade(k, 0.78f) : k;
    };
}

// Hot light: white in the middle, its colour toward the rim.
Shader Glow(Color c, float core = 2.5f) {
    return [=](float, float, float inside) {
        return Mix(c, Hex(0xFFFFFF), Clamp(inside / core, 0.0f, 1.0f) * 0.75f);
    };
}

// Glass: dark at the rim, a highlight toward the upper left.
Shader Glass(Color c, float cx, float cy, float r) {
    return [=](float x, float y, float inside) {
        float hl = std::exp(-(std::pow(x - (cx - r * 0.35f), 2.0f) + std::pow(y - (cy - r * 0.35f), 2.0f)) /
                            (r * r * 0.18f));
        Color k = Mix(Shade(c, 0.45f), c, Clamp(inside / 2.5f, 0.0f, 1.0f));
        return Mix(k, Hex(0xFFFFFF), hl * 0.6f);
    };
}

Sdf Mirrored(const std::vector<Vec> &half, float cx, float cy) {
    return Polygon(Place(Mirror(half), cx, cy));
}

// A shape and its reflection across the centre line.
Sdf Pair(const std::vector<Vec> &upper, float cx, float cy) {
    std::vector<Vec> lower;
    for (auto it = upper.rbegin(); it != upper.rend(); ++it)
        lower.push_back({it->x, -it->y});
    return Union(Polygon(Place(upper, cx, cy)), Polygon(Place(lower, cx, cy)));
}

Sdf PairCapsule(Vec a, Vec b, float r, float cx, float cy) {
    return Union(Capsule({cx + a.x, cy + a.y}, {cx + b.x, cy + b.y}, r),
                 Capsule({cx + a.x, cy - a.y}, {cx + b.x, cy - b.y}, r));
}

Sdf PairCircle(Vec c, float r, float cx, float cy) {
    return Union(Circle(cx + c.x, cy + c.y, r), Circle(cx + c.x, cy - c.y, r));
}

// Panel lines cut into a hull, every `step` px across and along.
void PanelLines(Canvas &cv, const Sdf &hull, float cx, float cy, float step, float inset,
                Color line) {
    Sdf grooves{[=](float x, float y) {
                    float u = std::fabs(std::fmod(x - cx + step * 50, step) - step / 2);
                    float v = std::fabs(std::fmod(std::fabs(y - cy) + step / 2, step) - step / 2);
                    return step / 2 - 0.45f - std::max(u, v);
                },
                hull.box};
    Sdf cut = Intersect(grooves, Grow(hull, -inset));
    cv.Part(cut, line, Flat(0.8f), Mode::Carve);
}

}  // namespace

// ------------------------------------------------------------- player --

namespace {

// The player's ship on a 64-unit canvas, nose toward +x.
void DrawTalon(Canvas &cv) {
    const float cx = 32, cy = 32;
    // Delta wings with forward wingtip cannons.
    const std::vector<Vec> wing = {{10, 5}, {-8, 25}, {-19, 27}, {-17, 8}};
    cv.Part(Pair(wing, cx, cy),
            [=](float x, float y, float inside) {
                float side = std::fabs(y - cy);
                Color c = side > 19 && side < 23.5f ? pal::kPlayerAccent : pal::kPlayerTrim;
                return Metal(c, 3)(x, y, inside);
            },
            Bevel(3, 3.5f));
    cv.Part(PairCapsule({-12, 23}, {6, 23}, 1.7f, cx, cy), Metal(pal::kPlayerTrim, 5), Rounded(1.7f, 3.5f));
    cv.Paint(PairCircle({6.5f, 23}, 0.9f, cx, cy), Hex(0x20262E));
    // Engine pods.
    cv.Part(PairCapsule({-23, 9.5f}, {-6, 9.5f}, 4, cx, cy), Metal(pal::kPlayerTrim, 7), Rounded(3.5f, 6));
    cv.Part(PairCircle({-25, 9.5f}, 2.6f, cx, cy), Glow(pal::kPlayerEngine, 2), Flat(2.5f), Mode::Set);
    // Fuselage.
    const std::vector<Vec> body = {{29, 0}, {20, 3.2f}, {6, 6.5f}, {-12, 7.5f}, {-22, 5.5f}, {-25, 0}};
    Sdf fuselage = Mirrored(body, cx, cy);
    cv.Part(fuselage, Metal(pal::kPlayerHull, 9), Rounded(5, 8));
    PanelLines(cv, fuselage, cx, cy, 9, 3, Shade(pal::kPlayerTrim, 0.8f));
    // Accent stripe along the spine, and the canopy.
    cv.Paint(Rect(cx - 20, cy - 1.2f, cx + 1, cy + 1.2f), pal::kPlayerAccent);
    cv.Part(Ellipse(cx + 10, cy, 7.5f, 3.4f), Glass(pal::kPlayerGlass, cx + 10, cy, 4), Dome(3.4f, 2.5f),
            Mode::Add);
}

}  // namespace

Art Talon() {
    Canvas cv(64, 64);
    DrawTalon(cv);
    return cv.Resolve();
}

Image Icon(int size) {
    // The Talon climbing to the upper right over a disc of night sky, drawn
    // afresh at the icon's size and lit from the upper left: desktops show
    // icons unlit.
    const float kUnits = 64;
    Canvas cv(64, 64, 4, View{float(size) / kUnits, -kPi / 4});
    const float c = kUnits / 2;
    cv.Paint(Circle(c, c, 31), [=](float x, float y, float) {
        float r = std::hypot(x - c, y - c) / 31;
        return Mix(Hex(0x1A2644), Hex(0x070A14), Clamp(r, 0.0f, 1.0f));
    });
    cv.Paint(Subtract(Circle(c, c, 31), Circle(c, c, 30)), Hex(0x5A6E96));
    const Vec stars[] = {{12, 22}, {20, 50}, {50, 14}, {54, 44}, {40, 56}, {9, 36}};
    for (Vec v : stars)
        cv.Paint(Circle(v.x, v.y, 0.7f), Hex(0xDDE6FF));
    // A little smaller than in the game, so the turned wingtips stay inside.
    Canvas ship(64, 64, 4, View{float(size) * 0.84f / kUnits, -kPi / 4});
    DrawTalon(ship);
    Image hull = ship.ResolveBaked(0.6f, 0.65f);
    Image icon = cv.ResolveColour();
    const int at = (size - hull.w) / 2;
    for (int y = 0; y < hull.h; ++y)
        for (int x = 0; x < hull.w; ++x) {
            Color top = Unpack(hull.at(x, y)), under = Unpack(icon.at(x + at, y + at));
            float a = top.a + under.a * (1 - top.a);
            if (a <= 0) continue;
            auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
            icon.at(x + at, y + at) = Pack({mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a});
        }
    return icon;
}

// ------------------------------------------------------------- drones --

Art Drone() {
    const int size = 50;
    const float cx = 25, cy = 25;
    Canvas cv(size, size);
    // Arms with forward guns.
    cv.Part(PairCapsule({-6, 11}, {8, 18}, 3.2f, cx, cy), Metal(pal::kGunmetalDark, 11), Rounded(3, 5));
    cv.Part(PairCapsule({6, 18}, {21, 18}, 1.6f, cx, cy), Metal(pal::kGunmetal, 12), Rounded(1.6f, 5.5f));
    cv.Paint(PairCircle({21.3f, 18}, 0.8f, cx, cy), Hex(0x101010));
    // Rear thruster.
    cv.Part(Rect(cx - 21, cy - 6, cx - 12, cy + 6, 1.5f), Metal(pal::kGunmetalDark, 13), Bevel(2, 4));
    cv.Part(Rect(cx - 22.5f, cy - 4, cx - 20, cy + 4, 1), Glow(pal::kEnemyGlow, 1), Flat(2), Mode::Set);
    // Saucer body: gunmetal with a red armour ring.
    cv.Part(Circle(cx, cy, 15.5f),
            [=](float x, float y, float inside) {
                Color c = inside < 5 ? pal::kEnemyRed : pal::kGunmetal;
                if (inside > 4.6f && inside < 5.4f)
                    c = pal::kEnemyRedDark;
                return Metal(c, 14)(x, y, inside);
            },
            Rounded(5.5f, 7));
    // Vents cut into the ring.
    for (int i = 0; i < 6; ++i) {
        float a = kPi / 6 + float(i) * kPi / 3;
        Vec p = Rotate({12.8f, 0}, a);
        cv.Part(Capsule({cx + p.x * 0.92f, cy + p.y * 0.92f}, {cx + p.x * 1.08f, cy + p.y * 1.08f}, 0.9f),
                Hex(0x1A1A1E), Flat(1.2f), Mode::Carve);
    }
    cv.Part(Circle(cx - 2, cy, 7), Metal(pal::kEnemyRedDark, 15), Dome(7, 3.5f), Mode::Add);
    // The eye looks forward.
    cv.Part(Circle(cx + 9.5f, cy, 3.6f), Glow(pal::kEnemyEye, 2.2f), Flat(1), Mode::Carve);
    return cv.Resolve();
}

Art Hunter() {
    const int size = 72;
    const float cx = 36, cy = 36;
    Canvas cv(size, size);
    // Swept rear wings.
    const std::vector<Vec> wing = {{-4, 8}, {-22, 30}, {-31, 31}, {-27, 8}};
    cv.Part(Pair(wing, cx, cy),
            [=](float x, float y, float inside) {
                Color c = std::fabs(y - cy) > 24 ? pal::kEnemyYellow : pal::kGunmetal;
                return Metal(c, 21)(x, y, inside);
            },
            Bevel(3, 4));
    // Mandibles: the two forward prongs carry the guns.
    const std::vector<Vec> prong = {{34, 12}, {14, 7}, {-4, 9}, {-6, 20}, {8, 20}};
    cv.Part(Pair(prong, cx, cy), Metal(pal::kEnemyRedDark, 22), Bevel(3, 6));
    cv.Part(PairCapsule({16, 15}, {33, 15}, 1.7f, cx, cy), Metal(pal::kGunmetalDark, 23), Rounded(1.7f, 7));
    cv.Paint(PairCircle({33.3f, 15}, 0.9f, cx, cy), Hex(0x100C0A));
    // Engines.
    cv.Part(PairCapsule({-31, 5.5f}, {-18, 5.5f}, 4, cx, cy), Metal(pal::kGunmetalDark, 24), Rounded(3.5f, 7));
    cv.Part(PairCircle({-32.5f, 5.5f}, 2.7f, cx, cy), Glow(pal::kEnemyGlow, 2), Flat(3), Mode::Set);
    // Armoured body.
    const std::vector<Vec> body = {{26, 0}, {16, 6}, {-6, 10}, {-24, 8}, {-29, 0}};
    Sdf hull = Mirrored(body, cx, cy);
    cv.Part(hull,
            [=](float x, float y, float inside) {
                Color c = std::fabs(y - cy) < 2.2f && x < cx + 4 ? pal::kEnemyYellow : pal::kEnemyOrange;
                return Metal(c, 25)(x, y, inside);
            },
            Rounded(6, 9));
    PanelLines(cv, hull, cx, cy, 8, 3.5f, pal::kEnemyRedDark);
    cv.Part(Ellipse(cx + 11, cy, 6, 3.4f), Glass(pal::kEnemyEye, cx + 11, cy, 3.5f), Dome(3.4f, 2),
            Mode::Add);
    return cv.Resolve();
}

Art TurretHead() {
    const int size = 50;
    const float cx = 25, cy = 25;
    Canvas cv(size, size);
    // Twin rocket tubes.
    cv.Part(PairCapsule({4, 5}, {22, 5}, 3.1f, cx, cy), Metal(pal::kGunmetal, 31), Rounded(3, 8));
    cv.Part(PairCircle({22, 5}, 1.6f, cx, cy), Hex(0x141210), Flat(2), Mode::Carve);
    cv.Part(PairCapsule({12, 5}, {14, 5}, 3.4f, cx, cy), pal::kEnemyYellow, Rounded(3.4f, 8.4f));
    // Head.
    Sdf head = Circle(cx - 2, cy, 13.5f);
    cv.Part(head,
            [=](float x, float y, float inside) {
                Color c = inside < 3.5f ? pal::kGunmetalDark : pal::kEnemyRed;
                return Metal(c, 32)(x, y, inside);
            },
            Rounded(4.5f, 9));
    cv.Part(Rect(cx - 12, cy - 3, cx + 4, cy + 3, 1.5f), Metal(pal::kEnemyRedDark, 33), Bevel(1.5f, 2),
            Mode::Add);
    cv.Part(Circle(cx - 7, cy, 2.4f), Glow(pal::kEnemyEye, 1.6f), Flat(1), Mode::Carve);
    return cv.Resolve();
}

Art TurretBase() {
    // Lies on the map under the head and stays there when the head is shot
    // away: a plain bolted mount in the floor's own steel, with an empty
    // bearing ring. Nothing on it may look armed: no red, no hazard paint,
    // nothing long enough to be a barrel.
    const int size = 50;
    const float cx = 25, cy = 25;
    Canvas cv(size, size);
    std::vector<Vec> octagon;
    for (int i = 0; i < 8; ++i)
        octagon.push_back(Rotate({23.5f, 0}, kPi / 8 + float(i) * kPi / 4));
    cv.Part(Polygon(Place(octagon, cx, cy)), Metal(Hex(0x8C9299), 41, 0.05f), Bevel(3, 4));
    for (int i = 0; i < 8; ++i) {
        Vec p = Rotate({19.5f, 0}, kPi / 8 + float(i) * kPi / 4);
        cv.Part(Circle(cx + p.x, cy + p.y, 1.6f), Hex(0xBCC2CA), Dome(1.6f, 1.2f), Mode::Add);
    }
    // The bearing ring, raised, with the bolt holes the head was held by.
    cv.Part(Subtract(Circle(cx, cy, 14.5f), Circle(cx, cy, 10.5f)), Metal(Hex(0xA4AAB2), 42, 0.05f),
            Rounded(1.5f, 1.2f), Mode::Add);
    for (int i = 0; i < 12; ++i) {
        Vec p = Rotate({12.5f, 0}, float(i) * kPi / 6);
        cv.Part(Circle(cx + p.x, cy + p.y, 0.8f), Hex(0x2A2E34), Flat(0.6f), Mode::Carve);
    }
    // The empty well, sooty from the head going up.
    cv.Part(Circle(cx, cy, 10.5f),
            [=](float x, float y, float inside) {
                float soot = Fbm(x / 4, y / 4, 3, 0, 43);
                Color c = Mix(Hex(0x686E76), Hex(0x3A3E44), Clamp(inside / 6, 0.0f, 1.0f) * (0.5f + 0.5f * soot));
                return inside < 0.8f ? Shade(c, 0.7f) : c;
            },
            Bevel(1.5f, 1.5f), Mode::Carve);
    return cv.Resolve();
}

Art Mine() {
    // 32 x 32: the game draws it unturned at its centre - 16. Floating over
    // any floor, so a dark rim round the whole spiked outline, a red shell no
    // floor has and a white-hot charge in the middle.
    const int size = 32;
    const float cx = 16, cy = 16;
    Canvas cv(size, size);
    // The straight spikes stop short of the picture's edge, the diagonal ones
    // reach further: the rim has to fit inside 32 px.
    auto tip = [=](int i) { return Rotate({i % 2 ? 13.2f : 12.4f, 0}, float(i) * kPi / 4); };
    auto spike = [=](int i) {
        Vec a = Rotate({9, 0}, float(i) * kPi / 4), b = tip(i);
        return Capsule({cx + a.x, cy + a.y}, {cx + b.x, cy + b.y}, 1.6f);
    };
    Sdf spikes = spike(0);
    for (int i = 1; i < 8; ++i)
        spikes = Union(spikes, spike(i));
    Sdf shell = Circle(cx, cy, 10);
    cv.Part(Grow(Union(spikes, shell), 1.3f), pal::kShotRim, Flat(1));
    cv.Part(spikes, Metal(Hex(0xB4BAC4), 51), Rounded(1.6f, 4));
    for (int i = 0; i < 8; ++i)
        cv.Part(Circle(cx + tip(i).x, cy + tip(i).y, 1.5f), Glow(pal::kShotPink, 1), Dome(1.5f, 4.5f));
    cv.Part(shell,
            [=](float x, float y, float inside) {
                // A dark seam ring splits the red shell.
                Color c = inside > 3.4f && inside < 4.6f ? pal::kGunmetalDark : Hex(0xE2281E);
                return Metal(c, 52, 0.05f)(x, y, inside);
            },
            Dome(10, 7));
    cv.Part(Circle(cx, cy, 3.6f), Glow(pal::kShotHot, 2.6f), Flat(0.5f), Mode::Add);
    return cv.Resolve();
}

Art MineGlow() {
    // Added into the light buffer four times round the mine: a red halo.
    const int size = 16;
    Art art{Image(size, size), {}};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float r = std::hypot(float(x) + 0.5f - 8, float(y) + 0.5f - 8) / 8;
            float v = Clamp(1 - r, 0.0f, 1.0f);
            v = v * v * 0.55f;
            art.colour.at(x, y) = Pack({v, v * 0.25f, v * 0.15f, v});
        }
    return art;
}

Art Spy() {
    const int size = 48;
    const float cx = 24, cy = 24;
    Canvas cv(size, size);
    const std::vector<Vec> wing = {{6, 4}, {-12, 19}, {-19, 19}, {-15, 4}};
    cv.Part(Pair(wing, cx, cy), Metal(Shade(pal::kSpyHull, 0.8f), 61), Bevel(2.5f, 3));
    cv.Part(PairCircle({-16, 17.5f}, 1.5f, cx, cy), Glow(pal::kSpyLight, 1), Flat(3.5f), Mode::Set);
    // The grab claw at the nose.
    cv.Part(PairCapsule({13, 3.2f}, {20, 6.5f}, 1.4f, cx, cy), Metal(pal::kGunmetal, 62), Rounded(1.4f, 4));
    cv.Part(PairCapsule({20, 6.5f}, {23, 3}, 1.2f, cx, cy), Metal(pal::kGunmetal, 63), Rounded(1.2f, 4));
    const std::vector<Vec> body = {{19, 0}, {10, 3.6f}, {-8, 6}, {-17, 3.5f}, {-18, 0}};
    Sdf hull = Mirrored(body, cx, cy);
    cv.Part(hull, Metal(pal::kSpyHull, 64), Rounded(4, 6));
    cv.Paint(Rect(cx - 14, cy - 0.8f, cx + 6, cy + 0.8f), pal::kSpyLight);
    cv.Part(Ellipse(cx + 6, cy, 4, 2.2f), Glass(Hex(0xC060FF), cx + 6, cy, 2.2f), Dome(2.2f, 1.5f), Mode::Add);
    cv.Part(Rect(cx - 19.5f, cy - 2.5f, cx - 17, cy + 2.5f, 1), Glow(pal::kSpyLight, 1), Flat(2), Mode::Set);
    return cv.Resolve();
}

Art Boss() {
    const int size = 100;
    const float cx = 50, cy = 50;
    Canvas cv(size, size);
    // Side sponsons with their cannons.
    const std::vector<Vec> sponson = {{24, 20}, {4, 18}, {-22, 24}, {-40, 40}, {-30, 46}, {14, 40}};
    cv.Part(Pair(sponson, cx, cy), Metal(pal::kBossPlate, 71), Bevel(4, 7));
    cv.Part(PairCapsule({8, 31}, {40, 31}, 3.2f, cx, cy), Metal(pal::kGunmetalDark, 72), Rounded(3, 10));
    cv.Paint(PairCircle({40.5f, 31}, 1.6f, cx, cy), Hex(0x100C0A));
    cv.Part(PairCircle({-31, 41}, 3, cx, cy), Glow(pal::kBossCore, 2), Flat(3), Mode::Set);
    // Main cannon.
    cv.Part(Capsule({cx + 20, cy}, {cx + 48, cy}, 4.6f), Metal(pal::kGunmetal, 73), Rounded(4.5f, 13));
    cv.Part(Rect(cx + 30, cy - 6, cx + 35, cy + 6, 1), Metal(pal::kBossPlate, 74), Rounded(2, 13.5f));
    cv.Paint(Circle(cx + 48.3f, cy, 2.2f), Hex(0x100C0A));
    // Hull.
    const std::vector<Vec> body = {{38, 0}, {30, 11}, {10, 22}, {-22, 25}, {-42, 17}, {-46, 0}};
    Sdf hull = Mirrored(body, cx, cy);
    cv.Part(hull, Metal(pal::kBossArmour, 75), Bevel(7, 10));
    PanelLines(cv, hull, cx, cy, 10, 8, Shade(pal::kBossArmour, 0.5f));
    // Engines.
    for (float y : {-14.0f, 0.0f, 14.0f}) {
        cv.Part(Rect(cx - 49, cy + y - 4.5f, cx - 40, cy + y + 4.5f, 1.5f), Metal(pal::kGunmetalDark, 76),
                Bevel(2, 8));
        cv.Part(Rect(cx - 50, cy + y - 3, cx - 47, cy + y + 3, 1), Glow(pal::kBossCore, 1.2f), Flat(4),
                Mode::Set);
    }
    // Armour spine and the core.
    const std::vector<Vec> spine = {{26, 0}, {20, 8}, {-28, 10}, {-36, 0}};
    cv.Part(Mirrored(spine, cx, cy), Metal(pal::kBossPlate, 77), Bevel(3, 5), Mode::Add);
    for (float x : {-20.0f, 8.0f})
        cv.Part(Rect(cx + x - 0.6f, cy - 9, cx + x + 0.6f, cy + 9), Hex(0x24262C), Flat(1.5f), Mode::Carve);
    cv.Part(Circle(cx - 6, cy, 8.5f), Glow(pal::kBossCore, 6), Dome(8.5f, 4), Mode::Add);
    return cv.Resolve();
}

// ---------------------------------------------------------- asteroids --

int AsteroidRadius(int shape) {
    switch (shape) {
    case 1: return 70;
    case 4: return 50;
    case 5: return 18;
    default: return 36;
    }
}

Art Asteroid(int shape) {
    const float r = float(AsteroidRadius(shape));
    const int size = int(2 * r) + 4;
    const float c = float(size) / 2;
    const uint32_t seed = 800u + uint32_t(shape) * 17u;
    // A lumpy outline: the radius wanders with the angle.
    std::vector<Vec> outline;
    const int points = 48;
    for (int i = 0; i < points; ++i) {
        float a = float(i) * 2 * kPi / float(points);
        float n = Fbm(float(i) * 6.0f / float(points), 0.5f, 3, 6, seed);
        outline.push_back(Rotate({r * (0.78f + 0.3f * n), 0}, a));
    }
    Sdf rock = Polygon(Place(outline, c, c));
    Canvas cv(size, size);
    const float scale = r / 36;
    cv.Part(rock,
            [=](float x, float y, float inside) {
                float n = Fbm(x / (9 * scale), y / (9 * scale), 4, 0, seed + 1);
                float fine = Noise(x / 2.2f, y / 2.2f, 0, seed + 2);
                Color k = Mix(pal::kRockDark, pal::kRockLight, Clamp(n * 1.4f - 0.2f, 0.0f, 1.0f));
                k = Mix(k, pal::kRock, 0.35f);
                k = Shade(k, 0.88f + 0.24f * fine);
                return inside < 1.2f ? Shade(k, 0.7f) : k;
            },
            Rounded(r * 0.55f, r * 0.38f));
    // Bumps, then craters.
    cv.Field([=](float x, float y, Color &, float &h) {
        if (h > 0)
            h += 2.2f * scale * Fbm(x / (6 * scale), y / (6 * scale), 3, 0, seed + 3);
    });
    int craters = 3 + shape % 3 + int(r / 18);
    for (int i = 0; i < craters; ++i) {
        float a = Hash(i, 1, seed) * 2 * kPi, d = Hash(i, 2, seed) * r * 0.55f;
        float cr = (0.12f + 0.16f * Hash(i, 3, seed)) * r;
        Vec p = Rotate({d, 0}, a);
        float px = c + p.x, py = c + p.y;
        cv.Part(Intersect(Circle(px, py, cr), Grow(rock, -2)),
                [=](float, float, float inside) {
                    return Shade(pal::kRockDark, 0.8f + 0.3f * Clamp(inside / cr, 0.0f, 1.0f));
                },
                Dome(cr, cr * 0.45f), Mode::Carve);
        cv.Part(Intersect(Subtract(Circle(px, py, cr * 1.25f), Circle(px, py, cr)), Grow(rock, -1)), WithAlpha(pal::kRockLight, 0.5f),
                Rounded(cr * 0.25f, cr * 0.12f), Mode::Add);
    }
    return cv.Resolve();
}

}  // namespace art
