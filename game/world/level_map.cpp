/*
 * Reduces the tile map to larger rectangles, for drawing and as solid blocks, and sorts patches
 * into grid squares. Both merges run MergePass, which grows each rectangle with GrowRect and marks
 * its tiles in the map's Visited array, so they must not run at once on one map. EdgeMask has to
 * be filled before the draw merge. BuildPatchGrid files the patches gathered by AddPatch, then
 * adds corner patches of its own.
 */
#include "game/world/level_map.h"

#include <algorithm>

#include "game/world/map_renderer.h"

namespace starvane {

namespace {

struct KindTraits {
    int16_t level;
    bool alpha, passable;
};
// Indexed by tile kind. Kinds 1 and 3 share level 2, so neither counts as lower than the other and
// no edge or corner arises between them.
constexpr KindTraits kKinds[kTileKinds] = {
    {0, true, true}, {2, true, false}, {1, false, true}, {2, false, false}, {3, false, false},
};

// Patch corners are 16-bit: no patch can lie in a square column or row beyond this.
constexpr int32_t kMaxSquares = INT16_MAX / kSquare + 1;

}  // namespace

int16_t TileLevel(int kind) { return kind >= 0 && kind < kTileKinds ? kKinds[kind].level : 0; }
bool TilePassable(int kind) { return kind >= 0 && kind < kTileKinds ? kKinds[kind].passable : true; }
bool TileAlpha(int kind) { return kind >= 0 && kind < kTileKinds ? kKinds[kind].alpha : false; }

int16_t AppendBlock() {
    // LastBlock is an index, not a count, so the last one handed out is kMaxBlocks - 1. A full
    // table is left unchanged.
    if (World.LastBlock + 1 >= kMaxBlocks) return -1;
    World.LastBlock = static_cast<int16_t>(World.LastBlock + 1);
    World.Blocks[World.LastBlock] = Block{};
    return World.LastBlock;
}

// ------------------------------------------------------------- map tables --

uint8_t ComputeEdgeMask(const LevelMap &map, int32_t col, int32_t row) {
    const int16_t here = TileLevel(map.TileMap[map.Index(col, row)]);
    const auto lower = [&](int32_t c, int32_t r) {
        if (c < 0 || r < 0 || c >= map.W || r >= map.H) return false;  // the map edge is never lower
        return TileLevel(map.TileMap[map.Index(c, r)]) < here;
    };
    // A set bit means the neighbour is not lower: 8 above, 4 right, 2 below, 1 left. A level 2
    // tile whose only lower neighbour is the one below gets 8 + 4 + 1 = 13.
    return static_cast<uint8_t>(8 * !lower(col, row - 1) + 4 * !lower(col + 1, row) +
                                2 * !lower(col, row + 1) + 1 * !lower(col - 1, row));
}

// Grows right and down in turn; dw and dh count the added columns and rows, so 0 and 0 is a single
// tile. A uniform 3 x 2 map grows by column, row, column to dw 2, dh 1. The start tile itself is
// not tested.
void GrowRect(const LevelMap &map, int32_t col, int32_t row, GrowMode mode, int32_t &dw,
              int32_t &dh) {
    const size_t start = map.Index(col, row);
    const auto acceptable = [&](int32_t c, int32_t r) {
        const size_t i = map.Index(c, r);
        if (map.Visited[i]) return false;
        if (mode == GrowMode::Solid) return !TilePassable(map.TileMap[i]);
        return map.TileMap[i] == map.TileMap[start] && map.EdgeMask[i] == map.EdgeMask[start];
    };
    dw = dh = 0;
    int direction = 0;  // 0: a column on the right, 1: a row below
    bool lock = false, ok = true;
    for (;;) {
        if (col + dw == map.W - 1 && row + dh == map.H - 1) break;
        // acceptable does no bounds check; forcing the other direction at an edge keeps the next
        // step inside the map.
        if (col + dw == map.W - 1) {
            direction = 1;
            lock = true;
        } else if (row + dh == map.H - 1) {
            direction = 0;
            lock = true;
        }
        if (direction == 0) {
            ++dw;
            for (int32_t r = row; r <= row + dh && ok; ++r) ok = acceptable(col + dw, r);
            if (!ok) --dw;
        } else {
            ++dh;
            for (int32_t c = col; c <= col + dw && ok; ++c) ok = acceptable(c, row + dh);
            if (!ok) --dh;
        }
        if (!lock) direction ^= 1;
        if (ok) continue;
        if (lock) break;
        // From now on only the other direction grows, until it fails too.
        lock = true;
        // The flip above has already chosen the other direction. Without this reset its scan loop
        // would not run and growth would end early.
        ok = true;
    }
}

namespace {

template <class Emit>
void MergePass(LevelMap &map, GrowMode mode, Emit emit) {
    std::fill(map.Visited.begin(), map.Visited.end(), uint8_t{0});
    for (int32_t col = 0; col < map.W; ++col) {
        for (int32_t row = 0; row < map.H; ++row) {
            const size_t i = map.Index(col, row);
            if (map.Visited[i]) continue;
            if (mode == GrowMode::Solid && TilePassable(map.TileMap[i])) continue;
            int32_t dw = 0, dh = 0;
            GrowRect(map, col, row, mode, dw, dh);
            for (int32_t c = col; c <= col + dw; ++c)
                for (int32_t r = row; r <= row + dh; ++r) map.Visited[map.Index(c, r)] = 1;
            if (!emit(col, row, dw, dh)) return;
        }
    }
}

// x2 and y2 are where the next tile starts: column 2 with dw 1 spans 2 * kCell to 4 * kCell. The
// results must fit 16 bits.
void RectExtent(int32_t col, int32_t row, int32_t dw, int32_t dh, int16_t &x1, int16_t &y1,
                int16_t &x2, int16_t &y2) {
    x1 = static_cast<int16_t>(kCell * col);
    y1 = static_cast<int16_t>(kCell * row);
    x2 = static_cast<int16_t>(kCell * (col + dw + 1));
    y2 = static_cast<int16_t>(kCell * (row + dh + 1));
}

}  // namespace

void MergeDrawRects(LevelMap &map, std::vector<DrawRect> &out, size_t limit) {
    out.clear();
    MergePass(map, GrowMode::Draw, [&](int32_t col, int32_t row, int32_t dw, int32_t dh) {
        DrawRect r;
        RectExtent(col, row, dw, dh, r.x1, r.y1, r.x2, r.y2);
        r.w = static_cast<int16_t>(r.x2 - r.x1);
        r.h = static_cast<int16_t>(r.y2 - r.y1);
        const size_t i = map.Index(col, row);
        // GrowRect joined only tiles of equal kind and mask, so the first tile speaks for the
        // whole rectangle.
        r.kind = map.TileMap[i];
        r.edgeMask = map.EdgeMask[i];
        out.push_back(r);
        // Stops at limit + 1 entries, so a caller can tell a map with too many rectangles from one
        // that just fits.
        return out.size() <= limit;
    });
}

void MergeSolidRects(LevelMap &map, std::vector<Block> &out, size_t limit) {
    out.clear();
    MergePass(map, GrowMode::Solid, [&](int32_t col, int32_t row, int32_t dw, int32_t dh) {
        Block b;
        b.Active = true;
        RectExtent(col, row, dw, dh, b.x1, b.y1, b.x2, b.y2);
        b.w = static_cast<int16_t>(b.x2 - b.x1);
        b.h = static_cast<int16_t>(b.y2 - b.y1);
        b.Bounce1 = b.Bounce2 = 0.5f;
        b.Crush = false;
        out.push_back(b);
        return out.size() <= limit;
    });
}

// ---------------------------------------------------------------- patches --

void AddPatch(int16_t x, int16_t y, int16_t image, int16_t normalImage, bool opaque, bool upper) {
    World.PatchList.push_back({x, y, image, normalImage, opaque, upper});
}

void FilePatch(int32_t x, int32_t y, int16_t image, int16_t normalImage, bool opaque, bool upper) {
    // Truncating division; the remainder keeps the sign of the dividend.
    const int32_t u = x / kSquare, v = y / kSquare;
    // With kSquare above 5, an x of -5 truncates to square 0 and keeps the offset -5, so a patch
    // slightly off the left or top edge stays. One a full square out is dropped.
    if (u < 0 || v < 0 || u >= World.PatchGridW || v >= World.PatchGridH) return;
    World.ChunkPatches[size_t(u) + size_t(World.PatchGridW) * size_t(v)].push_back(
        {static_cast<int16_t>(x % kSquare), static_cast<int16_t>(y % kSquare), image, normalImage,
         opaque, upper});
}

void BuildPatchGrid() {
    // The grid is W x H squares; squares beyond kMaxSquares can hold no patch.
    World.PatchGridW = std::min(World.Map.W, kMaxSquares);
    World.PatchGridH = std::min(World.Map.H, kMaxSquares);
    World.ChunkPatches.assign(size_t(World.PatchGridW) * size_t(World.PatchGridH), {});
    for (const Patch &p : World.PatchList) FilePatch(p.x, p.y, p.image, p.normalImage, p.Opaque, p.Upper);

    const auto at = [](int32_t c, int32_t r) { return World.Map.TileMap[World.Map.Index(c, r)]; };
    for (int32_t col = 0; col + 1 < World.Map.W; ++col) {
        for (int32_t row = 0; row + 1 < World.Map.H; ++row) {
            // Each 2 x 2 window is searched for three equal tiles and a lower fourth.
            // ComputeEdgeMask sees only side neighbours, so a drop on the diagonal alone is caught
            // here.
            const int tl = at(col, row), tr = at(col + 1, row);
            const int bl = at(col, row + 1), br = at(col + 1, row + 1);
            const auto corner = [&](int kind, int p, int32_t x, int32_t y) {
                const TileKind &k = TileKinds[kind];
                FilePatch(x, y, k.Patches[p], k.PatchNormals[p], false, false);
            };
            const int32_t x = kCell * col, y = kCell * row;
            // The patch goes on the tile diagonally opposite the lower one: three tiles of kind 3
            // with kind 2 at bottom right, level 1 against 2, put patch 0 on the top left tile. At
            // most one of the four tests can hold.
            if (tl == tr && tl == bl && br != tl && TileLevel(br) < TileLevel(tl)) corner(tl, 0, x, y);
            if (tl == tr && tl == br && bl != tl && TileLevel(bl) < TileLevel(tl)) corner(tl, 1, x + kCell, y);
            if (tl == bl && tl == br && tr != tl && TileLevel(tr) < TileLevel(tl)) corner(tl, 2, x, y + kCell);
            if (br == tr && br == bl && tl != br && TileLevel(tl) < TileLevel(br))
                corner(br, 3, x + kCell, y + kCell);
        }
    }
}

}  // namespace starvane
