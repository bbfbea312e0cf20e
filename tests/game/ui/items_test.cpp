// The catalogue, the fitting at mission start and the end of a mission.
#include <gtest/gtest.h>

#include "game/shell/game_states.h"
#include "game/shell/mdl_game.h"
#include "game/shell/settings.h"
#include "game/ui/mdl_items.h"
#include "platform/platform.h"

namespace {

// Builds the whole catalogue anew for each test, with the first item fitted in every category. The
// text written to stderr meanwhile is kept in warnings, so a test can check which messages a build
// produced.
class Catalogue : public testing::Test {
protected:
    void SetUp() override {
        // Zeroed before the build, because BuildCatalogue checks these indices and would report a
        // bad one left by another test.
        Hull = Weapon = Shield = Engine = Generator = 0;
        ResetImages();
        testing::internal::CaptureStderr();  // missing pictures, fallbacks
        BuildCatalogue();
        warnings = testing::internal::GetCapturedStderr();
    }
    // Repeats the build but leaves the fitted indices alone, so the values a test has just stored
    // are the ones BuildCatalogue has to judge.
    void Rebuild() {
        ResetImages();
        testing::internal::CaptureStderr();
        BuildCatalogue();
        warnings = testing::internal::GetCapturedStderr();
    }
    std::string warnings;
};

TEST_F(Catalogue, HullPricesComeFromTheFormula) {
    const int16_t prices[] = {900, 1225, 1500, 2150};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Hulls[i].price, prices[i]) << i;
        EXPECT_EQ(Hulls[i].name, std::to_string(i + 1));
        EXPECT_EQ(Hulls[i].radius, 30);
        EXPECT_EQ(Hulls[i].image, Hulls[0].image);  // one picture, loaded once
    }
    // The normal map is a separate entry in the image table, so it must not share the picture's
    // index.
    EXPECT_NE(Hulls[0].image, Hulls[0].normalMap);
    // Slots past the last real item keep an empty name and price 0; the empty name is what marks a
    // slot as holding no item.
    for (int i = 4; i < kCatalogueSize; ++i) {
        EXPECT_TRUE(Hulls[i].name.empty()) << i;
        EXPECT_EQ(Hulls[i].price, 0) << i;
    }
}

TEST_F(Catalogue, RecordsCarryTheirSpecialFields) {
    EXPECT_EQ(Weapons[2].bulletKind, 1);
    EXPECT_TRUE(Weapons[2].oriented);
    EXPECT_EQ(Weapons[4].bulletKind, 2);
    EXPECT_TRUE(Weapons[4].oriented);
    EXPECT_FALSE(Weapons[0].oriented);
    EXPECT_TRUE(Weapons[3].isBomb);
    EXPECT_EQ(Weapons[3].blastPush, 4000);
    EXPECT_EQ(Weapons[3].blastRadius, 150);
    EXPECT_EQ(Weapons[1].image, Weapons[0].image);  // both fire "Bullets/Red.png"
    EXPECT_NE(Weapons[2].image, Weapons[0].image);
    EXPECT_TRUE(Weapons[5].name.empty());
    EXPECT_TRUE(Engines[3].name.empty());
    EXPECT_TRUE(Shields[4].name.empty());
    EXPECT_TRUE(Generators[4].name.empty());
    EXPECT_EQ(Shields[0].strength, 1);  // "Нет щита": never a division by zero
}

// Acceleration is the engine's thrust divided by the ship's mass. The rows give 300 * 10 = 3000
// for engine 0, 400 * 15 = 6000 for engine 1 and 12000 for engine 2, which moves a mass of 35 at
// about 342.9.
TEST_F(Catalogue, FitShipTakesTheFittedRecords) {
    const struct {
        int16_t hull, weapon, shield, engine, generator;
        float mass, acceleration, hullPoints, energy, maxShield, startShield;
    } cases[] = {
        {0, 0, 0, 0, 0, 10, 300, 30, 40, 1, 0},  // a new player: no shield, empty bar
        {1, 2, 1, 1, 1, 15, 400, 40, 80, 20, 20},
        {3, 4, 3, 2, 3, 35, 12000.0f / 35, 80, 160, 60, 60},
    };
    for (const auto &c : cases) {
        Hull = c.hull, Weapon = c.weapon, Shield = c.shield, Engine = c.engine, Generator = c.generator;
        CopyCurrentRecords();
        // Any nonzero amount will do: the check for 0 below shows that fitting the ship for a
        // mission starts the earnings afresh.
        LevelCredits = 123;
        FitShip();
        EXPECT_EQ(ShipMass, c.mass);
        EXPECT_FLOAT_EQ(ShipAcceleration, c.acceleration);
        EXPECT_EQ(ShipHull, c.hullPoints);
        EXPECT_EQ(ShipMaxHull, c.hullPoints);
        EXPECT_EQ(ShipEnergy, c.energy);
        EXPECT_EQ(ShipMaxEnergy, c.energy);
        EXPECT_EQ(ShipMaxShield, c.maxShield);
        EXPECT_EQ(ShipShield, c.startShield);
        EXPECT_EQ(LevelCredits, 0);
        EXPECT_EQ(CurWeapon.name, Weapons[c.weapon].name);
    }
}

