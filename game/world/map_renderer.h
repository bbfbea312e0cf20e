// The map on screen: tile sets, the 3 x 3 chunk cache around the camera, the
// skies, the upper layer, and the camera that follows the ship.
#pragma once

#include <cstdint>
#include <string>

#include "game/render/sprite.h"
#include "game/sim/level_state.h"

namespace starvane {

struct TileKind {
    int16_t Tiles[16] = {}, Normals[16] = {};  // by edge mask
    int16_t Patches[4] = {}, PatchNormals[4] = {};
    int16_t Level = 0;
    bool Alpha = false;
    bool Passable = false;
};
extern TileKind TileKinds[kTileKinds];

extern Sprite OpaqueBlack;
extern int16_t Sky, SkyParallax;  // image slots
extern int32_t ChunkOriginX, ChunkOriginY;  // -1 = invalid
extern float LookAheadX, LookAheadY;
extern int64_t ChunkRebuilds;    // chunks built since start-up
extern int64_t ChunksBuiltLate;  // of them, built in the frame that first showed them
extern int64_t ChunkRowsBuilt;   // rows of chunks built, whole or a strip at a time
extern int64_t SkyRebuilds;      // sky layers built (or finished) in the frame that showed them

void InitLevelGraphics();
void LoadTileSet(const std::string &name, int kind);
// Forces a full rebuild on the next DrawLevel.
void InvalidateChunks();
// Once the level is loaded and the ship placed: builds the squares the first
// frames will show (the first drawn from the camera the last level left, the
// next from the camera on the ship) so that the load, not those frames, pays
// for them. Moves no camera.
void PrepareLevelStart();
// The skies and the lower map layer, under everything else.
void DrawLevel();
// Whether DrawLevel paints every pixel of the screen (a sky as large as it).
bool LevelPaintsScreen();
// The upper map layer, over the lit picture.
void DrawUpperLayer();
void UpdateCamera();
// A layer of the chunk in place i (col + 3 * row) of the set around the
// camera, built now if it has not been yet.
const Sprite &ShownChunk(int i, bool upper);

}  // namespace starvane
