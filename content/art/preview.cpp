// Looking at the art: a contact sheet of every picture (colour, its normal
// map lit from the upper left, and the two multiplied), and a mock scene
// that lays out a small map with the game's own rules (edge masks, corner
// patches, chunk and actor lighting) under a few ships and their shots.
#include "content/art/preview.h"

#include "platform/platform.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace art {

namespace {

// The text is first rendered into a scratch surface that is kept between calls, so it has to be
// cleared before reuse. Nothing is drawn when the text cannot be rendered.
void Label(Image &page, int x, int y, const std::string &text) {
    static platform::TextSurface surface;
    int tw = 0, th = 0;
    platform::ClearTextSurface(surface);
    if (!platform::DrawText(surface, text, 0x00D0D0D0, 8, tw, th, nullptr))
        return;
    for (int j = 0; j < th && j < surface.height; ++j)
        for (int i = 0; i < tw && i < surface.width; ++i) {
            uint32_t p = surface.pixels[size_t(j) * size_t(surface.width) + size_t(i)];
            // Glyph pixels at or below alpha 0x60 are dropped and the rest become solid grey. Just
            // the right and bottom edges are tested, so x and y must not be negative.
            if ((p >> 24) > 0x60 && x + i < page.w && y + j < page.h)
                page.at(x + i, y + j) = 0xFFD0D0D0u;
        }
}

// Squares of 6 px: (0, 0) to (5, 5) are the darker tone, and x = 6 starts the lighter one.
// Coordinates are relative to a panel, so the pattern starts alike in all panels.
uint32_t Checker(int x, int y) { return ((x / 6 + y / 6) & 1) ? 0xFF2A2D33u : 0xFF202328u; }

// Draws pixel (sx, sy) of img blended over the page's pixel.
void Over(Image &page, int x, int y, uint32_t p) {
    if (x < 0 || y < 0 || x >= page.w || y >= page.h)
        return;
    // The page counts as opaque: its share is 1 - s.a whatever alpha it holds, and the result is
    // stored with alpha 1.
    Color s = Unpack(p), d = Unpack(page.at(x, y));
    page.at(x, y) = Pack({s.r * s.a + d.r * (1 - s.a), s.g * s.a + d.g * (1 - s.a),
                          s.b * s.a + d.b * (1 - s.a), 1});
}

}  // namespace

