// The autopilot's shop helper against the real menus: what the mission tests
// rely on when they state a loadout.
#include <gtest/gtest.h>

#include <string>

#include "autopilot.h"

namespace {

autopilot::MissionRecord ShopThenStart(int money, autopilot::Loadout want) {
    const autopilot::TempConfig config("[Progress]\nLevel=1\nMoney=" + std::to_string(money) + "\n");
    autopilot::MissionPlan plan;
    plan.gameDir = GAME_DIR;
    plan.loadout = want;
    plan.frameBudget = 600;  // the menus and the first frames of the mission
    return autopilot::FlyMission(plan);
}

// Each list opens on the fitted item and the fitted item's full price is
// credited before the new one is paid for.
TEST(ShopPilot, BuysTheLoadoutItemByItemAndStartsTheMission) {
    const struct {
        int money;
        autopilot::Loadout want;
        int left;
    } cases[] = {
        {350, {}, 350},                                     // nothing to buy: straight to "Вперед!"
        {1025, {0, 0, 1, 0, 0}, 825},                       // the standard shield
        {2000, {1, 2, 1, 0, 0}, 2000 + 900 - 1225 + 225 - 600 - 200},  // hull, rockets, shield
        {1500, {0, 0, 0, 1, 1}, 1500 + 150 - 600 + 100 - 500},         // engine and reactor, the last two lists
    };
    for (const auto &c : cases) {
        const autopilot::MissionRecord r = ShopThenStart(c.money, c.want);
        ASSERT_TRUE(r.started) << c.money << ": " << r.shopError;
        EXPECT_EQ(r.moneyAtStart, c.left) << c.money;
        EXPECT_EQ(r.fitted.hull, c.want.hull) << c.money;
        EXPECT_EQ(r.fitted.weapon, c.want.weapon) << c.money;
        EXPECT_EQ(r.fitted.shield, c.want.shield) << c.money;
        EXPECT_EQ(r.fitted.engine, c.want.engine) << c.money;
        EXPECT_EQ(r.fitted.generator, c.want.generator) << c.money;
    }
}

// An item the credits do not reach leaves its list open: the helper says so
// instead of pressing Enter until the frames run out.
TEST(ShopPilot, SaysWhenTheShopRefusesAnItem) {
    const autopilot::MissionRecord r = ShopThenStart(350, {0, 0, 3, 0, 0});  // the ion shield, 1200
    EXPECT_FALSE(r.started);
    EXPECT_NE(r.shopError.find("refused"), std::string::npos) << r.shopError;
}

}  // namespace
