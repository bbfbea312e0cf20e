// The chunk cache, the map's drawing and the camera, with tile sheets and
// pictures made by the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "game/core/parallel.h"
#include "game/core/frame_clock.h"
#include "game/level/level_loader.h"
#include "game/render/back_buffer.h"
#include "game/render/camera.h"
#include "game/render/lights.h"
#include "game/sim/actor_list.h"
#include "game/sim/level_state.h"
#include "game/world/level_map.h"
#include "game/world/map_renderer.h"
#include "platform/platform.h"
#include "world_test_support.h"
#include "world_test_support.h"

using namespace starvane;

namespace {

using namespace world_test;

constexpr uint32_t kSkyColour = 0xFF102030u;

void SavePicture(const std::string &path, int w, int h, const std::function<uint32_t(int, int)> &f) {
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = f(x, y);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path().empty()
                                            ? std::filesystem::path(".")
                                            : std::filesystem::path(path).parent_path());
    std::string error;
    ASSERT_TRUE(platform::SavePng(path, px.data(), w, h, &error)) << error;
}

uint32_t Rgb(int r, int g, int b, int a = 255) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Tile sheets with an edge drawn on each side whose neighbour is lower, and
// normals that slope there; corner patches are quarter discs.
void SaveTileSet(const std::string &name, int r, int g, int b, int alpha) {
    const auto edge = [](int m, int x, int y) {
        const int lx = x % 50, ly = y % 50;
        return (!(m & 8) && ly < 6) || (!(m & 4) && lx >= 44) || (!(m & 2) && ly >= 44) || (!(m & 1) && lx < 6);
    };
    SavePicture(name + ".png", 200, 200, [&](int x, int y) {
        const int m = x / 50 + 4 * (y / 50);
        const int shade = ((x / 10 + y / 10) % 2) * 12;
        if (edge(m, x, y)) return Rgb(r / 2, g / 2, b / 2, 255);
        return Rgb(std::min(255, r + shade), std::min(255, g + shade), std::min(255, b + shade), alpha);
    });
    SavePicture(name + "Norm.png", 200, 200, [&](int x, int y) {
        const int m = x / 50 + 4 * (y / 50), lx = x % 50, ly = y % 50;
        int nx = 0, ny = 0;
        if (!(m & 8) && ly < 6) ny = -90;
        if (!(m & 4) && lx >= 44) nx = 90;
        if (!(m & 2) && ly >= 44) ny = 90;
        if (!(m & 1) && lx < 6) nx = -90;
        return Rgb(128 + nx, 128 + ny, nx || ny ? 200 : 255);
    });
    SavePicture(name + "Patch.png", 100, 100, [&](int x, int y) {
        const int p = x / 50 + 2 * (y / 50), lx = x % 50, ly = y % 50;
        const int cx = p % 2 ? 0 : 50, cy = p / 2 ? 0 : 50;  // the disc sits in the lower cell's corner
        const int d2 = (lx - cx) * (lx - cx) + (ly - cy) * (ly - cy);
        return d2 < 20 * 20 ? Rgb(r, g, b, 255) : 0u;
    });
    SavePicture(name + "PatchNorm.png", 100, 100, [](int, int) { return Rgb(128, 128, 255); });
}

class LevelMap : public testing::Test {
protected:
    void SetUp() override {
        FreshImages();
        SaveTileSet("Tiles/0", 0, 0, 0, 0);  // open space: clear, with flat normals to light decals
        SaveTileSet("Tiles/1", 90, 100, 130, 255);
        SaveTileSet("Tiles/2", 60, 120, 70, 255);
        SaveTileSet("Tiles/3", 150, 110, 70, 255);
        SavePicture("sky.png", 800, 600, [](int, int) { return kSkyColour; });
        SavePicture("Scenery/wide.png", 100, 100, [](int, int) { return Rgb(250, 40, 40); });
        SavePicture("Scenery/arch.png", 100, 50, [](int x, int) { return x < 50 ? Rgb(240, 240, 60) : 0u; });
        SavePicture("Scenery/archNorm.png", 100, 50, [](int, int) { return Rgb(128, 128, 255); });
        BackBuffer = Sprite();
        BackBuffer.Init(800, 600, BlendMode::Default);
        testing::internal::CaptureStderr();  // sky2 and most decals are missing on purpose
        InitLights();
        InitLevelGraphics();
        testing::internal::GetCapturedStderr();
        CameraX = CameraY = 0;
        LookAheadX = LookAheadY = 0;
    }
    // One frame of the map alone, on a cleared back buffer.
    void Frame(int cx, int cy) {
        CameraX = int16_t(cx), CameraY = int16_t(cy);
        BackBuffer.ClearBuffer(0);
        DrawLevel();
    }
    TempCwd cwd;
};

