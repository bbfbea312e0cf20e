/*
 * Drives the game one frame at a time from CurrentState. DoFrame steps the world, redraws it
 * standing still or clears the screen, then resolves short-lived states, runs the menu, flushes
 * the sounds and presents. PlayerDestroyed and LevelComplete change the state and its data, and
 * the switch in DoFrame acts on that the next time it runs. StartMission is reached through
 * ResolvePassingStates, inside a frame.
 */
#include "game/app/state_machine.h"

#include <string>

#include "game/actors/player_ship.h"
#include "game/app/frame_loop.h"
#include "game/combat/bombs.h"
#include "game/combat/bullets.h"
#include "game/core/frame_clock.h"
#include "game/core/numbers.h"
#include "game/effects/particles.h"
#include "game/level/level_loader.h"
#include "game/progression/progress.h"
#include "game/progression/ship.h"
#include "game/render/back_buffer.h"
#include "game/render/lights.h"
#include "game/render/sound.h"
#include "game/render/vexel_binding.h"
#include "game/sim/actor_list.h"
#include "game/ui/game_state.h"
#include "game/ui/hud.h"
#include "game/ui/menus.h"
#include "game/world/map_renderer.h"
#include "platform/platform.h"

namespace starvane {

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
    const bool drawsWorld = CurrentState == GameState::Playing || CurrentState == GameState::Destroyed ||
                            CurrentState == GameState::Paused || CurrentState == GameState::MissionComplete ||
                            CurrentState == GameState::EndOfDemo;
    // True for the menu states, whose default branch clears the whole buffer; left to
    // LevelPaintsScreen for the world states; false for Exit, which paints nothing.
    BeginFrame(CurrentState != GameState::Exit && (!drawsWorld || LevelPaintsScreen()));
    switch (CurrentState) {
    case GameState::Playing: RunWorld(); break;
    case GameState::Destroyed:
        // A deadline has passed only when the clock is strictly later.
        if (platform::ClockTicks() <= DeathTime) RunWorld();
        else HoldWorld();
        break;
    case GameState::Paused:
    case GameState::MissionComplete:
    case GameState::EndOfDemo: HoldWorld(); break;
    case GameState::Exit: Running = false; break;  // the back buffer is neither cleared nor drawn
    default: BackBuffer.ClearBuffer(vexel::ARGB_(128, 0, 0, 0)); break;
    }
    // Comes before ProcessMenu, so the menu meets the state a passing one led to. A mission
    // started here is first drawn in the next frame.
    ResolvePassingStates();
    ProcessMenu();
    FlushSounds();
    BackBuffer.Present();
}

// DrawBullets adds glows, so it has to come before ApplyLightMap. The upper layer and the HUD are
// drawn after the light map and are not changed by it.
void UpdateWorld() {
    UpdateBullets();
    DrawBullets();
    UpdateBombs();
    DrawBombs();
    UpdateParticles();
    DrawParticles();
    UpdateActors();
    ApplyLightMap();
    DrawUpperLayer();
    DrawHud();
}

void DrawFrozenWorld() {
    // Nothing advances.
    DrawBullets();
    DrawBombs();
    DrawParticles();
    RedrawActors();
    ApplyLightMap();
    DrawUpperLayer();
    DrawHud();
}

void PlayerDestroyed() {
    CurrentState = GameState::Destroyed;
    PlaySound(Sound::Destroyed);
    // A ship lost at tick T leaves the world running up to and including T + 2 * kTicksPerSecond;
    // from the next tick on DoFrame holds it still.
    DeathTime = platform::ClockTicks() + 2 * platform::kTicksPerSecond;
}

void LevelComplete() {
    const int16_t finished = Level;
    // The third level ends the demo.
    CurrentState = finished == 3 ? GameState::EndOfDemo : GameState::MissionComplete;
    PlaySound(Sound::MissionComplete);
    Level = static_cast<int16_t>(finished + 1);
    // The sum stops at the 16-bit limit: 32000 + 1000 gives 32767.
    Money = AddSaturatedInt16(Money, LevelCredits);
    SaveProgress();
}

void ResolvePassingStates() {
    if (CurrentState == GameState::BackToShop) CurrentState = GameState::Shop;
    if (CurrentState == GameState::StartMission) StartMission();
}

void StartMission() {
    CurrentState = GameState::Playing;
    const std::string path = std::to_string(Level) + ".smf";
    std::string error;
    if (!LoadLevel(path, error)) {  // a refused file changes nothing
        platform::ShowMessage(error);
        CurrentState = GameState::Shop;
        return;
    }
    FitShip();
    CreatePlayer();
    // The map the first frames show is built here, out of their time and out
    // of the clock the simulation steps by.
    PrepareLevelStart();
    platform::LeaveTimeOutOfClock();
    // Both clock calls stay last, since any work placed after them would count towards the first
    // frame again.
    RestartFrameClock();
}

}  // namespace starvane
