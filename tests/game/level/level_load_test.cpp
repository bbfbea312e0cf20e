// The loader's tables: edge masks, merged rectangles, blocks, the patch grid,
// and what a second load leaves of the first.
#include <gtest/gtest.h>

#include "game/combat/bombs.h"
#include "game/combat/motion.h"
#include "game/core/frame_clock.h"
#include "game/level/level_loader.h"
#include "game/level/level_objects.h"
#include "game/render/camera.h"
#include "game/render/lights.h"
#include "game/sim/actor_list.h"
#include "game/sim/level_state.h"
#include "game/world/level_map.h"
#include "game/world/level_text.h"
#include "game/world/map_renderer.h"
#include "platform/platform.h"
#include "world_test_support.h"
#include "world_test_support.h"

using namespace starvane;

namespace {

using namespace world_test;

class LevelLoad : public testing::Test {
protected:
    void SetUp() override { FreshImages(); }
    TempCwd cwd;
};

TEST_F(LevelLoad, EdgeMaskCountsTheNeighboursThatAreNotLower) {
    const struct {
        std::vector<std::string> rows;
        // One bit for each neighbour that is not lower: left 1, down 2, right 4, up 8. With right
        // and down lower, 15 - 4 - 2 = 9.
        int col, row, mask;
    } cases[] = {
        {{"3"}, 0, 0, 15},               // alone: the map edge is never lower
        {{"000", "030", "000"}, 1, 1, 0}, // lower on all four sides
        {{"000", "030", "000"}, 1, 0, 15}, // higher neighbours do not count
        {{"20"}, 0, 0, 11},              // right lower
        {{"0", "2"}, 0, 1, 7},           // up lower
        {{"2", "0"}, 0, 0, 13},          // down lower
        {{"02"}, 1, 0, 14},              // left lower
        {{"34"}, 1, 0, 14},              // kinds 3 and 4 share pictures, not levels
        {{"13"}, 0, 0, 15},              // different kinds of one level
        {{"42", "24"}, 0, 0, 9},         // right and down lower
    };
    for (const auto &c : cases) {
        const ParsedLevel level = MustParse(Level({}, c.rows));
        EXPECT_EQ(ComputeEdgeMask(level.map, c.col, c.row), c.mask) << Join(c.rows, "/") << " cell " << c.col << "," << c.row;
        // ParseLevel must already have stored the same mask, so the function and the table cannot
        // drift apart.
        EXPECT_EQ(level.map.EdgeMask[level.map.Index(c.col, c.row)], c.mask);
    }
}

TEST_F(LevelLoad, InnerCornerPatchesGoWhereThreeCornersShareTheHigherKind) {
    for (int p = 0; p < 4; ++p) {
        // The numbers encode what was chosen: the last digit is the corner, the tens digit tells
        // kind 3 from kind 2, and a normal map is 100 above its picture.
        TileKinds[3].Patches[p] = int16_t(100 + p), TileKinds[3].PatchNormals[p] = int16_t(200 + p);
        TileKinds[2].Patches[p] = int16_t(110 + p), TileKinds[2].PatchNormals[p] = int16_t(210 + p);
    }
    const struct {
        std::vector<std::string> rows;
        // The patch belongs in the cell diagonally opposite the odd one. In 33/30 the lower cell
        // is bottom right, so picture 0 goes to the top left at (0, 0); in 03/33 it is top left,
        // so picture 3 goes to (50, 50).
        int image, x, y;  // image -1: no patch
    } cases[] = {
        {{"33", "30"}, 100, 0, 0},   {{"33", "03"}, 101, 50, 0}, {{"30", "33"}, 102, 0, 50},
        {{"03", "33"}, 103, 50, 50}, {{"22", "20"}, 110, 0, 0},  {{"00", "03"}, -1, 0, 0},
        {{"33", "34"}, -1, 0, 0},    {{"33", "33"}, -1, 0, 0},   {{"33", "01"}, -1, 0, 0},
    };
    for (const auto &c : cases) {
        MustLoad(Level({}, c.rows));
        ASSERT_EQ(World.PatchGridW, 2);
        size_t total = 0;
        // Counts over all squares, so a second patch filed elsewhere would show up too.
        for (const auto &list : World.ChunkPatches) total += list.size();
        if (c.image < 0) {
            EXPECT_EQ(total, 0u) << Join(c.rows, "/");
            continue;
        }
        ASSERT_EQ(total, 1u) << Join(c.rows, "/");
        const Patch &p = World.ChunkPatches[0][0];
        EXPECT_EQ(p.image, c.image) << Join(c.rows, "/");
        EXPECT_EQ(p.normalImage, c.image + 100);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_FALSE(p.Opaque || p.Upper);
    }
}

TEST_F(LevelLoad, SolidKindsMergeIntoOneBlockButNotIntoOneDrawingRectangle) {
    MustLoad(Level({}, {"1134", "1134", "0000"}));
    // LastBlock is an index, so 0 means exactly one block. Kinds 1, 3 and 4 are all solid, and
    // merging for collision ignores the kind: four columns by two rows of 50 give 200 by 100.
    ASSERT_EQ(World.LastBlock, 0);
    const Block &b = World.Blocks[0];
    EXPECT_TRUE(b.Active);
    EXPECT_EQ(b.x1, 0);
    EXPECT_EQ(b.y1, 0);
    EXPECT_EQ(b.x2, 200);
    EXPECT_EQ(b.y2, 100);
    EXPECT_EQ(b.w, 200);
    EXPECT_EQ(b.h, 100);
    EXPECT_EQ(b.Bounce1, 0.5f);
    EXPECT_EQ(b.Bounce2, 0.5f);
    EXPECT_FALSE(b.Crush);

    // Scan order is column by column; each rectangle is one kind and one mask.
    const DrawRect expected[] = {
        {0, 0, 100, 50, 100, 50, 1, 15},   {0, 50, 100, 100, 100, 50, 1, 13},
        {0, 100, 200, 150, 200, 50, 0, 15}, {100, 0, 150, 50, 50, 50, 3, 15},
        {100, 50, 150, 100, 50, 50, 3, 13}, {150, 0, 200, 50, 50, 50, 4, 14},
        {150, 50, 200, 100, 50, 50, 4, 12},
    };
    // Index 6 means seven rectangles. The two solid rows stay apart because the lower one borders
    // the passable row and loses the down bit: 15 becomes 13 for kind 1, and 14 becomes 12 for
    // kind 4, which already lacks the left bit beside the lower kind 3.
    ASSERT_EQ(World.LastDrawRect, 6);
    for (int i = 0; i < 7; ++i) {
        const DrawRect &r = World.DrawRects[i], &e = expected[i];
        // Compared as lists of ints, so a failure prints both rectangles in full.
        EXPECT_EQ(std::vector<int>({r.x1, r.y1, r.x2, r.y2, r.w, r.h, r.kind, r.edgeMask}),
                  std::vector<int>({e.x1, e.y1, e.x2, e.y2, e.w, e.h, e.kind, e.edgeMask}))
            << "rectangle " << i;
    }
}

TEST_F(LevelLoad, GrowRectAlternatesThenKeepsTheDirectionThatStillGrows) {
    const struct {
        std::vector<std::string> rows;
        // Columns and rows gained beyond the starting cell, so a lone cell is 0, 0. Growth tries a
        // column first: in 3333/3000 column 1 fits, row 1 then meets a hole, and columns alone go
        // on to 3.
        int dw, dh;
    } cases[] = {
        {{"3"}, 0, 0},
        {{"333", "333", "333"}, 2, 2},
        {{"3330", "3330"}, 2, 1},       // stops at the passable column
        {{"33", "33", "33", "30"}, 1, 2}, // the row with a hole stops it; columns are done
        {{"3333", "3000"}, 3, 0},       // row 1 fails first, then only columns grow
        {{"30", "30", "33"}, 0, 2},      // column 1 fails first, then only rows grow
    };
    for (const auto &c : cases) {
        ParsedLevel level = MustParse(Level({}, c.rows));
        // Parsing has already merged this map into rectangles, so the visited marks are cleared to
        // let GrowRect start afresh from the corner.
        std::fill(level.map.Visited.begin(), level.map.Visited.end(), uint8_t{0});
        // No expected value is negative, so outputs that were left unwritten would fail the
        // checks.
        int32_t dw = -1, dh = -1;
        GrowRect(level.map, 0, 0, GrowMode::Solid, dw, dh);
        EXPECT_EQ(dw, c.dw) << Join(c.rows, "/");
        EXPECT_EQ(dh, c.dh) << Join(c.rows, "/");
    }
}

TEST_F(LevelLoad, MergedRectanglesCoverEveryCellExactlyOnce) {
    // A map with holes, islands and mixed kinds.
    const std::vector<std::string> rows = {"0012340011", "0112344011", "2222000333",
                                           "1300213402", "4444444440"};
    MustLoad(Level({}, rows));
    const int w = 10, h = 5;
    // One counter for each cell: a gap leaves 0 and an overlap gives 2, so comparing with 1
    // catches both.
    std::vector<int> drawn(w * h), solid(w * h);
    for (int i = 0; i <= World.LastDrawRect; ++i) {
        const DrawRect &r = World.DrawRects[i];
        // x2 and y2 are exclusive; stepping by the cell size of 50 visits each cell of the
        // rectangle once.
        for (int y = r.y1; y < r.y2; y += 50)
            for (int x = r.x1; x < r.x2; x += 50) {
                const int c = x / 50, rr = y / 50;
                ++drawn[c + w * rr];
                // Merging must not cross a change of kind or mask, since the whole rectangle is
                // drawn with one of each.
                EXPECT_EQ(World.Map.TileMap[World.Map.Index(c, rr)], r.kind);
                EXPECT_EQ(World.Map.EdgeMask[World.Map.Index(c, rr)], r.edgeMask);
            }
    }
    for (int i = 0; i <= World.LastBlock; ++i)
        for (int y = World.Blocks[i].y1; y < World.Blocks[i].y2; y += 50)
            for (int x = World.Blocks[i].x1; x < World.Blocks[i].x2; x += 50) ++solid[x / 50 + w * (y / 50)];
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            EXPECT_EQ(drawn[c + w * r], 1) << c << "," << r;
            // The expectation comes from the text rows, not from the loaded map, so an error in
            // reading the map shows here too. Passable cells must have no block.
            EXPECT_EQ(solid[c + w * r], TilePassable(rows[r][c] - '0') ? 0 : 1) << c << "," << r;
        }
}

