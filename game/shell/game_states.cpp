#include "game/shell/game_states.h"

#include <string>

#include "game/actors/cls_entity.h"
#include "game/actors/cls_player.h"
#include "game/combat/mdl_bomb.h"
#include "game/combat/mdl_bullets.h"
#include "game/effects/mdl_particle.h"
#include "game/gfx/mdl_lights.h"
#include "game/gfx/vexel_bind.h"
#include "game/shell/frm_main.h"
#include "game/shell/mdl_game.h"
#include "game/shell/settings.h"
#include "game/ui/mdl_items.h"
#include "game/ui/mdl_ui.h"
#include "game/world/mdl_level.h"
#include "platform/platform.h"

int32_t GameState = 0;
int64_t DeathTime = 0;

namespace {

void RunWorld() {
    DrawLevel();
    UpdateWorld();
    UpdateCamera();
}

void HoldWorld() {
    DrawLevel();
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
    ProcessMenu();
    BackBuffer.PaintToHDC();
}

void UpdateWorld() {
    UpdateBullets();
    DrawBullets();
    UpdateBombs();
    DrawBombs();
    UpdateParticles();
    DrawParticles();
    UpdateActors();
    ApplyLightMap();
    DrawHud();
}

void DrawFrozenWorld() {
    // Nothing advances.
    DrawBullets();
    DrawBombs();
    DrawParticles();
    RedrawActors();
    ApplyLightMap();
    DrawHud();
}

void PlayerDestroyed() {
    GameState = 15;
    DeathTime = platform::ClockTicks() + 2 * platform::kTicksPerSecond;
}

void LevelComplete() {
    const int16_t finished = Level;
    GameState = finished == 3 ? 20 : 19;  // the third level ends the demo
    Level = static_cast<int16_t>(finished + 1);
    // Money is 16-bit: a full purse stays full instead of wrapping negative.
    const int32_t sum = int32_t{Money} + LevelCredits;
    Money = static_cast<int16_t>(sum > INT16_MAX ? INT16_MAX : sum < INT16_MIN ? INT16_MIN : sum);
}

void StartMission() {
    GameState = 10;
    const std::string path = std::to_string(Level) + ".smf";
    std::string error;
    if (!LoadLevel(path, error)) {  // a refused file changes nothing
        platform::ShowMessage(error);
        GameState = 2;
        return;
    }
    FitShip();
    CreatePlayer();
}
