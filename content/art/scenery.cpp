// Scenery decals, placed by levels with their top-left corner on a map cell,
// and the pieces of the decorative gate frame. The frame lies on the upper
// layer, over the ships and the sliding gate: its middle is an open truss so
// the gate shows through.
#include "content/art/families.h"
#include "content/art/palette.h"

#include <cmath>

namespace art {

namespace {

constexpr float kPi = 3.14159265f;

Shader Painted(Color c, uint32_t seed) {
    return [=](float x, float y, float inside) {
        float n = Noise(x * 0.4f, y * 0.4f, 0, seed);
        Color k = Shade(c, 0.92f + 0.14f * n);
        return inside < 0.8f ? Shade(k, 0.75f) : k;
    };
}

void Rivet(Canvas &cv, float x, float y) {
    cv.Part(Circle(x, y, 1.3f), Hex(0xB4BAC4), Dome(1.3f, 0.9f), Mode::Add);
}

// The truss rails that run between the posts.
void Rails(Canvas &cv, float x0, float x1) {
    for (float y0 : {2.0f, 40.0f}) {
        cv.Part(Rect(x0, y0, x1, y0 + 8, 1), Painted(Hex(0x707A88), 91), Bevel(2, 4));
        cv.Part(Rect(x0, y0 + 3.3f, x1, y0 + 4.7f), Hex(0x3A404A), Flat(0.8f), Mode::Carve);
    }
}

// A post: a heavy column with a lamp on its top piece and a foot below.
Art Post(bool left, bool top) {
    Canvas cv(50, 50);
    const float x0 = left ? 6 : 14, x1 = left ? 36 : 44;
    if (top)
        Rails(cv, left ? 30 : -1, left ? 51 : 20);
    float y0 = top ? 2 : -1, y1 = top ? 51 : 44;
    cv.Part(Rect(x0, y0, x1, y1, top ? 4 : 0), Painted(Hex(0x7C8694), 92), Bevel(4, 9));
    if (top) {
        cv.Part(Circle((x0 + x1) / 2, 16, 5), [](float, float, float inside) {
            return Mix(pal::kLampWarm, Hex(0xFFFFFF), Clamp(inside / 4, 0.0f, 0.7f));
        }, Dome(5, 3), Mode::Add);
        Rivet(cv, x0 + 5, 34), Rivet(cv, x1 - 5, 34);
    } else {
        // Foot plate with hazard stripes.
        cv.Part(Rect(x0 - 4, 32, x1 + 4, 48, 2),
                [](float x, float y, float) {
                    return std::fmod(x + y + 400, 10.0f) < 5 ? pal::kHazardYellow : pal::kHazardBlack;
                },
                Bevel(2, 5));
        Rivet(cv, x0 + 5, 10), Rivet(cv, x1 - 5, 10);
    }
    return cv.Resolve();
}

}  // namespace

Art GateFrame(GatePiece piece) {
    switch (piece) {
    case GatePiece::Left: return Post(true, true);
    case GatePiece::LeftDown: return Post(true, false);
    case GatePiece::Right: return Post(false, true);
    case GatePiece::RightDown: return Post(false, false);
    case GatePiece::Mid: break;
    }
    Canvas cv(50, 50);
    // Cross bracing between the rails, joining the next piece edge to edge.
    for (float s : {-1.0f, 1.0f})
        cv.Part(Capsule({0, 25 - 15 * s}, {50, 25 + 15 * s}, 1.6f), Painted(Hex(0x5C6674), 93),
                Rounded(1.6f, 3));
    cv.Part(Capsule({25, 8}, {25, 42}, 1.6f), Painted(Hex(0x5C6674), 93), Rounded(1.6f, 3));
    Rails(cv, -1, 51);
    Rivet(cv, 25, 6), Rivet(cv, 25, 44);
    return cv.Resolve();
}

Art Scenery(Decal decal) {
    switch (decal) {
    case Decal::Plate: {
        Canvas cv(50, 50);
        cv.Part(Rect(2, 2, 48, 48, 3), Painted(Hex(0x7E8896), 101), Bevel(2.5f, 2.5f));
        cv.Part(Rect(9, 9, 41, 41, 2), Painted(Hex(0x727C8A), 102), Bevel(1, 0.8f), Mode::Carve);
        for (float x : {6.0f, 44.0f})
            for (float y : {6.0f, 44.0f})
                Rivet(cv, x, y);
        return cv.Resolve();
    }
    case Decal::Vent: {
        Canvas cv(50, 50);
        cv.Part(Rect(4, 6, 46, 44, 3), Painted(Hex(0x5A626E), 103), Bevel(2.5f, 3));
        for (int i = 0; i < 6; ++i) {
            float y = 12 + float(i) * 5.2f;
            cv.Part(Rect(9, y, 41, y + 2.6f, 1.2f), Hex(0x15181C), Bevel(1, 2.5f), Mode::Carve);
        }
        return cv.Resolve();
    }
    case Decal::Lamp: {
        // A floor light: a square fitting with a caged lens, so that it reads
        // as a fitting and not as an eye.
        Canvas cv(50, 50);
        cv.Part(Rect(14, 14, 36, 36, 3), Painted(Hex(0x4E5560), 104), Bevel(2.5f, 3));
        cv.Part(Circle(25, 25, 6.5f), [](float, float, float inside) {
            return Mix(pal::kLampWarm, Hex(0xFFFFFF), Clamp(inside / 5, 0.0f, 0.8f));
        }, Dome(6.5f, 3), Mode::Add);
        for (float d : {-3.0f, 0.0f, 3.0f})
            cv.Part(Capsule({25 + d, 18}, {25 + d, 32}, 0.6f), Hex(0x2E333A), Flat(4));
        for (float x : {17.5f, 32.5f})
            for (float y : {17.5f, 32.5f})
                Rivet(cv, x, y);
        return cv.Resolve();
    }
    case Decal::Hazard: {
        Canvas cv(50, 50);
        cv.Part(Rect(0, 0, 50, 50),
                [](float x, float y, float) {
                    float n = Noise(x * 0.5f, y * 0.5f, 0, 105);
                    Color c = std::fmod(x + y + 400, 14.0f) < 7 ? pal::kHazardYellow : pal::kHazardBlack;
                    return WithAlpha(Shade(c, 0.88f + 0.15f * n), 0.92f);
                },
                Flat(0.2f));
        return cv.Resolve();
    }
    case Decal::PipeH:
    case Decal::PipeV: {
        bool h = decal == Decal::PipeH;
        Canvas cv(50, 50);
        auto box = [h](float a0, float b0, float a1, float b1, float r) {
            return h ? Rect(a0, b0, a1, b1, r) : Rect(b0, a0, b1, a1, r);
        };
        cv.Part(box(-1, 17, 51, 33, 0), Painted(Hex(0x8A8478), 106), Rounded(8, 7));
        cv.Part(box(21, 14, 29, 36, 1.5f), Painted(Hex(0xA09A8C), 107), Rounded(4, 8.5f));
        cv.Paint(box(-1, 19.5f, 51, 21.5f, 0), WithAlpha(pal::kHazardYellow, 0.7f));
        return cv.Resolve();
    }
    case Decal::Antenna: {
        // A directional aerial on a lattice mast, seen from above: straight
        // bars on a square plate. Nothing round, nothing red, no light, so it
        // reads as a fitting and not as a drone.
        Canvas cv(50, 50);
        cv.Part(Rect(14, 14, 36, 36, 1.5f), Painted(Hex(0x6A727E), 108), Bevel(1.5f, 2));
        for (float x : {17.0f, 33.0f})
            for (float y : {17.0f, 33.0f})
                Rivet(cv, x, y);
        // The mast's lattice: a square frame braced corner to corner.
        const Color strut = Hex(0x98A0AC);
        for (Vec e : {Vec{19, 19}, Vec{31, 31}}) {
            cv.Part(Capsule({19, e.y}, {31, e.y}, 0.8f), strut, Rounded(0.8f, 3));
            cv.Part(Capsule({e.x, 19}, {e.x, 31}, 0.8f), strut, Rounded(0.8f, 3));
        }
        cv.Part(Capsule({19, 19}, {31, 31}, 0.7f), strut, Rounded(0.7f, 3));
        cv.Part(Capsule({31, 19}, {19, 31}, 0.7f), strut, Rounded(0.7f, 3));
        // Its shadow falls to the lower right, away from the level lights.
        auto aerial = [](float dx, float dy, float grow) {
            Sdf boom = Capsule({4 + dx, 25 + dy}, {46 + dx, 25 + dy}, 1.4f + grow);
            const float xs[] = {6, 14, 24, 33, 42}, half[] = {15, 12.5f, 11, 9.5f, 8};
            for (int i = 0; i < 5; ++i)
                boom = Union(boom, Capsule({xs[i] + dx, 25 - half[i] + dy}, {xs[i] + dx, 25 + half[i] + dy},
                                           1.05f + grow));
            return boom;
        };
        cv.Paint(aerial(2, 2, 0.3f), WithAlpha(Hex(0x0A0C10), 0.45f));
        // Dark rods, lit along their ridge: the deck under them is light.
        cv.Part(aerial(0, 0, 0), [](float x, float y, float inside) {
            return Painted(Mix(Hex(0x40464E), Hex(0x9AA2AC), Smoothstep(0.45f, 0.9f, inside)), 109)(x, y, inside);
        }, Rounded(1, 5));
        // The feed box on the driven element, and its cable down the mast.
        cv.Part(Rect(12, 22.5f, 16, 27.5f, 0.8f), Painted(Hex(0x4A5058), 110), Bevel(0.8f, 6));
        cv.Part(Capsule({14, 27.5f}, {25, 33}, 0.6f), Hex(0x22262C), Flat(4));
        return cv.Resolve();
    }
    case Decal::Pad: {
        Canvas cv(100, 100);
        cv.Part(Circle(50, 50, 47), Painted(Hex(0x5A606A), 109), Bevel(3, 3));
        cv.Part(Subtract(Circle(50, 50, 40), Circle(50, 50, 36.5f)),
                [](float x, float y, float) {
                    float a = std::atan2(y - 50, x - 50);
                    return std::fmod(a + 10 * kPi, kPi / 6) < kPi / 12 ? pal::kHazardYellow : pal::kHazardBlack;
                },
                Flat(0.3f), Mode::Add);
        // The H.
        for (float x : {36.0f, 58.0f})
            cv.Paint(Rect(x, 32, x + 6, 68), Hex(0xE8E8E0));
        cv.Paint(Rect(36, 47, 64, 53), Hex(0xE8E8E0));
        for (int i = 0; i < 8; ++i) {
            Vec p = Rotate({43.5f, 0}, float(i) * kPi / 4);
            cv.Part(Circle(50 + p.x, 50 + p.y, 1.8f), pal::kLampGreen, Dome(1.8f, 1.5f), Mode::Add);
        }
        return cv.Resolve();
    }
    case Decal::Grate: {
        Canvas cv(50, 50);
        cv.Part(Rect(3, 3, 47, 47, 2), Painted(Hex(0x6A707A), 110), Bevel(2, 2.5f));
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i) {
                float x = 8 + float(i) * 7.5f, y = 8 + float(j) * 7.5f;
                cv.Part(Rect(x, y, x + 4.5f, y + 4.5f, 0.8f), Hex(0x101214), Bevel(0.8f, 2), Mode::Carve);
            }
        return cv.Resolve();
    }
    case Decal::Arrow: {
        Canvas cv(50, 50);
        Sdf arrow = Polygon({{8, 19}, {28, 19}, {28, 10}, {44, 25}, {28, 40}, {28, 31}, {8, 31}});
        cv.Part(arrow, [](float x, float y, float) {
            float wear = Noise(x * 0.6f, y * 0.6f, 0, 111);
            return WithAlpha(pal::kHazardYellow, 0.55f + 0.35f * wear);
        }, Flat(0.2f));
        return cv.Resolve();
    }
    case Decal::Crater: {
        Canvas cv(50, 50);
        // Scorch and a blast dent: dark soot that fades out.
        cv.Paint(Circle(25, 25, 23), [](float x, float y, float inside) {
            float n = Fbm(x / 6, y / 6, 3, 0, 112);
            float a = Clamp(inside / 14, 0.0f, 1.0f) * (0.45f + 0.5f * n);
            return WithAlpha(Hex(0x141210), a);
        });
        cv.Raise(Circle(25, 25, 12), [](float inside) { return -2.5f * Clamp(inside / 12, 0.0f, 1.0f); },
                 Mode::Add);
        cv.Paint(Circle(25, 25, 5), WithAlpha(Hex(0x301C10), 0.8f));
        return cv.Resolve();
    }
    }
    return {};
}

}  // namespace art