TEST_F(LevelLoad, BlockRecordsComeFirstInFileOrderThenTheMap) {
    MustLoad(Level({"block|100|100|40 60", "info_start|5|5", "block|0|0|10 20|ignored"}, {"00", "01"}));
    ASSERT_EQ(World.LastBlock, 2);
    const Block &a = World.Blocks[0];
    // A record's position is moved by -25 on both axes and the size is then added: 100 becomes 75,
    // and 75 + 40 = 115.
    EXPECT_EQ(std::vector<int>({a.x1, a.y1, a.x2, a.y2, a.w, a.h}), std::vector<int>({75, 75, 115, 135, 40, 60}));
    EXPECT_TRUE(a.Active);
    EXPECT_EQ(a.Bounce2, 0.5f);
    EXPECT_FALSE(a.Crush);
    const Block &b = World.Blocks[1];
    EXPECT_EQ(std::vector<int>({b.x1, b.y1, b.x2, b.y2}), std::vector<int>({-25, -25, -15, -5}));
    // The map's block has no such offset: cell (1, 1) covers 50 to 100. It comes after both
    // records, although another record stands between them in the file.
    const Block &m = World.Blocks[2];
    EXPECT_EQ(std::vector<int>({m.x1, m.y1, m.x2, m.y2}), std::vector<int>({50, 50, 100, 100}));
}

