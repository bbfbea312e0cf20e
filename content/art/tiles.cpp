// Map tiles and skies.
//
// A tile set is a 4 x 4 sheet of 50 x 50 cells indexed by edge mask (bit 8 up,
// 4 right, 2 down, 1 left: "that side is not lower"). Every cell is one
// surface seen through a window: its texture repeats every 50 px, and its
// bevel is a function of the distance to the lower sides alone, so cells of
// one kind meet without seams whatever their masks. The 2 x 2 patch sheet
// holds the inner corners: patch p sits in the cell that has its two sides
// toward the lower diagonal cell not lower, so 0 bevels its bottom-right
// corner, 1 bottom-left, 2 top-right, 3 top-left; the four meet at the
// sheet's centre.
#include "content/art/families.h"
#include "content/art/palette.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

constexpr int kCell = 50;
constexpr float kFar = 1e6f;

struct Style {
    float band;      // reach of the edge treatment; the patch squares are this big
    float corner;    // radius of rounded outer corners; 0 mitres them
    bool roundInner; // inner corners round (else mitred)
    float erosion;   // how much of the rim noise may eat (alpha kinds)
    // Colour and height at a point d pixels from the lower region.
    void (*look)(float x, float y, float d, Color &c, float &h);
};

// Repeats every 50 px in both directions.
float Tiled(float x, float y, int cells, uint32_t seed, int octaves = 1) {
    float k = float(cells) / kCell;
    return octaves > 1 ? Fbm(x * k, y * k, octaves, cells, seed) : Noise(x * k, y * k, cells, seed);
}

// Distance to the nearest multiple of `period`.
float Seam(float v, float period) {
    float m = std::fmod(v + period * 100, period);
    return std::min(m, period - m);
}

// ------------------------------------------------------------ kind 0 --

void SpaceLook(float x, float y, float, Color &c, float &h) {
    // Open space: nearly nothing, a whisper of dust so it is not a hole.
    float dust = Tiled(x, y, 5, 11, 3);
    c = WithAlpha(pal::kNebulaBlue, Clamp((dust - 0.55f) * 0.25f, 0.0f, 0.06f));
    h = 0;
}

// ------------------------------------------------------------ kind 1 --

void RockLook(float x, float y, float d, Color &c, float &h) {
    float n = Tiled(x, y, 5, 21, 4);
    float fine = Tiled(x, y, 25, 23, 2);
    float bumps = n * 3.0f + fine * 0.8f;
    // A few shallow pits.
    float pit = Tiled(x, y, 5, 29);
    if (pit > 0.7f)
        bumps -= (pit - 0.7f) * 8.0f;
    Color base = Mix(pal::kRockDark, pal::kRockLight, Clamp(n * 1.3f - 0.15f, 0.0f, 1.0f));
    base = Mix(base, pal::kRock, 0.45f);
    base = Shade(base, 1.0f + fine * 0.2f);
    if (pit > 0.7f)
        base = Shade(base, 1 - (pit - 0.7f) * 1.2f);
    const float bevel = 13, top = 10;
    float t = Clamp(d / bevel, 0.0f, 1.0f);
    float edge = top * std::sqrt(std::max(0.0f, 1 - (1 - t) * (1 - t)));
    h = edge + bumps * Smoothstep(0.0f, bevel, d);
    c = Shade(base, 0.72f + 0.28f * Smoothstep(0.0f, bevel * 0.8f, d));
    c.a = 1;
}

// ------------------------------------------------------------ kind 2 --

