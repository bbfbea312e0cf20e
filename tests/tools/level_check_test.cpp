#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
    ADD_FAILURE() << "no table " << table;
    return -1;
}

// A test name from a description: letters and digits, words joined.
std::string NameOf(const char *what) {
    std::string name;
    bool up = true;
    for (const char *p = what; *p; ++p) {
        const char c = *p;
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
const std::string kStart = "info_start|75|75";
const std::string kExit = "exit|250|150|50 50";

TEST(LevelCheck, AFineRoomPasses) {
    const LevelCheck check = CheckLevel(Level({kStart, kExit}, kRoom));
    ASSERT_TRUE(check.parsed);
    EXPECT_TRUE(check.Ok()) << FormatLevelCheck("room", check);
}

struct BrokenCase {
    const char *what;
    std::vector<std::string> records;
    std::vector<std::string> rows;
    const char *problem;  // words the report must contain
};

void PrintTo(const BrokenCase &c, std::ostream *os) { *os << c.what; }

class LevelCheckBroken : public testing::TestWithParam<BrokenCase> {};

TEST_P(LevelCheckBroken, IsReported) {
    const BrokenCase &c = GetParam();
    const LevelCheck check = CheckLevel(Level(c.records, c.rows.empty() ? kRoom : c.rows));
    ASSERT_TRUE(check.parsed) << LevelErrorMessage(c.what, check.parseError);
    EXPECT_FALSE(check.Ok());
    EXPECT_TRUE(Mentions(check, c.problem)) << FormatLevelCheck(c.what, check);
}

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

TEST(LevelCheck, GatesCountAsOpenForTheWayToTheExit) {
    // The gate's bar closes the whole room between the start and the exit.
    const LevelCheck check = CheckLevel(Level({kStart, "exit|250|200|50 50", "gate|75|175|300 L d",
                                               "trigger|50|200|300 50 d enemy_drone<1"},
                                              {"3333333", "3000003", "3000003", "3000003", "3000003", "3333333"}));
    EXPECT_TRUE(check.Ok()) << FormatLevelCheck("gate", check);
}

TEST(LevelCheck, TheLoadersRefusalIsPassedOn) {
    std::string text = Level({kStart, kExit}, kRoom);
    text += "\r\n";  // an empty last map row
    const LevelCheck check = CheckLevel(text);
    EXPECT_FALSE(check.parsed);
    EXPECT_FALSE(check.Ok());
    EXPECT_NE(FormatLevelCheck("x.smf", check).find("REFUSED"), std::string::npos);
}

TEST(LevelCheck, CountsWhatEachRecordTakes) {
    const LevelCheck check = CheckLevel(Level(
        {kStart, kExit, "light|100|100|40", "light|200|100|40", "light_level|-1|-1|2", "block|300|75|10 10",
         "gate|75|125|300 L d", "trigger|50|150|300 50 d enemy_drone<1", "enemy_drone|100|150|0",
         "enemy_ast|200|150|5", "patch|75|75|plate"},
        kRoom));
    ASSERT_TRUE(check.parsed);
    EXPECT_EQ(Used(check, "point lights"), 2);
    EXPECT_EQ(check.recordBlocks, 1);
    EXPECT_EQ(check.gateBlocks, 1);
    EXPECT_EQ(Used(check, "blocks"), 2 + check.mapBlocks);
    EXPECT_EQ(Used(check, "actors"), 4);  // gate, trigger, drone, asteroid
    EXPECT_EQ(Used(check, "bodies"), 2);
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
    ASSERT_FALSE(bytes.empty()) << level.file;
    const LevelCheck check = CheckLevel(bytes);
    ASSERT_TRUE(check.parsed) << LevelErrorMessage(level.file, check.parseError);
    EXPECT_TRUE(check.Ok()) << FormatLevelCheck(level.file, check);
    // Room to spare: half of each table, and no more than 35 of the 51 lights.
    for (const TableUse &t : check.tables)
        EXPECT_LE(t.used, std::string(t.name) == "point lights" ? 35 : t.limit / 2) << level.file << ": " << t.name;
    EXPECT_EQ(check.recordsByClass.count("light_level"), 1u) << level.file;
    for (const char *cls : level.mustHave) EXPECT_GT(check.recordsByClass.count(cls), 0u) << level.file << ": " << cls;
}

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
    const auto n = [&](const char *cls) { return check.recordsByClass.count(cls) ? check.recordsByClass.at(cls) : 0; };
    const int32_t rewards = 75 * n("enemy_drone") + 75 * n("enemy_hunter") + 200 * n("enemy_turret") +
                            300 * n("enemy_spy") + 100 * n("enemy_mine") + 75 * n("enemy_boss");
    EXPECT_GE(rewards, 500);
}

TEST(LevelCheckTool, ExitStatusFollowsTheVerdict) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "starvane_levelcheck_test";
    std::filesystem::create_directories(dir);
    {
        std::ofstream bad(dir / "bad.smf", std::ios::binary);
        bad << Level({kStart}, kRoom);
    }
    const std::string tool = std::string("\"") + STARVANE_LEVELCHECK + "\"";
    const std::string game = std::string(STARVANE_GAME_DIR) + "/";
    const std::string quiet = " > /dev/null";
    EXPECT_EQ(std::system((tool + " \"" + game + "1.smf\" \"" + game + "2.smf\" \"" + game + "3.smf\"" + quiet).c_str()), 0);
    EXPECT_NE(std::system((tool + " \"" + (dir / "bad.smf").string() + "\"" + quiet).c_str()), 0);
    EXPECT_NE(std::system((tool + quiet + " 2>&1").c_str()), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
