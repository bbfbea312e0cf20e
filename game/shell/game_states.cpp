#include "game/shell/game_states.h"

#include "game/gfx/vexel_bind.h"
#include "game/shell/frm_main.h"
#include "game/shell/mdl_game.h"
#include "platform/platform.h"

int32_t GameState = 0;
int64_t DeathTime = 0;

namespace {

void RunWorld() {
    // DrawLevel into BackBuffer goes here (map).
    UpdateWorld();
    // UpdateCamera goes here (map).
}

void HoldWorld() {
    // DrawLevel into BackBuffer goes here (map).
    DrawFrozenWorld();
}

}  // namespace

void DoFrame() {
    switch (GameState) {
    case 10: RunWorld(); break;
    case 15:
        // A deadline has passed only when the clock is strictly later.
        if (platform::ClockTicks() <= DeathTime) RunWorld();
        else HoldWorld();
        break;
    case 11:
    case 19:
    case 20: HoldWorld(); break;
    case 21: RUN = 0; break;  // the back buffer is neither cleared nor drawn
    default: BackBuffer.ClearBuffer(vexel::ARGB_(128, 0, 0, 0)); break;
    }
    // Menus: ProcessMenu goes here (menu keys, transitions, the screen on top).
    BackBuffer.PaintToHDC();
}

void UpdateWorld() {
    // In this order, as their parts arrive: bullets (advance, draw), bombs
    // (advance, draw), particles (advance, draw), every actor slot from 0 up
    // to the highest taken once (Redraw, then Control; true empties the
    // slot), ApplyLightMap, DrawHud.
}

void DrawFrozenWorld() {
    // In this order, as their parts arrive: draw bullets, bombs, particles
    // (nothing advances); Redraw of every taken actor slot from 0 up;
    // ApplyLightMap; DrawHud.
}

void PlayerDestroyed() {
    GameState = 15;
    DeathTime = platform::ClockTicks() + 2 * platform::kTicksPerSecond;
}
// LevelComplete comes with the equipment (it adds LevelCredits to Money).