void DeckLook(float x, float y, float d, Color &c, float &h) {
    const float bevel = 6, top = 5, stripe0 = 7.5f, stripe1 = 14.5f;
    int plate = (int(std::floor(x / 25)) + int(std::floor(y / 25))) & 1;
    float px = std::fmod(x + 2500, 25.0f), py = std::fmod(y + 2500, 25.0f);
    float grime = Tiled(x, y, 10, 31, 3);
    Color base = Shade(pal::kDeck, 0.88f + grime * 0.2f);
    float relief = 0;
    if (plate == 0) {
        // Tread plate: small raised diamonds.
        float u = std::fmod(x + y + 500, 5.0f) - 2.5f, v = std::fmod(x - y + 500, 5.0f) - 2.5f;
        float diamond = std::fabs(u) + std::fabs(v);
        relief = 0.5f * Smoothstep(2.2f, 1.4f, diamond);
        base = Shade(base, 0.95f);
    } else {
        // Smooth plate, four rivets.
        for (float rx : {4.0f, 21.0f})
            for (float ry : {4.0f, 21.0f}) {
                float r = std::hypot(px - rx, py - ry);
                if (r < 1.6f)
                    relief = std::max(relief, 0.7f * std::sqrt(1 - (r / 1.6f) * (r / 1.6f)));
            }
    }
    float seam = std::min(Seam(x, 25), Seam(y, 25));
    relief -= 0.9f * Smoothstep(0.9f, 0.3f, seam);
    if (seam < 0.7f)
        base = Mix(base, pal::kDeckSeam, 0.8f);
    // Deck edge: a short bevel, then a hazard band along the drop.
    float slope = top * Clamp(d / bevel, 0.0f, 1.0f);
    h = slope + relief * Smoothstep(stripe1, stripe1 + 1, d);
    if (d < bevel) {
        c = Shade(pal::kDeck, 0.72f);
    } else if (d < stripe1) {
        bool yellow = std::fmod(x + y + 1000, 10.0f) < 5.0f;
        c = yellow ? pal::kHazardYellow : pal::kHazardBlack;
        if (d < stripe0 || d > stripe1 - 1)
            c = Shade(pal::kDeck, 0.55f);
    } else {
        c = base;
    }
    c.a = 1;
}

// ---------------------------------------------------------- kinds 3-4 --

void WallLook(float x, float y, float d, Color &c, float &h) {
    const float bevel = 9, top = 9;
    int ix = int(std::floor(x / 25)), iy = int(std::floor(y / 25));
    int plate = (ix + iy) & 1;
    float px = std::fmod(x + 2500, 25.0f), py = std::fmod(y + 2500, 25.0f);
    float grime = Tiled(x, y, 10, 41, 3);
    Color base = Shade(pal::kWall, 0.9f + grime * 0.16f + (plate ? 0.04f : -0.03f));
    float relief = 0;
    if (plate) {
        // Inset panel with a raised centre bar.
        float inset = std::min(std::min(px, 25 - px), std::min(py, 25 - py));
        relief -= 0.9f * Smoothstep(4.0f, 5.0f, inset);
        if (inset > 4.5f)
            base = Shade(base, 0.93f);
        if (std::fabs(py - 12.5f) < 1.5f && inset > 6)
            relief += 0.8f, base = Shade(base, 1.08f);
    }
    for (float bx : {3.0f, 22.0f})
        for (float by : {3.0f, 22.0f}) {
            float r = std::hypot(px - bx, py - by);
            if (r < 1.4f) {
                relief = std::max(relief, 0.8f * std::sqrt(1 - (r / 1.4f) * (r / 1.4f)));
                base = Shade(pal::kWall, 1.1f);
            }
        }
    float seam = std::min(Seam(x, 25), Seam(y, 25));
    relief -= 1.0f * Smoothstep(1.0f, 0.3f, seam);
    if (seam < 0.75f)
        base = pal::kWallSeam;
    // The chamfer, then a thin groove that frames the top.
    h = top * Clamp(d / bevel, 0.0f, 1.0f) + relief * Smoothstep(bevel + 2, bevel + 3, d);
    float lip = std::fabs(d - (bevel + 1.5f));
    if (lip < 0.8f)
        h -= 0.6f, base = Shade(base, 0.7f);
    if (d < bevel)
        c = Shade(pal::kWallEdge, 0.8f + 0.2f * d / bevel + grime * 0.1f);
    else
        c = base;
    c.a = 1;
}

const Style kStyles[4] = {
    {0, 0, false, 0, SpaceLook},
    {17, 16, true, 3.5f, RockLook},
    {16, 10, false, 0, DeckLook},
    {12, 0, false, 0, WallLook},
};

