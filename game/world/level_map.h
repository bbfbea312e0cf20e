// The level's map tables: the tile kinds' traits, the edge masks, the merge
// of cells into drawing rectangles and solid blocks, the block table and the
// patch grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/sim/level_state.h"

namespace starvane {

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

// Appends a cleared block and returns its index; -1 when the table is full.
int16_t AppendBlock();

void AddPatch(int16_t x, int16_t y, int16_t image, int16_t normalImage, bool opaque, bool upper);
// Files a patch into its square; a patch whose square lies outside the grid
// is dropped (the loader refuses such records; this guards the rest).
void FilePatch(int32_t x, int32_t y, int16_t image, int16_t normalImage, bool opaque, bool upper);
// Files the patch list, then the inner-corner patches of the map.
void BuildPatchGrid();

}  // namespace starvane
