/*
 * Tests the game's drawn pictures: that they survive being written and loaded, have the sizes and
 * outlines the game needs, carry usable normal maps, tile without seams and come out the same on
 * every run. Most tests walk the shared set from All() or pick one picture with Find(), then read
 * pixels as 0xAARRGGBB. Loops over pixels use ASSERT to stop at the first bad one, while many
 * checks per case use EXPECT so the remaining cases still run.
 */
#include "content/art/catalogue.h"
#include "content/art/families.h"
#include "content/art/preview.h"
#include "pictures.h"
#include "platform/platform.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

using art::Image;
using art::Picture;

// Owns a fresh temporary directory for one test. The destructor removes it with its contents, also
// when a failed ASSERT returns from the test early.
class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "starvane-art-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs this writable string,
        // which afterwards holds the real name. ADD_FAILURE is used because gtest's fatal
        // assertions cannot be used in a constructor.
        if (!mkdtemp(pattern.data()))
            ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        // The overload taking an error_code reports failure without throwing a filesystem error,
        // which matters in a destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// A file that cannot be opened yields an empty string, the same as an empty file, so callers have
// to check for existence themselves.
std::string Bytes(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using art_test::All;
using art_test::Alpha;
using art_test::Find;

// Directional lighting as the game does it: packed light of length 127,
// dot product with the biased normal, >> 6.
int Lit(uint32_t normal, float lx, float ly, float lz) {
    // Scales the light to just under 127.5, so a light along one axis rounds to 127 and not 128.
    // The direction must not be zero, or this divides by zero.
    float f = 127.4999f / std::sqrt(lx * lx + ly * ly + lz * lz);
    int x = int(std::nearbyint(lx * f)), y = int(std::nearbyint(ly * f)), z = int(std::nearbyint(lz * f));
    // A channel value of 128 stands for zero, so 0x8080FF decodes to (0, 0, 127), facing the
    // viewer.
    int nr = int((normal >> 16) & 255) - 128, ng = int((normal >> 8) & 255) - 128, nb = int(normal & 255) - 128;
    // The red product is shifted on its own, and each shift rounds down, so one shift of the whole
    // sum could differ by one. Example: a flat normal under light (0, -1, 1) has y = -90 and z =
    // 90, giving 127 * 90 = 11430, and >> 6 makes 178.
    int v = ((nb * z + ng * y) >> 6) + ((nr * x) >> 6);
    return std::clamp(v, 0, 255);
}

// ------------------------------------------------------------ catalogue --

TEST(ArtCatalogue, EveryFileIsWrittenAndReadsBackAsDrawn) {
    Folder dir;
    std::string error;
    ASSERT_TRUE(art::WriteAll(All(), dir.path(), &error)) << error;
    for (const Picture &p : All()) {
        SCOPED_TRACE(p.path);
        platform::Image back;
        ASSERT_TRUE(platform::LoadImageFile(dir.path() + "/" + p.path, back));
        ASSERT_EQ(back.width, p.image.w);
        ASSERT_EQ(back.height, p.image.h);
        // The length test comes first because size() is unsigned: for a path under four
        // characters, size() - 4 would wrap to a huge offset and substr would throw.
        if (p.path.size() > 4 && p.path.substr(p.path.size() - 4) == ".bmp") {
            // BMP has no alpha: the colours survive, alpha reads 255.
            for (size_t i = 0; i < back.pixels.size(); ++i)
                ASSERT_EQ(back.pixels[i], p.image.px[i] | 0xFF000000u);
        } else {
            ASSERT_EQ(back.pixels, p.image.px);
        }
    }
}

TEST(ArtCatalogue, NormalMapsHaveTheirPicturesSize) {
    int twins = 0;
    for (const Picture &p : All()) {
        if (p.path.find("Norm.png") == std::string::npos)
            continue;
        std::string colour = p.path;
        // Erases just the four letters of "Norm", so "Ships/MineNorm.png" becomes
        // "Ships/Mine.png".
        colour.erase(colour.find("Norm.png"), 4);
        SCOPED_TRACE(p.path);
        const Image &c = Find(colour);
        EXPECT_EQ(c.w, p.image.w);
        EXPECT_EQ(c.h, p.image.h);
        ++twins;
    }
    // Without a minimum count, a change in naming could leave the loop with nothing to compare and
    // the test would still pass.
    EXPECT_GE(twins, 30);
}

TEST(ArtCatalogue, SizesTheGameRulesFix) {
    struct Case {
        std::string path;
        int w, h;
    };
    std::vector<Case> cases = {
        {"null.png", 1, 1},           {"sky.png", 800, 600},       {"Ships/Mine.png", 32, 32},
        {"Misc/gatel.png", 40, 80},   {"Misc/gater.png", 40, 80},  {"Misc/Bback.png", 20, 20},
        {"Scenery/gateMid.png", 50, 50}, {"Scenery/gateL.png", 50, 50}, {"Scenery/gateLD.png", 50, 50},
        {"Scenery/gateR.png", 50, 50}, {"Scenery/gateRD.png", 50, 50}, {"Ships/TurretBase.png", 50, 50},
    };
    for (int set = 0; set < 4; ++set) {
        for (const char *suffix : {".png", "Norm.png", "Patch.png", "PatchNorm.png"}) {
            // A tile sheet is 4 by 4 cells of 50 pixels, hence 200; a patch sheet is half as wide
            // and high. The search also matches "PatchNorm.png".
            bool patch = std::string(suffix).find("Patch") != std::string::npos;
            cases.push_back({"Tiles/" + std::to_string(set) + suffix, patch ? 100 : 200, patch ? 100 : 200});
        }
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const Image &img = Find(c.path);
        EXPECT_EQ(img.w, c.w);
        EXPECT_EQ(img.h, c.h);
    }
    for (const char *bar : {"Misc/hbar.png", "Misc/ebar.png", "Misc/shbar.png"})
        EXPECT_EQ(Find(bar).w, 10) << bar;
    EXPECT_EQ(Find("Misc/gate.png").h, 80);
    EXPECT_EQ(Find("null.png").px[0] >> 24, 0u);
    for (uint32_t p : Find("sky.png").px)
        ASSERT_EQ(Alpha(p), 255);
    for (const char *opaque : {"Misc/gate.png", "Misc/gatel.png", "Misc/gater.png"})
        for (uint32_t p : Find(opaque).px)
            ASSERT_EQ(Alpha(p), 255) << opaque;
}

// What a picture draws must stay inside the circle the game turns it in.
TEST(ArtCatalogue, TurnedPicturesFitTheirWorkSurfaces) {
    struct Case {
        std::string path;
        float radius;  // half the work surface
    };
    std::vector<Case> cases = {
        {"Ships/Drone.png", 50},  {"Ships/Hunter.png", 75},   {"Ships/Turret.png", 75},
        {"Ships/Spy.png", 75},    {"Ships/Boss.png", 75},     {"Ships/Talon.png", 75},
        {"Bullets/rocket.png", 10}, {"Bullets/blast.png", 10}, {"Bullets/white.png", 10},
    };
    // The work surface is twice the asteroid radius plus 20 pixels, so the limit is the radius
    // plus 10: a radius of 30 would give (60 + 20) / 2 = 40.
    for (int shape = 1; shape <= 7; ++shape)
        cases.push_back({"Ships/Ast/Astr" + std::to_string(shape) + ".png",
                         float(2 * art::AsteroidRadius(shape) + 20) / 2});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const Image &img = Find(c.path);
        float cx = float(img.w) / 2, cy = float(img.h) / 2;
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x)
                if (Alpha(img.at(x, y)) > 0) {
                    // Measures from the pixel's centre, hence the 0.5. In a 50 by 50 picture the
                    // corner pixel is 24.5 away on each axis, about 34.6 in all. Even a faintly
                    // visible pixel counts, since the test is alpha above 0.
                    ASSERT_LE(std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy), c.radius)
                        << "pixel " << x << ", " << y;
                }
    }
}