// Distance from (x, y) to the lower region of a cell with this edge mask.
float TileDistance(const Style &s, int mask, float x, float y) {
    float up = mask & 8 ? kFar : y, right = mask & 4 ? kFar : kCell - x;
    float down = mask & 2 ? kFar : kCell - y, left = mask & 1 ? kFar : x;
    float d = std::min(std::min(up, right), std::min(down, left));
    if (s.corner > 0) {
        const float r = s.corner;
        auto round = [&](float a, float b) {
            if (a < r && b < r)
                d = std::min(d, r - std::hypot(r - a, r - b));
        };
        round(up, left), round(up, right), round(down, left), round(down, right);
    }
    return d;
}

// Distance to the lower diagonal cell of inner-corner patch p.
float PatchDistance(const Style &s, int p, float x, float y) {
    float dx = (p & 1) ? x : kCell - x;   // 1, 3: lower cell to the left
    float dy = (p & 2) ? y : kCell - y;   // 2, 3: lower cell above
    dx = std::max(dx, 0.0f), dy = std::max(dy, 0.0f);
    return s.roundInner ? std::hypot(dx, dy) : std::max(dx, dy);
}

// Patch -1 is the tile itself.
Art Cell(int set, int mask, int patch) {
    const Style &s = kStyles[set];
    Canvas canvas(kCell, kCell, 4);
    canvas.Field([&](float x, float y, Color &c, float &h) {
        float d = patch < 0 ? TileDistance(s, mask, x, y) : PatchDistance(s, patch, x, y);
        float rim = s.erosion > 0 ? s.erosion * Tiled(x, y, 10, 7, 2) : 0;
        float cover = Clamp((d - rim) * 4 + 0.5f, 0.0f, 1.0f);
        s.look(x, y, std::max(d - rim, 0.0f), c, h);
        if (patch >= 0) {
            // Only the corner square: elsewhere the cell's own tile shows.
            cover = d < s.band ? 1.0f : 0.0f;
        }
        c.a *= cover;
        h *= patch >= 0 ? 1.0f : Clamp((d - rim) * 4 + 0.5f, 0.0f, 1.0f);
    });
    return canvas.Resolve();
}

Art Sheet(int set, int cols, int rows, bool patches) {
    Art sheet{Image(cols * kCell, rows * kCell), Image(cols * kCell, rows * kCell)};
    for (int i = 0; i < cols * rows; ++i) {
        Art cell = patches ? Cell(set, 15, i) : Cell(set, i, -1);
        Blit(cell.colour, sheet.colour, (i % cols) * kCell, (i / cols) * kCell);
        Blit(cell.normal, sheet.normal, (i % cols) * kCell, (i / cols) * kCell);
    }
    return sheet;
}

}  // namespace

Art TileSheet(int set) { return Sheet(set, 4, 4, false); }

Art PatchSheet(int set) {
    if (set == 0) {
        // Open space is the lowest level: no inner corner ever bevels down to it.
        Art empty{Image(100, 100), Image(100, 100, 0x008080FF)};
        return empty;
    }
    return Sheet(set, 2, 2, true);
}

// --------------------------------------------------------------- skies --

namespace {

struct Star {
    float x, y, size, bright;
    Color tint;
};

// Soft round stars, a few with glints; drawn additively.
void AddStars(std::vector<Color> &buf, int w, int h, int count, uint32_t seed, bool wrap) {
    for (int i = 0; i < count; ++i) {
        Star s{Hash(i, 1, seed) * float(w), Hash(i, 2, seed) * float(h), 0, 0, pal::kStar};
        float m = Hash(i, 3, seed);
        s.size = 0.45f + m * m * m * 1.3f;
        s.bright = 0.35f + 0.65f * Hash(i, 4, seed);
        float hue = Hash(i, 5, seed);
        s.tint = hue < 0.2f ? Hex(0xFFD8A8) : hue < 0.45f ? Hex(0xB8D0FF) : pal::kStar;
        int r = int(std::ceil(s.size * 3 + (s.size > 1.2f ? 4 : 0)));
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                int px = int(std::floor(s.x)) + dx, py = int(std::floor(s.y)) + dy;
                if (wrap)
                    px = (px + w) % w, py = (py + h) % h;
                else if (px < 0 || py < 0 || px >= w || py >= h)
                    continue;
                float fx = float(int(std::floor(s.x)) + dx) + 0.5f - s.x;
                float fy = float(int(std::floor(s.y)) + dy) + 0.5f - s.y;
                float d2 = fx * fx + fy * fy;
                float v = s.bright * std::exp(-d2 / (2 * s.size * s.size));
                if (s.size > 1.2f) {
                    // Diffraction glint on the brightest.
                    float glint = std::exp(-std::fabs(fx) * 1.5f) * std::exp(-fy * fy * 4) +
                                  std::exp(-std::fabs(fy) * 1.5f) * std::exp(-fx * fx * 4);
                    v += 0.35f * s.bright * glint;
                }
                Color &o = buf[size_t(py) * size_t(w) + size_t(px)];
                o.r += s.tint.r * v, o.g += s.tint.g * v, o.b += s.tint.b * v;
                o.a += v;
            }
    }
}

}  // namespace

