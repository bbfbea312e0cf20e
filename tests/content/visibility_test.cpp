// Shots and mines must show on every floor of every level, and nothing lying
// on the floor may look like an enemy. Floors here are the pictures the map
// is made of: the sky that open space shows, the tile sets, the decals and
// the turret's base that levels lay on them.
#include "content/art/draw.h"
#include "pictures.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using art::Image;
using art_test::Alpha;
using art_test::Find;

float Luma(uint32_t p) {
    return 0.299f * float((p >> 16) & 255) + 0.587f * float((p >> 8) & 255) + 0.114f * float(p & 255);
}

struct Rgb {
    int r, g, b;
};

Rgb Channels(uint32_t p) { return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)}; }

float Distance(Rgb a, Rgb b) {
    return std::sqrt(float((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b)));
}

// Hue in degrees, saturation and value in 0..1.
struct Hsv {
    float h, s, v;
};

Hsv ToHsv(uint32_t p) {
    Rgb c = Channels(p);
    int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    float d = float(hi - lo), h = 0;
    if (d > 0) {
        if (hi == c.r)
            h = 60 * std::fmod(float(c.g - c.b) / d + 6, 6.0f);
        else if (hi == c.g)
            h = 60 * (float(c.b - c.r) / d + 2);
        else
            h = 60 * (float(c.r - c.g) / d + 4);
    }
    return {h, hi ? d / float(hi) : 0, float(hi) / 255};
}

// The colours enemies are marked with: red, orange and the pinks.
bool Hostile(uint32_t p) {
    Hsv c = ToHsv(p);
    return Alpha(p) >= 128 && c.s > 0.5f && c.v > 0.45f && (c.h < 30 || c.h > 290);
}

const std::vector<std::string> &FloorPictures() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> l = {"sky.png", "sky2.png", "Ships/TurretBase.png"};
        for (int set = 1; set < 4; ++set) {
            l.push_back("Tiles/" + std::to_string(set) + ".png");
            l.push_back("Tiles/" + std::to_string(set) + "Patch.png");
        }
        for (const char *d : {"plate", "vent", "lamp", "hazard", "pipeh", "pipev", "antenna", "pad", "grate",
                              "arrow", "crater"})
            l.push_back(std::string("Scenery/") + d + ".png");
        return l;
    }();
    return list;
}

// Every colour that shows on some floor, each once.
const std::vector<uint32_t> &FloorColours() {
    static const std::vector<uint32_t> colours = [] {
        std::vector<uint32_t> c;
        for (const std::string &path : FloorPictures())
            for (uint32_t p : Find(path).px)
                if (Alpha(p) >= 128)
                    c.push_back(p & 0xFFFFFFu);
        std::sort(c.begin(), c.end());
        c.erase(std::unique(c.begin(), c.end()), c.end());
        return c;
    }();
    return colours;
}

// What the eye finds a shot by: its hottest few pixels and the darkest it is
// all round its outline.
struct Look {
    float core = 0;     // the 4th brightest opaque pixel
    float hottest = 0;  // the brightest one
    float rim = 0;      // the brightest pixel of the outline
};

bool Solid(const Image &img, int x, int y) {
    return x >= 0 && y >= 0 && x < img.w && y < img.h && Alpha(img.at(x, y)) >= 128;
}

Look Measure(const Image &img) {
    Look look;
    std::vector<float> opaque;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            uint32_t p = img.at(x, y);
            if (Alpha(p) >= 250)
                opaque.push_back(Luma(p));
            bool edge = Solid(img, x, y) && (!Solid(img, x - 1, y) || !Solid(img, x + 1, y) ||
                                             !Solid(img, x, y - 1) || !Solid(img, x, y + 1));
            if (edge)
                look.rim = std::max(look.rim, Luma(p));
        }
    std::sort(opaque.rbegin(), opaque.rend());
    look.core = opaque.size() >= 4 ? opaque[3] : 0;
    look.hottest = opaque.empty() ? 0 : opaque[0];
    return look;
}

// The game turns these on a 20 x 20 surface without smoothing: each pixel
// takes the picture's pixel under one point of it. Which point is the
// library's business, so the caller tries a few (shift, in pixels; not 0,
// where float rounding would skip whole rows at right angles, which the
// library's fixed point does not).
Image Turned(const Image &src, float angle, float shift) {
    Image out(20, 20);
    float c = std::cos(angle), s = std::sin(angle);
    float sx0 = std::nearbyint(float(src.w) / 2), sy0 = std::nearbyint(float(src.h) / 2);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            float u = float(x) + shift - 10, v = float(y) + shift - 10;
            int ix = int(std::floor(c * u + s * v + sx0)), iy = int(std::floor(-s * u + c * v + sy0));
            if (ix >= 0 && iy >= 0 && ix < src.w && iy < src.h)
                out.at(x, y) = src.at(ix, iy);
        }
    return out;
}

struct Shot {
    const char *path;
    bool turned;
};

const Shot kShots[] = {
    {"Bullets/Red.png", false},   {"Bullets/white.png", true}, {"Bullets/rocket.png", true},
    {"Bullets/blast.png", true},  {"Bullets/bomb.png", false}, {"Ships/Mine.png", false},
};