// The copy replaces the whole weapon record, so a firing time left from earlier play cannot hold
// back the first shot.
TEST_F(Catalogue, CopyingTheCurrentRecordsResetsTheWeaponTimer) {
    CurWeapon.nextShot = 999;
    CopyCurrentRecords();
    EXPECT_EQ(CurWeapon.nextShot, 0);
}

TEST_F(Catalogue, AStoredIndexThatNamesNoItemFallsBackToTheFirst) {
    // The build in SetUp had valid indices and must not have complained, so the "fitted" lines
    // checked later come from Rebuild alone.
    EXPECT_TRUE(warnings.find("fitted") == std::string::npos) << warnings;
    // Covers both sides of the range: -1 lies below it, 7 and 10 lie past the real items, and
    // Generator 4 is the first empty slot. Engine 2 is the last real engine, since slot 3 has no
    // name.
    Hull = 7, Weapon = 10, Shield = -1, Engine = 2, Generator = 4;
    Rebuild();
    EXPECT_EQ(Hull, 0);
    EXPECT_EQ(Weapon, 0);
    EXPECT_EQ(Shield, 0);
    EXPECT_EQ(Engine, 2);  // a real item stays
    EXPECT_EQ(Generator, 0);
    for (const char *line : {"fitted Hull 7", "fitted Weapon 10", "fitted Shield -1", "fitted Generator 4"})
        EXPECT_NE(warnings.find(line), std::string::npos) << line << "\n" << warnings;
    EXPECT_EQ(warnings.find("fitted Engine"), std::string::npos) << warnings;
    EXPECT_EQ(CurHull.mass, 10);
    // Works without a call to CopyCurrentRecords, as the build has already refreshed the current
    // records after correcting the indices. Thrust 12000 over mass 10 gives the 1200 below.
    FitShip();
    EXPECT_EQ(ShipAcceleration, 1200);  // the ion engine on hull "1"
}

TEST(LevelComplete, PaysTheCreditsAndMovesOn) {
    // Only finishing level 3 leads to state 20; the other levels shown, 5 included, go to 19.
    // Money is capped at the int16_t maximum: 32700 + 100 = 32800 becomes 32767.
    const struct {
        int16_t level, money, credits;
        int32_t state;
        int16_t nextLevel, newMoney;
    } cases[] = {
        {1, 350, 75, 19, 2, 425},
        {2, 100, 0, 19, 3, 100},
        {3, 350, 175, 20, 4, 525},  // the end of the demo stores level 4
        {1, 32700, 100, 19, 2, 32767},  // 16 bits: saturates instead of wrapping
        {1, 32767, 32767, 19, 2, 32767},
        {5, 0, 10, 19, 6, 10},
    };
    for (const auto &c : cases) {
        Level = c.level, Money = c.money, LevelCredits = c.credits;
        // Set again for each row, because the previous one left 19 or 20 behind and could hide a
        // call that changes nothing.
        GameState = 10;
        LevelComplete();
        EXPECT_EQ(GameState, c.state) << c.level;
        EXPECT_EQ(Level, c.nextLevel) << c.level;
        EXPECT_EQ(Money, c.newMoney) << c.money << " + " << c.credits;
    }
    // These are globals shared by the whole test program, so they are put back for whichever test
    // runs next.
    Level = 1, Money = 350, LevelCredits = 0;
}

TEST(PlayerDestroyed, RunsTheWorldOnForTwoSeconds) {
    GameState = 10;
    // The clock may move during the call, so DeathTime cannot be compared with one exact value.
    // Readings taken before and after the call bracket it instead.
    const int64_t before = platform::ClockTicks();
    PlayerDestroyed();
    EXPECT_EQ(GameState, 15);
    EXPECT_GE(DeathTime, before + 2 * platform::kTicksPerSecond);
    EXPECT_LE(DeathTime, platform::ClockTicks() + 2 * platform::kTicksPerSecond);
}

}  // namespace
