#include "game/world/map_renderer.h"

#include <cmath>

#include "game/core/frame_clock.h"
#include "game/core/numbers.h"
#include "game/core/screen.h"
#include "game/render/back_buffer.h"
#include "game/render/camera.h"
#include "game/render/images.h"
#include "game/render/lights.h"
#include "game/world/level_map.h"

namespace starvane {

TileKind TileKinds[kTileKinds];
Sprite LowerChunks[9], UpperChunks[9];
Sprite ChunkNormals, ChunkLight, ChunkLightWork, OpaqueBlack;
int16_t Sky = -1, SkyParallax = -1;
int32_t ChunkOriginX = -1, ChunkOriginY = -1;
float LookAheadX = 0, LookAheadY = 0;
int64_t ChunkRebuilds = 0;

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr int32_t kTile = 50;

int16_t NewTile(BlendMode op) {
    const int16_t slot = AddImage();
    Images[size_t(slot)].Init(kTile, kTile, op);
    return slot;
}

void RebuildChunk(int col, int row) {
    Sprite &lower = LowerChunks[col + 3 * row];
    Sprite &upper = UpperChunks[col + 3 * row];
    ChunkNormals.ClearBuffer(0);
    lower.ClearBuffer(0);
    upper.ClearBuffer(0);

    // The chunk's world origin.
    const int32_t ox = col * kSquare - ChunkOriginX, oy = row * kSquare - ChunkOriginY;
    for (int i = 0; i <= World.LastDrawRect && i < kMaxDrawRects; ++i) {
        const DrawRect &r = World.DrawRects[i];
        if (r.kind < 0 || r.kind >= kTileKinds || r.edgeMask < 0 || r.edgeMask > 15) continue;
        const TileKind &k = TileKinds[r.kind];
        lower.TileDraw(ImageAt(k.Tiles[r.edgeMask]), r.x1 - ox, r.y1 - oy, r.w, r.h, -r.x1, -r.y1, BlendMode::Default);
        ChunkNormals.TileDraw(ImageAt(k.Normals[r.edgeMask]), r.x1 - ox, r.y1 - oy, r.w, r.h, -r.x1,
                              -r.y1, BlendMode::Paint);
    }

    const int32_t u = ox / kSquare, v = oy / kSquare;
    if (u >= 0 && v >= 0 && u < World.PatchGridW && v < World.PatchGridH) {
        for (const Patch &p : World.ChunkPatches[size_t(u) + size_t(World.PatchGridW) * size_t(v)]) {
            if (p.Upper) {
                upper.Draw(ImageAt(p.image), p.x, p.y, BlendMode::Paint);
            } else {
                lower.Draw(ImageAt(p.image), p.x, p.y, p.Opaque ? BlendMode::Paint : BlendMode::AlphaBlend);
                ChunkNormals.Draw(ImageAt(p.normalImage), p.x, p.y, BlendMode::AlphaBlend);
            }
        }
    }

    ChunkLight.ClearBuffer(kOpaqueBlack);
    ChunkLightWork.ClearBuffer(kOpaqueBlack);
    LightChunk(World.Lights, ChunkNormals, ChunkLight, ChunkLightWork, static_cast<float>(-ox),
               static_cast<float>(-oy));
    ChunkNormals.Draw(OpaqueBlack, 0, 0, BlendMode::Add);
    // Both layers take the light made from the lower layer's normals.
    lower.Draw(ChunkNormals, 0, 0, BlendMode::Multiply);
    upper.Draw(ChunkNormals, 0, 0, BlendMode::Multiply);
    ++ChunkRebuilds;
}

}  // namespace

void InitLevelGraphics() {
    for (Sprite *s : {&ChunkLight, &ChunkLightWork, &ChunkNormals, &OpaqueBlack})
        s->Init(kSquare, kSquare, BlendMode::Default);
    OpaqueBlack.ClearBuffer(kOpaqueBlack);
    for (int i = 0; i < 9; ++i) {
        LowerChunks[i].Init(kSquare, kSquare, BlendMode::Default);
        UpperChunks[i].Init(kSquare, kSquare, BlendMode::Default);
    }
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
        const int32_t px = ChunkOriginX, py = ChunkOriginY;
        ChunkOriginX = gx;
        ChunkOriginY = gy;
        bool stale[9];
        for (bool &s : stale) s = true;
        if (gx == px && py - gy == -kSquare) {
            // One chunk up: the old rows 0 and 1 are the new rows 1 and 2.
            for (int col = 0; col < 3; ++col) {
                for (Sprite *layer : {LowerChunks, UpperChunks}) {
                    layer[col + 6].Draw(layer[col + 3], 0, 0, BlendMode::Paint);
                    layer[col + 3].Draw(layer[col], 0, 0, BlendMode::Paint);
                }
                stale[col + 3] = stale[col + 6] = false;
            }
        }
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row)
                if (stale[col + 3 * row]) RebuildChunk(col, row);
    }

    BackBuffer.Draw(ImageAt(Sky), 0, 0, BlendMode::Paint);
    // The parallax layer moves at a twentieth of the camera's speed.
    BackBuffer.TileDraw(ImageAt(SkyParallax), 0, 0, kScreenW, kScreenH, RoundInt16(K / 20.0), RoundInt16(L / 20.0),
                        BlendMode::AlphaBlend);
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            BackBuffer.Draw(LowerChunks[col + 3 * row], col * kSquare - ChunkOriginX + K,
                            row * kSquare - ChunkOriginY + L, BlendMode::AlphaBlend);
}

void DrawUpperLayer() {
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            BackBuffer.Draw(UpperChunks[col + 3 * row], col * kSquare - ChunkOriginX + CameraX,
                            row * kSquare - ChunkOriginY + CameraY, BlendMode::AlphaBlend);
}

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
