/*
 * Draws pictures from distance functions onto an oversampled canvas and turns the result into
 * pixels and normal maps. A shape gives the distance to its edge, negative inside, with a box that
 * bounds it; a profile turns depth inside the edge into height. Paint, Raise, Part and Field go
 * through Visit to reach the samples and blend into two shared buffers, colour with premultiplied
 * alpha and height, so later calls lie over earlier ones. ResolveColour, Resolve and ResolveBaked
 * read these without changing them. The noise functions depend on their arguments alone.
 */
#include "content/art/draw.h"

#include <algorithm>
#include <cmath>

namespace art {

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

float Smoothstep(float e0, float e1, float x) {
    float t = Clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

namespace {

uint32_t Byte(float v) { return uint32_t(std::nearbyint(Clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

uint32_t Pack(Color c) {
    return Byte(c.a) << 24 | Byte(c.r) << 16 | Byte(c.g) << 8 | Byte(c.b);
}

Color Unpack(uint32_t p) {
    return {float((p >> 16) & 255) / 255.0f, float((p >> 8) & 255) / 255.0f,
            float(p & 255) / 255.0f, float(p >> 24) / 255.0f};
}

// Copies pixels over the target, alpha included, without blending. Parts that fall outside dst are
// skipped, so x and y may be negative.
void Blit(const Image &src, Image &dst, int x, int y) {
    for (int j = 0; j < src.h; ++j)
        for (int i = 0; i < src.w; ++i)
            if (x + i >= 0 && x + i < dst.w && y + j >= 0 && y + j < dst.h)
                dst.at(x + i, y + j) = src.at(i, j);
}

// ------------------------------------------------------------- shapes --

namespace {

Box Merge(const Box &a, const Box &b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
            std::max(a.y1, b.y1)};
}

Box Overlap(const Box &a, const Box &b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
            std::min(a.y1, b.y1)};
}

Box Expand(const Box &a, float r) { return {a.x0 - r, a.y0 - r, a.x1 + r, a.y1 + r}; }

}  // namespace

Sdf Circle(float cx, float cy, float r) {
    return {[=](float x, float y) { return std::hypot(x - cx, y - cy) - r; },
            {cx - r, cy - r, cx + r, cy + r}};
}

Sdf Ellipse(float cx, float cy, float rx, float ry) {
    // Distance scaled by the gradient: exact on the axes, close elsewhere.
    return {[=](float x, float y) {
                float u = (x - cx) / rx, v = (y - cy) / ry;
                // k is 1 on the edge and g / k is the length of its gradient, so the result is (k
                // - 1) over that length. With rx = 4 and ry = 2, the point 6 right of the centre
                // has k = 1.5 and g = 0.375 and gives 2. At the centre g is 0, hence the fallback.
                float k = std::hypot(u, v);
                float g = std::hypot(u / rx, v / ry);
                return g > 1e-6f ? (k - 1) * k / g : -std::min(rx, ry);
            },
            {cx - rx, cy - ry, cx + rx, cy + ry}};
}

Sdf Rect(float x0, float y0, float x1, float y1, float round) {
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // The inner box is smaller by round, and the subtraction at the end brings the size back with
    // rounded corners. round should be at most half the shorter side.
    float hx = (x1 - x0) / 2 - round, hy = (y1 - y0) / 2 - round;
    return {[=](float x, float y) {
                float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
                float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
                // Outside, the first term is the distance; inside it is 0 and the second is minus
                // the distance to the nearest side, -3 at the centre of a 10 x 6 box.
                return outside + std::min(std::max(qx, qy), 0.0f) - round;
            },
            {x0, y0, x1, y1}};
}

Sdf Capsule(Vec a, Vec b, float r) {
    return {[=](float x, float y) {
                float px = x - a.x, py = y - a.y, dx = b.x - a.x, dy = b.y - a.y;
                float len2 = dx * dx + dy * dy;
                float t = len2 > 0 ? Clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
                return std::hypot(px - dx * t, py - dy * t) - r;
            },
            {std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r,
             std::max(a.y, b.y) + r}};
}

Sdf Polygon(std::vector<Vec> p) {
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Vec &v : p)
        box = {std::min(box.x0, v.x), std::min(box.y0, v.y), std::max(box.x1, v.x),
               std::max(box.y1, v.y)};
    return {[p = std::move(p)](float x, float y) {
                float best = 1e9f;
                bool inside = false;
                size_t n = p.size();
                // j trails i by one and starts at the last point, so the closing edge from last to
                // first is included.
                for (size_t i = 0, j = n - 1; i < n; j = i++) {
                    const Vec &a = p[j], &b = p[i];
                    float ex = b.x - a.x, ey = b.y - a.y, wx = x - a.x, wy = y - a.y;
                    float len2 = ex * ex + ey * ey;
                    float t = len2 > 0 ? Clamp((wx * ex + wy * ey) / len2, 0.0f, 1.0f) : 0.0f;
                    float dx = wx - ex * t, dy = wy - ey * t;
                    best = std::min(best, dx * dx + dy * dy);
                    // Counts the edges crossed by a ray to the right; an odd number means inside.
                    // The first condition is false for a horizontal edge, so ey isn't 0 in the
                    // division.
                    if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * ex / ey)
                        inside = !inside;
                }
                float d = std::sqrt(best);
                return inside ? -d : d;
            },
            box};
}

Sdf Plane(float nx, float ny, float c) {
    return {[=](float x, float y) { return nx * x + ny * y - c; }, Box{}};
}

Sdf Union(const Sdf &a, const Sdf &b) {
    return {[a, b](float x, float y) { return std::min(a(x, y), b(x, y)); },
            Merge(a.box, b.box)};
}

Sdf Intersect(const Sdf &a, const Sdf &b) {
    return {[a, b](float x, float y) { return std::max(a(x, y), b(x, y)); },
            Overlap(a.box, b.box)};
}

Sdf Subtract(const Sdf &a, const Sdf &b) {
    return {[a, b](float x, float y) { return std::max(a(x, y), -b(x, y)); }, a.box};
}

Sdf Grow(const Sdf &a, float r) {
    return {[a, r](float x, float y) { return a(x, y) - r; }, Expand(a.box, std::max(r, 0.0f))};
}

std::vector<Vec> Mirror(const std::vector<Vec> &half) {
    std::vector<Vec> out = half;
    // Goes backwards so that the outline runs on round the other side. Points on the axis aren't
    // doubled: (2, 0), (1, 1), (-1, 0) gains just (1, -1).
    for (size_t i = half.size(); i-- > 0;)
        if (half[i].y != 0)
            out.push_back({half[i].x, -half[i].y});
    return out;
}

Vec Rotate(Vec v, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

std::vector<Vec> Place(const std::vector<Vec> &points, float cx, float cy, float scale,
                       float angle) {
    std::vector<Vec> out;
    out.reserve(points.size());
    for (Vec v : points) {
        Vec r = Rotate({v.x * scale, v.y * scale}, angle);
        out.push_back({cx + r.x, cy + r.y});
    }
    return out;
}

// ---------------------------------------------------- height profiles --

Profile Flat(float height) {
    return [=](float) { return height; };
}

Profile Bevel(float width, float height) {
    return [=](float d) { return height * Clamp(d / width, 0.0f, 1.0f); };
}

Profile Rounded(float width, float height) {
    return [=](float d) {
        // A quarter ellipse that is steep at the edge and level from width inward. With width 2
        // and height 2, a depth of 1 gives t = 0.5 and a height of 1.73.
        float t = 1 - Clamp(d / width, 0.0f, 1.0f);
        return height * std::sqrt(std::max(0.0f, 1 - t * t));
    };
}

Profile Dome(float radius, float height) {
    return [=](float d) {
        float t = 1 - Clamp(d / radius, 0.0f, 1.0f);
        return height * std::sqrt(std::max(0.0f, 1 - t * t));
    };
}

// ------------------------------------------------------------- canvas --

// One extra sample on each side: the normals at the border need it.
constexpr int kMargin = 1;

// Three scales: drawing units (w_), output pixels (ow_) and samples (sw_, margin included). An
// 18-unit width with 4 samples and zoom 1 gives 18 pixels, 74 samples and a density of 4 samples a
// unit. The later members are computed from the earlier ones, so the class must declare them in
// this order.
Canvas::Canvas(int w, int h, int samples, View view)
    : w_(w), h_(h), ss_(samples), view_(view), ow_(int(std::lround(float(w) * view.zoom))),
      oh_(int(std::lround(float(h) * view.zoom))), sw_(ow_ * samples + 2 * kMargin),
      sh_(oh_ * samples + 2 * kMargin), density_(float(samples) * view.zoom),
      colour_(size_t(sw_) * size_t(sh_)), height_(size_t(sw_) * size_t(sh_), 0.0f) {}

// Calls f with a sample's position in drawing units and its index into colour_ and height_. The
// box just narrows the search; for shapes, f still tests the distance.
template <class F>
void Canvas::Visit(const Box &box, F &&f) {
    if (view_.angle != 0) {
        // Turned: every sample, each taken back to drawing units.
        const float c = std::cos(view_.angle), s = std::sin(view_.angle);
        const float cx = float(w_) / 2, cy = float(h_) / 2;
        for (int j = 0; j < sh_; ++j)
            for (int i = 0; i < sw_; ++i) {
                float dx = (float(i - kMargin) + 0.5f) / density_ - cx;
                float dy = (float(j - kMargin) + 0.5f) / density_ - cy;
                // Turns the offset by minus the angle. At 90 degrees, the sample one unit right of
                // the centre reads the drawing one unit above it, so the picture appears turned
                // clockwise.
                f(cx + dx * c + dy * s, cy - dx * s + dy * c, size_t(j) * size_t(sw_) + size_t(i));
            }
        return;
    }
    // Sample i sits at x = (i - margin + 0.5) / density; one unit of slack for
    // the anti-aliased rim.
    auto first = [&](float v) { return int(std::floor((v - 1) * density_)) + kMargin; };
    auto last = [&](float v) { return int(std::ceil((v + 1) * density_)) + kMargin; };
    // Limiting the box before the conversion to int keeps very large boxes from overflowing it.
    int i0 = std::max(0, first(std::max(box.x0, -2.0f)));
    int j0 = std::max(0, first(std::max(box.y0, -2.0f)));
    int i1 = std::min(sw_, last(std::min(box.x1, float(w_ + 2))));
    int j1 = std::min(sh_, last(std::min(box.y1, float(h_ + 2))));
    for (int j = j0; j < j1; ++j)
        for (int i = i0; i < i1; ++i) {
            float x = (float(i - kMargin) + 0.5f) / density_;
            float y = (float(j - kMargin) + 0.5f) / density_;
            f(x, y, size_t(j) * size_t(sw_) + size_t(i));
        }
}

namespace {

// src is plain colour, dst has its colour multiplied by its alpha. Opaque red at half cover on an
// empty sample leaves r = 0.5 and a = 0.5.
void Over(Color &dst, Color src, float cover) {
    float a = src.a * cover;
    dst.r = src.r * a + dst.r * (1 - a);
    dst.g = src.g * a + dst.g * (1 - a);
    dst.b = src.b * a + dst.b * (1 - a);
    dst.a = a + dst.a * (1 - a);
}

void Apply(float &h, float target, float cover, Mode mode) {
    switch (mode) {
    case Mode::Max: h += (std::max(h, target) - h) * cover; break;
    case Mode::Add: h += target * cover; break;
    case Mode::Set: h += (target - h) * cover; break;
    case Mode::Carve: h -= target * cover; break;
    }
}

}  // namespace

void Canvas::Paint(const Sdf &shape, Color c) {
    Paint(shape, [c](float, float, float) { return c; });
}

void Canvas::Paint(const Sdf &shape, const Shader &shader) {
    Visit(shape.box, [&](float x, float y, size_t k) {
        float d = shape(x, y);
        // The edge is softened over one sample: at density 4, cover falls from 1 to 0 between d =
        // -0.125 and d = 0.125, with 0.5 on the edge itself.
        float cover = Clamp(0.5f - d * density_, 0.0f, 1.0f);
        if (cover > 0)
            Over(colour_[k], shader(x, y, std::max(-d, 0.0f)), cover);
    });
}

void Canvas::Raise(const Sdf &shape, const Profile &profile, Mode mode) {
    Visit(shape.box, [&](float x, float y, size_t k) {
        float d = shape(x, y);
        float cover = Clamp(0.5f - d * density_, 0.0f, 1.0f);
        if (cover > 0)
            Apply(height_[k], profile(std::max(-d, 0.0f)), cover, mode);
    });
}

void Canvas::Part(const Sdf &shape, Color c, const Profile &profile, Mode mode) {
    Part(shape, [c](float, float, float) { return c; }, profile, mode);
}

void Canvas::Part(const Sdf &shape, const Shader &shader, const Profile &profile, Mode mode) {
    Visit(shape.box, [&](float x, float y, size_t k) {
        float d = shape(x, y);
        float cover = Clamp(0.5f - d * density_, 0.0f, 1.0f);
        if (cover <= 0)
            return;
        float inside = std::max(-d, 0.0f);
        Over(colour_[k], shader(x, y, inside), cover);
        Apply(height_[k], profile(inside), cover, mode);
    });
}

// f gets a blank colour, which is blended by its own alpha, and the present height, which it may
// replace. The height is stored even where the colour stays transparent.
void Canvas::Field(const std::function<void(float, float, Color &, float &)> &f) {
    Visit(Box{}, [&](float x, float y, size_t k) {
        Color c{};
        float h = height_[k];
        f(x, y, c, h);
        Over(colour_[k], c, 1.0f);
        height_[k] = h;
    });
}

Image Canvas::ResolveColour() const {
    Image out(ow_, oh_);
    float n = float(ss_ * ss_);
    for (int y = 0; y < oh_; ++y)
        for (int x = 0; x < ow_; ++x) {
            Color sum{};
            for (int j = 0; j < ss_; ++j)
                for (int i = 0; i < ss_; ++i) {
                    const Color &c =
                        colour_[size_t(y * ss_ + j + kMargin) * size_t(sw_) + size_t(x * ss_ + i + kMargin)];
                    sum.r += c.r, sum.g += c.g, sum.b += c.b, sum.a += c.a;
                }
            float a = sum.a / n;
            // Such an alpha would round to 0. Leaving here also avoids dividing by a sum of 0
            // below.
            if (a < 0.5f / 255.0f) {
                out.at(x, y) = 0;
                continue;
            }
            // Dividing by sum.a undoes the premultiplication. Two opaque red samples and two empty
            // ones give r = 2 / 2 = 1 and alpha 2 / 4 = 0.5, so edges don't darken.
            out.at(x, y) = Pack({sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, a});
        }
    return out;
}

Art Canvas::Resolve(float bump) const {
    Art art;
    art.colour = ResolveColour();
    art.normal = Image(ow_, oh_);
    float step = density_ / 2;  // central difference over two samples, in drawing units
    for (int y = 0; y < oh_; ++y)
        for (int x = 0; x < ow_; ++x) {
            float nx = 0, ny = 0, nz = 0;
            for (int j = 0; j < ss_; ++j)
                for (int i = 0; i < ss_; ++i) {
                    size_t si = size_t(x * ss_ + i + kMargin), sj = size_t(y * ss_ + j + kMargin);
                    size_t k = sj * size_t(sw_) + si;
                    float gx = (height_[k + 1] - height_[k - 1]) * step * bump;
                    float gy = (height_[k + size_t(sw_)] - height_[k - size_t(sw_)]) * step * bump;
                    // Keep every normal at least ~12 degrees above the surface.
                    float g = std::hypot(gx, gy);
                    if (g > 4.5f)
                        gx *= 4.5f / g, gy *= 4.5f / g;
                    float len = std::sqrt(gx * gx + gy * gy + 1);
                    // Weight by coverage, so a rim sample does not tilt its pixel
                    // more than it covers it; a little weight for empty samples
                    // keeps empty pixels flat.
                    float wgt = colour_[k].a + 1e-3f;
                    // A normal leans away from rising ground, hence the minus signs. nz gains a
                    // positive amount from each sample, so the length below can't be 0.
                    nx += -gx / len * wgt, ny += -gy / len * wgt, nz += 1 / len * wgt;
                }
            uint32_t alpha = art.colour.at(x, y) >> 24;
            if (alpha == 0) {
                art.normal.at(x, y) = 0x008080FFu;
                continue;
            }
            float len = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= len, ny /= len, nz /= len;
            auto enc = [](float v) {
                // Maps -1, 0 and 1 to 1, 128 and 255; 0 isn't produced.
                return uint32_t(Clamp(std::nearbyint(v * 127.0f) + 128.0f, 1.0f, 255.0f));
            };
            art.normal.at(x, y) = alpha << 24 | enc(nx) << 16 | enc(ny) << 8 | enc(nz);
        }
    return art;
}

float LambertUpperLeft(uint32_t n) {
    float x = float(int((n >> 16) & 255) - 128), y = float(int((n >> 8) & 255) - 128);
    float z = float(int(n & 255) - 128);
    // Unit vector toward the light, up and to the left since y points down. A flat normal gets
    // 0.7071.
    const float lx = -0.5f, ly = -0.5f, lz = 0.7071f;
    float len = std::sqrt(x * x + y * y + z * z);
    return len > 0 ? Clamp((x * lx + y * ly + z * lz) / len, 0.0f, 1.0f) : 0.0f;
}

Image Canvas::ResolveBaked(float ambient, float diffuse) const {
    Art art = Resolve();
    for (size_t i = 0; i < art.colour.px.size(); ++i) {
        Color c = Unpack(art.colour.px[i]);
        // With ambient 0.6 and diffuse 0.55 a flat surface gets 0.6 + 0.55 * 0.7071 = 0.989 of its
        // colour. Shade leaves alpha alone.
        float k = ambient + diffuse * LambertUpperLeft(art.normal.px[i]);
        art.colour.px[i] = Pack(Shade(c, k));
    }
    return art.colour;
}

// -------------------------------------------------------------- noise --

float Hash(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // 24 bits fit a float exactly, so the result is at least 0 and below 1.
    return float(h >> 8) / 16777216.0f;
}

float Noise(float x, float y, int period, uint32_t seed) {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = int(fx), iy = int(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    // The second modulo is for negative cells: with period 8, -1 becomes 7. Wrapping makes the
    // noise repeat after period cells; 0 turns it off.
    auto wrap = [period](int v) { return period > 0 ? ((v % period) + period) % period : v; };
    int x0 = wrap(ix), x1 = wrap(ix + 1), y0 = wrap(iy), y1 = wrap(iy + 1);
    float a = Hash(x0, y0, seed), b = Hash(x1, y0, seed);
    float c = Hash(x0, y1, seed), d = Hash(x1, y1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float Fbm(float x, float y, int octaves, int period, uint32_t seed) {
    float sum = 0, amp = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * Noise(x, y, period, seed + uint32_t(o) * 101u);
        total += amp;
        x *= 2, y *= 2, amp *= 0.5f;
        // The period doubles with the coordinates, so the finer octaves repeat over the same
        // distance as the first.
        if (period > 0)
            period *= 2;
    }
    // Brings the sum back into the range of Noise: the weights of three octaves add up to 0.875.
    // octaves must be at least 1.
    return sum / total;
}

}  // namespace art
