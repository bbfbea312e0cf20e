// The shop end to end: opening the lists, trading in, affordability,
// persistence through the settings file.
#include "ui_headless.h"

namespace {

using namespace ui_test;
using Shop = HeadlessGame;

int SlotTop(int slot) { return 70 + 40 * slot; }

// From the main menu into the shop (cursor on "Назад"), then `downs` steps to
// a category: 1 hull, 2 weapon, 3 shield, 4 engine, 5 generator; then open it.
Script OpenList(int downs) { return Script().Tap(kEnter).Tap(kDown, downs).Tap(kEnter); }

std::string Inventory(int hull, int weapon, int shield, int engine, int generator, int money = 350) {
    return "[Inventory]\nHull=" + std::to_string(hull) + "\nWeapon=" + std::to_string(weapon) +
           "\nShield=" + std::to_string(shield) + "\nEngine=" + std::to_string(engine) +
           "\nGenerator=" + std::to_string(generator) + "\n[Progress]\nMoney=" + std::to_string(money) + "\n";
}

TEST_F(Shop, ShopScreenShowsItsItemsAndTheCredits) {
    const Script s = Script().Tap(kEnter);
    ASSERT_EQ(Play(s, 3, "--shot 2:" + Quote(Path("shop.png"))), 0) << err;
    EXPECT_EQ(Field("GameState"), 2);
    EXPECT_EQ(Field("Selection"), 1);
    const platform::Image shot = Shot("shop.png");
    EXPECT_GT(CountColours(shot, 80, SlotTop(1), 400, SlotTop(1) + 30).blue, 50);
    for (int slot : {2, 5, 9})
        EXPECT_EQ(CountColours(shot, 80, SlotTop(slot), 400, SlotTop(slot) + 30).brightestNeutral, 128u) << slot;
    for (int slot : {3, 4, 6, 7, 8, 10})
        EXPECT_EQ(CountColours(shot, 80, SlotTop(slot), 400, SlotTop(slot) + 30).brightestNeutral, 255u) << slot;
    // The category items keep their indent: nothing in the first three columns of letters.
    EXPECT_EQ(CountColours(shot, 80, SlotTop(3), 110, SlotTop(3) + 30).neutral, 0);
    // "350 кредитов" in green, its bottom-right corner at (770, 570).
    const ColourCount credits = CountColours(shot, 500, 500, 770, 570);
    EXPECT_GT(credits.green, 100);
    EXPECT_EQ(credits.other + credits.neutral + credits.blue + credits.red, 0);
    EXPECT_EQ(CountColours(shot, 770, 0, 800, 600).background, 30 * 600);
    EXPECT_EQ(CountColours(shot, 0, 570, 800, 600).background, 800 * 30);
}

TEST_F(Shop, ListsOpenOnTheFittedItem) {
    const struct { int downs; int64_t state, selection, shopMoney; } cases[] = {
        {1, 3, 2, 350 + 1500}, {2, 5, 3, 350 + 800}, {3, 7, 1, 350 + 200},
        {4, 8, 2, 350 + 1000}, {5, 4, 3, 350 + 1400},
    };
    for (const auto &c : cases) {
        StoreSettings(Inventory(2, 3, 1, 2, 3));
        const Script s = OpenList(c.downs);
        ASSERT_EQ(Play(s, s.frame), 0) << err;
        EXPECT_EQ(Field("GameState"), c.state);
        EXPECT_EQ(Field("Selection"), c.selection) << c.state;
        EXPECT_EQ(Field("ShopMoney"), c.shopMoney) << c.state;
    }
}

TEST_F(Shop, ANewPlayerBuysHull2AndKeeps25CreditsThroughARestart) {
    Script s = OpenList(1).Tap(kDown).Tap(kEnter);  // hull "2"
    ASSERT_EQ(Play(s, s.frame, "--shot " + std::to_string(s.frame - 30) + ":" + Quote(Path("hulls.png"))), 0)
        << err;
    EXPECT_EQ(Field("GameState"), 2);
    EXPECT_EQ(Field("Hull"), 1);
    EXPECT_EQ(Field("Money"), 25);
    EXPECT_EQ(Field("ShopMoney"), 1250);
    EXPECT_EQ(Field("Selection"), 1);  // back on the shop's first item
    // The list with hull "2" selected: labels at x 350, values at x 600.
    const platform::Image list = Shot("hulls.png");
    EXPECT_GT(CountColours(list, 80, SlotTop(1), 300, SlotTop(1) + 30).blue, 10);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(CountColours(list, 350, SlotTop(row), 590, SlotTop(row) + 30).brightestNeutral, 128u) << row;
        EXPECT_EQ(CountColours(list, 600, SlotTop(row), 800, SlotTop(row) + 30).brightestNeutral, 255u) << row;
    }
    EXPECT_EQ(CountColours(list, 350, SlotTop(4), 800, SlotTop(9)).background, 450 * 200);

    // Exit from the main menu; the purchase is in the settings file.
    s.Tap(kEnter).Tap(kEscape);  // "Назад", then Escape
    ASSERT_EQ(Play(s, s.frame + 5), 0) << err;
    EXPECT_EQ(Field("GameState"), 21);
    platform::Settings stored = StoredSettings();
    EXPECT_EQ(stored["Inventory"]["Hull"], "1");
    EXPECT_EQ(stored["Progress"]["Money"], "25");

