// The catalogue, the fitting at mission start and the end of a mission.
#include <gtest/gtest.h>

#include "game/render/images.h"
#include "game/render/back_buffer.h"
#include "game/progression/progress.h"
#include "game/progression/catalogue.h"
#include "game/progression/ship.h"
#include "platform/platform.h"

using namespace starvane;

namespace {

// Fixture that builds the item tables anew for each test. The globals Hull, Weapon, Shield, Engine
// and Generator are indices into those tables; CopyCurrentRecords puts the chosen items into the
// Cur records, and FitShip sets the ship's values at mission start.
class Catalogue : public testing::Test {
protected:
    void SetUp() override {
        // Must come before BuildCatalogue, which checks these indices: a bad one left by an
        // earlier test would add a warning.
        Hull = Weapon = Shield = Engine = Generator = 0;
        ResetImages();
        testing::internal::CaptureStderr();  // missing pictures, fallbacks
        BuildCatalogue();
        warnings = testing::internal::GetCapturedStderr();
    }
    // Unlike SetUp, keeps the indices as the test set them, so that BuildCatalogue meets the bad
    // ones.
    void Rebuild() {
        ResetImages();
        testing::internal::CaptureStderr();
        BuildCatalogue();
        warnings = testing::internal::GetCapturedStderr();
    }
    // Holds the output of the latest build only. Missing pictures are reported here too, so tests
    // search for "fitted" instead of expecting an empty text.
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
    EXPECT_NE(Hulls[0].image, Hulls[0].normalMap);
    // An empty name marks a slot without an item; the rest of the table must stay blank.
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
    // These are the first slots after the last item of each table: five weapons, three engines,
    // four shields and four generators.
    EXPECT_TRUE(Weapons[5].name.empty());
    EXPECT_TRUE(Engines[3].name.empty());
    EXPECT_TRUE(Shields[4].name.empty());
    EXPECT_TRUE(Generators[4].name.empty());
    EXPECT_EQ(Shields[0].strength, 1);  // "Нет щита": never a division by zero
}

TEST_F(Catalogue, FitShipTakesTheFittedRecords) {
    // Acceleration is the engine's force divided by the mass: 3000 / 10 = 300, 6000 / 15 = 400 and
    // 12000 / 35, about 342.86.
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
        // A value other than zero, so that the check below proves FitShip clears it.
        LevelCredits = 123;
        FitShip();
        EXPECT_EQ(ShipMass, c.mass);
        // The third quotient has no exact float value, so this check allows a few units in the
        // last place.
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

TEST_F(Catalogue, CopyingTheCurrentRecordsResetsTheWeaponTimer) {
    CurWeapon.nextShot = 999;
    CopyCurrentRecords();
    EXPECT_EQ(CurWeapon.nextShot, 0);
}

TEST_F(Catalogue, AStoredIndexThatNamesNoItemFallsBackToTheFirst) {
    EXPECT_TRUE(warnings.find("fitted") == std::string::npos) << warnings;
    // Covers indices past the items and below zero. Generator 4 is the nearest miss, the empty
    // slot right after the last one.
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
    // CopyCurrentRecords was not called here: the build itself refreshes the Cur records, and does
    // so after the fallback, or CurHull would not be hull "1".
    EXPECT_EQ(CurHull.mass, 10);
    FitShip();
    // 12000 / 10, the same engine force as in the third case of the fitting test.
    EXPECT_EQ(ShipAcceleration, 1200);  // the ion engine on hull "1"
}

}  // namespace