TEST_F(LevelMap, ChunkOriginTruncatesTowardZeroAndPlacesTheChunks) {
    // Column 9 (world x 450-500) is rock, the rest empty space.
    MustLoad(Level({"light_level|0|0|120"}, {std::string(9, '0') + "3" + std::string(10, '0'), std::string(20, '0')}));
    const struct {
        int cameraX, originX;
    } cases[] = {{-450, -400}, {-350, 0}, {-100, 0}, {0, 0}, {300, 0}, {-399, 0}, {-401, -400}, {-800, -800}, {500, 400}};
    for (const auto &c : cases) {
        Frame(c.cameraX, 0);
        EXPECT_EQ(ChunkOriginX, c.originX) << c.cameraX;
        EXPECT_EQ(ChunkOriginY, 0);
        const int left = 450 + c.cameraX;  // the rock column's screen x
        for (int x : {left - 1, left, left + 49, left + 50}) {
            if (x < 0 || x >= 800) continue;
            const bool rock = x >= left && x < left + 50;
            EXPECT_EQ(BackBuffer.GetPixel(x, 25) != kSkyColour, rock) << "camera " << c.cameraX << " x " << x;
        }
    }
    // Camera right of the world origin: the chunks left of the map are empty.
    Frame(500, 0);
    for (int x : {0, 150, 499}) EXPECT_EQ(BackBuffer.GetPixel(x, 25), kSkyColour) << x;
}

TEST_F(LevelMap, AJumpBuildsOnlyTheSquaresNotBuiltYet) {
    MustLoad(Level({"light_level|0|0|120"}, {"3"}));
    SetPassThreads(1);
    // Far from every border, so that nothing is built ahead; the squares a
    // jump leaves are kept for a jump back. Only the squares on the screen
    // are built at once (at -200, -200 the set's bottom row is off it), the
    // rest a fifth of a square a frame (with one thread) in frames that build
    // nothing else; a square begun is finished when it comes on the screen.
    const struct {
        int x, y, late, ahead;
    } steps[] = {
        {-200, -200, 6, 0}, {-200, -200, 0, 0}, {-200, -200, 0, 0}, {-200, -200, 0, 0}, {-200, -200, 0, 0},
        {-200, -200, 0, 1}, {-200, -200, 0, 0}, {-200, -600, 2, 0}, {-200, -200, 0, 0}, {-600, -600, 2, 0},
        {-200, -200, 0, 0}, {-2200, -200, 6, 0}, {-200, -200, 2, 0},
    };
    for (const auto &s : steps) {
        const int64_t late = ChunksBuiltLate, built = ChunkRebuilds;
        Frame(s.x, s.y);
        EXPECT_EQ(ChunksBuiltLate - late, s.late) << "camera " << s.x << ", " << s.y;
        EXPECT_EQ(ChunkRebuilds - built, s.late + s.ahead) << "camera " << s.x << ", " << s.y;
    }
    InvalidateChunks();
    const int64_t late = ChunksBuiltLate, built = ChunkRebuilds;
    Frame(-200, -200);
    EXPECT_EQ(ChunksBuiltLate - late, 6) << "a load forces a rebuild of all on the screen";
    for (int f = 0; f < 14; ++f) Frame(-200, -200);
    EXPECT_EQ(ChunkRebuilds - built, 8) << "the set's last square is still being built";
    for (int f = 0; f < 5; ++f) Frame(-200, -200);
    EXPECT_EQ(ChunkRebuilds - built, 9) << "the set is complete fifteen frames later, and then stays";
    SetPassThreads(2);
}