// Works in three passes: measure a cell per colour picture, place the cells, then draw. The page
// height is known only after placing, so drawing cannot start earlier.
Image ContactSheet(const std::vector<Picture> &pictures) {
    // Holds pointers into the caller's vector. If a path occurs twice, the later picture wins.
    std::map<std::string, const Image *> byPath;
    for (const Picture &p : pictures)
        byPath[p.path] = &p.image;
    const int pageW = 1700, gap = 10, labelH = 14;
    struct Item {
        const Picture *pic;
        const Image *normal;
        int zoom, shrink, cellW, cellH;
    };
    std::vector<Item> items;
    for (const Picture &p : pictures) {
        // A normal map gets no cell of its own; it appears beside the colour picture whose
        // NormalPath leads to it.
        if (p.path.find("Norm.") != std::string::npos)
            continue;
        auto n = byPath.find(NormalPath(p.path));
        const Image *normal = n == byPath.end() ? nullptr : n->second;
        int side = std::max(p.image.w, p.image.h);
        // Small art is enlarged by a whole factor: side 20 gives 96 / 20 = 4, side 30 gives 3,
        // side 50 gives 1. Above 400 px it is halved instead, where zoom is already 1. The max
        // keeps an empty picture from dividing by zero.
        int zoom = std::clamp(96 / std::max(side, 1), 1, 4), shrink = side > 400 ? 2 : 1;
        int w = p.image.w * zoom / shrink, h = p.image.h * zoom / shrink;
        int panels = normal ? 3 : 1;
        // For a 50 px wide picture with a normal map the cell is 3 * 50 + 2 * 4 = 158 px wide.
        items.push_back({&p, normal, zoom, shrink, panels * w + (panels - 1) * 4, h + labelH});
    }
    // Shelf packing in catalogue order.
    int x = gap, y = gap, rowH = 0;
    // Runs parallel to items: at[k] is the corner of items[k].
    std::vector<std::pair<int, int>> at;
    for (const Item &it : items) {
        if (x + it.cellW + gap > pageW)
            x = gap, y += rowH + gap, rowH = 0;
        at.push_back({x, y});
        x += it.cellW + 2 * gap;
        rowH = std::max(rowH, it.cellH);
    }
    // y is still the top of the last shelf, so its height is added here. Without items the page is
    // 20 px high.
    Image page(pageW, y + rowH + gap, 0xFF15171Bu);
    for (size_t k = 0; k < items.size(); ++k) {
        const Item &it = items[k];
        const Image &c = it.pic->image;
        // Must round exactly as the measuring pass did, or the panels would not match their cells.
        int w = c.w * it.zoom / it.shrink, h = c.h * it.zoom / it.shrink;
        int px = at[k].first, py = at[k].second;
        for (int panel = 0; panel < (it.normal ? 3 : 1); ++panel) {
            int ox = px + panel * (w + 4);
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) {
                    // Nearest pixel sampling: at zoom 4, i = 0..3 all read column 0; at shrink 2,
                    // i = 1 reads column 2.
                    int sx = i * it.shrink / it.zoom, sy = j * it.shrink / it.zoom;
                    page.at(ox + i, py + j) = Checker(i, j);
                    uint32_t col = c.at(sx, sy);
                    if (panel == 0) {
                        Over(page, ox + i, py + j, col);
                        continue;
                    }
                    // Read at the colour picture's coordinates, so the normal map must be at least
                    // as large.
                    uint32_t n = it.normal->at(sx, sy);
                    float lit = LambertUpperLeft(n);
                    // The lit grey borrows the colour picture's alpha, so the second panel has the
                    // same silhouette as the first.
                    Color shade{lit, lit, lit, float(col >> 24) / 255.0f};
                    if (panel == 2) {
                        Color cc = Unpack(col);
                        // The 0.15 keeps unlit sides visible: lit = 0 leaves 15 % of the colour,
                        // lit = 0.5 gives 0.7.
                        shade = {cc.r * (0.15f + 1.1f * lit), cc.g * (0.15f + 1.1f * lit),
                                 cc.b * (0.15f + 1.1f * lit), cc.a};
                    }
                    Over(page, ox + i, py + j, Pack(shade));
                }
        }
        Label(page, px, py + h + 1,
              it.pic->path + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
    }
    return page;
}

// ---------------------------------------------------------------- scene --

