#include "game/render/lights.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <cstdint>

#include "game/core/numbers.h"
#include "game/core/parallel.h"
#include "game/core/screen.h"
#include "game/render/back_buffer.h"
#include "game/render/camera.h"
#include "game/render/images.h"
#include "game/render/vexel_binding.h"

namespace starvane {

Sprite LightBuffer;
bool UseFastPaths = true;

namespace {

// The part of the light buffer written since its last reset, as a screen
// rectangle; the rest holds the ambient value already.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
Rect g_lit;

void MarkLit(int32_t x, int32_t y, int32_t w, int32_t h) {
    // On the screen only; far-off positions must not overflow.
    const auto clamp = [](int64_t v, int32_t hi) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, hi)); };
    const int32_t left = clamp(x, kScreenW), right = clamp(int64_t{x} + w, kScreenW);
    const int32_t top = clamp(y, kScreenH), bottom = clamp(int64_t{y} + h, kScreenH);
    if (left >= right || top >= bottom) return;
    if (g_lit.left >= g_lit.right || g_lit.top >= g_lit.bottom) {
        g_lit = {left, top, right, bottom};
        return;
    }
    g_lit = {std::min(g_lit.left, left), std::min(g_lit.top, top), std::max(g_lit.right, right),
             std::max(g_lit.bottom, bottom)};
}

}  // namespace

