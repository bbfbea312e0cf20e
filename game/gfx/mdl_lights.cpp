#include "game/gfx/mdl_lights.h"

#include <cmath>
#include <cstdint>

#include "game/shell/mdl_game.h"
#include "game/shell/numbers.h"
#include "game/world/mdl_level.h"

LevelLightVector LevelLight;
float LightPositions[kMaxLights][2] = {};
int16_t LightHeights[kMaxLights] = {};
int16_t LastLight = -1;
Vexel_Sprite LightBuffer;

namespace {

// Search state of NextLight, meaningful only within one LightChunk or
// DrawLitSprite call. The reference point is kept negated.
int16_t LightRefX = 0, LightRefY = 0;
float LastLightDistance = 0;
float LightSearchLimit = 0;

constexpr uint32_t kAmbient = 0x80808080u;      // half brightness in all four bytes
constexpr uint32_t kAlphaBit32 = 0x20000000u;   // colour pixels that take light
constexpr uint32_t kAlphaByte = 0xFF000000u;    // canvas pixels the level light reached

// Nearest integer, halves to even; out-of-range values saturate.
// Light heights are scaled in 16 bits: the product wraps.
int16_t Mul16(int16_t v, int k) { return static_cast<int16_t>(v * k); }

// The next point light by increasing squared distance from the reference
// point, or -1. A light tied with one already returned is never returned,
// so two lights in one place light an actor once.
int16_t NextLight() {
    float best = LightSearchLimit;
    int16_t result = -1;
    for (int i = 0; i <= LastLight; ++i) {
        const float dx = LightRefX + LightPositions[i][0];
        const float dy = LightRefY + LightPositions[i][1];
        const float d = static_cast<float>(double(dx) * dx + double(dy) * dy);
        if (d > LastLightDistance && d < best) {
            best = d;
            result = static_cast<int16_t>(i);
        }
    }
    LastLightDistance = best;
    return result;
}

}  // namespace

void ResetLights() { LastLight = -1; }

void InitLights() {
    ResetLights();
    LoadImage("Misc/white.png");
    LightBuffer = Vexel_Sprite();
    LightBuffer.Init(800, 600, 0);
}

bool AddLight(float x, float y, int16_t value, bool isLevelLight) {
    if (isLevelLight) {
        LevelLight.x = RoundInt16(x);
        LevelLight.y = RoundInt16(y);
        LevelLight.z = value;
        return true;
    }
    if (LastLight + 1 >= kMaxLights) return false;
    LastLight = static_cast<int16_t>(LastLight + 1);
    LightPositions[LastLight][0] = x;
    LightPositions[LastLight][1] = y;
    LightHeights[LastLight] = value;
    return true;
}

void LightChunk(Vexel_Sprite &normals, Vexel_Sprite &light, Vexel_Sprite &work, float offX,
                float offY) {
    light.DrawDPBM(normals, 0, 0, LevelLight.x, LevelLight.y, LevelLight.z, 0.5f, false);
    LightRefX = RoundInt16(offX - 200);
    LightRefY = RoundInt16(offY - 200);
    for (int i = 0; i <= LastLight; ++i) {
        // Relative to the chunk's centre (200, 200).
        const float dx = LightRefX + LightPositions[i][0];
        const float dy = LightRefY + LightPositions[i][1];
        if (!(double(dx) * dx + double(dy) * dy < 70000.0)) continue;
        const int32_t lx = RoundInt32(LightPositions[i][0] + offX);
        const int32_t ly = RoundInt32(LightPositions[i][1] + offY);
        work.DrawDPBM(normals, 0, 0, lx, ly, Mul16(LightHeights[i], 2), 1.0f, true);
        light.Draw(work, 0, 0, 5);
    }
    normals.Draw(light, 0, 0, 1);
}

bool DrawLitSprite(Vexel_Sprite &workA, Vexel_Sprite &workB, Vexel_Sprite &workC,
                   const Vexel_Sprite &colour, float x, float y, float cx, float cy, float angle) {
    const float h = x - cx + CameraX;
    const float g = y - cy + CameraY;
    if (double(g) * g + double(h) * h > 810000.0) return false;

    // The level light turned into the actor's own frame.
    const float sn = std::sin(angle), cs = std::cos(angle);
    const int16_t lx = RoundInt16(LevelLight.x * cs - LevelLight.y * sn);
    const int16_t ly = RoundInt16(LevelLight.y * cs + LevelLight.x * sn);

    LastLightDistance = -1.0f;
    LightSearchLimit = 40000.0f;
    LightRefX = RoundInt16(-x);
    LightRefY = RoundInt16(-y);
    const float sb = std::sin(-angle), cb = std::cos(-angle);

    workB.DrawDPBM(workA, 0, 0, lx, ly, LevelLight.z, 2.0f, false);
    for (int16_t i = NextLight(); i >= 0; i = NextLight()) {
        const float dx = LightRefX + LightPositions[i][0];
        const float dy = LightRefY + LightPositions[i][1];
        const int16_t ux = RoundInt16(dy * sb + dx * cb);
        const int16_t uy = RoundInt16(-dx * sb + dy * cb);
        // The offset 25 is fixed whatever the picture's size.
        workC.DrawDPBM(workA, 0, 0, ux + 25, uy + 25, Mul16(LightHeights[i], 4), 2.0f, true);
        workB.Draw(workC, 0, 0, 5);
    }

    workC.ClearBuffer(0);
    workC.MaskDraw(workB, colour, 0, 0, 0, 0, kAlphaBit32, false, 1);
    workB.ClearBuffer(0);
    workB.DrawRotate(workC, RoundInt32(workC.Width() / 2.0), RoundInt32(workC.Height() / 2.0),
                     RoundInt32(cx), RoundInt32(cy), angle, false);

    // Pixels the level light left at alpha 0 keep what LightBuffer had.
    const int32_t px = RoundInt32(x - cx + CameraX);
    const int32_t py = RoundInt32(y - cy + CameraY);
    LightBuffer.MaskDraw(workB, workB, px, py, px, py, kAlphaByte, false, 1);
    return true;
}

void ApplyLightMap() {
    BackBuffer.Draw(LightBuffer, 0, 0, 6);
    LightBuffer.ClearBuffer(kAmbient);
    DrawUpperLayer();
}
