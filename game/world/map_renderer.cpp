#include "game/world/map_renderer.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "game/core/frame_clock.h"
#include "game/core/parallel.h"
#include "game/core/numbers.h"
#include "game/core/screen.h"
#include "game/render/back_buffer.h"
#include "game/render/camera.h"
#include "game/render/images.h"
#include "game/render/lights.h"
#include "game/render/vexel_binding.h"
#include "game/world/level_map.h"

namespace starvane {

TileKind TileKinds[kTileKinds];
Sprite LowerChunks[9], UpperChunks[9];
Sprite OpaqueBlack;
int16_t Sky = -1, SkyParallax = -1;
int32_t ChunkOriginX = -1, ChunkOriginY = -1;
float LookAheadX = 0, LookAheadY = 0;
int64_t ChunkRebuilds = 0;

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr int32_t kTile = 50;

// Where a chunk layer has anything to blend: per band of rows, the columns
// from the first to past the last pixel with alpha. Transparent pixels leave
// an alpha blend's destination as it is, so the rest need not be drawn.
constexpr int32_t kBandRows = 16;
constexpr int32_t kBands = kSquare / kBandRows;
struct LayerBands {
    int16_t x0[kBands] = {}, x1[kBands] = {};
};
LayerBands LowerBands[9], UpperBands[9];

void FindBands(const Sprite &layer, LayerBands &bands) {
    for (int32_t b = 0; b < kBands; ++b) {
        int32_t x0 = kSquare, x1 = 0;
        for (int32_t y = b * kBandRows; y < (b + 1) * kBandRows; ++y) {
            const uint32_t *row = layer.PixelAddress(0, y);
            int32_t first = 0;
            while (first < x0 && (row[first] >> 24) == 0) ++first;
            if (first < x0) x0 = first;
            int32_t last = kSquare;
            while (last > x1 && (row[last - 1] >> 24) == 0) --last;
            if (last > x1) x1 = last;
        }
        bands.x0[b] = static_cast<int16_t>(x0);
        bands.x1[b] = static_cast<int16_t>(x1);
    }
}

// The screen rows [top, bottom) of a chunk layer placed at (x, y).
void DrawLayerRows(const Sprite &layer, const LayerBands &bands, int32_t x, int32_t y, int32_t top, int32_t bottom) {
    if (x >= kScreenW || x + kSquare <= 0 || y >= bottom || y + kSquare <= top) return;
    if (!UseFastPaths) {
        BackBuffer.DrawPart(layer, x, y, 0, top - y, kSquare, bottom - y, BlendMode::AlphaBlend);
        return;
    }
    for (int32_t b = 0; b < kBands; ++b) {
        if (bands.x0[b] >= bands.x1[b]) continue;
        const int32_t from = std::max(b * kBandRows, top - y), to = std::min((b + 1) * kBandRows, bottom - y);
        if (from < to) BackBuffer.DrawPart(layer, x, y, bands.x0[b], from, bands.x1[b], to, BlendMode::AlphaBlend);
    }
}

void DrawLayers(const Sprite (&layers)[9], const LayerBands (&bands)[9], int32_t cameraX, int32_t cameraY) {
    ForScreenRows([&](int32_t top, int32_t bottom) {
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row)
                DrawLayerRows(layers[col + 3 * row], bands[col + 3 * row], col * kSquare - ChunkOriginX + cameraX,
                              row * kSquare - ChunkOriginY + cameraY, top, bottom);
    });
}

// The sky with the parallax layer over it, as it stands for the current
// parallax offset: it changes only every twentieth pixel of camera travel.
Sprite SkyLayer;
int32_t SkyLayerX = INT32_MIN, SkyLayerY = INT32_MIN;

int16_t NewTile(BlendMode op) {
    const int16_t slot = AddImage();
    Images[size_t(slot)].Init(kTile, kTile, op);
    return slot;
}

