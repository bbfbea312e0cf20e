// Drawing primitives of the art tool: shapes as signed distance functions,
// drawn at several samples per pixel into a canvas that keeps colour and
// height per sample. Resolving the canvas gives the anti-aliased colour
// picture and the normal map of the very same height field.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace art {

// Straight alpha, channels 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 0;
};

constexpr Color Hex(uint32_t rgb, float a = 1.0f) {
    return {float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f,
            float(rgb & 255) / 255.0f, a};
}
Color Mix(Color a, Color b, float t);
Color Shade(Color c, float k);  // scales the colour, keeps alpha
Color WithAlpha(Color c, float a);

// 0xAARRGGBB pixels, top row first.
struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    Image() = default;
    Image(int width, int height, uint32_t fill = 0)
        : w(width), h(height), px(size_t(width) * size_t(height), fill) {}
    uint32_t &at(int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
    uint32_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

// A colour picture and, for lit pictures, its normal map (empty otherwise).
struct Art {
    Image colour, normal;
};

uint32_t Pack(Color c);  // rounds half to even
Color Unpack(uint32_t argb);
// Copies src into dst with its top-left corner at (x, y); no blending.
void Blit(const Image &src, Image &dst, int x, int y);

// ------------------------------------------------------------- shapes --

struct Vec {
    float x = 0, y = 0;
};

struct Box {
    float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;
};

// Signed distance in pixels, negative inside. box bounds the inside, so
// drawing visits only the samples near it.
struct Sdf {
    std::function<float(float, float)> f;
    Box box;
    float operator()(float x, float y) const { return f(x, y); }
};

Sdf Circle(float cx, float cy, float r);
Sdf Ellipse(float cx, float cy, float rx, float ry);  // approximate distance
Sdf Rect(float x0, float y0, float x1, float y1, float round = 0);
Sdf Capsule(Vec a, Vec b, float r);
Sdf Polygon(std::vector<Vec> points);  // any simple polygon, either winding
Sdf Plane(float nx, float ny, float c);  // inside where nx*x + ny*y < c (unit normal)
Sdf Union(const Sdf &a, const Sdf &b);
Sdf Intersect(const Sdf &a, const Sdf &b);
Sdf Subtract(const Sdf &a, const Sdf &b);
Sdf Grow(const Sdf &a, float r);  // r > 0 grows, r < 0 shrinks

// A ship outline is drawn as its upper half, nose first; Mirror closes it
// across the centre line. Place moves local points to the picture centre.
std::vector<Vec> Mirror(const std::vector<Vec> &half);
std::vector<Vec> Place(const std::vector<Vec> &points, float cx, float cy, float scale = 1,
                       float angle = 0);
Vec Rotate(Vec v, float angle);

// ---------------------------------------------------- height profiles --

// Height as a function of the distance inside a shape's edge.
using Profile = std::function<float(float inside)>;
Profile Flat(float height);
Profile Bevel(float width, float height);        // straight chamfer, then flat
Profile Rounded(float width, float height);      // quarter-round edge, then flat
Profile Dome(float radius, float height);        // spherical cap over the whole shape

enum class Mode { Max, Add, Set, Carve };

// ------------------------------------------------------------- canvas --

using Shader = std::function<Color(float x, float y, float inside)>;

// How a canvas lays its drawing units on its pixels: `zoom` pixels a unit,
// turned by `angle` (radians, as Rotate) about the centre. The default is the
// game's own pictures, one pixel a unit, unturned; the icons draw a picture's
// shapes again larger and turned instead of scaling its pixels.
struct View {
    float zoom = 1;
    float angle = 0;
};

class Canvas {
public:
    // w x h drawing units; the picture is w * zoom x h * zoom pixels.
    Canvas(int w, int h, int samples = 4, View view = {});

    int width() const { return ow_; }
    int height() const { return oh_; }

    // Colour only, composited over what is there.
    void Paint(const Sdf &shape, Color c);
    void Paint(const Sdf &shape, const Shader &shader);
    // Height only.
    void Raise(const Sdf &shape, const Profile &profile, Mode mode = Mode::Max);
    // Both: the usual way to draw one part of a hull.
    void Part(const Sdf &shape, Color c, const Profile &profile, Mode mode = Mode::Max);
    void Part(const Sdf &shape, const Shader &shader, const Profile &profile,
              Mode mode = Mode::Max);

    // Full control of every sample, for procedural surfaces (tiles, sky).
    // Also called for a one-sample margin round the picture, so that the
    // normals at the border see the surface continue.
    void Field(const std::function<void(float x, float y, Color &colour, float &height)> &f);

    // bump scales the slopes; the normal map is flat where nothing is drawn.
    Art Resolve(float bump = 1.0f) const;
    Image ResolveColour() const;
    // For pictures the game draws unlit: the colour with the shading of its
    // own normals baked in, light from the upper left.
    Image ResolveBaked(float ambient = 0.55f, float diffuse = 0.6f) const;

private:
    template <class F>
    void Visit(const Box &box, F &&f);

    int w_, h_, ss_;
    View view_;
    int ow_, oh_, sw_, sh_;
    float density_;  // samples a drawing unit
    std::vector<Color> colour_;  // premultiplied
    std::vector<float> height_;
};

// -------------------------------------------------------------- noise --

float Hash(int x, int y, uint32_t seed);  // [0, 1)
// Smooth value noise in [0, 1) on a lattice of unit cells that repeats every
// `period` cells (no repetition when period <= 0).
float Noise(float x, float y, int period, uint32_t seed);
// Sum of octaves, each twice the frequency of the previous one, in [0, 1).
float Fbm(float x, float y, int octaves, int period, uint32_t seed);

// Lambert term of an encoded normal for a light from the upper left, 0..1.
float LambertUpperLeft(uint32_t normal);

float Clamp(float v, float lo, float hi);
float Smoothstep(float e0, float e1, float x);

}  // namespace art
