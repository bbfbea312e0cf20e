/*
 * Draws the three status bars from the ship's energy, shield and hull fractions. LoadHudBars has
 * to fill HudBars before DrawHud uses the picture numbers.
 */
#include "game/ui/hud.h"

#include "game/core/numbers.h"
#include "game/progression/ship.h"
#include "game/render/back_buffer.h"
#include "game/render/images.h"

namespace starvane {

int16_t HudBars[3] = {};

namespace {

// A bar of 300 pixels for a full fraction, standing on y = 400.
void DrawBar(int16_t image, int32_t x, float fraction) {
    // At 0.5 the bar is 150 high and starts at y = 250, so its foot stays on 400.
    const int32_t h = RoundInt32(300 * fraction);
    const int32_t y = RoundInt32(400 - 300 * fraction);
    // A fraction that rounds to no height, or a negative one, draws nothing.
    if (h <= 0) return;
    BackBuffer.TileDraw(ImageAt(image), x, y, 10, h, 0, 0, BlendMode::AlphaBlend);
}

}  // namespace

void LoadHudBars() {
    HudBars[0] = LoadImage("Misc/hbar.png");
    HudBars[1] = LoadImage("Misc/ebar.png");
    HudBars[2] = LoadImage("Misc/shbar.png");
}

void DrawHud() {
    DrawBar(HudBars[1], 700, EnergyFraction);
    DrawBar(HudBars[2], 740, ShieldFraction);
    DrawBar(HudBars[0], 760, HullFraction);
}

}  // namespace starvane