namespace {

// Search state of NextLight, meaningful only within one DrawLitSprite call
// (on the frame's own thread). The reference point is kept negated.
int16_t LightRefX = 0, LightRefY = 0;
float LastLightDistance = 0;
float LightSearchLimit = 0;

constexpr uint32_t kAmbient = 0x80808080u;      // half brightness in all four bytes
constexpr uint32_t kAlphaBit32 = 0x20000000u;   // colour pixels that take light
constexpr uint32_t kAlphaByte = 0xFF000000u;    // canvas pixels the level light reached

// Light heights are scaled in 16 bits: the product wraps.
int16_t Mul16(int16_t v, int k) { return static_cast<int16_t>(v * k); }

// The next point light by increasing squared distance from the reference
// point, or -1. A light tied with one already returned is never returned,
// so two lights in one place light an actor once.
int16_t NextLight(const LightTable &lights) {
    float best = LightSearchLimit;
    int16_t result = -1;
    for (int i = 0; i <= lights.last; ++i) {
        const float dx = LightRefX + lights.positions[i][0];
        const float dy = LightRefY + lights.positions[i][1];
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

void InitLights() {
    LoadImage("Misc/white.png");
    LightBuffer = Sprite();
    LightBuffer.Init(kScreenW, kScreenH, BlendMode::Default);
    // A new buffer is black, not ambient: the first reset covers it all.
    g_lit = {0, 0, kScreenW, kScreenH};
}

bool LightTable::Add(float x, float y, int16_t value, bool isLevelLight) {
    if (isLevelLight) {
        level.x = RoundInt16(x);
        level.y = RoundInt16(y);
        level.z = value;
        return true;
    }
    if (last + 1 >= kMaxLights) return false;
    last = static_cast<int16_t>(last + 1);
    positions[last][0] = x;
    positions[last][1] = y;
    heights[last] = value;
    return true;
}

void LightChunk(const LightTable &lights, Sprite &normals, Sprite &light, Sprite &work, float offX,
                float offY) {
    const LevelLightVector &L = lights.level;
    light.DrawDPBM(normals, 0, 0, L.x, L.y, L.z, 0.5f, false);
    // Relative to the chunk's centre (200, 200); local, as chunks are lit on
    // several threads at once.
    const int16_t refX = RoundInt16(offX - 200), refY = RoundInt16(offY - 200);
    for (int i = 0; i <= lights.last; ++i) {
        const float dx = refX + lights.positions[i][0];
        const float dy = refY + lights.positions[i][1];
        if (!(double(dx) * dx + double(dy) * dy < 70000.0)) continue;
        const int32_t lx = RoundInt32(lights.positions[i][0] + offX);
        const int32_t ly = RoundInt32(lights.positions[i][1] + offY);
        work.DrawDPBM(normals, 0, 0, lx, ly, Mul16(lights.heights[i], 2), 1.0f, true);
        light.Draw(work, 0, 0, BlendMode::Add);
    }
    normals.Draw(light, 0, 0, BlendMode::Paint);
}

bool DrawLitSprite(const LightTable &lights, Sprite &workA, Sprite &workB, Sprite &workC,
                   const Sprite &colour, float x, float y, float cx, float cy, float angle) {
    const LevelLightVector &level = lights.level;
    const float h = x - cx + CameraX;
    const float g = y - cy + CameraY;
    if (double(g) * g + double(h) * h > 810000.0) return false;

    // The level light turned into the actor's own frame.
    const float sn = std::sin(angle), cs = std::cos(angle);
    const int16_t lx = RoundInt16(level.x * cs - level.y * sn);
    const int16_t ly = RoundInt16(level.y * cs + level.x * sn);

    LastLightDistance = -1.0f;
    LightSearchLimit = 40000.0f;
    LightRefX = RoundInt16(-x);
    LightRefY = RoundInt16(-y);
    const float sb = std::sin(-angle), cb = std::cos(-angle);

    workB.DrawDPBM(workA, 0, 0, lx, ly, level.z, 2.0f, false);
    for (int16_t i = NextLight(lights); i >= 0; i = NextLight(lights)) {
        const float dx = LightRefX + lights.positions[i][0];
        const float dy = LightRefY + lights.positions[i][1];
        const int16_t ux = RoundInt16(dy * sb + dx * cb);
        const int16_t uy = RoundInt16(-dx * sb + dy * cb);
        // The offset 25 is fixed whatever the picture's size.
        workC.DrawDPBM(workA, 0, 0, ux + 25, uy + 25, Mul16(lights.heights[i], 4), 2.0f, true);
        workB.Draw(workC, 0, 0, BlendMode::Add);
    }

    workC.ClearBuffer(0);
    workC.MaskDraw(workB, colour, 0, 0, 0, 0, kAlphaBit32, false, BlendMode::Paint);
    workB.ClearBuffer(0);
    workB.DrawRotate(workC, RoundInt32(workC.Width() / 2.0), RoundInt32(workC.Height() / 2.0),
                     RoundInt32(cx), RoundInt32(cy), angle, false);

    // Pixels the level light left at alpha 0 keep what LightBuffer had.
    const int32_t px = RoundInt32(x - cx + CameraX);
    const int32_t py = RoundInt32(y - cy + CameraY);
    LightBuffer.MaskDraw(workB, workB, px, py, px, py, kAlphaByte, false, BlendMode::Paint);
    MarkLit(px, py, workB.Width(), workB.Height());
    return true;
}

void LitWork::Init(int32_t square, int32_t pictureW, int32_t pictureH, BlendMode pictureMode) {
    a.Init(square, square, BlendMode::AlphaBlend);
    b.Init(square, square, BlendMode::AlphaBlend);
    c.Init(pictureW, pictureH, pictureMode);
}

bool MayReachScreen(double x, double y, double w, double h) {
    if (!UseFastPaths) return true;
    constexpr double kSlack = 2;
    return x + w + kSlack > 0 && x - kSlack < kScreenW && y + h + kSlack > 0 && y - kSlack < kScreenH;
}

LitWork &SharedLitWork(int32_t square, int32_t pictureW, int32_t pictureH, BlendMode pictureMode) {
    struct Entry {
        int32_t square, w, h;
        BlendMode mode;
        LitWork work;
    };
    static std::deque<Entry> shared;  // a deque keeps entries in place as it grows
    for (Entry &e : shared)
        if (e.square == square && e.w == pictureW && e.h == pictureH && e.mode == pictureMode) return e.work;
    Entry &e = shared.emplace_back(Entry{square, pictureW, pictureH, pictureMode, {}});
    e.work.Init(square, pictureW, pictureH, pictureMode);
    return e.work;
}

void DrawLitRotated(const LightTable &lights, LitWork &work, const Sprite &colour,
                    const Sprite &normals, float x, float y, int32_t half, float angle,
                    bool stopWhenUnlit) {
    // Both the light and the picture land in the work square around (x, y);
    // the work squares are overwritten before they are read, so a skipped
    // draw leaves nothing behind for the next one.
    if (!MayReachScreen(double(CameraX) + x - half, double(CameraY) + y - half, work.a.Width(), work.a.Height()))
        return;
    const float h = static_cast<float>(half);
    work.a.Draw(normals, 0, 0, BlendMode::Paint);
    const bool lit = DrawLitSprite(lights, work.a, work.b, work.c, colour, x, y, h, h, angle);
    if (stopWhenUnlit && !lit) return;
    work.a.ClearBuffer(0);
    work.b.ClearBuffer(0);
    work.a.DrawRotate(colour, RoundInt32(colour.Width() / 2.0), RoundInt32(colour.Height() / 2.0), half,
                      half, angle, true);
    BackBuffer.Draw(work.a, RoundInt32(double(CameraX) + x - half), RoundInt32(double(CameraY) + y - half),
                    BlendMode::Default);
    work.a.ClearBuffer(0);
}

void AddGlow(const Sprite &glow, int32_t x, int32_t y) {
    LightBuffer.Draw(glow, x, y, BlendMode::Add);
    MarkLit(x, y, glow.Width(), glow.Height());
}

void ForScreenRows(const std::function<void(int32_t top, int32_t bottom)> &part) {
    // The workers must never be the ones to bind the library.
    static const bool bound = (vexel::BindAll(), true);
    (void)bound;
    ParallelRows(kScreenH, part);
}

void ApplyLightMap() {
    if (!UseFastPaths) {
        ForScreenRows([](int32_t top, int32_t bottom) {
            BackBuffer.DrawPart(LightBuffer, 0, 0, 0, top, kScreenW, bottom, BlendMode::Multiply);
        });
        LightBuffer.ClearBuffer(kAmbient);
        g_lit = Rect{};
        return;
    }
    // A few rows at a time, each reset right after it is used, while it is
    // still in the core's cache. Outside the lit rectangle the light is the
    // ambient 128 everywhere, and (p * 128) >> 8 is p halved, which needs
    // no light read: V_MUL_ADD's (p * 64) >> 7 + 2 * (128 - 128).
    static_assert(kAmbient == 0x80808080u);
    constexpr int32_t kStripRows = 16;
    const Rect lit = g_lit.left < g_lit.right && g_lit.top < g_lit.bottom ? g_lit : Rect{};
    const auto halve = [](int32_t left, int32_t right, int32_t top, int32_t bottom) {
        if (left >= right || top >= bottom) return;
        uint32_t *p = BackBuffer.PixelAddress(left, top);
        vexel::V_MUL_ADD(p, p, right - left, bottom - top, kScreenW, kScreenW, 0x40404040u, 0x80808080u);
    };
    ForScreenRows([&lit, &halve](int32_t top, int32_t bottom) {
        for (int32_t from = top; from < bottom; from += kStripRows) {
            const int32_t to = std::min(bottom, from + kStripRows);
            const int32_t litTop = std::clamp(lit.top, from, to), litBottom = std::clamp(lit.bottom, litTop, to);
            halve(0, kScreenW, from, litTop);
            if (litTop < litBottom) {
                halve(0, lit.left, litTop, litBottom);
                BackBuffer.DrawPart(LightBuffer, 0, 0, lit.left, litTop, lit.right, litBottom, BlendMode::Multiply);
                halve(lit.right, kScreenW, litTop, litBottom);
                LightBuffer.ClearRect(lit.left, lit.right, litTop, litBottom, kAmbient);
            }
            halve(0, kScreenW, litBottom, to);
        }
    });
    g_lit = Rect{};
}

}  // namespace starvane
