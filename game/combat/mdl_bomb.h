// Bombs: explosive bodies without an owner actor, drawn as a picture riding on
// their body. They explode on a wall, near a target of the other side, or
// vanish after five seconds.
#pragma once

#include <cstdint>

struct Bomb {
    bool Active = false;
    int16_t Body = 0;
    int64_t Expiry = 0;  // clock reading after which the bomb vanishes
    int16_t Image = 0;
    float OffsetX = 0, OffsetY = 0;  // minus half the picture: centred on the body
};

constexpr int kMaxBombs = 51;
extern Bomb Bombs[kMaxBombs];

// The new bomb's body index; -1 when the bomb table or the body table is
// full, and then nothing is dropped.
int16_t DropBomb(int16_t image, float x, float y, float radius, int16_t team);
void UpdateBombs();
void DrawBombs();
// Deactivates every record (level load).
void ResetBombs();