namespace {

// Position in scene pixels. The height is scaled by the caller, by 2 for the map and by 4 for
// actors.
struct Light {
    float x, y, height;
};

// The game's lighting in floating point: directional light and point lights
// from a normal map pixel, as intensities 0..255.
float Directional(uint32_t n, float lx, float ly, float lz, float brite) {
    float len = std::sqrt(lx * lx + ly * ly + lz * lz);
    float f = brite * 127.5f / len;
    float nx = float(int((n >> 16) & 255) - 128), ny = float(int((n >> 8) & 255) - 128);
    float nz = float(int(n & 255) - 128);
    return Clamp((nx * lx * f + ny * ly * f + nz * lz * f) / 64, 0, 255);
}

// dx and dy run from the lit pixel to the light, and lz must not be 0. For a flat normal at brite
// 1 the result is 254 * m * m / (d * d + m * m): 254 right below the light, 127 at a distance
// equal to its height.
float Point(uint32_t n, float dx, float dy, float lz, float brite) {
    float k = brite * 1048576.0f, m = std::fabs(lz);
    float q = m * k / (dx * dx + dy * dy + m * m);
    float nx = float(int((n >> 16) & 255) - 128), ny = float(int((n >> 8) & 255) - 128);
    float nz = float(int(n & 255) - 128);
    return Clamp((nx * dx * q + ny * dy * q + nz * lz * q) / 524288.0f, 0, 255);
}

// Floor height indexed by the map's digit. Kinds 1 and 3 share level 2, so neither draws an edge
// against the other.
const int kLevel[5] = {0, 2, 1, 2, 3};

// One digit per 50 px cell, 16 by 12 for the 800 x 600 scene. Digits index kLevel, so they must
// stay within 0 to 4.
const char *kMap[] = {
    "0000000000000000",
    "0111000003333330",
    "0111100003444330",
    "0011110003333330",
    "0001110000003330",
    "0000000000000000",
    "0022222222222200",
    "0022222222222200",
    "0022233332222200",
    "0022233332200000",
    "0022222222200000",
    "0000000000000000",
};

// Copies the cell in column cx, row cy. There is no range check: the sheet must contain the whole
// cell.
Image Cut(const Image &sheet, int cx, int cy) {
    Image out(50, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            out.at(x, y) = sheet.at(cx * 50 + x, cy * 50 + y);
    return out;
}

}  // namespace

// The order of the stages matters: floor, chunk light, actors, shots with their glow, one
// multiplication by the light buffer, then the bars. Pictures are looked up by path and
// dereferenced at once, so the list must hold all the names used here.
Image ScenePreview(const std::vector<Picture> &pictures) {
    std::map<std::string, const Image *> img;
    for (const Picture &p : pictures)
        img[p.path] = &p.image;
    const int W = 800, H = 600, cols = 16, rows = 12;
    // Points to the light; y grows downward, so the negative x and y put it at the upper left.
    const float lx = -60, ly = -80, lz = 100;
    const std::vector<Light> lights = {{180, 160, 40}, {560, 420, 50}, {640, 130, 40}};
    int kind[rows][cols];
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            kind[r][c] = kMap[r][c] - '0';

    // Lower layer: tiles by edge mask, then inner corner patches.
    Image colour(W, H), normal(W, H, 0x008080FFu);
    // Writes colour and normal together so the two layers stay aligned, clipping at the scene's
    // edges. Without blend, the alpha is copied too.
    auto paste = [&](const Image &c, const Image &n, int x, int y, bool blend) {
        for (int j = 0; j < c.h; ++j)
            for (int i = 0; i < c.w; ++i) {
                int X = x + i, Y = y + j;
                if (X < 0 || Y < 0 || X >= W || Y >= H)
                    continue;
                if (!blend) {
                    colour.at(X, Y) = c.at(i, j), normal.at(X, Y) = n.at(i, j);
                    continue;
                }
                Color s = Unpack(c.at(i, j)), d = Unpack(colour.at(X, Y));
                // The overlay enters the mix with the larger of both alphas, so a soft edge does
                // not bring its lower alpha onto solid floor. The stored alpha later decides how
                // much sky shows through.
                colour.at(X, Y) = Pack(Mix(d, WithAlpha(s, std::max(s.a, d.a)), s.a));
                Color sn = Unpack(n.at(i, j)), dn = Unpack(normal.at(X, Y));
                // Weighted by the normal map's own alpha, not by the colour picture's.
                normal.at(X, Y) = Pack(Mix(dn, sn, sn.a));
            }
    };
    // Kind 4 borrows the art of kind 3; it differs by its level, which gives it edges where it
    // meets 3.
    auto set = [](int k) { return k == 4 ? 3 : k; };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            int k = kind[r][c], lv = kLevel[k];
            // Cells outside the map do not count as lower, so floor at the border runs on without
            // an edge.
            auto lower = [&](int rr, int cc) {
                return rr >= 0 && cc >= 0 && rr < rows && cc < cols && kLevel[kind[rr][cc]] < lv;
            };
            // A bit is set where the neighbour is not lower: 8 above, 4 right, 2 below, 1 left.
            // The cell at row 1, column 1 has lower floor above and to the left, so its mask is 6:
            // sheet column 2, row 1. An enclosed cell gets 15.
            int mask = (!lower(r - 1, c)) * 8 + (!lower(r, c + 1)) * 4 + (!lower(r + 1, c)) * 2 +
                       (!lower(r, c - 1));
            std::string s = "Tiles/" + std::to_string(set(k));
            paste(Cut(*img[s + ".png"], mask % 4, mask / 4), Cut(*img[s + "Norm.png"], mask % 4, mask / 4),
                  c * 50, r * 50, k <= 1);
        }
    // The mask ignores diagonals, so a cell whose only lower neighbour is diagonal looks enclosed.
    // Each 2 x 2 window with three equal kinds and a lower fourth gets a patch on the cell
    // opposite the lower one. This needs a second pass, since the patch blends over finished
    // tiles. At r = 1, c = 3 the top right is lower, so patch 2 lands at (150, 100).
    for (int c = 0; c + 1 < cols; ++c)
        for (int r = 0; r + 1 < rows; ++r) {
            int tl = kind[r][c], tr = kind[r][c + 1], bl = kind[r + 1][c], br = kind[r + 1][c + 1];
            auto patch = [&](int k, int p, int x, int y) {
                std::string s = "Tiles/" + std::to_string(set(k)) + "Patch";
                paste(Cut(*img[s + ".png"], p % 2, p / 2), Cut(*img[s + "Norm.png"], p % 2, p / 2), x, y, true);
            };
            if (tl == tr && tr == bl && br != tl && kLevel[br] < kLevel[tl])
                patch(tl, 0, 50 * c, 50 * r);
            if (tl == tr && tr == br && bl != tl && kLevel[bl] < kLevel[tl])
                patch(tl, 1, 50 * c + 50, 50 * r);
            if (tl == bl && bl == br && tr != tl && kLevel[tr] < kLevel[tl])
                patch(tl, 2, 50 * c, 50 * r + 50);
            if (br == tr && tr == bl && tl != br && kLevel[tl] < kLevel[br])
                patch(br, 3, 50 * c + 50, 50 * r + 50);
        }
    // Decals and the turret's base.
    auto decal = [&](const std::string &name, int x, int y) {
        paste(*img["Scenery/" + name + ".png"], *img["Scenery/" + name + "Norm.png"], x, y, true);
    };
    decal("pad", 400, 300);
    decal("vent", 150, 350);
    decal("arrow", 300, 450);
    decal("lamp", 550, 300);
    // The 50 px base at (575, 425) is centred on (600, 450), where the turret actor stands.
    paste(*img["Ships/TurretBase.png"], *img["Ships/TurretBaseNorm.png"], 575, 425, true);