Art Sky() {
    const int w = 800, h = 600;
    std::vector<Color> buf(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float u = float(x) / 160, v = float(y) / 160;
            // Warped clouds: two colours drifting through each other.
            float wx = Fbm(u, v, 4, 0, 101), wy = Fbm(u + 5.2f, v + 1.3f, 4, 0, 103);
            float cloud = Fbm(u + 1.8f * wx, v + 1.8f * wy, 6, 0, 107);
            float tint = Fbm(u * 0.6f + 3, v * 0.6f, 3, 0, 109);
            float band = std::exp(-std::pow((float(y) - 0.55f * float(x) - 80) / 260, 2.0f));
            float dens = Clamp((cloud - 0.38f) * 2.2f, 0.0f, 1.0f) * (0.35f + 0.65f * band);
            Color neb = Mix(pal::kNebulaBlue, pal::kNebulaViolet, Smoothstep(0.35f, 0.65f, tint));
            neb = Mix(neb, pal::kNebulaTeal, Smoothstep(0.6f, 0.8f, wx) * 0.6f);
            Color c = Mix(pal::kSkyDeep, neb, dens * 0.85f);
            // Bright filaments inside the densest parts.
            float fil = Smoothstep(0.62f, 0.8f, cloud) * band;
            c = Mix(c, Shade(neb, 1.8f), fil * 0.35f);
            buf[size_t(y) * w + x] = c;
        }
    std::vector<Color> stars(size_t(w) * h);
    AddStars(stars, w, h, 900, 211, false);
    Art art{Image(w, h), {}};
    for (size_t i = 0; i < buf.size(); ++i) {
        Color c = buf[i];
        c.r += stars[i].r, c.g += stars[i].g, c.b += stars[i].b;
        c.a = 1;
        art.colour.px[i] = Pack(c);
    }
    return art;
}

Art SkyParallax() {
    // Nearer dust and stars over the sky, repeating every 256 px.
    const int w = 256, h = 256;
    std::vector<Color> stars(size_t(w) * h);
    AddStars(stars, w, h, 70, 307, true);
    Art art{Image(w, h), {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float u = float(x) / 64, v = float(y) / 64;
            float dust = Fbm(u, v, 5, 4, 311);
            float a = Clamp((dust - 0.5f) * 1.2f, 0.0f, 0.22f);
            Color c = WithAlpha(Mix(pal::kNebulaTeal, pal::kNebulaBlue, dust), a);
            const Color &s = stars[size_t(y) * w + x];
            float sa = Clamp(s.a, 0.0f, 1.0f);
            if (sa > 0.01f) {
                Color sc{s.r / s.a, s.g / s.a, s.b / s.a, 1};
                c = {c.r * c.a * (1 - sa) + sc.r * sa, c.g * c.a * (1 - sa) + sc.g * sa,
                     c.b * c.a * (1 - sa) + sc.b * sa, sa + c.a * (1 - sa)};
                c.r /= c.a, c.g /= c.a, c.b /= c.a;
            }
            art.colour.at(x, y) = Pack(c);
        }
    return art;
}

}  // namespace art