TEST_F(LevelLoad, MapBlocksStopBodies) {
    MustLoad(Level({"block|200|25|50 50"}, {"000", "010", "000"}));
    // Block 0 is from the record and spans x 175 to 225; block 1 is the map's middle cell, 50 to
    // 100 on both axes.
    ASSERT_EQ(World.LastBlock, 1);
    const int16_t falling = CreateBody(-1, 75, 20, 10, Team::Enemy);
    const int16_t sliding = CreateBody(-1, 150, 25, 10, Team::Enemy);
    World.Bodies[falling].VY = 100;
    World.Bodies[sliding].VX = 100;
    // A fifth of a second at speed 100 moves each body 20 units, enough to bring it to the block's
    // face.
    FrameDelta = platform::kTicksPerSecond / 5;
    MoveBody(falling);
    MoveBody(sliding);
    // The block's bounce of 0.5 turns the speed of 100 into -50.
    EXPECT_EQ(World.Bodies[falling].VY, -50);  // bounced off the top of the map's block
    // Both bodies end 2 units clear of the face: 50 - 10 - 2 = 38 here, and 175 - 10 - 2 = 163 for
    // the other.
    EXPECT_EQ(World.Bodies[falling].Y, 38);
    EXPECT_EQ(World.Bodies[sliding].VX, -50);  // and off the left of the record's block at x 175
    EXPECT_EQ(World.Bodies[sliding].X, 163);
}