// Gliding over borders every way, the squares are built a few a frame before
// the camera needs them, and they equal squares built on the spot.
TEST_F(LevelMap, AGlideBuildsAheadAndNeverLate) {
    std::vector<std::string> rows;
    for (int r = 0; r < 40; ++r) {
        std::string row;
        for (int c = 0; c < 24; ++c) row += char('0' + (r * 7 + c * 3 + (r / 3) * c) % 5);
        rows.push_back(row);
    }
    MustLoad(Level({"light_level|-40|60|100", "light|900|900|60", "patch2|1225|1225|wide"}, rows));
    for (const int threads : {1, 2}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        SetPassThreads(threads);
        InvalidateChunks();
        int x = -1000, y = -1000;
        Frame(x, y);
        // Right, down, left, up, and diagonally both ways, 7 pixels a frame.
        const struct {
            int dx, dy, frames;
        } legs[] = {{7, 0, 120}, {0, 7, 120}, {-7, 0, 120}, {0, -7, 120}, {7, 7, 120}, {-7, -7, 120}, {7, -7, 90}};
        int crossings = 0;
        for (const auto &leg : legs) {
            for (int f = 0; f < leg.frames; ++f) {
                x += leg.dx, y += leg.dy;
                const int32_t originX = ChunkOriginX, originY = ChunkOriginY;
                const int64_t built = ChunkRebuilds, late = ChunksBuiltLate;
                Frame(x, y);
                EXPECT_EQ(ChunksBuiltLate, late) << "camera " << x << ", " << y;
                EXPECT_LE(ChunkRebuilds - built, threads) << "camera " << x << ", " << y;
                if (ChunkOriginX == originX && ChunkOriginY == originY) continue;
                ++crossings;
                std::vector<std::vector<uint32_t>> shown;
                for (int i = 0; i < 9; ++i)
                    for (const Sprite *s : {&ShownChunk(i, false), &ShownChunk(i, true)})
                        shown.emplace_back(s->PixelAddress(0, 0), s->PixelAddress(0, 0) + 400 * 400);
                const std::vector<uint32_t> picture(BackBuffer.PixelAddress(0, 0),
                                                    BackBuffer.PixelAddress(0, 0) + 800 * 600);
                InvalidateChunks();
                Frame(x, y);
                size_t k = 0;
                for (int i = 0; i < 9; ++i)
                    for (const Sprite *s : {&ShownChunk(i, false), &ShownChunk(i, true)})
                        EXPECT_TRUE(shown[k++] ==
                                    std::vector<uint32_t>(s->PixelAddress(0, 0), s->PixelAddress(0, 0) + 400 * 400))
                            << "camera " << x << ", " << y << " chunk " << i;
                EXPECT_TRUE(picture == std::vector<uint32_t>(BackBuffer.PixelAddress(0, 0),
                                                             BackBuffer.PixelAddress(0, 0) + 800 * 600));
            }
        }
        EXPECT_GE(crossings, 12);
    }
    SetPassThreads(2);
}

