// The level: its file, the map tables, blocks, patches, the chunked map
// renderer and the camera.
#pragma once

#include <cstdint>
#include <string>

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

// Camera offsets: screen = world + camera.
extern int16_t CameraX, CameraY;

// Draws the upper map layer over the lit picture (end of ApplyLightMap).
void DrawUpperLayer();
