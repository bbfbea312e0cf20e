// A level that passes the check, applied to the world and played for a few
// frames in the shipped game folder with its pictures, on the headless
// backend: what the check lets through must never crash the game.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "game/actors/player_ship.h"
#include "game/app/startup.h"
#include "game/app/state_machine.h"
#include "game/core/frame_clock.h"
#include "game/core/input.h"
#include "game/level/level_loader.h"
#include "game/progression/ship.h"
#include "game/render/images.h"
#include "game/render/vexel_binding.h"
#include "game/ui/game_state.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

using namespace starvane;

namespace {

constexpr int kFrames = 3;
int32_t startImages = -1;  // the table as start-up leaves it

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setenv("XDG_CONFIG_HOME", fuzz::ScratchDir().c_str(), 1);
    vexel::SetLibraryDir(STARVANE_FUZZ_VEXEL_DIR);
    if (chdir(STARVANE_FUZZ_GAME_DIR) != 0) {
        std::perror(STARVANE_FUZZ_GAME_DIR);
        std::abort();
    }
    headless::Reset();
    InitGame();
    startImages = ImageCount;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ParsedLevel level;
    LevelError error;
    if (!ParseLevel(std::string(reinterpret_cast<const char *>(data), size), level, error)) return 0;

    // Pictures a level names stay in the table; forget those of the inputs
    // before, whose actors ApplyLevel removes, so that the table stays small.
    if (ImageCount > startImages + 1000) {
        Images.resize(size_t(startImages + 1));
        ImageNames.resize(size_t(startImages + 1));
        ImageCount = startImages;
    }
    platform::SeedRandom(1);
    headless::SetClock(43200 * platform::kTicksPerSecond, 0);
    ResetInput();
    FrameDelta = platform::kTicksPerSecond / 100;
    ApplyLevel(std::move(level));
    FitShip();
    CreatePlayer();
    CurrentState = GameState::Playing;
    for (int i = 0; i < kFrames; ++i) DoFrame();
    headless::ClearSoundLog();
    return 0;
}
