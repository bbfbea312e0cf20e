// The HUD: the energy, shield and hull bars at the right of the screen.
#pragma once

#include <cstdint>

namespace starvane {

extern int16_t HudBars[3];  // hull, energy, shield

void LoadHudBars();
void DrawHud();

}  // namespace starvane