// The buffers a chunk is built with, one set per thread that builds.
struct ChunkScratch {
    Sprite normals, light, lightWork;
};
std::vector<ChunkScratch> Scratch;

void RebuildChunk(int col, int row, ChunkScratch &scratch) {
    const int i = col + 3 * row;
    Sprite &lower = LowerChunks[i];
    Sprite &upper = UpperChunks[i];
    Sprite &normals = scratch.normals;
    normals.ClearBuffer(0);
    lower.ClearBuffer(0);
    upper.ClearBuffer(0);

    // The chunk's world origin.
    const int32_t ox = col * kSquare - ChunkOriginX, oy = row * kSquare - ChunkOriginY;
    for (int i = 0; i <= World.LastDrawRect && i < kMaxDrawRects; ++i) {
        const DrawRect &r = World.DrawRects[i];
        if (r.kind < 0 || r.kind >= kTileKinds || r.edgeMask < 0 || r.edgeMask > 15) continue;
        const TileKind &k = TileKinds[r.kind];
        lower.TileDraw(ImageAt(k.Tiles[r.edgeMask]), r.x1 - ox, r.y1 - oy, r.w, r.h, -r.x1, -r.y1, BlendMode::Default);
        normals.TileDraw(ImageAt(k.Normals[r.edgeMask]), r.x1 - ox, r.y1 - oy, r.w, r.h, -r.x1,
                              -r.y1, BlendMode::Paint);
    }

    const int32_t u = ox / kSquare, v = oy / kSquare;
    if (u >= 0 && v >= 0 && u < World.PatchGridW && v < World.PatchGridH) {
        for (const Patch &p : World.ChunkPatches[size_t(u) + size_t(World.PatchGridW) * size_t(v)]) {
            if (p.Upper) {
                upper.Draw(ImageAt(p.image), p.x, p.y, BlendMode::Paint);
            } else {
                lower.Draw(ImageAt(p.image), p.x, p.y, p.Opaque ? BlendMode::Paint : BlendMode::AlphaBlend);
                normals.Draw(ImageAt(p.normalImage), p.x, p.y, BlendMode::AlphaBlend);
            }
        }
    }

    // The light pass overwrites both of its buffers before it reads them.
    LightChunk(World.Lights, normals, scratch.light, scratch.lightWork, static_cast<float>(-ox),
               static_cast<float>(-oy));
    normals.Draw(OpaqueBlack, 0, 0, BlendMode::Add);
    // Both layers take the light made from the lower layer's normals.
    lower.Draw(normals, 0, 0, BlendMode::Multiply);
    upper.Draw(normals, 0, 0, BlendMode::Multiply);
    FindBands(lower, LowerBands[i]);
    FindBands(upper, UpperBands[i]);
}

// Builds the stale chunks, spread over the pass threads.
void RebuildChunks(const bool (&stale)[9]) {
    int list[9], n = 0;
    for (int i = 0; i < 9; ++i)
        if (stale[i]) list[n++] = i;
    if (Scratch.size() < size_t(PassThreads())) {
        Scratch.resize(size_t(PassThreads()));
        for (ChunkScratch &s : Scratch)
            for (Sprite *b : {&s.normals, &s.light, &s.lightWork}) b->Init(kSquare, kSquare, BlendMode::Default);
    }
    static const bool bound = (vexel::BindAll(), true);
    (void)bound;
    ParallelParts(n, [&](int part, int32_t begin, int32_t end) {
        for (int32_t k = begin; k < end; ++k) RebuildChunk(list[k] % 3, list[k] / 3, Scratch[size_t(part)]);
    });
    ChunkRebuilds += n;
}

}  // namespace

