// Lights: the level's directional light, up to 51 point lights, and the
// screen-sized light buffer that every frame is multiplied by.
#pragma once

#include <cstdint>
#include <functional>

#include "game/render/sprite.h"

namespace starvane {

constexpr int kMaxLights = 51;

struct LevelLightVector {
    int16_t x = 0, y = 0, z = 0;
};

// A level's lights. The directional light is set by a record and stays until
// another record sets it; the point lights go with each load.
struct LightTable {
    LevelLightVector level;
    float positions[kMaxLights][2] = {};
    int16_t heights[kMaxLights] = {};
    int16_t last = -1;  // highest used point light, -1 = none

    // Empties the point-light list.
    void ResetPoints() { last = -1; }
    // A point light beyond the 51st is refused; returns false then.
    bool Add(float x, float y, int16_t value, bool isLevelLight);
};

extern Sprite LightBuffer;

// Adds a glow picture into the light buffer with its top-left at (x, y).
// Everything that lights the frame goes through here or DrawLitSprite, so
// that the reset after the multiply covers just what was lit.
void AddGlow(const Sprite &glow, int32_t x, int32_t y);

// The light buffer and the white picture the lighting draws with.
void InitLights();
// Lights a 400 x 400 map chunk whose world origin is (-offX, -offY).
void LightChunk(const LightTable &lights, Sprite &normals, Sprite &light, Sprite &work, float offX,
                float offY);
// Lights an actor's normal map (in workA) at world (x, y) with centre (cx, cy)
// in its work squares, into LightBuffer. False when it is too far from the
// screen to be lit.
bool DrawLitSprite(const LightTable &lights, Sprite &workA, Sprite &workB, Sprite &workC,
                   const Sprite &colour, float x, float y, float cx, float cy, float angle);

// The work surfaces of an actor drawn lit and turned: two squares of the
// turned size and one of the picture's size.
struct LitWork {
    Sprite a, b, c;
    void Init(int32_t square, int32_t pictureW, int32_t pictureH, BlendMode pictureMode);
};
// One set of work surfaces for every actor drawn with the same sizes: they
// are overwritten before they are read, so nothing carries from one actor to
// the next. The reference stays valid for the program's life.
LitWork &SharedLitWork(int32_t square, int32_t pictureW, int32_t pictureH, BlendMode pictureMode);

// The lit, turned drawing of an actor centred on world (x, y) in squares of
// 2 * half: its light into LightBuffer, its colour picture onto the back
// buffer. An actor too far to be lit is not drawn when stopWhenUnlit.
void DrawLitRotated(const LightTable &lights, LitWork &work, const Sprite &colour,
                    const Sprite &normals, float x, float y, int32_t half, float angle,
                    bool stopWhenUnlit);

// The drawing's shortcuts: skipping what cannot reach the screen, reusing map
// chunks and the sky. Off, everything is drawn and built every time: the
// reference the shortcuts are checked against (starvane-headless --reference).
extern bool UseFastPaths;
// Whether a w x h rectangle at screen (x, y), give or take a pixel of
// rounding, can reach the 800 x 600 screen; always true with the shortcuts off.
bool MayReachScreen(double x, double y, double w, double h);

// Runs part(top, bottom) over bands of the screen's rows, split between the
// pass threads (core/parallel.h).
void ForScreenRows(const std::function<void(int32_t top, int32_t bottom)> &part);

// Multiplies the back buffer by the light buffer, then resets what this frame
// lit to half brightness for the next frame.
void ApplyLightMap();

}  // namespace starvane
