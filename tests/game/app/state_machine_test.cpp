// The transitions the world reports: a mission complete, the ship destroyed.
#include <gtest/gtest.h>

#include "game/app/state_machine.h"
#include "game/progression/progress.h"
#include "game/progression/ship.h"
#include "game/ui/game_state.h"
#include "platform/platform.h"
#include "test_support.h"

using namespace starvane;

namespace {

// Each completed mission is saved at once: a crash or a kill later loses none of it.
TEST(LevelComplete, PaysTheCreditsMovesOnAndSaves) {
    shell_test::TempDir config;
    setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
    const struct {
        int16_t level, money, credits;
        GameState state;
        int16_t nextLevel, newMoney;
    } cases[] = {
        {1, 350, 75, GameState::MissionComplete, 2, 425},
        {2, 100, 0, GameState::MissionComplete, 3, 100},
        {3, 350, 175, GameState::EndOfDemo, 4, 525},  // the end of the demo stores level 4
        {1, 32700, 100, GameState::MissionComplete, 2, 32767},  // 16 bits: saturates instead of wrapping
        {1, 32767, 32767, GameState::MissionComplete, 2, 32767},
        {5, 0, 10, GameState::MissionComplete, 6, 10},
    };
    for (const auto &c : cases) {
        Level = c.level, Money = c.money, LevelCredits = c.credits;
        CurrentState = GameState::Playing;
        LevelComplete();
        EXPECT_EQ(CurrentState, c.state) << c.level;
        EXPECT_EQ(Level, c.nextLevel) << c.level;
        EXPECT_EQ(Money, c.newMoney) << c.money << " + " << c.credits;
        platform::Settings stored;
        ASSERT_TRUE(platform::LoadSettings(platform::SettingsPath(), stored, nullptr));
        EXPECT_EQ(stored["Progress"]["Level"], std::to_string(c.nextLevel));
        EXPECT_EQ(stored["Progress"]["Money"], std::to_string(c.newMoney));
    }
    Level = 1, Money = 350, LevelCredits = 0;
}

TEST(PlayerDestroyed, RunsTheWorldOnForTwoSeconds) {
    CurrentState = GameState::Playing;
    const int64_t before = platform::ClockTicks();
    PlayerDestroyed();
    EXPECT_EQ(CurrentState, GameState::Destroyed);
    EXPECT_GE(DeathTime, before + 2 * platform::kTicksPerSecond);
    EXPECT_LE(DeathTime, platform::ClockTicks() + 2 * platform::kTicksPerSecond);
}

}  // namespace