    // Chunk lighting, baked into the map.
    Image frame(W, H);
    // The first sky is read without wrapping and must cover the scene; the second is tiled.
    const Image &sky = *img["sky.png"], &sky2 = *img["sky2.png"];
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint32_t n = normal.at(x, y);
            float light = Directional(n, lx, ly, lz, 0.5f);
            for (const Light &l : lights)
                light += Point(n, l.x - float(x), l.y - float(y), 2 * l.height, 1);
            // Capped after summing: flat floor right below a lamp would reach about 89 + 254.
            light = std::min(light, 255.0f);
            Color c = Unpack(colour.at(x, y));
            // The map alone is shaded; the sky behind it stays unlit and shows where the map's
            // alpha is below 1.
            Color map = Shade(c, light / 256);
            Color back = Unpack(sky.at(x, y));
            Color dust = Unpack(sky2.at(x % sky2.w, y % sky2.h));
            back = Mix(back, dust, dust.a);
            frame.at(x, y) = Pack(WithAlpha(Mix(back, map, c.a), 1));
        }
    // Actors: colour into the frame, their own light into the light buffer.
    std::vector<float> lightBuf(size_t(W) * H, 128);
    // x and y are the centre and the angle is in radians; a positive one turns the nose upward on
    // screen. Later entries cover earlier ones.
    struct Actor {
        std::string name;
        float x, y, angle;
    };
    const std::vector<Actor> actors = {
        {"Ships/Talon", 300, 200, 0.5f},   {"Ships/Drone", 470, 220, 2.6f},
        {"Ships/Drone", 520, 170, 3.3f},   {"Ships/Hunter", 690, 300, 3.0f},
        {"Ships/Turret", 600, 450, 2.2f},  {"Ships/Spy", 230, 520, 0.9f},
        {"Ships/Boss", 420, 480, 1.4f},    {"Ships/Mine", 110, 300, 0},
        {"Ships/Ast/Astr4", 120, 90, 0.4f}, {"Ships/Ast/Astr5", 760, 560, 1.0f},
        {"Ships/Ast/Astr2", 60, 420, 2.0f},
    };
    for (const Actor &a : actors) {
        const Image &c = *img[a.name + ".png"], &n = *img[a.name + "Norm.png"];
        float sn = std::sin(a.angle), cs = std::cos(a.angle);
        // The normal map is not turned, so the light direction is turned into the picture's own
        // axes instead, by the same rotation as the pixel lookup below.
        float llx = lx * cs - ly * sn, lly = ly * cs + lx * sn;
        float s2 = std::sin(-a.angle), c2 = std::cos(-a.angle);
        // Scanning target pixels leaves no holes in the turned picture. The longer side is ample
        // reach: a 50 px square's corners lie about 35 px from its centre.
        int half = std::max(c.w, c.h);
        for (int v = -half; v <= half; ++v)
            for (int u = -half; u <= half; ++u) {
                // Back into the picture: the inverse of the game's turn.
                float px = cs * float(u) - sn * float(v) + float(c.w) / 2;
                float py = sn * float(u) + cs * float(v) + float(c.h) / 2;
                // Floor, not a plain cast: -0.3 must become -1 and be rejected, whereas a cast
                // would give 0.
                int ix = int(std::floor(px)), iy = int(std::floor(py));
                int X = int(a.x) + u, Y = int(a.y) + v;
                if (ix < 0 || iy < 0 || ix >= c.w || iy >= c.h || X < 0 || Y < 0 || X >= W || Y >= H)
                    continue;
                uint32_t col = c.at(ix, iy), nn = n.at(ix, iy);
                // Tests a single alpha bit, not a threshold: 255 and 32 pass, 0 and 64 do not. A
                // skipped pixel leaves both the frame and the light buffer alone.
                if (!(col >> 24 & 32))
                    continue;
                float level = Directional(nn, llx, lly, lz, 1), light = level;
                for (const Light &l : lights) {
                    float dx = l.x - a.x, dy = l.y - a.y;
                    // The 200 px range is measured from the actor's centre, so a light counts for
                    // the whole picture or not at all. For the Talon just the first light is near
                    // enough: 120² + 40² = 16000.
                    if (dx * dx + dy * dy >= 40000)
                        continue;
                    float ux = dy * s2 + dx * c2, uy = -dx * s2 + dy * c2;
                    // The light's position in picture pixels, with the centre taken as (25, 25).
                    // That is exact for 50 px art; in the 100 px Boss the light sits 25 px nearer
                    // the top left on each axis.
                    light += Point(nn, ux + 25 - float(ix), uy + 25 - float(iy), 4 * l.height, 2);
                }
                Color s = Unpack(col), d = Unpack(frame.at(X, Y));
                frame.at(X, Y) = Pack(WithAlpha(Mix(d, s, s.a), 1));
                // Replaces the buffer value rather than adding. Where the directional light alone
                // is below 1 the old value stays, even if point lights reach the pixel.
                if (level >= 1)
                    lightBuf[size_t(Y) * W + size_t(X)] = std::min(light, 255.0f);
            }
    }
    // Shots over every kind of floor, drawn as the game draws them: their
    // glow added into the light buffer, the picture blended over the scene,
    // turned ones on a 20 x 20 square without smoothing, round ones by their
    // corner, bombs centred and without a glow.
    struct Shot {
        std::string name;
        float x, y, angle;
    };
    const std::vector<Shot> shots = {
        {"Bullets/white.png", 350, 400, 2.4f},  {"Bullets/white.png", 322, 374, 2.4f},  // deck
        {"Bullets/blast.png", 470, 350, 2.0f},  {"Bullets/bomb.png", 515, 330, 0},
        {"Bullets/Red.png", 215, 128, 0},       {"Bullets/Red.png", 190, 104, 0},       // rock
        {"Bullets/rocket.png", 150, 205, 0.8f}, {"Bullets/white.png", 400, 245, 0},     // space
        {"Bullets/rocket.png", 640, 260, 2.6f}, {"Bullets/bomb.png", 330, 40, 0},
        {"Bullets/blast.png", 560, 80, 3.4f},   {"Bullets/white.png", 600, 128, 0},     // walls
        {"Bullets/rocket.png", 690, 190, 4.0f},
    };
    const Image &glow = *img["Misc/Bback.png"];
    auto blend = [&](int X, int Y, uint32_t p) {
        if (X < 0 || Y < 0 || X >= W || Y >= H)
            return;
        Color s = Unpack(p), d = Unpack(frame.at(X, Y));
        frame.at(X, Y) = Pack(WithAlpha(Mix(d, s, s.a), 1));
    };
    for (const Shot &s : shots) {
        const Image &pic = *img[s.name];
        int x = int(s.x), y = int(s.y);
        // Pictures wider than 6 px are turned, bombs excepted; the others ignore their angle.
        bool bomb = s.name == "Bullets/bomb.png", turned = pic.w > 6 && !bomb;
        if (bomb) {
            for (int j = 0; j < pic.h; ++j)
                for (int i = 0; i < pic.w; ++i)
                    blend(x - pic.w / 2 + i, y - pic.h / 2 + j, pic.at(i, j));
            continue;
        }
        // Only the glow's red channel is used. It has to be added after the actors, whose lighting
        // overwrites the buffer.
        for (int j = 0; j < glow.h; ++j)
            for (int i = 0; i < glow.w; ++i) {
                int X = x - 10 + i, Y = y - 10 + j;
                if (X >= 0 && Y >= 0 && X < W && Y < H) {
                    float &l = lightBuf[size_t(Y) * W + size_t(X)];
                    l = std::min(255.0f, l + float((glow.at(i, j) >> 16) & 255));
                }
            }
        if (!turned) {
            for (int j = 0; j < pic.h; ++j)
                for (int i = 0; i < pic.w; ++i)
                    blend(x + i, y + j, pic.at(i, j));
            continue;
        }
        float c = std::cos(s.angle), sn = std::sin(s.angle);
        for (int v = 0; v < 20; ++v)
            for (int u = 0; u < 20; ++u) {
                // Offsets are taken at pixel centres, -9.5 to 9.5, and anything outside the square
                // is cut off. A positive angle turns clockwise on screen, the other way round from
                // the actors.
                float du = float(u) + 0.5f - 10, dv = float(v) + 0.5f - 10;
                int ix = int(std::floor(c * du + sn * dv + float(pic.w / 2)));
                int iy = int(std::floor(-sn * du + c * dv + float(pic.h / 2)));
                if (ix >= 0 && iy >= 0 && ix < pic.w && iy < pic.h)
                    blend(x - 10 + u, y - 10 + v, pic.at(ix, iy));
            }
    }
    // The buffer starts at 128, so untouched pixels are halved here, while 255 leaves nearly full
    // colour.
    for (size_t i = 0; i < frame.px.size(); ++i)
        frame.px[i] = Pack(WithAlpha(Shade(Unpack(frame.px[i]), lightBuf[i] / 256), 1));
    // The interface is drawn after the light pass.
    const char *bars[3] = {"Misc/ebar.png", "Misc/shbar.png", "Misc/hbar.png"};
    const int barX[3] = {700, 740, 760};
    const float fill[3] = {0.8f, 0.55f, 0.95f};
    for (int b = 0; b < 3; ++b) {
        const Image &t = *img[bars[b]];
        // Bars grow upward from y = 400: a fill of 0.8 is 240 px high and starts at y = 160.
        int h = int(300 * fill[b]), y0 = 400 - h;
        // The texture repeats downward from the bar's top and must be at least 10 px wide.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 10; ++x)
                Over(frame, barX[b] + x, y0 + y, t.at(x, y % t.h));
    }
    return frame;
}

Image HalfSize(const Image &image) {
    Image half(image.w / 2, image.h / 2);
    for (int y = 0; y < half.h; ++y)
        for (int x = 0; x < half.w; ++x) {
            // Alpha is averaged like the colours and does not weight them, so transparent pixels
            // still contribute their colour.
            uint32_t pixel = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                float sum = 0;
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 2; ++i)
                        sum += float((image.at(2 * x + i, 2 * y + j) >> shift) & 255u);
                // A sum of 10 gives 2.5 and rounds to 2, while 14 gives 3.5 and rounds to 4. The
                // largest sum, 1020, gives 255, so a channel cannot spill into the next.
                pixel |= uint32_t(std::nearbyint(sum / 4)) << shift;
            }
            half.at(x, y) = pixel;
        }
    return half;
}

}  // namespace art