// --------------------------------------------------------------- normals --

TEST(ArtNormals, DecodeToUnitVectorsFacingTheViewer) {
    for (const Picture &p : All()) {
        if (p.path.find("Norm.png") == std::string::npos)
            continue;
        SCOPED_TRACE(p.path);
        for (uint32_t n : p.image.px) {
            int x = int((n >> 16) & 255) - 128, y = int((n >> 8) & 255) - 128, z = int(n & 255) - 128;
            ASSERT_GT(z, 0);
            float len = std::sqrt(float(x * x + y * y + z * z));
            // Rounding three components to whole numbers moves the length by at most about 0.87,
            // so a tolerance of 2 leaves some room. Transparent pixels are checked as well.
            ASSERT_NEAR(len, 127, 2.0f) << std::hex << n;
        }
    }
}

// On shapes with a bevel, the side facing the light is the brighter one.
TEST(ArtNormals, BevelFacingTheLightIsBrighter) {
    struct Case {
        const char *path;
        int litX, litY, darkX, darkY;  // a point on each side
        float lx, ly;                  // light direction on the screen plane
    };
    // Cell 0 of a tile sheet is lower on every side: bevels all round.
    const Case cases[] = {
        {"Tiles/3Norm.png", 25, 3, 25, 46, 0, -1},   {"Tiles/3Norm.png", 3, 25, 46, 25, -1, 0},
        {"Tiles/2Norm.png", 25, 2, 25, 47, 0, -1},   {"Tiles/2Norm.png", 47, 25, 2, 25, 1, 0},
        {"Tiles/1Norm.png", 25, 6, 25, 43, 0, -1},   {"Tiles/1Norm.png", 6, 25, 43, 25, -1, 0},
        // Patch 3 bevels a top-left corner, patch 0 a bottom-right one.
        {"Tiles/3PatchNorm.png", 52, 52, 47, 47, -1, -1},
        {"Ships/TurretBaseNorm.png", 25, 3, 25, 47, 0, -1},  {"Ships/TalonNorm.png", 27, 26, 27, 38, 0, -1},
        {"Ships/BossNorm.png", 40, 8, 40, 92, 0, -1},   {"Ships/MineNorm.png", 9, 16, 23, 16, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " at " + std::to_string(c.litX) + "," + std::to_string(c.litY));
        const Image &n = Find(c.path);
        // Screen y grows downward, so a light of (0, -1) comes from the top edge. Every case adds
        // the same z of 1 towards the viewer.
        int lit = Lit(n.at(c.litX, c.litY), c.lx, c.ly, 1);
        int dark = Lit(n.at(c.darkX, c.darkY), c.lx, c.ly, 1);
        // A margin of 40 on the 0 to 255 scale keeps rounding or a nearly flat bevel from passing.
        EXPECT_GT(lit, dark + 40);
    }
}

