#include "game/app/startup.h"

#include "game/app/state_machine.h"
#include "game/combat/bullets.h"
#include "game/effects/particles.h"
#include "game/progression/catalogue.h"
#include "game/progression/progress.h"
#include "game/render/back_buffer.h"
#include "game/render/images.h"
#include "game/render/lights.h"
#include "game/render/sound.h"
#include "game/sim/mission_events.h"
#include "game/ui/menus.h"
#include "game/ui/shop.h"
#include "game/world/map_renderer.h"

namespace starvane {

void InitGame() {
    InitBackBuffer();
    InitImages();
    InitLights();
    InitParticles();
    BuildCatalogue();
    InitLevelGraphics();
    InitBulletGraphics();
    BuildMenus();  // the main menu
    BuildShop();
    SetMissionEvents({LevelComplete, PlayerDestroyed});
    InitSound(Volume);
    // Everything from here on is a level's own and goes with the next level load.
    KeepLoadedImages();
}

}  // namespace starvane
