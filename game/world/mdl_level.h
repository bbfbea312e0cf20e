// The level: its file, the map tables, blocks, patches, the chunked map
// renderer and the camera.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/gfx/vexel_sprite.h"

struct Block {
    bool Active = false;
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, w = 0, h = 0;
    float Bounce1 = 0, Bounce2 = 0;  // collision uses Bounce2
    bool Crush = false;
};

struct DrawRect {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, w = 0, h = 0, kind = 0, edgeMask = 0;
};

constexpr int kMaxBlocks = 1001;
constexpr int kMaxDrawRects = 1001;
extern Block Blocks[kMaxBlocks];
extern int16_t LastBlock;  // -1 = none
extern DrawRect DrawRects[kMaxDrawRects];
extern int16_t LastDrawRect;
// Appends a cleared block and returns its index; -1 when the table is full.
int16_t AppendBlock();

// Camera offsets: screen = world + camera.
extern int16_t CameraX, CameraY;

// Draws the upper map layer over the lit picture (end of ApplyLightMap).
void DrawUpperLayer();

// ------------------------------------------------------------ map tables --

constexpr int kCell = 50;     // map cell, pixels
constexpr int kSquare = 400;  // chunk and patch square, pixels
constexpr int kTileKinds = 5;

// The map grid and the merge passes' scratch, cells indexed col + W * row.
struct LevelMap {
    int32_t W = 0, H = 0;
    std::vector<uint8_t> TileMap;   // kind digit 0-4
    std::vector<uint8_t> EdgeMask;  // 0-15: 8 up, 4 right, 2 down, 1 left not lower
    std::vector<uint8_t> Visited;
    size_t Index(int32_t col, int32_t row) const { return size_t(col) + size_t(W) * size_t(row); }
};
extern LevelMap Map;

// Height level and passability of each kind; these never change.
int16_t TileLevel(int kind);
bool TilePassable(int kind);
bool TileAlpha(int kind);  // tiles alpha-blended into the chunk instead of copied

uint8_t ComputeEdgeMask(const LevelMap &map, int32_t col, int32_t row);
enum class GrowMode { Draw, Solid };
// Greedy rectangle with top-left (col, row) over columns col..col+dw and rows
// row..row+dh. The caller has tested the start cell.
void GrowRect(const LevelMap &map, int32_t col, int32_t row, GrowMode mode, int32_t &dw,
              int32_t &dh);
// The two merge passes over a map whose TileMap and EdgeMask are filled; each
// clears Visited first. Rectangles come out in scan order; a pass stops once
// it has produced more than limit of them.
void MergeDrawRects(LevelMap &map, std::vector<DrawRect> &out, size_t limit = SIZE_MAX);
void MergeSolidRects(LevelMap &map, std::vector<Block> &out, size_t limit = SIZE_MAX);

// ---------------------------------------------------------------- patches --

struct Patch {
    int16_t x = 0, y = 0;  // top-left, world pixels (within the square in ChunkPatches)
    int16_t image = 0, normalImage = 0;
    bool Opaque = false;  // a plain copy instead of alpha blending
    bool Upper = false;   // upper map layer
};
extern std::vector<Patch> PatchList;
// One list per 400 x 400 square, indexed u + PatchGridW * v; W x H squares.
extern std::vector<std::vector<Patch>> ChunkPatches;
extern int32_t PatchGridW, PatchGridH;

void AddPatch(int16_t x, int16_t y, int16_t image, int16_t normalImage, bool opaque, bool upper);
// Files a patch into its square; a patch whose square lies outside the grid
// is dropped (the loader refuses such records; this guards the rest).
void FilePatch(int32_t x, int32_t y, int16_t image, int16_t normalImage, bool opaque, bool upper);
// Files PatchList, then the inner-corner patches of Map.
void BuildPatchGrid();

// Per-level values set by records. Only ScrollMode is reset by a load.
extern int16_t StartX, StartY;
extern bool ScrollMode;
extern int16_t ScrollX, ScrollY;
extern float ScrollSpeedX, ScrollSpeedY;
extern int16_t ExitX, ExitY, ExitW, ExitH;

// ----------------------------------------------------------------- loader --

// A refused level file: the line (1-based; 0 = the file as a whole) and the
// problem, in Russian.
struct LevelError {
    int32_t line = 0;
    std::string problem;
};

struct LevelRecord {
    int32_t line = 0;  // 1-based line in the file
    std::vector<std::string> fields;
    float x = 0, y = 0;
};

// Everything a level file describes, checked against the format and the
// table limits: applying it cannot fail.
struct ParsedLevel {
    std::vector<LevelRecord> records;
    LevelMap map;  // TileMap and EdgeMask filled
    std::vector<DrawRect> drawRects;
    std::vector<Block> mapBlocks;
};

// fileBytes: the file as read (single-byte ANSI text, lines split at CR LF).
bool ParseLevel(const std::string &fileBytes, ParsedLevel &out, LevelError &error);
// The message shown to the player for a refused file.
std::string LevelErrorMessage(const std::string &path, const LevelError &error);
// Reads, checks and applies a level file. A file that cannot be read or fails
// the check changes nothing: false, with the message for the player.
bool LoadLevel(const std::string &path, std::string &error);
// The resets, the records through SpawnObject, the map tables, the patch grid
// and the frame clock's Prev.
void ApplyLevel(ParsedLevel &&level);

// ------------------------------------------------------ map drawing, camera --

struct TileKind {
    int16_t Tiles[16] = {}, Normals[16] = {};  // by edge mask
    int16_t Patches[4] = {}, PatchNormals[4] = {};
    int16_t Level = 0;
    bool Alpha = false;
    bool Passable = false;
};
extern TileKind TileKinds[kTileKinds];

extern Vexel_Sprite LowerChunks[9], UpperChunks[9];  // col + 3 * row
extern Vexel_Sprite ChunkNormals, ChunkLight, ChunkLightWork, OpaqueBlack;
extern int16_t Sky, SkyParallax;  // image slots
extern int32_t ChunkOriginX, ChunkOriginY;  // -1 = invalid
extern float LookAheadX, LookAheadY;
extern int64_t ChunkRebuilds;  // chunks built since start-up

void InitLevelGraphics();
void LoadTileSet(const std::string &name, int kind);
// Forces a full rebuild on the next DrawLevel.
void InvalidateChunks();
void DrawLevel();
void UpdateCamera();