TEST(ArtNormals, EmptyPixelsAreFlat) {
    for (const char *path : {"Ships/DroneNorm.png", "Tiles/2PatchNorm.png", "Scenery/lampNorm.png"}) {
        const Image &n = Find(path);
        // Alpha is 0, but the colour bytes still hold the normal (0, 0, 127), so an undrawn pixel
        // decodes to a valid direction.
        EXPECT_EQ(n.at(0, 0), 0x008080FFu) << path;
    }
}

// ----------------------------------------------------------------- tiles --

// Cells of one kind show one surface: away from its lower sides every cell
// equals the cell that has none, so merged areas tile without seams.
TEST(ArtTiles, CellsShareOneSurfaceAwayFromTheirBevels) {
    for (int set = 1; set < 4; ++set)
        for (const char *suffix : {".png", "Norm.png"}) {
            const Image &sheet = Find("Tiles/" + std::to_string(set) + suffix);
            SCOPED_TRACE(std::to_string(set) + suffix);
            // Must stay below 25, half a cell. With mask 0 all four sides are lower, and 22 still
            // leaves the middle 6 by 6 pixels to compare.
            const int reach = 22;
            for (int mask = 0; mask < 16; ++mask)
                for (int y = 0; y < 50; ++y)
                    for (int x = 0; x < 50; ++x) {
                        // A clear bit marks a lower side: 8 is top, 4 right, 2 bottom, 1 left.
                        // Mask 6 has top and left lower, so only x and y from 22 up are compared,
                        // in the cell at column 2, row 1. Mask 15 has no lower side and is the
                        // reference cell at (150, 150).
                        bool nearLower = (!(mask & 8) && y < reach) || (!(mask & 4) && x >= 50 - reach) ||
                                         (!(mask & 2) && y >= 50 - reach) || (!(mask & 1) && x < reach);
                        if (nearLower)
                            continue;
                        ASSERT_EQ(sheet.at((mask % 4) * 50 + x, (mask / 4) * 50 + y),
                                  sheet.at(150 + x, 150 + y))
                            << "mask " << mask << " pixel " << x << ", " << y;
                    }
        }
}

TEST(ArtTiles, SolidCellsAreOpaqueAndPatchesOnlyTouchTheirCorner) {
    // Walls border decks as well as space, so they never show what is below.
    for (uint32_t p : Find("Tiles/3.png").px)
        ASSERT_EQ(Alpha(p), 255);
    for (int set = 1; set < 4; ++set) {
        const Image &patches = Find("Tiles/" + std::to_string(set) + "Patch.png");
        // Patch p's corner is the sheet's centre; far from it nothing is drawn.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (std::max(std::abs(x - 50), std::abs(y - 50)) > 25) {
                    ASSERT_EQ(Alpha(patches.at(x, y)), 0) << set << " " << x << "," << y;
                }
        // The pixel just up and left of the centre, which belongs to the top-left patch.
        EXPECT_EQ(Alpha(patches.at(49, 49)), 255) << set;
    }
}

// ----------------------------------------------------------- determinism --

