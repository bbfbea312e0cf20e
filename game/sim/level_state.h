// The level state: every table a level fills and the game steps, in one
// aggregate with one reset, so that a level load (and a test) starts from a
// known state. The procedures live with their modules (combat, effects,
// world); this is only the data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/render/lights.h"
#include "game/sim/actor.h"
#include "game/sim/bodies.h"

namespace starvane {

// ------------------------------------------------------------------ map --

constexpr int kCell = 50;     // map cell, pixels
constexpr int kSquare = 400;  // chunk and patch square, pixels
constexpr int kTileKinds = 5;
constexpr int kMaxBlocks = 1001;
constexpr int kMaxDrawRects = 1001;

// A solid rectangle bodies and bullets collide with.
struct Block {
    bool Active = false;
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, w = 0, h = 0;
    float Bounce1 = 0, Bounce2 = 0;  // collision uses Bounce2
    bool Crush = false;
};

// A rectangle of map cells of one kind and edge mask, drawn with one tile.
struct DrawRect {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, w = 0, h = 0, kind = 0, edgeMask = 0;
};

// The map grid and the merge passes' scratch, cells indexed col + W * row.
struct LevelMap {
    int32_t W = 0, H = 0;
    std::vector<uint8_t> TileMap;   // kind digit 0-4
    std::vector<uint8_t> EdgeMask;  // 0-15: 8 up, 4 right, 2 down, 1 left not lower
    std::vector<uint8_t> Visited;
    size_t Index(int32_t col, int32_t row) const { return size_t(col) + size_t(W) * size_t(row); }
};

// A picture laid into the map.
struct Patch {
    int16_t x = 0, y = 0;  // top-left, world pixels (within the square in ChunkPatches)
    int16_t image = 0, normalImage = 0;
    bool Opaque = false;  // a plain copy instead of alpha blending
    bool Upper = false;   // upper map layer
};

// ----------------------------------------------------------- projectiles --

constexpr int kMaxBullets = 301;
constexpr int kMaxBombs = 51;
constexpr int kParticleCount = 201;

struct Bullet {
    float X = 0, Y = 0;    // world pixels
    float VX = 0, VY = 0;  // pixels per second
    float Angle = 0;       // picture rotation when Rotate is set; trail direction
    starvane::Team Team = starvane::Team::None;  // the shooter's; never hits its own
    int16_t Trail = 0;     // 0 none, 1 smoke, 2 spark trail
    int16_t Image = 0;
    float Damage = 0;
    int64_t Expiry = 0;    // clock reading after which it is dropped
    bool Active = false;
    bool Rotate = false;   // drawn turned and centred; else top-left at the position
    int16_t Source = 0;    // the shooter's body, passed on to Damage
    float NextTrail = 0;   // seconds since midnight of the next trail particle
};

// An explosive body without an owner actor, drawn as a picture riding on it.
struct Bomb {
    bool Active = false;
    int16_t Body = 0;
    int64_t Expiry = 0;  // clock reading after which the bomb vanishes
    int16_t Image = 0;
    float OffsetX = 0, OffsetY = 0;  // minus half the picture: centred on the body
};

struct Particle {
    float x = 0, y = 0;     // world pixels
    float vx = 0, vy = 0;   // pixels per second
    int64_t endTime = 0;    // clock reading at which it dies
    int64_t lifetime = 0;   // clock ticks
    float brightness = 0;   // 0-255, recomputed by every update; 1 at birth
    bool alive = false;
    int16_t image = 0;      // Images index
    int16_t glowImage = 0;  // Images index drawn into LightBuffer; 0 = none
};

// -------------------------------------------------------------- targets --

constexpr int kMaxTargets = 501;

// Names actors register under; firing a name calls Use on each of them.
struct TargetTable {
    std::string Names[kMaxTargets];
    int16_t Slots[kMaxTargets] = {};
    int16_t Count = -1;  // index of the last used entry, -1 = empty
};

// ---------------------------------------------------------------- state --

struct LevelState {
    std::array<std::unique_ptr<Actor>, kMaxActors> Actors;
    int16_t PlayerSlot = 0;
    int16_t PlayerBody = 0;
    Body Bodies[kMaxBodies];

    Bullet Bullets[kMaxBullets];
    int16_t BulletCursor = 0;
    Bomb Bombs[kMaxBombs];
    Particle Particles[kParticleCount];
    int16_t NextParticle = 0;

    LightTable Lights;
    TargetTable Targets;

    Block Blocks[kMaxBlocks];
    int16_t LastBlock = -1;  // -1 = none
    DrawRect DrawRects[kMaxDrawRects];
    int16_t LastDrawRect = -1;
    LevelMap Map;
    std::vector<Patch> PatchList;
    // One list per 400 x 400 square, indexed u + PatchGridW * v.
    std::vector<std::vector<Patch>> ChunkPatches;
    int32_t PatchGridW = 0, PatchGridH = 0;

    // Set by the level's records; a level without such a record keeps what
    // the last one set (only ScrollMode goes off with every load).
    int16_t StartX = 0, StartY = 0;
    bool ScrollMode = false;
    int16_t ScrollX = 0, ScrollY = 0;
    float ScrollSpeedX = 0, ScrollSpeedY = 0;
    int16_t ExitX = 0, ExitY = 0, ExitW = 0, ExitH = 0;
};

extern LevelState World;

// Every table empty, the point lights gone and ScrollMode off: what a level
// load begins with. The actors are dropped without being called, and the
// pictures loaded since start-up with them (DropLevelImages).
void ResetLevelState();

}  // namespace starvane
