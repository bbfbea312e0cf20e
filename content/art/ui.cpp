// HUD bars and the sliding gate. Both are drawn unlit with their own shading
// baked in. HUD tiles are 10 px wide and repeat downward from the top of the
// bar; the gate bar is 80 px high and repeats along the gate, its caps are
// 40 x 80. The gate is copied opaque, so it has no transparent pixels.
#include "content/art/families.h"
#include "content/art/palette.h"

#include <cmath>

namespace art {

Art HudBar(Bar bar) {
    const Color c = bar == Bar::Hull ? pal::kHull : bar == Bar::Energy ? pal::kEnergy : pal::kShield;
    // One segment of 5 px and a 1 px gap; rounded across like a glass tube.
    const int w = 10, h = 6;
    Art art{Image(w, h), {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float u = (float(x) + 0.5f) / float(w) * 2 - 1;
            float tube = std::sqrt(std::max(0.0f, 1 - u * u));
            Color k = Shade(c, 0.45f + 0.65f * tube);
            k = Mix(k, Hex(0xFFFFFF), std::exp(-std::pow((u + 0.35f) * 4, 2.0f)) * 0.45f);
            float a = 0.92f;
            if (x == 0 || x == w - 1)
                k = Shade(c, 0.3f), a = 1;
            if (y == h - 1)
                k = Shade(c, 0.2f), a = 0.55f;
            else if (y == 0)
                k = Mix(k, Hex(0xFFFFFF), 0.2f);
            art.colour.at(x, y) = Pack(WithAlpha(k, a));
        }
    return art;
}

namespace {

// Rails top and bottom, the door between.
void GateRails(Canvas &cv, float w) {
    for (float y0 : {0.0f, 66.0f}) {
        cv.Part(Rect(-2, y0, w + 2, y0 + 14), Hex(0x5A6270), Bevel(3, 5));
        cv.Part(Rect(-2, y0 + 5.5f, w + 2, y0 + 8.5f), Hex(0x363C46), Flat(1), Mode::Carve);
    }
}

}  // namespace

Art GateBar() {
    const int w = 40, h = 80;
    Canvas cv(w, h);
    cv.Part(Rect(-2, 0, w + 2, float(h)), Hex(0x20232A), Flat(0));
    // Door leaf: hazard stripes at 45 degrees, repeating every 20 px.
    cv.Part(Rect(-2, 13, w + 2, 67),
            [](float x, float y, float) {
                return std::fmod(x + y + 400, 20.0f) < 10 ? pal::kHazardYellow : pal::kHazardBlack;
            },
            Bevel(2, 3));
    cv.Part(Rect(-2, 38.5f, w + 2, 41.5f), Hex(0x4A4E56), Flat(1), Mode::Carve);
    GateRails(cv, float(w));
    // Rivets on the rails, two per tile.
    for (float x : {10.0f, 30.0f})
        for (float y : {3.0f, 11.0f, 69.0f, 77.0f})
            cv.Part(Circle(x, y, 1.2f), Hex(0xA8B0BC), Dome(1.2f, 1), Mode::Add);
    Image img = cv.ResolveBaked(0.5f, 0.7f);
    for (uint32_t &p : img.px)
        p |= 0xFF000000u;
    return {img, {}};
}

Art GateCap(bool leftAnchored) {
    // The moving end: a heavy block with a warning light. Left-anchored gates
    // move their right end, so that cap faces right.
    const int w = 40, h = 80;
    Canvas cv(w, h);
    cv.Part(Rect(-1, -1, float(w) + 1, float(h) + 1), Hex(0x20232A), Flat(0));
    GateRails(cv, float(w));
    float x0 = leftAnchored ? 4 : 8, x1 = leftAnchored ? 32 : 36;
    cv.Part(Rect(x0, 4, x1, 76, 3), Hex(0x6A7280), Bevel(4, 8));
    cv.Part(Rect(x0 + 6, 14, x1 - 6, 66, 2), Hex(0x4A505C), Bevel(2, 2), Mode::Carve);
    float lx = (x0 + x1) / 2;
    cv.Part(Circle(lx, 40, 5), [=](float, float, float inside) {
        return Mix(pal::kLampRed, Hex(0xFFE0D0), Clamp(inside / 4, 0.0f, 0.8f));
    }, Dome(5, 3), Mode::Add);
    // The striped edge that meets the next wall.
    float ex = leftAnchored ? 34 : 0;
    cv.Part(Rect(ex, 0, ex + 6, float(h)),
            [](float x, float y, float) {
                return std::fmod(y - x + 400, 12.0f) < 6 ? pal::kHazardYellow : pal::kHazardBlack;
            },
            Bevel(1.5f, 4));
    Image img = cv.ResolveBaked(0.5f, 0.7f);
    for (uint32_t &p : img.px)
        p |= 0xFF000000u;
    return {img, {}};
}

}  // namespace art