TEST(ArtDeterminism, TwoRunsWriteIdenticalFiles) {
    Folder a, b;
    std::string error;
    ASSERT_TRUE(art::WriteAll(All(), a.path(), &error)) << error;
    // Takes its pictures from a direct BuildAll() call instead of All(), so drawing is compared as
    // well as writing.
    ASSERT_TRUE(art::WriteAll(art::BuildAll(), b.path(), &error)) << error;
    size_t files = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(a.path())) {
        if (!entry.is_regular_file())
            continue;
        std::string rel = std::filesystem::relative(entry.path(), a.path()).string();
        std::string other = b.path() + "/" + rel;
        ASSERT_TRUE(std::filesystem::exists(other)) << rel;
        EXPECT_EQ(Bytes(entry.path().string()), Bytes(other)) << rel;
        ++files;
    }
    // Two pictures with the same path would overwrite each other and make this count fall short.
    EXPECT_EQ(files, All().size());
}

// ---------------------------------------------------------------- icons --

TEST(ArtIcons, EachSizeIsTheSamePictureDrawnAtThatSize) {
    std::vector<Picture> icons = art::Icons();
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].path, "64x64/apps/starvane.png");
    EXPECT_EQ(icons[1].path, "256x256/apps/starvane.png");
    const Image &small = icons[0].image, &large = icons[1].image;
    ASSERT_EQ(small.w, 64);
    ASSERT_EQ(small.h, 64);
    ASSERT_EQ(large.w, 256);
    ASSERT_EQ(large.h, 256);
    // Round: clear corners, an opaque middle with the ship on it.
    for (const Image *icon : {&small, &large}) {
        const int n = icon->w;
        EXPECT_EQ(Alpha(icon->at(0, 0)), 0);
        EXPECT_EQ(Alpha(icon->at(n - 1, n - 1)), 0);
        EXPECT_EQ(Alpha(icon->at(n / 2, n / 2)), 255);
    }
    // Drawn afresh, not scaled: the large one brought down to 64 px matches
    // the small one closely, though not pixel for pixel.
    Image reduced = art::HalfSize(art::HalfSize(large));
    double diff = 0;
    int near = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            for (int shift = 0; shift < 32; shift += 8) {
                int a = int((small.at(x, y) >> shift) & 255), b = int((reduced.at(x, y) >> shift) & 255);
                diff += std::abs(a - b);
                // Counts channel values that differ by 24 or less. There are 64 * 64 * 4 = 16384
                // values: their mean difference must be under 4, and more than 15564 must be this
                // close, so neither a slight overall shift nor a badly wrong area gets through
                // easily.
                near += std::abs(a - b) <= 24;
            }
    EXPECT_LT(diff / (64 * 64 * 4), 4.0);
    EXPECT_GT(near, 64 * 64 * 4 * 95 / 100);
}

TEST(ArtPreview, HalfSizeAveragesEachChannelAndHalvesToEven) {
    struct Case {
        // Four values of one channel and their rounded mean. A tie goes to the even neighbour: 1,
        // 1, 0, 0 averages 0.5 and gives 0, while 3, 3, 0, 0 averages 1.5 and gives 2.
        uint8_t block[4];
        uint8_t mean;
    } cases[] = {
        {{0, 0, 0, 0}, 0},   {{255, 255, 255, 255}, 255}, {{1, 0, 0, 0}, 0}, {{1, 1, 0, 0}, 0},
        {{1, 1, 1, 0}, 1},   {{3, 3, 0, 0}, 2},           {{200, 100, 50, 25}, 94},
    };
    // One case in each channel of a 2 x 2 picture, the cases shifted along the
    // channels so that each is seen in every byte; an odd column is dropped.
    const int n = int(std::size(cases));
    for (int first = 0; first < n; ++first) {
        Image image(3, 2);
        for (int k = 0; k < 4; ++k) {
            // The index wraps around the table: with seven cases and first = 5, the four channels
            // get cases 5, 6, 0 and 1.
            const Case &c = cases[(first + k) % n];
            for (int p = 0; p < 4; ++p)
                image.at(p % 2, p / 2) |= uint32_t(c.block[p]) << (8 * k);
        }
        // The third column is filled with white, so any of it leaking into the average would raise
        // the means.
        image.at(2, 0) = image.at(2, 1) = 0xFFFFFFFFu;
        Image half = art::HalfSize(image);
        ASSERT_EQ(half.w, 1);
        ASSERT_EQ(half.h, 1);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(int((half.at(0, 0) >> (8 * k)) & 255), cases[(first + k) % n].mean) << first << " " << k;
    }
}

}  // namespace

