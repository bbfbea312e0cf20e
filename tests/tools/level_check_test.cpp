/*
 * Checks CheckLevel's verdicts on levels built as text, and the command-line tool's exit status
 * and output. Level joins records and map rows into a file's text, CheckLevel returns the problems
 * and table counts, and the tests search the problems for expected words or compare the counts.
 * Tables of cases feed the parameterized suites, mostly over two small maps, a closed room and a
 * hall above a yard. Later tests read the game's own level files and run the built tool through
 * the shell. Expected messages cite line numbers, so the order of records in a fixture matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/render/images.h"
#include "tools/levelcheck/level_check.h"

using namespace starvane;

namespace {

std::string Level(const std::vector<std::string> &records, const std::vector<std::string> &rows) {
    std::string text = std::to_string(records.size());
    for (const auto &r : records) text += "\r\n" + r;
    for (const auto &r : rows) text += "\r\n" + r;
    return text;
}

std::string ReadFile(const std::filesystem::path &path) {
    // Binary mode keeps the CR LF pairs as they are on disk. A file that cannot be opened gives an
    // empty string rather than an error, so callers have to notice that themselves.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool Mentions(const LevelCheck &check, const std::string &words) {
    for (const auto &p : check.problems)
        if (p.find(words) != std::string::npos) return true;
    return false;
}

int32_t Used(const LevelCheck &check, const std::string &table) {
    for (const TableUse &t : check.tables)
        if (t.name == table) return t.used;
    // ADD_FAILURE marks the test failed and lets it run on; the fatal gtest macros cannot be used
    // in a function that returns a value. The -1 then fails the caller's comparison as well.
    ADD_FAILURE() << "no table " << table;
    return -1;
}

// A test name from a description: letters and digits, words joined.
std::string NameOf(const char *what) {
    std::string name;
    // Starts true so that the first letter is raised too: "a mine touching the wall" becomes
    // AMineTouchingTheWall. Descriptions that differ only in punctuation or spacing could give the
    // same name, which gtest does not allow within one table.
    bool up = true;
    for (const char *p = what; *p; ++p) {
        const char c = *p;
        // The cast matters where char is signed: a negative value passed to isalnum or toupper is
        // undefined behaviour.
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            up = false;
        } else {
            up = true;
        }
    }
    return name;
}

// A room of 5 x 3 open cells inside a wall; the start in its top-left cell
// (75, 75), the exit over its bottom-right cell (column 5, row 3).
const std::vector<std::string> kRoom = {
    "3333333",
    "3000003",
    "3000003",
    "3000003",
    "3333333",
};
// Cells are 50 px square, so (75, 75) is the centre of column 1, row 1.
const std::string kStart = "info_start|75|75";
// Unlike the start, the exit is placed by its top-left corner: 250 / 50 is column 5 and 150 / 50
// is row 3, and its 50 by 50 size covers just that cell.
const std::string kExit = "exit|250|150|50 50";

TEST(LevelCheck, AFineRoomPasses) {
    const LevelCheck check = CheckLevel(Level({kStart, kExit}, kRoom));
    ASSERT_TRUE(check.parsed);
    EXPECT_TRUE(check.Ok()) << FormatLevelCheck("room", check);
}

struct BrokenCase {
    const char *what;
    std::vector<std::string> records;
    // Left empty, this stands for kRoom.
    std::vector<std::string> rows;
    const char *problem;  // words the report must contain
};

// gtest finds this overload by argument type, so it has to stay in the same namespace as the
// struct. Failures then show the description instead of raw bytes.
void PrintTo(const BrokenCase &c, std::ostream *os) { *os << c.what; }

class LevelCheckBroken : public testing::TestWithParam<BrokenCase> {};

TEST_P(LevelCheckBroken, IsReported) {
    const BrokenCase &c = GetParam();
    const LevelCheck check = CheckLevel(Level(c.records, c.rows.empty() ? kRoom : c.rows));
    // The level has to get past the loader first: these faults are ones the check finds in a level
    // that parses. Other problems may be reported beside the expected one, since only its presence
    // is asked for.
    ASSERT_TRUE(check.parsed) << LevelErrorMessage(c.what, check.parseError);
    EXPECT_FALSE(check.Ok());
    EXPECT_TRUE(Mentions(check, c.problem)) << FormatLevelCheck(c.what, check);
}

// A block's position lies 25 px in from its top-left corner, so "block|175|25|10 200" covers x
// 150-160, y 0-200, and cuts the room at column 3. The wall case does the same with a 3 in column
// 3 of each open row. Where a gate is not itself the fault, a trigger names it, or the report
// would also say that no trigger fires it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelCheckBroken,
    testing::Values(
        BrokenCase{"start in a wall cell", {"info_start|25|25", kExit}, {}, "solid map cell"},
        BrokenCase{"start in a block record", {kStart, kExit, "block|75|75|40 40"}, {}, "inside a \"block\" record"},
        BrokenCase{"start in a closed gate", {kStart, kExit, "gate|75|100|200 L d", "trigger|50|50|100 100 d player>0"},
                   {}, "inside the closed gate"},
        BrokenCase{"start outside the map", {"info_start|-100|75", kExit}, {}, "outside the map"},
        BrokenCase{"no start", {kExit}, {}, "no \"info_start\""},
        BrokenCase{"no exit", {kStart}, {}, "no \"exit\""},
        BrokenCase{"exit behind a wall", {kStart, kExit},
                   {"3333333", "3003003", "3003003", "3003003", "3333333"}, "cannot be reached"},
        // A block record only part of a cell wide still closes that cell.
        BrokenCase{"exit behind a block record", {kStart, kExit, "block|175|25|10 200"}, {}, "cannot be reached"},
        BrokenCase{"exit outside the map", {kStart, "exit|1000|1000|50 50"}, {}, "lies outside the map"},
        BrokenCase{"a gate nobody opens", {kStart, kExit, "gate|75|175|250 L lonely"}, {}, "no trigger fires the gate"},
        BrokenCase{"a trigger with a missing target",
                   {kStart, kExit, "trigger|50|50|100 100 nowhere enemy_drone<1"}, {}, "which no gate is named"},
        BrokenCase{"a condition without an operator",
                   {kStart, kExit, "gate|75|175|250 L d", "trigger|50|50|100 100 d enemy_drone"}, {}, "never fires"},
        BrokenCase{"a trigger counting a class no body has",
                   {kStart, kExit, "gate|75|175|250 L d", "trigger|50|50|100 100 d enemy_ast<1"}, {}, "no body has"},
        BrokenCase{"start outside the first scroll window", {kStart, kExit, "scroll|1000|0|0 -30"}, {},
                   "outside the first scroll window"}),
    [](const testing::TestParamInfo<BrokenCase> &info) { return NameOf(info.param.what); });

// Fixtures for the three rules below, each a broken level next to a close
// one that passes; problem is null for the one that passes.
struct RuleCase {
    const char *what;
    std::vector<std::string> records;
    std::vector<std::string> rows;
    const char *problem;
};

void PrintTo(const RuleCase &c, std::ostream *os) { *os << c.what; }

// Three tables feed this suite, each under its own prefix, which gtest needs to tell them apart.
// In the first, "block|175|75|10 10" covers x 150-160, y 50-60. A drone of radius 25 at (175, 79)
// is 15 and 19 px from its corner (160, 60): 225 + 361 = 586 is under 625, so it touches. At (175,
// 80) the sum is exactly 625 and it does not.
class LevelCheckRules : public testing::TestWithParam<RuleCase> {};

TEST_P(LevelCheckRules, RefuseTheFaultAndNothingElse) {
    const RuleCase &c = GetParam();
    const LevelCheck check = CheckLevel(Level(c.records, c.rows.empty() ? kRoom : c.rows));
    ASSERT_TRUE(check.parsed) << LevelErrorMessage(c.what, check.parseError);
    if (c.problem) {
        EXPECT_TRUE(Mentions(check, c.problem)) << FormatLevelCheck(c.what, check);
        // Exactly one problem is allowed, so a fixture must be sound in all other respects. A new
        // record that breaks a second rule fails the case even when the expected words are there.
        EXPECT_EQ(check.problems.size(), 1u) << FormatLevelCheck(c.what, check);
    } else {
        EXPECT_TRUE(check.Ok()) << FormatLevelCheck(c.what, check);
    }
}

// Bodies against walls when the level loads, by the game's contact test:
// touching counts, except at a corner, where the game wants the corner
// strictly inside the circle.
INSTANTIATE_TEST_SUITE_P(
    BodiesClearOfWalls, LevelCheckRules,
    testing::Values(
        RuleCase{"a drone touching a block record", {kStart, kExit, "block|175|75|10 10", "enemy_drone|155|85|0"}, {},
                 "line 5: body in a wall: the enemy_drone (radius 25) at (155, 85), in cell (column 3, row 1), "
                 "touches the \"block\" record on line 4 when the level loads: the game shoves it out"},
        RuleCase{"a drone a pixel below a block record", {kStart, kExit, "block|175|75|10 10", "enemy_drone|155|86|0"},
                 {}, nullptr},
        RuleCase{"a drone reaching past a block's corner", {kStart, kExit, "block|175|75|10 10", "enemy_drone|175|79|0"},
                 {}, "touches the \"block\" record on line 4"},
        RuleCase{"a drone exactly its radius from a block's corner",
                 {kStart, kExit, "block|175|75|10 10", "enemy_drone|175|80|0"}, {}, nullptr},
        RuleCase{"a hunter touching a closed gate",
                 {kStart, kExit, "gate|75|175|100 L d", "trigger|50|50|100 100 d player>0", "enemy_hunter|190|125|0"},
                 {}, "touches the closed gate \"d\" (line 4)"},
        RuleCase{"a hunter a pixel clear of a closed gate",
                 {kStart, kExit, "gate|75|175|100 L d", "trigger|50|50|100 100 d player>0", "enemy_hunter|191|125|0"},
                 {}, nullptr},
        RuleCase{"a mine touching the wall", {kStart, kExit, "enemy_mine|82|125"}, {},
                 "touches the solid map cell (column 0, row 2) when the level loads: it explodes at once"},
        RuleCase{"an asteroid touching the wall", {kStart, kExit, "enemy_ast|218|182|5"}, {},
                 "the asteroid (radius 18) at (218, 182), in cell (column 4, row 3), touches the solid map cell "
                 "(column 4, row 4) when the level loads: it explodes at once"}),
    [](const testing::TestParamInfo<RuleCase> &info) { return NameOf(info.param.what); });

// Each body's own radius: the record against the room's left wall (x 50)
// touches it at x = 50 + radius and is clear a pixel further.
struct BodySize {
    const char *record;  // class and, after the position, its parameter
    // An empty string leaves the field out of the record altogether, separator included.
    const char *param;
    int32_t radius;
};

void PrintTo(const BodySize &b, std::ostream *os) { *os << b.record << " " << b.param; }

class BodySizes : public testing::TestWithParam<BodySize> {};

TEST_P(BodySizes, TouchAtTheirRadius) {
    const BodySize &b = GetParam();
    // At y 125 the body sits halfway down the room, whose open part is y 50-200. Even radius 70
    // spans only y 55-195, so the left wall is the one thing it can touch. A radius of 75 or more
    // would also reach the top and bottom walls and spoil the clear case.
    const auto at = [&](int32_t x) {
        std::string record = std::string(b.record) + "|" + std::to_string(x) + "|125";
        if (*b.param) record += std::string("|") + b.param;
        return CheckLevel(Level({kStart, kExit, record}, kRoom));
    };
    // For the drone these are x = 75, where its edge lies on the wall at 50, and x = 76, one pixel
    // clear.
    const LevelCheck touching = at(50 + b.radius), clear = at(51 + b.radius);
    EXPECT_TRUE(Mentions(touching, "touches the solid map cell (column 0, row 2)")) << FormatLevelCheck(b.record, touching);
    EXPECT_TRUE(clear.Ok()) << FormatLevelCheck(b.record, clear);
}

INSTANTIATE_TEST_SUITE_P(
    Game, BodySizes,
    testing::Values(BodySize{"enemy_drone", "0", 25}, BodySize{"enemy_hunter", "0", 40},
                    BodySize{"enemy_spy", "0", 20}, BodySize{"enemy_boss", "0", 50},
                    BodySize{"enemy_turret", "0", 30}, BodySize{"enemy_mine", "", 32},
                    BodySize{"enemy_ast", "1", 70}, BodySize{"enemy_ast", "3", 36}, BodySize{"enemy_ast", "4", 50},
                    BodySize{"enemy_ast", "5", 18},
                    // Any shape may come out: it must fit with the largest.
                    BodySize{"enemy_ast", "", 70}),
    [](const testing::TestParamInfo<BodySize> &info) {
        // The parameter goes into the name because enemy_ast appears several times:
        // EnemyAstShape1, EnemyAstShape3 and so on, with EnemyAstRandom for the record that has
        // none. By class alone the names would clash.
        return NameOf(info.param.record) + (*info.param.param ? std::string("Shape") + info.param.param : "Random");
    });

// A hall over a yard; the door between them in row 4 changes with the case.
// The trigger watches the hall (50, 50)-(500, 200), a drone inside it.
std::vector<std::string> Hall(const char *doorRow) {
    // Character c of a row covers x from 50c to 50c + 50, so an opening at index 4 starts at x
    // 200. Rows 1 to 3 are the hall (y 50-200), the door row is y 200-250, and rows 5 and 6 are
    // the yard (y 250-350).
    return {"33333333333", "30000000003", "30000000003", "30000000003", doorRow,
            "30000000003", "30000000003", "33333333333"};
}
const std::vector<std::string> kOneCellDoor = Hall("33330333333");   // x 200-250
const std::vector<std::string> kTwoCellDoor = Hall("33330033333");   // x 200-300
const std::vector<std::string> kThreeCellDoor = Hall("33330003333"); // x 200-350
// Column 6, row 5, in the yard: the way from the start leads through the door, so each door used
// with it must leave the exit reachable.
const std::string kHallExit = "exit|300|250|50 50";
const std::string kYardGate = "gate|475|325|50 L d";  // in the yard's corner, out of the way
const std::string kHallDrone = "enemy_drone|275|125|0";
std::vector<std::string> HallRecords(const char *condition, std::vector<std::string> more) {
    std::vector<std::string> r = {kStart, kHallExit, std::string("trigger|50|50|450 150 d ") + condition};
    r.insert(r.end(), more.begin(), more.end());
    return r;
}

// A body gets out only through a gap wider than itself. The drone is 50 px across, so a 50 px door
// holds it and a 51 px one does not; the boss, 100 px across, is held by the 100 px door.
// "block|225|225|49 50" covers x 200-249 and leaves 249-300. A gate that the watching trigger
// itself opens counts as shut, since it stays shut until the bodies are gone; one that another
// trigger also moves counts as open.
INSTANTIATE_TEST_SUITE_P(
    CountedBodiesStayInTheZone, LevelCheckRules,
    testing::Values(
        RuleCase{"a drone behind a one-cell door", HallRecords("enemy_drone<1", {kYardGate, kHallDrone}), kOneCellDoor,
                 nullptr},
        RuleCase{"a drone and a two-cell door", HallRecords("enemy_drone<1", {kYardGate, kHallDrone}), kTwoCellDoor,
                 "line 4: counted body can leave the zone: the trigger fires \"d\" once fewer than 1 enemy_drone are "
                 "inside its zone (50, 50)-(500, 200), but the enemy_drone of line 6 (radius 25, 50 px across) can "
                 "leave it alive through the zone's bottom edge (y 200) at x 200-300, 100 px wide"},
        RuleCase{"a boss behind a two-cell door", HallRecords("enemy_boss<1", {kYardGate, "enemy_boss|275|125|0"}),
                 kTwoCellDoor, nullptr},
        // Judged to the pixel: a block narrows the door to 51 or 50 px.
        RuleCase{"a drone and a door a pixel wider than it",
                 HallRecords("enemy_drone<1", {kYardGate, kHallDrone, "block|225|225|49 50"}), kTwoCellDoor,
                 "through the zone's bottom edge (y 200) at x 249-300, 51 px wide"},
        RuleCase{"a drone and a door as wide as it",
                 HallRecords("enemy_drone<1", {kYardGate, kHallDrone, "block|225|225|50 50"}), kTwoCellDoor, nullptr},
        RuleCase{"a door closed by the gate the trigger opens",
                 HallRecords("enemy_drone<1", {"gate|225|225|150 L d", kHallDrone}), kThreeCellDoor, nullptr},
        // Open, the gate leaves a 60 px stub: 90 px of the door are free.
        RuleCase{"a door closed by a gate another trigger opens",
                 HallRecords("enemy_drone<1",
                             {"gate|225|225|150 L d", kHallDrone, "trigger|50|250|450 100 d player>0"}),
                 kThreeCellDoor,
                 "at x 260-350, 90 px wide; gates other triggers move count as open: \"d\" (line 5)"},
        RuleCase{"a zone that ends in the open hall",
                 {kStart, kHallExit, "trigger|50|50|250 150 d enemy_drone<1", kYardGate, "enemy_drone|175|125|0"},
                 kOneCellDoor, "through the zone's right edge (x 300) at y 50-200, 150 px wide"},
        RuleCase{"a condition waiting for exactly none", HallRecords("enemy_drone=0", {kYardGate, kHallDrone}),
                 kTwoCellDoor, "once exactly 0 enemy_drone are inside its zone"},
        // These fire at once or wait for more: nothing to leave.
        RuleCase{"a condition waiting for more", HallRecords("enemy_drone>1", {kYardGate, kHallDrone}), kTwoCellDoor,
                 nullptr},
        RuleCase{"a drone outside the zone", HallRecords("enemy_drone<1", {kYardGate, "enemy_drone|375|300|0"}),
                 kTwoCellDoor, nullptr}),
    [](const testing::TestParamInfo<RuleCase> &info) { return NameOf(info.param.what); });

TEST(LevelCheck, BodiesThatNeverMoveNeedNoClosedZone) {
    // Both would fit through the door; neither ever moves.
    const struct {
        // Conditions count classes of bodies, not of records: an enemy_ast record makes a body
        // counted as asteroid, and a condition on enemy_ast itself is reported above as a class no
        // body has.
        const char *condition, *body;
    } cases[] = {{"enemy_turret<1", "enemy_turret|275|125|0"}, {"asteroid<1", "enemy_ast|275|125|5"}};
    for (const auto &c : cases) {
        const LevelCheck check = CheckLevel(Level(HallRecords(c.condition, {kYardGate, c.body}), kTwoCellDoor));
        EXPECT_FALSE(Mentions(check, "can leave")) << FormatLevelCheck(c.body, check);
        EXPECT_TRUE(Mentions(check, "cannot destroy")) << FormatLevelCheck(c.body, check);  // the trigger was looked at
    }
}

// A closed room (kRoom) with the gate in a corner and the trigger over it.
std::vector<std::string> RoomRecords(const char *condition, const char *body) {
    return {kStart, kExit, "gate|75|175|50 L d", std::string("trigger|50|50|250 150 d ") + condition, body};
}

// A gate that waits for bodies to be destroyed has to be openable with each weapon. Bomb blasts
// pass turrets and asteroids by, so those cases fail, while drones and mines pass. In the last
// case the zone ends at x 150 and the turret stands at x 225, so the count is below 1 from the
// start and nothing needs destroying.
INSTANTIATE_TEST_SUITE_P(
    GatesOpenToEveryWeapon, LevelCheckRules,
    testing::Values(
        RuleCase{"a gate waiting on a turret", RoomRecords("enemy_turret<1", "enemy_turret|175|125|0"), {},
                 "line 5: gate waits on what a weapon cannot destroy: the trigger opens the gate \"d\" (line 4) once "
                 "fewer than 1 enemy_turret are inside its zone (50, 50)-(300, 200), but a ship fitted with "
                 "\"Бомбы\" (bombs) cannot destroy them: blasts pass enemy_turret bodies by"},
        RuleCase{"a gate waiting on a drone", RoomRecords("enemy_drone<1", "enemy_drone|175|125|0"), {}, nullptr},
        RuleCase{"a gate waiting on an asteroid", RoomRecords("asteroid<1", "enemy_ast|175|125|4"), {},
                 "a ship fitted with \"Бомбы\" (bombs) cannot destroy them: blasts pass asteroid bodies by"},
        RuleCase{"a gate waiting on a mine", RoomRecords("enemy_mine<1", "enemy_mine|175|125"), {}, nullptr},
        // No turret inside: the gate opens at once.
        RuleCase{"a gate counting turrets where there are none",
                 {kStart, kExit, "gate|75|175|50 L d", "trigger|50|50|100 150 d enemy_turret<1",
                  "enemy_turret|225|125|0"},
                 {}, nullptr}),
    [](const testing::TestParamInfo<RuleCase> &info) { return NameOf(info.param.what); });

// The trigger waits for fewer than one drone in a level that has none, so no body has to be
// destroyed or kept inside. What is left to judge is whether the exit can be reached past the
// gate.
TEST(LevelCheck, GatesCountAsOpenForTheWayToTheExit) {
    // The gate's bar closes the whole room between the start and the exit.
    const LevelCheck check = CheckLevel(Level({kStart, "exit|250|200|50 50", "gate|75|175|300 L d",
                                               "trigger|50|200|300 50 d enemy_drone<1"},
                                              {"3333333", "3000003", "3000003", "3000003", "3000003", "3333333"}));
    EXPECT_TRUE(check.Ok()) << FormatLevelCheck("gate", check);
}

TEST(LevelCheck, TheLoadersRefusalIsPassedOn) {
    std::string text = Level({kStart, kExit}, kRoom);
    // Level ends without a line break, so this one opens a further row with nothing in it.
    text += "\r\n";  // an empty last map row
    const LevelCheck check = CheckLevel(text);
    EXPECT_FALSE(check.parsed);
    EXPECT_FALSE(check.Ok());
    EXPECT_NE(FormatLevelCheck("x.smf", check).find("REFUSED"), std::string::npos);
}

TEST(LevelCheck, ALevelWhosePicturesWouldOverflowTheImageTableIsRefused) {
    // 16,500 decals, each naming its own picture: the game would run out of
    // image slots, so its loader refuses the level, and the check with it.
    std::vector<std::string> records = {kStart, kExit};
    for (int i = 0; i < 16500; ++i) records.push_back("patch|75|75|p" + std::to_string(i));
    const LevelCheck check = CheckLevel(Level(records, kRoom));
    EXPECT_FALSE(check.parsed);
    EXPECT_EQ(check.parseError.line, 3 + kMaxLevelPictures + 1);  // after the count, the start and the exit
    const std::string report = FormatLevelCheck("x.smf", check);
    EXPECT_NE(report.find("REFUSED"), std::string::npos) << report;
    // The Russian text says that there are too many different decal pictures, more than 16384.
    EXPECT_NE(report.find("слишком много разных картинок декалей: больше 16384"), std::string::npos) << report;
}

TEST(LevelCheck, CountsWhatEachRecordTakes) {
    const LevelCheck check = CheckLevel(Level(
        {kStart, kExit, "light|100|100|40", "light|200|100|40", "light_level|-1|-1|2", "block|300|75|10 10",
         "gate|75|125|300 L d", "trigger|50|150|300 50 d enemy_drone<1", "enemy_drone|100|150|0",
         "enemy_ast|200|150|5", "patch|75|75|plate", "patch3|75|75|plate", "mg|75|75|1", "enemy_turret|250|150|0"},
        kRoom));
    ASSERT_TRUE(check.parsed);
    EXPECT_EQ(Used(check, "decals"), 2 + 5 + 1);  // the patches, the frame's five pieces, the turret's base
    // Pictures are counted by name, not by use: both patches show plate, which counts once, plus
    // its normals. The turret's base adds a decal above but nothing here.
    EXPECT_EQ(Used(check, "decal pictures"), 2 + 10);  // plate and its normals; gateMid, gateL, ... and theirs
    // The light_level record is not a point light and takes no slot in this table.
    EXPECT_EQ(Used(check, "point lights"), 2);
    EXPECT_EQ(check.recordBlocks, 1);
    EXPECT_EQ(check.gateBlocks, 1);
    // The table holds blocks from three sources: the one record, the one gate and those made from
    // map cells. The map's share is taken from the check itself, so this tests the sum and not how
    // cells turn into blocks.
    EXPECT_EQ(Used(check, "blocks"), 2 + check.mapBlocks);
    EXPECT_EQ(Used(check, "actors"), 5);  // gate, trigger, drone, asteroid, turret
    // The drone, the asteroid and the turret. The gate and the trigger are actors without a body,
    // and mg is in neither count.
    EXPECT_EQ(Used(check, "bodies"), 3);
    EXPECT_EQ(check.recordsByClass.at("light"), 2);
    EXPECT_GT(Used(check, "drawing rectangles"), 0);
}

// The levels as the game folder has them.
struct ShippedLevel {
    const char *file;
    std::vector<const char *> mustHave;  // classes the level is built around
};

void PrintTo(const ShippedLevel &l, std::ostream *os) { *os << l.file; }

class ShippedLevels : public testing::TestWithParam<ShippedLevel> {};

TEST_P(ShippedLevels, PassWithRoomToSpare) {
    const ShippedLevel &level = GetParam();
    const std::string bytes = ReadFile(std::filesystem::path(STARVANE_GAME_DIR) / level.file);
    // ReadFile gives an empty string for a missing file, so this stops with the file's name before
    // the loader can complain about empty text.
    ASSERT_FALSE(bytes.empty()) << level.file;
    const LevelCheck check = CheckLevel(bytes);
    ASSERT_TRUE(check.parsed) << LevelErrorMessage(level.file, check.parseError);
    EXPECT_TRUE(check.Ok()) << FormatLevelCheck(level.file, check);
    // Room to spare: half of each table, and no more than 35 of the 51 lights.
    for (const TableUse &t : check.tables)
        EXPECT_LE(t.used, std::string(t.name) == "point lights" ? 35 : t.limit / 2) << level.file << ": " << t.name;
    // count on a map is 0 or 1, so this asks whether the class occurs at all, not whether the
    // level has exactly one such record.
    EXPECT_EQ(check.recordsByClass.count("light_level"), 1u) << level.file;
    for (const char *cls : level.mustHave) EXPECT_GT(check.recordsByClass.count(cls), 0u) << level.file << ": " << cls;
}

// Test names come from the first character of the file name (Level1, Level2, Level3), so that
// character has to be a letter or digit and differ between files.
INSTANTIATE_TEST_SUITE_P(
    Game, ShippedLevels,
    testing::Values(ShippedLevel{"1.smf", {"enemy_drone", "enemy_hunter", "enemy_ast", "gate", "trigger", "mg"}},
                    ShippedLevel{"2.smf", {"scroll", "enemy_turret", "enemy_mine", "enemy_spy"}},
                    ShippedLevel{"3.smf", {"enemy_hunter", "enemy_turret", "gate", "trigger", "enemy_boss"}}),
    [](const testing::TestParamInfo<ShippedLevel> &info) { return "Level" + std::string(1, info.param.file[0]); });

TEST(ShippedLevels, TheFirstPaysForAnUpgrade) {
    // A fresh ship flies the first level; its rewards must buy something
    // better than the starting kit (plasma shield or minigun: 500).
    const LevelCheck check = CheckLevel(ReadFile(std::filesystem::path(STARVANE_GAME_DIR) / "1.smf"));
    ASSERT_TRUE(check.parsed);
    // The count is tested first because at throws for a class the level does not have; such a
    // class adds 0.
    const auto n = [&](const char *cls) { return check.recordsByClass.count(cls) ? check.recordsByClass.at(cls) : 0; };
    // The sum takes each listed enemy as destroyed, so it is the most these classes can pay. Seven
    // drones alone would do, with 525; six would give 450 and fall short. Asteroids add nothing.
    const int32_t rewards = 75 * n("enemy_drone") + 75 * n("enemy_hunter") + 200 * n("enemy_turret") +
                            300 * n("enemy_spy") + 100 * n("enemy_mine") + 75 * n("enemy_boss");
    EXPECT_GE(rewards, 500);
}

TEST(LevelCheckTool, ExitStatusFollowsTheVerdict) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "starvane_levelcheck_test";
    std::filesystem::create_directories(dir);
    {
        // The inner block closes the stream, so the text is flushed to disk before the tool opens
        // the file.
        std::ofstream bad(dir / "bad.smf", std::ios::binary);
        bad << Level({kStart}, kRoom);
    }
    // The quotes keep a path with spaces together as one word for the shell.
    const std::string tool = std::string("\"") + STARVANE_LEVELCHECK + "\"";
    const std::string game = std::string(STARVANE_GAME_DIR) + "/";
    const std::string quiet = " > /dev/null";
    // All three levels go to one run, so a single failing level would make the status nonzero.
    // Statuses are compared only with 0, because the value system returns for a failure depends on
    // the platform.
    EXPECT_EQ(std::system((tool + " \"" + game + "1.smf\" \"" + game + "2.smf\" \"" + game + "3.smf\"" + quiet).c_str()), 0);
    EXPECT_NE(std::system((tool + " \"" + (dir / "bad.smf").string() + "\"" + quiet).c_str()), 0);
    // Called without a file, the tool has to fail too, so that a script passing an empty list does
    // not read it as success. Its stderr is silenced as well.
    EXPECT_NE(std::system((tool + quiet + " 2>&1").c_str()), 0);
    std::filesystem::remove_all(dir);
}

TEST(LevelCheckTool, AFileTheGameWouldNotReadIsRefusedAsTheGameRefusesIt) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "starvane_levelcheck_large";
    std::filesystem::create_directories(dir);
    {
        // A fine room padded past the limit by an unknown record's parameter.
        std::ofstream big(dir / "big.smf", std::ios::binary);
        // The padding alone is as long as the limit, so the lines around it push the file over.
        // The record is otherwise harmless, which leaves size as the reason for refusal.
        big << Level({kStart, kExit, "zzz|0|0|" + std::string(kMaxLevelFileBytes, 'x')}, kRoom);
    }
    const std::string out = (dir / "out").string();
    const std::string command = std::string("\"") + STARVANE_LEVELCHECK + "\" \"" + (dir / "big.smf").string() +
                                "\" > \"" + out + "\"";
    EXPECT_NE(std::system(command.c_str()), 0);
    const std::string report = ReadFile(out);
    EXPECT_NE(report.find("REFUSED by the loader"), std::string::npos) << report;
    // The Russian text says that the file is larger than 16777216 bytes; the number has to follow
    // kMaxLevelFileBytes.
    EXPECT_NE(report.find("файл больше 16777216 байт"), std::string::npos) << report;
    std::filesystem::remove_all(dir);
}

TEST(LevelCheckTool, AFolderOrAPipeIsRefusedWithTheReason) {
    // A pipe would block a plain open for ever; a folder read as empty.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "starvane_levelcheck_odd";
    // Clears what an interrupted run may have left: mkfifo fails if the name already exists, and
    // the assertion below would then end the test.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "folder.smf");
    // Nothing opens this pipe for writing, so a tool that simply opened it to read would hang the
    // test instead of failing it.
    ASSERT_EQ(mkfifo((dir / "pipe.smf").c_str(), 0600), 0);
    const std::string out = (dir / "out").string();
    const std::string command = std::string("\"") + STARVANE_LEVELCHECK + "\" \"" + (dir / "folder.smf").string() +
                                "\" \"" + (dir / "pipe.smf").string() + "\" > \"" + out + "\"";
    // Both paths go to one run, and the report must name both, so the tool has to carry on after
    // refusing the folder.
    EXPECT_NE(std::system(command.c_str()), 0);
    const std::string report = ReadFile(out);
    EXPECT_NE(report.find("folder.smf': a folder, not a file"), std::string::npos) << report;
    EXPECT_NE(report.find("pipe.smf': a pipe, not a file"), std::string::npos) << report;
    std::filesystem::remove_all(dir);
}

}  // namespace