TEST_F(LevelLoad, PatchesAreFiledByTruncatingSquareWithSignedRemainders) {
    // 9 x 9 cells: squares 0 and 1 in each direction.
    const std::vector<std::string> rows(9, "000000000");
    // Positions are shifted by -25 and then divided by the square size of 400. 425 gives 400,
    // which is square 1 with remainder 0; 830 gives 805, which is square 2 with remainder 5.
    MustLoad(Level({"patch|10|30|a", "patch2|425|25|b", "patch3|30|830|c", "patch|-370|30|d"}, rows));
    ASSERT_EQ(World.PatchList.size(), 4u);
    EXPECT_EQ(World.PatchGridW, 9);
    EXPECT_EQ(World.PatchGridH, 9);
    // -370 becomes -395. Truncating division puts it in square 0, where flooring would give -1, so
    // it shares the list with the patch at -15.
    const auto &sq0 = World.ChunkPatches[0];
    ASSERT_EQ(sq0.size(), 2u);
    EXPECT_EQ(sq0[0].x, -15);
    EXPECT_EQ(sq0[0].y, 5);
    EXPECT_EQ(sq0[1].x, -395);  // the remainder keeps the dividend's sign
    const auto &sq1 = World.ChunkPatches[1];
    ASSERT_EQ(sq1.size(), 1u);
    EXPECT_EQ(sq1[0].x, 0);
    EXPECT_EQ(sq1[0].y, 0);
    EXPECT_TRUE(sq1[0].Opaque);
    // Squares are stored row by row with the grid width as the stride, so row 2 starts at 18.
    const auto &sq02 = World.ChunkPatches[size_t(0 + 9 * 2)];
    ASSERT_EQ(sq02.size(), 1u);
    EXPECT_EQ(sq02[0].y, 5);
    EXPECT_TRUE(sq02[0].Upper);
    EXPECT_EQ(ImageNames[size_t(sq02[0].image)], "Scenery/c.png");
    EXPECT_EQ(ImageNames[size_t(sq02[0].normalImage)], "Scenery/cNorm.png");
    // A plain patch record has no normal map, unlike patch3, which gets one by adding Norm to the
    // picture's name.
    EXPECT_EQ(sq0[0].normalImage, NullImage);

    // Patches added by hand outside the grid are dropped, not filed out of bounds.
    AddPatch(-400, 0, 1, 1, false, false);
    // AddPatch takes the position without the offset of 25: -400 falls in square -1, and 32767 in
    // row 81 of a grid with 9.
    AddPatch(0, 32767, 1, 1, false, false);
    BuildPatchGrid();
    size_t total = 0;
    for (const auto &list : World.ChunkPatches) total += list.size();
    // Still the four from the file. It also shows that BuildPatchGrid starts from empty lists;
    // adding to the old ones would give eight.
    EXPECT_EQ(total, 4u);
}

// Adds nothing to Actor; it only has to occupy a slot that the next load must empty.
class DummyActor : public Actor {};