void InitLevelGraphics() {
    OpaqueBlack.Init(kSquare, kSquare, BlendMode::Default);
    OpaqueBlack.ClearBuffer(kOpaqueBlack);
    Scratch.clear();
    for (int i = 0; i < 9; ++i) {
        LowerChunks[i].Init(kSquare, kSquare, BlendMode::Default);
        UpperChunks[i].Init(kSquare, kSquare, BlendMode::Default);
    }
    SkyLayer.Init(kScreenW, kScreenH, BlendMode::Default);
    SkyLayerX = SkyLayerY = INT32_MIN;
    InvalidateChunks();
    Sky = LoadImage("sky.png");
    SkyParallax = LoadImage("sky2.png");
    for (int k = 0; k < kTileKinds; ++k) {
        TileKinds[k].Level = TileLevel(k);
        TileKinds[k].Alpha = TileAlpha(k);
        TileKinds[k].Passable = TilePassable(k);
    }
    LoadTileSet("Tiles\\0", 0);
    LoadTileSet("Tiles\\1", 1);
    LoadTileSet("Tiles\\2", 2);
    LoadTileSet("Tiles\\3", 3);
    LoadTileSet("Tiles\\3", 4);  // kinds 3 and 4 differ only in height
}

void LoadTileSet(const std::string &name, int kind) {
    if (kind < 0 || kind >= kTileKinds) return;
    TileKind &k = TileKinds[kind];
    // A missing sheet stays empty and leaves its tiles transparent.
    Sprite tiles, normals, patches, patchNormals;
    tiles.LoadFromFile(name + ".png", 0, 0, 0);
    normals.LoadFromFile(name + "Norm.png", 0, 0, 0);
    patches.LoadFromFile(name + "Patch.png", 0, 0, 0);
    patchNormals.LoadFromFile(name + "PatchNorm.png", 0, 0, 0);
    for (int m = 0; m < 16; ++m) {
        k.Tiles[m] = NewTile(k.Alpha ? BlendMode::AlphaBlend : BlendMode::Paint);
        k.Normals[m] = NewTile(BlendMode::Paint);
        const int32_t sx = -kTile * (m % 4), sy = -kTile * (m / 4);
        Images[size_t(k.Tiles[m])].TileDraw(tiles, 0, 0, kTile, kTile, sx, sy, BlendMode::Default);
        Images[size_t(k.Normals[m])].TileDraw(normals, 0, 0, kTile, kTile, sx, sy, BlendMode::Default);
    }
    for (int p = 0; p < 4; ++p) {
        k.Patches[p] = NewTile(BlendMode::AlphaBlend);
        k.PatchNormals[p] = NewTile(BlendMode::Paint);
        const int32_t sx = -kTile * (p % 2), sy = -kTile * (p / 2);
        Images[size_t(k.Patches[p])].TileDraw(patches, 0, 0, kTile, kTile, sx, sy, BlendMode::Paint);
        Images[size_t(k.PatchNormals[p])].TileDraw(patchNormals, 0, 0, kTile, kTile, sx, sy, BlendMode::Paint);
    }
}

void InvalidateChunks() { ChunkOriginX = ChunkOriginY = -1; }

