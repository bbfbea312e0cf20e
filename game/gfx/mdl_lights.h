// Lights: the level's directional light, up to 51 point lights, and the
// screen-sized light buffer that every frame is multiplied by.
#pragma once

#include <cstdint>

#include "game/gfx/vexel_sprite.h"

constexpr int kMaxLights = 51;

struct LevelLightVector {
    int16_t x = 0, y = 0, z = 0;
};
extern LevelLightVector LevelLight;
extern float LightPositions[kMaxLights][2];
extern int16_t LightHeights[kMaxLights];
extern int16_t LastLight;  // -1 = none
extern Vexel_Sprite LightBuffer;

void InitLights();
// Empties the point-light list (start-up and every level load).
void ResetLights();
// A point light beyond the 51st is refused; returns false then.
bool AddLight(float x, float y, int16_t value, bool isLevelLight);
void LightChunk(Vexel_Sprite &normals, Vexel_Sprite &light, Vexel_Sprite &work, float offX,
                float offY);
bool DrawLitSprite(Vexel_Sprite &workA, Vexel_Sprite &workB, Vexel_Sprite &workC,
                   const Vexel_Sprite &colour, float x, float y, float cx, float cy, float angle);
void ApplyLightMap();