TEST_F(LevelLoad, ASecondLevelLeavesNothingOfTheFirst) {
    std::vector<std::string> records = {"block|100|100|40 60", "patch|25|25|a", "light|100|100|20",
                                        "light|200|100|30", "light_level|1|2|3", "scroll|10|20|1.5 -2",
                                        "exit|300|40|50 60", "info_start|70|80"};
    MustLoad(Level(records, {"0011", "1100"}));
    World.Actors[5] = std::make_unique<DummyActor>();
    ASSERT_GE(CreateBody(5, 10, 10, 5, Team::Enemy), 0);
    World.Bombs[3].Active = true;
    // Shots and sparks of the last mission must not fly on into the next.
    World.Bullets[2].Active = true;
    World.Particles[4].alive = true;
    CameraX = CameraY = 0;
    // Set to a valid square, so the -1 expected after the second load can only come from that
    // load.
    ChunkOriginX = ChunkOriginY = 0;
    // These checks make sure the first level really filled the tables; without them the second
    // half could pass on tables that were empty all along. Two lights give index 1, as light_level
    // does not take a place among the point lights.
    ASSERT_EQ(World.Lights.last, 1);
    ASSERT_TRUE(World.ScrollMode);
    ASSERT_GT(World.LastBlock, 0);

    // Cleared so that the comparison with the clock below proves the load set it; otherwise the
    // first load's value could pass.
    PreviousFrameTicks = 0;
    MustLoad(Level({}, {"0"}));
    for (const auto &a : World.Actors) EXPECT_EQ(a, nullptr);
    for (const Body &b : World.Bodies) EXPECT_EQ(b.Kind, BodyKind::Free);
    for (const Bomb &b : World.Bombs) EXPECT_FALSE(b.Active);
    for (const Bullet &b : World.Bullets) EXPECT_FALSE(b.Active);
    for (const Particle &p : World.Particles) EXPECT_FALSE(p.alive);
    // -1 stands for an empty table: a map with one passable cell gives no block at all.
    EXPECT_EQ(World.LastBlock, -1);
    for (const Block &b : World.Blocks) EXPECT_FALSE(b.Active);
    EXPECT_EQ(World.LastDrawRect, 0);
    // Entry 0 draws the new map's only cell, so the search for leftovers starts at 1.
    for (int i = 1; i < kMaxDrawRects; ++i) EXPECT_EQ(World.DrawRects[i].w, 0);
    EXPECT_TRUE(World.PatchList.empty());
    for (const auto &list : World.ChunkPatches) EXPECT_TRUE(list.empty());
    EXPECT_EQ(World.Lights.last, -1);
    EXPECT_FALSE(World.ScrollMode);
    EXPECT_EQ(ChunkOriginX, -1);
    EXPECT_EQ(ChunkOriginY, -1);
    EXPECT_EQ(World.Map.W, 1);
    EXPECT_EQ(World.Map.H, 1);
    EXPECT_EQ(PreviousFrameTicks, platform::ClockTicks());
    // Values only records set stay as the first level left them.
    EXPECT_EQ(World.StartX, 70);
    // The second file has no exit, scroll, start or light_level record, so these values carry
    // over. ScrollMode was still switched off, which means the old speeds are kept but not in use.
    EXPECT_EQ(World.ExitW, 50);
    EXPECT_EQ(World.ScrollSpeedX, 1.5f);
    EXPECT_EQ(World.Lights.level.z, 3);
}

TEST_F(LevelLoad, OnlyCrLfSeparatesLines) {
    const std::vector<std::string> lines = {"1", "info_start|10|20", "00", "00"};
    ParsedLevel level;
    LevelError error;
    ASSERT_TRUE(ParseLevel(Join(lines), level, error));
    EXPECT_EQ(level.map.H, 2);
    ASSERT_EQ(level.records.size(), 1u);
    // The last field must be exactly 20, with no CR left on it from the line ending.
    EXPECT_EQ(level.records[0].fields.back(), "20");

    const struct {
        std::string text;
        int line;
        const char *problem;
    } cases[] = {
        {Join(lines, "\n"), 1, "одиночным LF"},
        {"1\r\ninfo_start|10|20\n\r\n00", 2, "одиночным LF"},
        {"1\r\ninfo_start|10|20\r\n00\n00", 3, "одиночным LF"},
        {"1\r\ninfo_start|10|20\r\r\n00", 2, "одиночный CR"},
        {Join(lines, "\n\r"), 1, "одиночным LF"},
    };
    // The reported line is the one in which the stray character stands. The same level and error
    // objects serve all the cases, so each failed parse has to replace the previous line and text.
    for (const auto &c : cases) {
        EXPECT_FALSE(ParseLevel(c.text, level, error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_NE(error.problem.find(c.problem), std::string::npos) << error.problem;
    }
}

TEST_F(LevelLoad, TextIsReadAsWindows1251) {
    // "patch" named "дом" in Windows-1251.
    MustLoad(Level({"patch|25|25|\xE4\xEE\xEC", "patch|75|25|\xA8\xB9"}, {"00"}));
    ASSERT_EQ(World.PatchList.size(), 2u);
    EXPECT_EQ(ImageNames[size_t(World.PatchList[0].image)], "Scenery/дом.png");
    EXPECT_EQ(ImageNames[size_t(World.PatchList[1].image)], "Scenery/Ё№.png");
}

TEST_F(LevelLoad, LoadLevelReadsTheFileByItsGameName) {
    WriteFile("2.smf", Level({"info_start|-30|45"}, {"1"}));
    // A successful load has to clear the message, or a caller that reuses the string would show an
    // old error.
    std::string error = "stale";
    ASSERT_TRUE(LoadLevel("2.smf", error));
    EXPECT_TRUE(error.empty());
    // Start coordinates are taken as written, without the shift of -25 that blocks and patches
    // get.
    EXPECT_EQ(World.StartX, -30);
    EXPECT_EQ(World.StartY, 45);
    EXPECT_EQ(World.LastBlock, 0);
}

}  // namespace