// The load builds what the first two frames show: the first drawn from the
// camera the last level left, the second from the camera on the ship. It
// moves no camera, and the frames equal frames built on the spot, also when
// the second frame is not where the load guessed.
TEST_F(LevelMap, ALevelStartBuildsTheFirstFramesDuringTheLoad) {
    std::vector<std::string> rows;
    for (int r = 0; r < 40; ++r) {
        std::string row;
        for (int c = 0; c < 48; ++c) row += char('0' + ((r / 4) * 3 + c / 5) % 5);
        rows.push_back(row);
    }
    const struct {
        int cameraX, cameraY;  // as the last level left it
        float shipX, shipY;
        int secondX, secondY;  // where the second frame is drawn; 0, 0: the ship's camera
        int secondLate;
    } cases[] = {
        {0, 0, 1575, 880, 0, 0, 0},           // the first mission: the camera at the origin
        {-1210, -420, 1575, 880, 0, 0, 0},    // the ship in the set the last level left
        {-990, -1180, 400, 1700, 0, 0, 0},    // near borders both ways, the ship far off
        {-10, -10, 2200, 1900, -10, -250, 3}, // the guess missed: squares given to the ship's set come back
    };
    for (const int threads : {1, 2}) {
        SetPassThreads(threads);
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << threads << " threads, camera " << c.cameraX << ", " << c.cameraY);
            MustLoad(Level({"light_level|-40|60|100", "light|900|900|60", "patch2|1225|1225|wide"}, rows));
            World.PlayerBody = CreateBody(0, c.shipX, c.shipY, 21, Team::Player);
            ASSERT_GE(World.PlayerBody, 0);
            CameraX = int16_t(c.cameraX), CameraY = int16_t(c.cameraY);
            LookAheadX = 7, LookAheadY = -3;
            FrameDelta = platform::kTicksPerSecond / 100;
            PrepareLevelStart();
            EXPECT_EQ(CameraX, c.cameraX);
            EXPECT_EQ(CameraY, c.cameraY);
            EXPECT_EQ(LookAheadX, 7);
            EXPECT_EQ(LookAheadY, -3);

            std::vector<std::vector<uint32_t>> pictures;
            const auto picture = [] {
                return std::vector<uint32_t>(BackBuffer.PixelAddress(0, 0), BackBuffer.PixelAddress(0, 0) + 800 * 600);
            };
            int64_t built = ChunkRebuilds, late = ChunksBuiltLate;
            Frame(c.cameraX, c.cameraY);
            EXPECT_EQ(ChunkRebuilds, built) << "the first frame builds nothing";
            pictures.push_back(picture());
            UpdateCamera();
            const int secondX = c.secondX || c.secondY ? c.secondX : CameraX;
            const int secondY = c.secondX || c.secondY ? c.secondY : CameraY;
            built = ChunkRebuilds;
            Frame(secondX, secondY);
            EXPECT_EQ(ChunksBuiltLate - late, c.secondLate) << "camera " << secondX << ", " << secondY;
            EXPECT_LE(ChunkRebuilds - built, c.secondLate + threads);
            pictures.push_back(picture());

            InvalidateChunks();
            Frame(c.cameraX, c.cameraY);
            EXPECT_TRUE(pictures[0] == picture()) << "the first frame";
            InvalidateChunks();
            Frame(secondX, secondY);
            EXPECT_TRUE(pictures[1] == picture()) << "the second frame";
        }
    }
    SetPassThreads(2);
}

// The sky layer of the next parallax offset is built ahead in shares, so
// that gliding builds no whole layer in the frame that shows it, and the sky
// equals the one drawn without shortcuts.
TEST_F(LevelMap, TheNextSkyIsBuiltAheadAndEqualsTheSkyDrawnDirectly) {
    SavePicture("sky.png", 800, 600, [](int x, int y) { return Rgb(x % 256, y % 256, (x + y) % 256); });
    SavePicture("sky2.png", 70, 50, [](int x, int y) { return (x + y) % 9 < 3 ? Rgb(250, 250, 250, 120) : 0u; });
    testing::internal::CaptureStderr();
    InitLevelGraphics();
    testing::internal::GetCapturedStderr();
    MustLoad(Level({"light_level|0|0|120"}, {"0"}));
    const struct {
        int dx, dy, frames;
    } legs[] = {{3, 0, 50}, {0, -2, 50}, {-3, 3, 50}, {1, 1, 60}};
    int x = 1000, y = 1000;
    Frame(x, y);
    int64_t rebuilt = SkyRebuilds;
    for (const auto &leg : legs) {
        for (int f = 0; f < leg.frames; ++f) {
            x += leg.dx, y += leg.dy;
            Frame(x, y);
            if (f % 25 != 24) continue;
            const std::vector<uint32_t> fast(BackBuffer.PixelAddress(0, 0), BackBuffer.PixelAddress(0, 0) + 800 * 600);
            UseFastPaths = false;
            Frame(x, y);
            UseFastPaths = true;
            EXPECT_TRUE(fast == std::vector<uint32_t>(BackBuffer.PixelAddress(0, 0), BackBuffer.PixelAddress(0, 0) + 800 * 600))
                << "camera " << x << ", " << y;
            Frame(x, y);  // the fast paths again, from where they left off
        }
        // A turn may find the layer it had begun the wrong one, once.
        EXPECT_LE(SkyRebuilds - rebuilt, 1) << "leg " << leg.dx << ", " << leg.dy;
        rebuilt = SkyRebuilds;
    }
}