void DrawLevel() {
    const int32_t K = CameraX, L = CameraY;
    const int32_t gx = (K / kSquare) * kSquare, gy = (L / kSquare) * kSquare;  // truncating
    if (gx != ChunkOriginX || gy != ChunkOriginY) {
        // After a move of a chunk or two the chunks still in the 3 x 3 set
        // are moved into their new places instead of being built again.
        const bool valid = ChunkOriginX != -1 || ChunkOriginY != -1;
        const int32_t dcol = (ChunkOriginX - gx) / kSquare, drow = (ChunkOriginY - gy) / kSquare;
        ChunkOriginX = gx;
        ChunkOriginY = gy;
        // Each new place takes the old chunk that shows the same part of the
        // world, or a buffer nobody keeps, to be built over.
        Sprite lower[9], upper[9];
        LayerBands lowerBands[9], upperBands[9];
        bool stale[9], taken[9] = {};
        for (int i = 0; i < 9; ++i) {
            const int oldCol = i % 3 + dcol, oldRow = i / 3 + drow;
            stale[i] = !valid || !UseFastPaths || oldCol < 0 || oldCol > 2 || oldRow < 0 || oldRow > 2;
            if (stale[i]) continue;
            const int from = oldCol + 3 * oldRow;
            std::swap(lower[i], LowerChunks[from]);
            std::swap(upper[i], UpperChunks[from]);
            lowerBands[i] = LowerBands[from];
            upperBands[i] = UpperBands[from];
            taken[from] = true;
        }
        for (int i = 0, spare = 0; i < 9; ++i) {
            if (!stale[i]) continue;
            while (taken[spare]) ++spare;
            std::swap(lower[i], LowerChunks[spare]);
            std::swap(upper[i], UpperChunks[spare]);
            taken[spare] = true;
        }
        for (int i = 0; i < 9; ++i) {
            std::swap(LowerChunks[i], lower[i]);
            std::swap(UpperChunks[i], upper[i]);
            LowerBands[i] = lowerBands[i];
            UpperBands[i] = upperBands[i];
        }
        RebuildChunks(stale);
    }

    // The parallax layer moves at a twentieth of the camera's speed.
    const int32_t parallaxX = RoundInt16(K / 20.0), parallaxY = RoundInt16(L / 20.0);
    const Sprite &sky = ImageAt(Sky);
    // Only a sky that covers the screen paints every pixel, so that the
    // picture no longer depends on the frame before.
    if (UseFastPaths && sky.Width() >= kScreenW && sky.Height() >= kScreenH) {
        if (parallaxX != SkyLayerX || parallaxY != SkyLayerY) {
            SkyLayer.Draw(sky, 0, 0, BlendMode::Paint);
            SkyLayer.TileDraw(ImageAt(SkyParallax), 0, 0, kScreenW, kScreenH, parallaxX, parallaxY,
                              BlendMode::AlphaBlend);
            SkyLayerX = parallaxX;
            SkyLayerY = parallaxY;
        }
        ForScreenRows([](int32_t top, int32_t bottom) {
            BackBuffer.DrawPart(SkyLayer, 0, 0, 0, top, kScreenW, bottom, BlendMode::Paint);
        });
    } else {
        BackBuffer.Draw(sky, 0, 0, BlendMode::Paint);
        BackBuffer.TileDraw(ImageAt(SkyParallax), 0, 0, kScreenW, kScreenH, parallaxX, parallaxY,
                            BlendMode::AlphaBlend);
    }
    DrawLayers(LowerChunks, LowerBands, K, L);
}

void DrawUpperLayer() { DrawLayers(UpperChunks, UpperBands, CameraX, CameraY); }

void UpdateCamera() {
    if (World.ScrollMode) {
        // The scroll window is the screen.
        CameraX = static_cast<int16_t>(-World.ScrollX);
        CameraY = static_cast<int16_t>(-World.ScrollY);
        return;
    }
    if (!ValidBodyIndex(World.PlayerBody)) return;
    const Body &b = World.Bodies[World.PlayerBody];
    float speed = std::sqrt(b.VX * b.VX + b.VY * b.VY);
    if (speed == 0) speed = 0.1f;
    const float tx = b.VX / speed * 50, ty = b.VY / speed * 50;
    const double dt = FrameSeconds();
    // A first-order lag with a time constant of one second.
    LookAheadX = static_cast<float>(LookAheadX + (tx - LookAheadX) / 1.0 * dt);
    LookAheadY = static_cast<float>(LookAheadY + (ty - LookAheadY) / 1.0 * dt);
    const int32_t q = static_cast<int32_t>(RoundInt16(b.Radius)) / 2;
    CameraX = RoundInt16(400.0 - b.X - q - LookAheadX);
    CameraY = RoundInt16(300.0 - b.Y - q - LookAheadY);
}

}  // namespace starvane
