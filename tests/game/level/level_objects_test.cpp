// What each record class creates.
#include <gtest/gtest.h>

#include "game/core/number_text.h"
#include "game/level/level_loader.h"
#include "game/level/level_objects.h"
#include "game/sim/level_state.h"
#include "game/world/level_text.h"
#include "world_test_support.h"
#include "world_test_support.h"

using namespace starvane;

namespace {

using namespace world_test;

// Fixture for tests that load a small level made of records and then read what ApplyLevel left in
// the global World. FreshImages gives every test a new image table, so image indices and names
// don't carry over from the test before.
class LevelObjects : public testing::Test {
protected:
    void SetUp() override { FreshImages(); }
    // Made with the fixture object, before SetUp, so pictures are already looked up from the
    // temporary folder when FreshImages runs. Its destructor restores the old directory.
    TempCwd cwd;
    const std::vector<std::string> rows = std::vector<std::string>(9, "000000000");
};

TEST_F(LevelObjects, EnemyAnglesBecomeRadianTextsOfFifteenDigits) {
    // Fifteen significant digits with trailing zeros dropped: 90 degrees is 1.57079632679490,
    // written 1.5707963267949. The zero before the point does not count, so -45 still shows
    // fifteen digits after it.
    const struct {
        double degrees;
        const char *text;
    } cases[] = {{180, "3.14159265358979"}, {90, "1.5707963267949"}, {0, "0"},
                 {-45, "-0.785398163397448"}, {12.5, "0.218166156499291"}};
    for (const auto &c : cases) EXPECT_EQ(EnemyAngleText(c.degrees), c.text) << c.degrees;
}

TEST_F(LevelObjects, LightValuesRoundHalfToEven) {
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2. Rounding ties
    // away from zero would give 3 for the first, and truncation 3 for the second.
    MustLoad(Level({"light|10|20|2.5", "light|30|40|3.5", "light|0|0|-1.5", "light_level|2|3|2.5"}, rows));
    // This is the last used index, not a count, so three lights give 2. The light_level record
    // fills World.Lights.level and takes no slot in the list.
    ASSERT_EQ(World.Lights.last, 2);
    EXPECT_EQ(World.Lights.heights[0], 2);
    EXPECT_EQ(World.Lights.heights[1], 4);
    EXPECT_EQ(World.Lights.heights[2], -2);
    EXPECT_EQ(World.Lights.positions[1][0], 30.0f);
    EXPECT_EQ(World.Lights.positions[1][1], 40.0f);
    EXPECT_EQ(World.Lights.level.x, 2);
    EXPECT_EQ(World.Lights.level.y, 3);
    EXPECT_EQ(World.Lights.level.z, 2);
}

TEST_F(LevelObjects, PlayerStartScrollAndExitAreSet) {
    // The two numbers after the position are separated by a space inside one field: speeds for
    // scroll, width and height for exit.
    MustLoad(Level({"info_start|120|-40", "scroll|300|200|0.5 -25", "exit|10|20|30 40"}, rows));
    EXPECT_EQ(World.StartX, 120);
    EXPECT_EQ(World.StartY, -40);
    EXPECT_TRUE(World.ScrollMode);
    EXPECT_EQ(World.ScrollX, 300);
    EXPECT_EQ(World.ScrollY, 200);
    EXPECT_EQ(World.ScrollSpeedX, 0.5f);
    EXPECT_EQ(World.ScrollSpeedY, -25.0f);
    EXPECT_EQ(std::vector<int>({World.ExitX, World.ExitY, World.ExitW, World.ExitH}), std::vector<int>({10, 20, 30, 40}));
}

TEST_F(LevelObjects, GateFramesArePiecesOnTheUpperLayerInOrder) {
    struct Piece {
        int x, y;
        std::string name;
    };
    // Middles come first, 50 px apart from x = 125, then the left post at 75, then the right post
    // at 125 + 50 * count. A count of 1.5 rounds to two middles (125 and 175), but the right post
    // stands at 125 + 75 = 200.
    const struct {
        const char *count;
        std::vector<Piece> pieces;
    } cases[] = {
        {"0", {{75, 75, "gateL"}, {75, 125, "gateLD"}, {125, 75, "gateR"}, {125, 125, "gateRD"}}},
        {"2",
         {{125, 75, "gateMid"}, {175, 75, "gateMid"}, {75, 75, "gateL"}, {75, 125, "gateLD"},
          {225, 75, "gateR"}, {225, 125, "gateRD"}}},
        // The middle goes by the rounded count, the right post by the decimal one.
        {"1.5",
         {{125, 75, "gateMid"}, {175, 75, "gateMid"}, {75, 75, "gateL"}, {75, 125, "gateLD"},
          {200, 75, "gateR"}, {200, 125, "gateRD"}}},
    };
    for (const auto &c : cases) {
        // Several levels are loaded in one test, so the exact size below also demands that a load
        // drops the patches of the level before it.
        MustLoad(Level({std::string("mg|100|100|") + c.count}, rows));
        // Stops the test on a wrong size, as the loop below indexes both lists together.
        ASSERT_EQ(World.PatchList.size(), c.pieces.size()) << c.count;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            const Patch &p = World.PatchList[i];
            EXPECT_EQ(p.x, c.pieces[i].x) << c.count << " piece " << i;
            EXPECT_EQ(p.y, c.pieces[i].y) << c.count << " piece " << i;
            EXPECT_TRUE(p.Upper);
            EXPECT_FALSE(p.Opaque);
            EXPECT_EQ(ImageNames[size_t(p.image)], "Scenery/" + c.pieces[i].name + ".png");
            EXPECT_EQ(ImageNames[size_t(p.normalImage)], "Scenery/" + c.pieces[i].name + "Norm.png");
        }
        // LastBlock is the highest block index, so -1 means that the level has no block at all.
        EXPECT_EQ(World.LastBlock, -1) << "a frame is no gate";
    }
}