TEST_F(LevelMap, KeptChunksEqualFreshlyBuiltOnes) {
    std::vector<std::string> rows;
    for (int r = 0; r < 40; ++r) {
        std::string row;
        for (int c = 0; c < 24; ++c) row += char('0' + (r * 7 + c * 3 + (r / 3) * c) % 5);
        rows.push_back(row);
    }
    MustLoad(Level({"light_level|-40|60|100", "light|300|500|40", "light|700|1000|30", "patch3|225|825|arch",
                    "patch2|400|1225|wide"},
                   rows));
    // One chunk each way and diagonally: the chunks kept equal fresh ones.
    const struct {
        int x, y;
    } moves[] = {{-100, -800}, {-500, -800}, {-500, -1200}, {-100, -800}, {-900, -400}, {-500, -800}, {-100, -800}};
    Frame(-100, -1200);
    for (const auto &m : moves) {
        SCOPED_TRACE(testing::Message() << "camera " << m.x << ", " << m.y);
        Frame(m.x, m.y);
        std::vector<std::vector<uint32_t>> kept;
        for (int i = 0; i < 9; ++i)
            for (const Sprite *s : {&ShownChunk(i, false), &ShownChunk(i, true)})
                kept.emplace_back(s->PixelAddress(0, 0), s->PixelAddress(0, 0) + 400 * 400);
        InvalidateChunks();
        Frame(m.x, m.y);
        size_t k = 0;
        for (int i = 0; i < 9; ++i)
            for (const Sprite *s : {&ShownChunk(i, false), &ShownChunk(i, true)})
                EXPECT_TRUE(kept[k++] == std::vector<uint32_t>(s->PixelAddress(0, 0), s->PixelAddress(0, 0) + 400 * 400))
                    << "chunk " << i;
    }
    // The upper patch landed in the upper layer only.
    bool upperSeen = false;
    for (int c = 0; c < 9; ++c)
        for (int i = 0; i < 400 * 400; ++i) upperSeen |= (ShownChunk(c, true).PixelAddress(0, 0)[i] >> 24) != 0;
    EXPECT_TRUE(upperSeen);
}

TEST_F(LevelMap, PatchesAreCutAtTheirSquare) {
    // Top-left corners (375, 0) and (-15, 100): both in square 0.
    MustLoad(Level({"light_level|0|0|120", "patch2|400|25|wide", "patch2|10|125|wide"}, std::vector<std::string>(9, "000000000")));
    Frame(0, 0);
    const auto red = [](uint32_t p) { return ((p >> 16) & 0xFF) > 2 * ((p >> 8) & 0xFF) + 5; };
    EXPECT_TRUE(red(ShownChunk(0, false).GetPixel(380, 50)));
    EXPECT_FALSE(red(ShownChunk(1, false).GetPixel(10, 50))) << "the patch does not reach into square 1";
    EXPECT_TRUE(red(ShownChunk(0, false).GetPixel(0, 150)));
    // Origin 400: chunk column 0 is square -1, which holds no patches.
    Frame(400, 0);
    EXPECT_EQ(ShownChunk(0, false).GetPixel(390, 150) >> 24, 0u);
    EXPECT_TRUE(red(ShownChunk(1, false).GetPixel(0, 150)));
}