    // The next run opens the hull list on hull "2", worth its full price.
    keepSettings = true;
    const Script again = OpenList(1);
    ASSERT_EQ(Play(again, again.frame), 0) << err;
    EXPECT_EQ(Field("Selection"), 1);
    EXPECT_EQ(Field("ShopMoney"), 1250);
    EXPECT_EQ(Field("Money"), 25);
}

TEST_F(Shop, MinigunIsAffordableRocketsShowTheirRedPriceAndCannotBeBought) {
    Script s = OpenList(2).Tap(kDown);  // minigun
    const int minigunFrame = s.frame - 10;
    s.Tap(kDown);  // rockets
    const int rocketsFrame = s.frame - 10;
    s.Tap(kEnter);
    ASSERT_EQ(Play(s, s.frame,
                   "--shot " + std::to_string(minigunFrame) + ":" + Quote(Path("minigun.png")) + " --shot " +
                       std::to_string(rocketsFrame) + ":" + Quote(Path("rockets.png"))),
              0)
        << err;
    EXPECT_EQ(Field("GameState"), 5);  // Enter on the rockets keeps the list open
    EXPECT_EQ(Field("Selection"), 2);
    EXPECT_EQ(Field("Weapon"), 0);
    EXPECT_EQ(Field("Money"), 350);

    const ColourCount minigunPrice = CountColours(Shot("minigun.png"), 600, SlotTop(0), 800, SlotTop(0) + 30);
    EXPECT_EQ(minigunPrice.red, 0);
    EXPECT_EQ(minigunPrice.brightestNeutral, 255u);
    const platform::Image rockets = Shot("rockets.png");
    const ColourCount rocketsPrice = CountColours(rockets, 600, SlotTop(0), 800, SlotTop(0) + 30);
    EXPECT_GT(rocketsPrice.red, 50);
    EXPECT_EQ(rocketsPrice.neutral, 0);
    // The other rows stay white; the weapon list has three rows.
    EXPECT_EQ(CountColours(rockets, 600, SlotTop(1), 800, SlotTop(1) + 30).brightestNeutral, 255u);
    EXPECT_EQ(CountColours(rockets, 350, SlotTop(3), 800, SlotTop(3) + 30).background, 450 * 30);
    // Unaffordable items are still drawn white in a list, not grey.
    EXPECT_EQ(CountColours(rockets, 80, SlotTop(3), 300, SlotTop(3) + 30).brightestNeutral, 255u);

    s.Tap(kUp).Tap(kEnter);  // the minigun after all: 575 - 500
    ASSERT_EQ(Play(s, s.frame), 0) << err;
    EXPECT_EQ(Field("GameState"), 2);
    EXPECT_EQ(Field("Weapon"), 1);
    EXPECT_EQ(Field("Money"), 75);
}

TEST_F(Shop, BackChangesNothingEvenAfterBrowsing) {
    // Hull list: slots 0-3, then "Назад".
    const struct { Script script; int64_t selection; } cases[] = {
        {OpenList(1).Tap(kDown, 4).Tap(kEnter), 1},
        {OpenList(1).Tap(kUp).Tap(kEnter), 1},
        {OpenList(5).Tap(kDown, 3).Tap(kUp, 2).Tap(kDown, 3).Tap(kEnter), 1},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(Play(c.script, c.script.frame), 0) << err;
        EXPECT_EQ(Field("GameState"), 2) << c.script.text;
        EXPECT_EQ(Field("Selection"), c.selection);
        EXPECT_EQ(Field("Money"), 350);
        for (const char *kind : {"Hull", "Weapon", "Shield", "Engine", "Generator"}) EXPECT_EQ(Field(kind), 0) << kind;
    }
}

TEST_F(Shop, ACheaperItemReturnsTheDifferenceAndReopeningFollowsTheFit) {
    StoreSettings(Inventory(0, 0, 2, 0, 0, 100));  // plasma shield (500) fitted
    Script s = OpenList(3).Tap(kUp).Tap(kEnter);     // standard shield (200)
    ASSERT_EQ(Play(s, s.frame), 0) << err;
    EXPECT_EQ(Field("Shield"), 1);
    EXPECT_EQ(Field("Money"), 400);
    // Back in the shop the cursor is on "Назад"; the shield list again.
    const Script reopen = Script(s).Tap(kDown, 3).Tap(kEnter);
    ASSERT_EQ(Play(reopen, reopen.frame), 0) << err;
    EXPECT_EQ(Field("GameState"), 7);
    EXPECT_EQ(Field("Selection"), 1);
    EXPECT_EQ(Field("ShopMoney"), 600);
}

TEST_F(Shop, AStoredIndexNamingNoItemIsTakenAsTheFirst) {
    StoreSettings(Inventory(7, 12, -1, 2, 4));
    const Script s = OpenList(1);
    ASSERT_EQ(Play(s, s.frame), 0) << err;
    EXPECT_EQ(Field("Selection"), 0);
    EXPECT_EQ(Field("ShopMoney"), 350 + 900);
    EXPECT_EQ(Field("Hull"), 0);
    EXPECT_EQ(Field("Weapon"), 0);
    EXPECT_EQ(Field("Shield"), 0);
    EXPECT_EQ(Field("Engine"), 2);
    EXPECT_EQ(Field("Generator"), 0);
    for (const char *line : {"fitted Hull 7", "fitted Weapon 12", "fitted Shield -1", "fitted Generator 4"})
        EXPECT_NE(err.find(line), std::string::npos) << line << "\n" << err;
    EXPECT_EQ(StoredSettings()["Inventory"]["Hull"], "0");
}

}  // namespace
