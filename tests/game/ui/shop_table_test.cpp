// What each shop list shows: labels, names, value lines and prices.
#include <gtest/gtest.h>

#include "game/render/images.h"
#include "game/render/back_buffer.h"
#include "game/progression/progress.h"
#include "game/progression/catalogue.h"
#include "game/progression/ship.h"
#include "game/ui/shop.h"

using namespace starvane;

namespace {

// Checks the text of five shop lists, as ShopTableOf returns it, against literal Russian strings.
// The fixture builds the catalogue once for the suite; each test then hands its labels and item
// lines to ExpectTable, which also checks that the unused cells it looks at are empty. Number
// formatting is tested last and without the fixture, since ShopNumberText gets its value and
// separator as arguments.
class ShopTables : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // These variables outlive a single suite, so indices left by other tests in the same
        // binary are cleared before the catalogue is built.
        Hull = Weapon = Shield = Engine = Generator = 0;
        ResetImages();
        testing::internal::CaptureStderr();
        BuildCatalogue();
        // Ends the capture and drops the text, so messages from the build neither show nor fail a
        // test. gtest allows one stderr capture at a time, so an open one would abort the next.
        testing::internal::GetCapturedStderr();
    }
};

struct Line {
    const char *name;
    // Unlisted entries are null and ExpectTable takes them as empty text: an engine gives three
    // strings, so rows[3] is null and its cell must be "".
    const char *rows[4];  // price text, then the rows
};

void ExpectTable(GameState screen, const std::vector<const char *> &labels, const std::vector<Line> &lines) {
    const ShopTable t = ShopTableOf(screen);
    for (int i = 0; i < kShopRows; ++i)
        EXPECT_EQ(t.labels[i], i < int(labels.size()) ? labels[i] : "") << "screen " << static_cast<int32_t>(screen) << " label " << i;
    for (size_t slot = 0; slot < lines.size(); ++slot) {
        EXPECT_EQ(t.names[slot], lines[slot].name) << "screen " << static_cast<int32_t>(screen) << " slot " << slot;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(t.stats[slot][i], lines[slot].rows[i] ? lines[slot].rows[i] : "")
                << "screen " << static_cast<int32_t>(screen) << " slot " << slot << " row " << i;
        // A Line holds four texts, so the fifth cell is checked apart and must be empty for each
        // listed item.
        EXPECT_EQ(t.stats[slot][4], "");
    }
    // Only the names must be empty past the listed items. Their stats may hold text: slot 7 of the
    // weapon list still has a price.
    for (size_t slot = lines.size(); slot < kShopItems; ++slot) EXPECT_EQ(t.names[slot], "") << slot;
}

TEST_F(ShopTables, Hull) {
    ExpectTable(GameState::HullList, {"Стоимость", "Прочность", "Макс. скорость", "Масса"},
                {{"1", {"900 кредитов", "30 ед.", "200 м/c", "10 т"}},
                 {"2", {"1225 кредитов", "40 ед.", "230 м/c", "15 т"}},
                 {"3", {"1500 кредитов", "60 ед.", "250 м/c", "25 т"}},
                 {"4", {"2150 кредитов", "80 ед.", "300 м/c", "35 т"}}});
    // The speed unit ends in a Latin c.
    EXPECT_EQ(ShopTableOf(GameState::HullList).stats[0][2].back(), 'c');
}

TEST_F(ShopTables, WeaponShowsDamagePerSecondAndPerShot) {
    // The separator depends on the user's locale, so this text is put together at run time. Line
    // keeps only the pointer, so the string must outlive the ExpectTable call.
    const std::string bombs = "2" + UserDecimalSeparator() + "5 ед./c";
    ExpectTable(GameState::WeaponList, {"Стоимость", "Урон в секунду", "Урона за выстрел"},
                {{"Пулемёт", {"225 кредитов", "30 ед./c", "3 ед."}},
                 {"Миниган", {"500 кредитов", "60 ед./c", "3 ед."}},
                 {"Ракеты", {"600 кредитов", "80 ед./c", "40 ед."}},
                 {"Бомбы", {"800 кредитов", bombs.c_str(), "500 ед."}},
                 {"Лазер", {"1200 кредитов", "60 ед./c", "12 ед."}}});
    // Records without an interval have no damage lines.
    EXPECT_EQ(ShopTableOf(GameState::WeaponList).stats[7][1], "");
    EXPECT_EQ(ShopTableOf(GameState::WeaponList).stats[7][0], "0 кредитов");
}

TEST_F(ShopTables, Shield) {
    // Zero values are written out with their unit, as in "0 МВт"; an empty cell means that the
    // line is absent.
    ExpectTable(GameState::ShieldList, {"Стоимость", "Прочность", "Восстановление", "Мощность"},
                {{"Нет щита", {"0 кредитов", "1 ед.", "0 ед./c", "0 МВт"}},
                 {"Стандартный щит", {"200 кредитов", "20 ед.", "3 ед./c", "2 МВт"}},
                 {"Плазменный щит", {"500 кредитов", "35 ед.", "5 ед./c", "6 МВт"}},
                 {"Ионный щит", {"1200 кредитов", "60 ед.", "10 ед./c", "15 МВт"}}});
}

TEST_F(ShopTables, EngineForceInMeganewtons) {
    ExpectTable(GameState::EngineList, {"Стоимость", "Сила", "Мощность"},
                {{"Реактивный", {"150 кредитов", "3 МН", "3 МВт"}},
                 {"Импульсный", {"600 кредитов", "6 МН", "15 МВт"}},
                 {"Ионный", {"1000 кредитов", "12 МН", "20 МВт"}}});
}

TEST_F(ShopTables, Generator) {
    ExpectTable(GameState::GeneratorList, {"Стоимость", "Мощность", "Ёмкость батареи"},
                {{"Стандартный генератор", {"100 кредитов", "30 МВт", "40 МДж"}},
                 {"Реактор синтеза", {"500 кредитов", "60 МВт", "80 МДж"}},
                 {"Термоядерный реактор", {"1000 кредитов", "90 МВт", "120 МДж"}},
                 {"Квантовый реактор", {"1400 кредитов", "120 МВт", "160 МДж"}}});
}

TEST(ShopNumberText, SevenDigitsNoTrailingZerosAndTheUsersSeparator) {
    // 0.1f is really about 0.100000001; seven significant digits give 0.1000000, and cutting the
    // zeros leaves 0.1. The separator is a string because "٫" takes two bytes in UTF-8.
    const struct { float value; const char *separator, *text; } cases[] = {
        {30, ".", "30"},          {2.5f, ",", "2,5"},          {0.1f, ",", "0,1"},
        {1234567, ".", "1234567"}, {3.14159265f, ".", "3.141593"}, {-0.5f, ".", "-0.5"},
        {0, ",", "0"},            {12.25f, "٫", "12٫25"},
    };
    for (const auto &c : cases) EXPECT_EQ(ShopNumberText(c.value, c.separator), c.text) << c.value;
}

}  // namespace