TEST_F(LevelMap, CameraLooksAheadWithALagOfOneSecond) {
    MustLoad(Level({}, {"0"}));
    World.PlayerBody = CreateBody(0, 1000, 500, 21, Team::Player);
    ASSERT_GE(World.PlayerBody, 0);
    const struct {
        float vx, vy, radius, startX, startY;
        int64_t dtTicks;
        float lookX, lookY;
        int cameraX, cameraY;
    } cases[] = {
        {0, 0, 21, 50, -20, 1000, 45, -18, -655, -192},   // at rest: decays toward 0
        {30, 40, 21, 0, 0, 5000, 15, 20, -625, -230},     // 50 px ahead, half way after 0.5 s
        {0, 0, 20.5f, 0, 0, 1000, 0, 0, -610, -210},      // radius rounds half to even: q = 10
        {0, 0, 21.5f, 0, 0, 1000, 0, 0, -611, -211},      // q = 22 / 2
        {-100, 0, 0, 10, 0, 10000, -50, 0, -550, -200},   // one whole second reaches the target
    };
    for (const auto &c : cases) {
        Body &b = World.Bodies[World.PlayerBody];
        b.VX = c.vx, b.VY = c.vy, b.Radius = c.radius;
        LookAheadX = c.startX, LookAheadY = c.startY;
        FrameDelta = c.dtTicks;
        UpdateCamera();
        EXPECT_FLOAT_EQ(LookAheadX, c.lookX);
        EXPECT_FLOAT_EQ(LookAheadY, c.lookY);
        EXPECT_EQ(CameraX, c.cameraX) << c.vx << "," << c.vy << " r " << c.radius;
        EXPECT_EQ(CameraY, c.cameraY);
    }
    // Scrolling levels put the camera on the scroll window and ignore the ship.
    MustLoad(Level({"scroll|120|-30|0 -20"}, {"0"}));
    LookAheadX = 7;
    UpdateCamera();
    EXPECT_EQ(CameraX, -120);
    EXPECT_EQ(CameraY, 30);
    EXPECT_EQ(LookAheadX, 7);
}

TEST_F(LevelMap, AFixtureLevelDrawsLitAndClipped) {
    MustLoad(Level({"light_level|-60|-60|90", "light|380|260|60", "light|900|420|50", "patch3|225|125|arch",
                    "patch|675|375|wide", "mg|225|425|2"},
                   {"1111111111111111111111", "1000000000000000000001", "1002222200000033330001",
                    "1002222200000033430001", "1000000000000033330001", "1000001110000000000001",
                    "1000001110000000000001", "1000000000000000000001", "1111111111111111111111"}));
    // The first ApplyLightMap multiplies by the still empty light buffer; the
    // second frame is the one a player sees.
    for (int frame = 0; frame < 2; ++frame) {
        Frame(100, -20);
        ApplyLightMap();
        DrawUpperLayer();
    }
    // STARVANE_WORLD_SHOT names a PNG to look at; the window ignores alpha, so the shot does too.
    std::vector<uint32_t> shot(BackBuffer.PixelAddress(0, 0), BackBuffer.PixelAddress(0, 0) + 800 * 600);
    for (uint32_t &p : shot) p |= 0xFF000000u;
    const char *out = std::getenv("STARVANE_WORLD_SHOT");
    std::string error;
    ASSERT_TRUE(platform::SavePng(out ? out : "shot.png", shot.data(), 800, 600, &error)) << error;
    // Sky left of the map, wall at its edge, the upper arch over everything.
    EXPECT_EQ(BackBuffer.GetPixel(50, 300) & 0xFFFFFFu, 0x081018u) << "the sky at half brightness";
    EXPECT_NE(BackBuffer.GetPixel(110, 300), BackBuffer.GetPixel(50, 300)) << "the wall";
    const uint32_t arch = BackBuffer.GetPixel(200 + 100 + 10, 100 - 20 + 10);
    EXPECT_GT((arch >> 16) & 0xFF, 100u) << std::hex << arch << ": the upper layer is drawn after the light map";
}

}  // namespace
