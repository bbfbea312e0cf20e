/*
 * Defines the one World and empties its tables in place. Fields that name a last used entry go
 * back to -1, while cursors and the ship's indices go to 0.
 */
#include "game/sim/level_state.h"

#include <algorithm>

#include "game/render/images.h"

namespace starvane {

LevelState World;

void ResetLevelState() {
    LevelState &w = World;
    for (auto &a : w.Actors) a.reset();
    // 0 is a valid index, but body 0 is cleared below, so ShipBody gives a record that is not
    // InUse until a body is created there.
    w.PlayerSlot = w.PlayerBody = 0;
    std::fill(std::begin(w.Bodies), std::end(w.Bodies), Body{});
    std::fill(std::begin(w.Bullets), std::end(w.Bullets), Bullet{});
    w.BulletCursor = 0;
    std::fill(std::begin(w.Bombs), std::end(w.Bombs), Bomb{});
    std::fill(std::begin(w.Particles), std::end(w.Particles), Particle{});
    w.NextParticle = 0;
    w.Lights.ResetPoints();
    for (std::string &n : w.Targets.Names) n.clear();
    std::fill(std::begin(w.Targets.Slots), std::end(w.Targets.Slots), int16_t{0});
    w.Targets.Count = -1;
    std::fill(std::begin(w.Blocks), std::end(w.Blocks), Block{});
    w.LastBlock = -1;
    std::fill(std::begin(w.DrawRects), std::end(w.DrawRects), DrawRect{});
    w.LastDrawRect = -1;
    w.Map = LevelMap{};
    w.PatchList.clear();
    w.ChunkPatches.clear();
    // The grid width is the row stride into ChunkPatches, so the two are cleared together.
    w.PatchGridW = w.PatchGridH = 0;
    w.ScrollMode = false;
    // The last level's pictures go with the actors and decals that used them.
    DropLevelImages();
}

}  // namespace starvane
