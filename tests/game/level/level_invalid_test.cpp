// Files that break the format are refused whole, with the line and the
// problem, and leave the loaded level as it was.
#include <gtest/gtest.h>

#include <random>

#include "game/level/level_loader.h"
#include "game/sim/level_state.h"
#include "world_test_support.h"
#include "world_test_support.h"

using namespace starvane;

namespace {

using namespace world_test;

std::vector<std::string> Repeat(const std::string &line, int n) { return std::vector<std::string>(size_t(n), line); }

// Decals at one place, each with a picture name of its own.
std::vector<std::string> Decals(int n) {
    std::vector<std::string> lines;
    // The names must differ because the limit under test is on decal pictures: 1000 are accepted
    // and 1001 refused.
    for (int i = 0; i < n; ++i) lines.push_back("patch3|25|25|d" + std::to_string(i));
    return lines;
}

// Rows of alternating kinds: every cell its own rectangle.
std::vector<std::string> Checkerboard(int side, char a, char b) {
    std::vector<std::string> rows;
    for (int r = 0; r < side; ++r) {
        std::string row;
        // Side neighbours always differ in kind, so nothing can merge: a side of 32 gives 1024
        // drawing rectangles.
        for (int c = 0; c < side; ++c) row += (r + c) % 2 ? b : a;
        rows.push_back(row);
    }
    return rows;
}

// A few table ends and sizes that a partly applied file would shift. The defaulted comparison
// covers each member, so a field added here is compared without further work.
struct Snapshot {
    int lastBlock, lastDrawRect, lastLight, w, h;
    size_t patches;
    int16_t startX;
    bool operator==(const Snapshot &) const = default;
};
Snapshot Take() {
    // Filled by position: the order must follow the declaration of Snapshot, and several
    // neighbouring fields are ints that would swap unnoticed.
    return {World.LastBlock, World.LastDrawRect, World.Lights.last, World.Map.W, World.Map.H, World.PatchList.size(), World.StartX};
}

class LevelInvalid : public testing::Test {
protected:
    void SetUp() override { FreshImages(); }
    // As a fixture member it lives through the whole test body, covering both the writing and the
    // loading of the level files.
    TempCwd cwd;
};

TEST_F(LevelInvalid, EveryKindOfBrokenFileIsRefusedWithItsLineAndProblem) {
    // A valid level, so in the byte order mark case the three leading bytes are the only thing
    // wrong.
    const std::string good = Level({"info_start|1|2"}, {"00"});
    const struct {
        const char *what;
        std::string text;
        int line;
        // A fragment that the message must contain, not its full text, so the wording around it
        // can change.
        const char *problem;
    } cases[] = {
        {"count not a number", "x\r\n00", 1, "число записей"},
        {"negative count", "-1\r\n00", 1, "число записей"},
        {"count with a blank", "0 \r\n00", 1, "число записей"},
        {"more records than lines", "3\r\ninfo_start|0|0\r\n00", 3, "раньше карты"},
        {"no map rows", "0", 1, "раньше карты"},
        {"record with two fields", Level({"info_start|5"}, {"0"}), 2, "хотя бы три"},
        {"empty record line", Level({""}, {"0"}), 2, "хотя бы три"},
        {"x not a number", Level({"info_start|a|5"}, {"0"}), 2, "координата x"},
        {"y out of 16 bits", Level({"info_start|5|40000"}, {"0"}), 2, "координата y"},
        {"x with a blank", Level({"zzz| 5|5"}, {"0"}), 2, "координата x"},
        {"x with an exponent", Level({"zzz|1e2|5"}, {"0"}), 2, "координата x"},
        {"block without size", Level({"block|0|0"}, {"0"}), 2, "четвёртого поля"},
        {"block with one word", Level({"block|0|0|40"}, {"0"}), 2, "два целых числа"},
        {"block with double blank", Level({"block|0|0|40  60"}, {"0"}), 2, "два целых числа"},
        {"block size not a number", Level({"block|0|0|40 x"}, {"0"}), 2, "высота"},
        {"block of zero width", Level({"block|0|0|0 10"}, {"0"}), 2, "ширина"},
        {"block beyond 16 bits", Level({"block|32000|0|1000 10"}, {"0"}), 2, "пределы координат"},
        {"light without value", Level({"light|0|0"}, {"0"}), 2, "четвёртого поля"},
        {"light value not a number", Level({"light|0|0|high"}, {"0"}), 2, "значение света"},
        {"light value too big", Level({"light_level|0|0|99999"}, {"0"}), 2, "значение света"},
        {"enemy without angle", Level({"enemy_drone|0|0"}, {"0"}), 2, "четвёртого поля"},
        {"enemy angle not a number", Level({"enemy_turret|0|0|north"}, {"0"}), 2, "угол"},
        {"gate with two words", Level({"gate|0|0|200 L"}, {"0"}), 2, "три слова"},
        {"gate length not a number", Level({"gate|0|0|long L door"}, {"0"}), 2, "длина"},
        {"trigger with three words", Level({"trigger|0|0|100 100 door"}, {"0"}), 2, "четыре слова"},
        {"trigger threshold not a number", Level({"trigger|0|0|100 100 door enemy_drone<x"}, {"0"}), 2, "условие"},
        {"scroll with one speed", Level({"scroll|0|0|1"}, {"0"}), 2, "два числа"},
        {"exit size not a number", Level({"exit|0|0|a b"}, {"0"}), 2, "ширина"},
        {"patch without name", Level({"patch|25|25"}, {"0"}), 2, "четвёртого поля"},
        {"patch name empty", Level({"patch|25|25|"}, {"0"}), 2, "Scenery"},
        {"patch name climbing up", Level({"patch|25|25|../x"}, {"0"}), 2, "Scenery"},
        {"patch name with a slash", Level({"patch2|25|25|a/b"}, {"0"}), 2, "Scenery"},
        {"patch name with a backslash", Level({"patch3|25|25|a\\b"}, {"0"}), 2, "Scenery"},
        {"patch name of two dots", Level({"patch|25|25|.."}, {"0"}), 2, "Scenery"},
        {"patch left of the grid", Level({"info_start|0|0", "patch|-375|25|x"}, {"0"}), 3, "вне сетки"},
        {"patch right of the grid", Level({"patch|425|25|x"}, {"0"}), 2, "вне сетки"},
        {"patch below the grid", Level({"patch|25|425|x"}, {"0"}), 2, "вне сетки"},
        {"frame wider than the grid", Level({"mg|25|25|20"}, Repeat("00", 2)), 2, "вне сетки"},
        {"frame count not a number", Level({"mg|25|25|many"}, {"0"}), 2, "средних частей"},
        {"turret base outside the grid", Level({"enemy_turret|-500|25|0"}, {"0"}), 2, "основание турели"},
        {"map letter", Level({}, {"000", "0a0"}), 3, "«a» в столбце 2"},
        {"map digit 5", Level({}, {"05"}), 2, "«5» в столбце 2"},
        {"map control character", Level({}, {"0\t"}), 2, "кодом 9"},
        {"map Cyrillic letter", Level({}, {"0\xC0"}), 2, "«А»"},
        {"map row shorter", Level({}, {"000", "00"}), 3, "короче первой"},
        {"empty row inside", Level({}, {"000", "", "000"}), 3, "короче первой"},
        {"line break at the end", Level({}, {"00", "00"}) + "\r\n", 4, "переводом строки"},
        {"only a line break after the records", "0\r\n", 2, "карта пуста"},
        {"map too wide", Level({}, {std::string(656, '0')}), 2, "широкая"},
        {"map too high", Level({}, Repeat("0", 656)), 657, "высокая"},
        {"too many point lights", Level(Repeat("light|10|10|5", 52), {"0"}), 53, "света"},
        {"too many actors", Level(Repeat("enemy_mine|10|10", 301), {"0"}), 302, "действующих"},
        {"too many block records", Level(Repeat("block|25|25|10 10", 1002), {"0"}), 1003, "блоков"},
        {"records and map over the block limit", Level(Repeat("block|25|25|10 10", 1000), {"1010"}), 1002, "блоков"},
        {"too many decal pictures", Level(Decals(1001), {"0"}), 1002, "картинок декалей"},
        {"too many drawing rectangles", Level({}, Checkerboard(32, '0', '2')), 2, "прямоугольников"},
        {"UTF-8 mark", "\xEF\xBB\xBF" + good, 1, "BOM"},
        {"LF only", Join({"1", "info_start|1|2", "00"}, "\n"), 1, "LF"},
    };

    // The level that has to survive the refusals. Its start, blocks, patch, light and 4 by 2 map
    // give the snapshot values that a reset or a partial load would disturb.
    MustLoad(Level({"info_start|7|7", "block|100|100|40 60", "patch|25|25|a", "light|0|0|5"}, {"0110", "0000"}));
    const Snapshot before = Take();
    for (const auto &c : cases) {
        WriteFile("1.smf", c.text);
        std::string message;
        // A refusal must be reported through the message alone. The capture has to be closed by
        // GetCapturedStdout before the next round, because gtest allows one stdout capture at a
        // time.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(LoadLevel("1.smf", message)) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what;
        ParsedLevel level;
        LevelError error;
        // Parsing the same text directly yields the line and problem as separate values, which can
        // be checked without taking the message apart.
        EXPECT_FALSE(ParseLevel(c.text, level, error)) << c.what;
        EXPECT_EQ(error.line, c.line) << c.what << ": " << error.problem;
        EXPECT_NE(error.problem.find(c.problem), std::string::npos) << c.what << ": " << error.problem;
        // Ties the two paths together: LoadLevel must report the same error that ParseLevel found,
        // formatted by LevelErrorMessage.
        EXPECT_EQ(message, LevelErrorMessage("1.smf", error));
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(message.rfind("Не удалось загрузить уровень «1.smf», строка " + std::to_string(c.line) + ": ", 0), 0u)
            << message;
        // Taken after both calls, so it covers ParseLevel as well: parsing must write to its own
        // result and leave World alone.
        EXPECT_TRUE(Take() == before) << c.what << " changed the loaded level";
    }
}

TEST_F(LevelInvalid, AMissingFileNamesTheFile) {
    MustLoad(Level({"info_start|7|7"}, {"1"}));
    std::string message;
    EXPECT_FALSE(LoadLevel("9.smf", message));
    // No line number here, unlike the format errors: the file could not be read, so there is no
    // line to point to.
    EXPECT_EQ(message, "Не удалось загрузить уровень «9.smf»: файл не найден или не читается.");
    // The single solid cell of the level loaded before is still block 0.
    EXPECT_EQ(World.LastBlock, 0);
}

// Each limit here is the partner of a refused case above that goes just past it; change the two
// together when a limit moves.
TEST_F(LevelInvalid, LimitsThemselvesAreAccepted) {
    // Exactly at each limit, and the lenient parts of the format.
    const ParsedLevel lights = MustParse(Level(Repeat("light|10|10|5", 51), {"0"}));
    EXPECT_EQ(lights.records.size(), 51u);
    MustParse(Level(Repeat("enemy_mine|10|10", 300), {"0"}));
    // The block limit covers records and map together: 1000 records and one map block make 1001
    // and pass, while the refused case has the same records and two separate solid cells, 1002.
    MustParse(Level(Repeat("block|25|25|10 10", 1000), {"1"}));
    MustParse(Level(Decals(1000), {"0"}));
    // At 50 units a cell, 655 cells reach 32750, which still fits a signed 16-bit coordinate; 656
    // would reach 32800.
    MustParse(Level({}, {std::string(655, '3')}));
    // Accepted here: unknown record names, fractions in info_start, extra fields, a plus sign, and
    // map rows longer than the first, whose tail may hold any letters. A patch at -374 becomes
    // -399 after the offset of 25 and truncates to square 0; -375 becomes -400, square -1, and is
    // refused.
    MustParse(Level({"zzz|1|2", "info_start|1.5|-2.5|x|y", "enemy_ast|0|0", "enemy_mine|0|0|anything",
                     "about_not|0|0", "patch|-374|25|x", "exit|+3|0|1 1"},
                    {"000", "0001234", "000abc"}));
}

TEST_F(LevelInvalid, MangledFilesNeverBreakTheLoader) {
    // Random damage to a rich level: whatever is accepted must apply cleanly
    // (the sanitizers watch the tables).
    const std::string base =
        Level({"block|100|100|40 60", "patch|25|25|a", "patch3|60|60|b", "mg|100|100|2", "light|50|50|3",
               "light_level|1|1|2.5", "gate|100|50|200 L door", "trigger|0|0|100 100 door enemy_drone<1",
               "scroll|0|0|1 2", "exit|0|0|10 10", "enemy_turret|100|100|90", "enemy_drone|0|0|45"},
              {"0012300", "1113344", "0020000", "4444444"});
    // Digits, separators, line break characters and signs from the format, so many edits give
    // nearly valid text that gets deep into the parser instead of failing at once.
    const std::string alphabet = "0123456789|\r\n -.+L<=>abz";
    // A fixed seed makes the same sequence in each run, so a failing round can be repeated.
    std::mt19937 rng(12345);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = base;
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // The position may equal the length, which is valid for an insertion at the end;
            // replacing and erasing check for it and do nothing.
            const size_t at = rng() % (text.size() + 1);
            const char c = alphabet[rng() % alphabet.size()];
            switch (rng() % 3) {
            case 0: if (at < text.size()) text[at] = c; break;
            case 1: text.insert(at, 1, c); break;
            default: if (at < text.size()) text.erase(at, 1); break;
            }
        }
        ParsedLevel level;
        LevelError error;
        // Damage may be refused, but then with a reason and a real line number.
        if (!ParseLevel(text, level, error)) {
            EXPECT_FALSE(error.problem.empty());
            EXPECT_GE(error.line, 1);
            continue;
        }
        ++accepted;
        // Applying a damaged level may write warnings; they are captured and dropped to keep them
        // out of the test output.
        testing::internal::CaptureStderr();
        // The accepted levels are applied one after another to the same World, so this also
        // exercises replacing one odd level with another. The parsed level is moved from and must
        // not be read afterwards.
        ApplyLevel(std::move(level));
        testing::internal::GetCapturedStderr();
        // Both values are the index of the last used entry, with -1 for an empty table, so the
        // largest valid value is one below the table size.
        EXPECT_LE(World.LastBlock, kMaxBlocks - 1);
        EXPECT_LE(World.Lights.last, kMaxLights - 1);
    }
    // Keeps the test from becoming empty: if nearly all the texts were refused, ApplyLevel would
    // hardly run and the checks above would prove little.
    EXPECT_GT(accepted, 100);
}

}  // namespace