TEST_F(LevelObjects, PatchKindsDifferInLayerAndCopy) {
    // Only patch3 gets a normal map; the other two kinds must hold NullImage there.
    MustLoad(Level({"patch|100|100|rock", "patch2|150|100|road", "patch3|200|100|arch"}, rows));
    ASSERT_EQ(World.PatchList.size(), 3u);
    EXPECT_FALSE(World.PatchList[0].Opaque || World.PatchList[0].Upper);
    EXPECT_EQ(World.PatchList[0].normalImage, NullImage);
    EXPECT_TRUE(World.PatchList[1].Opaque && !World.PatchList[1].Upper);
    EXPECT_EQ(World.PatchList[1].normalImage, NullImage);
    EXPECT_TRUE(!World.PatchList[2].Opaque && World.PatchList[2].Upper);
    EXPECT_EQ(ImageNames[size_t(World.PatchList[2].normalImage)], "Scenery/archNorm.png");
    // The patch lies 25 px left of and above the record's position: 150|100 becomes (125, 75).
    EXPECT_EQ(World.PatchList[1].x, 125);
    EXPECT_EQ(World.PatchList[1].y, 75);
}

// The level checker sizes bodies by BodyOfRecord: it must tell the body
// the record's Spawn really makes.
TEST_F(LevelObjects, BodyOfRecordTellsTheBodyTheSpawnMakes) {
    // Each entry is one record split into its fields. The last enemy_ast leaves out the shape
    // number, which makes the shape random.
    const std::vector<std::vector<std::string>> records = {
        {"enemy_drone", "100", "100", "0"}, {"enemy_hunter", "100", "100", "0"}, {"enemy_spy", "100", "100", "0"},
        {"enemy_boss", "100", "100", "0"},  {"enemy_turret", "100", "100", "0"}, {"enemy_mine", "100", "100"},
        {"enemy_ast", "100", "100", "1"},   {"enemy_ast", "100", "100", "5"},    {"enemy_ast", "100", "100"}};
    for (const auto &fields : records) {
        RecordBody facts;
        ASSERT_TRUE(BodyOfRecord(fields, facts)) << fields[0];
        MustLoad(Level({Join(fields, "|")}, rows));
        const Body *made = nullptr;
        // Looks for the body in use instead of assuming which slot the load gave it.
        for (const Body &b : World.Bodies)
            if (b.InUse()) made = &b;
        ASSERT_NE(made, nullptr) << fields[0];
        const std::string what = Join(fields, "|");
        EXPECT_EQ(made->ClassName, facts.className) << what;
        EXPECT_EQ(made->BlastProof, facts.blastProof) << what;
        EXPECT_EQ(made->Explosive, facts.explosive) << what;
        // The name is checked too, because enemy_mine also has three fields but no random shape.
        EXPECT_EQ(facts.randomShape, fields.size() == 3 && fields[0] == "enemy_ast") << what;
        // With a random shape the loaded body may be smaller than foretold, so the foretold radius
        // is an upper bound; for the others it must match exactly.
        if (facts.randomShape) EXPECT_LE(made->Radius, facts.radius) << what;
        else EXPECT_EQ(made->Radius, facts.radius) << what;
    }
    RecordBody none;
    EXPECT_FALSE(BodyOfRecord({"gate", "100", "100", "200 L d"}, none));
    EXPECT_FALSE(BodyOfRecord({"enemy_ast", "100", "100", "9"}, none));  // no such shape, no body
}

TEST_F(LevelObjects, AboutShowsTheCreditsWhileLoading) {
    // Capture has to begin before the load, which prints the message. The whole output is
    // compared, so the second record must print nothing.
    testing::internal::CaptureStdout();
    MustLoad(Level({"about|0|0", "Info_start|5|5"}, rows));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "message: Game made by Korvant! visit https://starvane.example.org\n");
}

}  // namespace