// ------------------------------------------------------------------ shots --

TEST(ArtShots, CoreOrRimStandsApartFromEveryFloorColour) {
    // Over a dark floor the core must be far brighter, over a bright one the
    // rim far darker; every floor colour is one or the other.
    const float kContrast = 100;
    for (const Shot &shot : kShots) {
        SCOPED_TRACE(shot.path);
        Look look = Measure(Find(shot.path));
        EXPECT_GE(look.core, 235);
        EXPECT_LE(look.rim, 30);
        float worst = 1e9f;
        uint32_t worstColour = 0;
        for (uint32_t f : FloorColours()) {
            float lf = Luma(f);
            float contrast = std::max(look.core - lf, lf - look.rim);
            if (contrast < worst)
                worst = contrast, worstColour = f;
        }
        EXPECT_GE(worst, kContrast) << "against floor colour " << std::hex << worstColour;
    }
}

TEST(ArtShots, OutlineStaysDarkWhenTurned) {
    // A rim one pixel thin falls apart under nearest sampling and lets the
    // body touch the floor; the outline must stay dark at every angle.
    for (const Shot &shot : kShots) {
        if (!shot.turned)
            continue;
        for (int step = 0; step < 24; ++step)
            for (float shift : {0.25f, 0.5f, 0.75f}) {
                float angle = float(step) * 3.14159265f / 12;
                SCOPED_TRACE(std::string(shot.path) + " turned by " + std::to_string(angle) + ", shift " +
                             std::to_string(shift));
                Look look = Measure(Turned(Find(shot.path), angle, shift));
                EXPECT_LE(look.rim, 40);
                EXPECT_GE(look.hottest, 235);
            }
    }
}

TEST(ArtShots, CarryAColourNoFloorHas) {
    // Grey floors, brown rock, yellow hazard paint and a blue sky: a shot
    // needs a patch of colour far from all of them to be told from a fleck
    // of floor.
    const float kApart = 80;
    const int kPixels = 4;
    for (const Shot &shot : kShots) {
        SCOPED_TRACE(shot.path);
        int distinct = 0;
        for (uint32_t p : Find(shot.path).px) {
            if (Alpha(p) < 250)
                continue;
            float nearest = 1e9f;
            for (uint32_t f : FloorColours())
                nearest = std::min(nearest, Distance(Channels(p), Channels(f)));
            distinct += nearest >= kApart;
        }
        EXPECT_GE(distinct, kPixels);
    }
}

TEST(ArtShots, GlowLightsTheCoreOfAShotDrawnByItsCorner) {
    // The round shots are drawn with their corner at the bullet's position,
    // the glow centred on it, and the light buffer multiplies the shot too:
    // their core, 2 to 4 px down and right, must get full light.
    const Image &glow = Find("Misc/Bback.png");
    ASSERT_EQ(glow.w, 20);
    for (int y = 12; y <= 13; ++y)
        for (int x = 12; x <= 13; ++x)
            EXPECT_GE(int(Channels(glow.at(x, y)).r), 120) << x << "," << y;
    // No square of light round every shot: the glow fades out before its
    // border (4 of 256 would already show as a step on a bright floor).
    for (int i = 0; i < 20; ++i)
        for (uint32_t p : {glow.at(i, 0), glow.at(i, 19), glow.at(0, i), glow.at(19, i)})
            EXPECT_LT(Luma(p), 4) << i;
}

// ---------------------------------------------------------------- scenery --

TEST(ArtScenery, NothingOnTheFloorWearsEnemyColours) {
    // Red, orange and pink mark enemies and their fire; a decal or a turret's
    // empty base in those colours reads as a live one.
    for (const std::string &path : FloorPictures()) {
        if (path.rfind("Scenery/", 0) != 0 && path != "Ships/TurretBase.png")
            continue;
        SCOPED_TRACE(path);
        const Image &img = Find(path);
        int hostile = 0;
        for (uint32_t p : img.px)
            hostile += Hostile(p);
        EXPECT_EQ(hostile, 0);
    }
}

TEST(ArtScenery, TurretBaseIsPlainSteel) {
    // The base stays on the map after its head is destroyed. Painted parts
    // (the hazard ring the live turret wore) make it look armed still.
    const Image &base = Find("Ships/TurretBase.png");
    for (uint32_t p : base.px)
        if (Alpha(p) >= 128) {
            ASSERT_LT(ToHsv(p).s, 0.2f) << std::hex << p;
        }
}

TEST(ArtScenery, HostileTestKnowsEnemyColours) {
    // The check above is only as good as its idea of hostile.
    struct Case {
        uint32_t argb;
        bool hostile;
    };
    const Case cases[] = {
        {0xFFC8342Au, true},  {0xFFFF4030u, true},  {0xFFE8742Au, true},  {0xFFFF2EB8u, true},
        {0xFFFF4AA8u, true},  {0xFFF0B82Au, false}, {0xFFFFD890u, false}, {0xFF8C97A4u, false},
        {0xFF301C10u, false}, {0x40FF4030u, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Hostile(c.argb), c.hostile) << std::hex << c.argb;
}

}  // namespace
