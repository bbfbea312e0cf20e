// Whole missions in-process on the headless backend: the shop's "Вперед!",
// a fixture level written here, the ship flown by scripted keys, and the
// world watched after every frame.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/sim/actor.h"
#include "game/sim/actor_list.h"
#include "game/combat/bombs.h"
#include "game/combat/bullets.h"
#include "game/sim/bodies.h"
#include "game/combat/motion.h"
#include "game/effects/particles.h"
#include "game/render/vexel_binding.h"
#include "game/core/frame_clock.h"
#include "game/core/input.h"
#include "game/app/state_machine.h"
#include "game/progression/progress.h"
#include "game/progression/catalogue.h"
#include "game/progression/ship.h"
#include "game/sim/level_state.h"
#include "game/world/level_map.h"
#include "game/world/map_renderer.h"
#include "game/level/level_file.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "world_fixture.h"
#include "game/app/frame_loop.h"
#include "game/app/startup.h"
#include "game/app/state_machine.h"
#include "game/render/camera.h"
#include "game/render/text_sprite.h"
#include "game/ui/game_state.h"

using namespace starvane;

namespace {

constexpr int kEnter = 13, kUp = 38, kD = 68;
constexpr int64_t kNoon = 43200 * platform::kTicksPerSecond;

// A level file: records, then map rows, lines joined by CR LF, no final break.
std::string LevelFile(const std::vector<std::string> &records, int cols = 40, int rows = 16) {
    std::string text = std::to_string(records.size());
    for (const std::string &r : records) text += "\r\n" + r;
    for (int i = 0; i < rows; ++i) text += "\r\n" + std::string(size_t(cols), '0');
    return text;
}

class Mission : public testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "starvane-mission-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        oldDir = buf;
        vexel::SetLibraryDir(STARVANE_TEST_VEXEL_DIR);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(oldDir.c_str()), 0);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void Write(const std::string &name, const std::string &text) {
        std::filesystem::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << text;
    }
    void StoreInventory(int weapon, int shield) {
        Write("config/Starvane!/settings.ini", "[Inventory]\nWeapon=" + std::to_string(weapon) +
                                                  "\nShield=" + std::to_string(shield) + "\n");
    }
    platform::Settings Stored() {
        platform::Settings s;
        EXPECT_TRUE(platform::LoadSettings((dir / "config/Starvane!/settings.ini").string(), s, nullptr));
        return s;
    }

    // Main menu "Играть", up onto "Вперед!", Enter: taps `gap` frames apart so
    // that no press falls inside the menus' key repeat. Returns the script
    // and the frame of the last tap.
    static std::string StartScript(int gap, int &lastTap) {
        std::ostringstream s;
        int f = 1;
        for (int key : {kEnter, kUp, kEnter}) {
            s << f << " key down " << key << "\n" << f + 1 << " key up " << key << "\n";
            lastTap = f;
            f += gap;
        }
        return s.str();
    }

    // Plays `frames` frames; `observe` runs after each frame with its number
    // and the clock reading that frame ran at.
    void Play(const std::string &script, int frames, int64_t dtTicks,
              std::function<void(int, int64_t)> observe) {
        std::vector<headless::ScriptedInput> inputs;
        std::string error;
        ASSERT_TRUE(headless::ParseScript(script, inputs, error)) << error;
        headless::Reset();
        headless::SetClock(kNoon, dtTicks);
        headless::SetScript(inputs);
        headless::SetFrameLimit(frames);
        headless::SetFrameHook([&](int frame) { observe(frame, platform::ClockTicks()); });
        SetProgramFolder(dir.string());
        platform::SeedRandom(5);
        ResetInput();
        // What a fresh process would start with: the tables that outlive a
        // level load, and the per-level values a fixture may leave unset.
        test::ClearBullets();
        test::ClearParticles();
        World.StartX = World.StartY = World.ScrollX = World.ScrollY = 0;
        World.ExitX = World.ExitY = World.ExitW = World.ExitH = 0;
        testing::internal::CaptureStderr();  // the fixture has no pictures
        RunGame();
        testing::internal::GetCapturedStderr();
    }

    std::filesystem::path dir;
    std::string oldDir;
};

TEST_F(Mission, FlyingIntoTheExitCompletesTheMissionAndPaysTheCredits) {
    Write("1.smf", LevelFile({"info_start|100|300", "exit|300|250|100 100"}));
    int lastTap = 0;
    std::string script = StartScript(20, lastTap);
    script += std::to_string(lastTap + 3) + " key down " + std::to_string(kD) + "\n";
    bool credited = false;
    int completedAt = 0;
    float xAtEnd = 0;
    platform::Settings savedAtOnce;
    Play(script, 400, 100, [&](int frame, int64_t) {
        if (CurrentState == GameState::Playing && !credited) {
            LevelCredits = 120;  // as if enemies had been shot on the way
            credited = true;
        }
        if (CurrentState == GameState::MissionComplete && !completedAt) {
            completedAt = frame;
            xAtEnd = World.Bodies[World.PlayerBody].X;
            savedAtOnce = Stored();  // long before the save at exit
        }
    });
    ASSERT_TRUE(credited);
    ASSERT_GT(completedAt, 0) << "the exit was never reached";
    EXPECT_GT(xAtEnd, 300);
    EXPECT_LT(xAtEnd, 330);  // it ends on entering, not further in
    EXPECT_EQ(Level, 2);
    EXPECT_EQ(Money, 350 + 120);
    for (platform::Settings s : {savedAtOnce, Stored()}) {
        EXPECT_EQ(s["Progress"]["Level"], "2");
        EXPECT_EQ(s["Progress"]["Money"], "470");
    }
}

TEST_F(Mission, RammingABlockAtSpeedCostsShieldAndThenHull) {
    Write("1.smf", LevelFile({"info_start|100|300", "block|325|275|100 100"}));
    for (int shield : {1, 0}) {
        SCOPED_TRACE(shield ? "standard shield" : "no shield");
        StoreInventory(0, shield);
        int lastTap = 0;
        std::string script = StartScript(20, lastTap);
        script += std::to_string(lastTap + 3) + " key down " + std::to_string(kD) + "\n";
        float hullAfter = 0, shieldAfter = 0, bounce = 0, shieldMax = 0;
        int impactFrame = 0;
        Play(script, 300, 100, [&](int frame, int64_t) {
            if (CurrentState != GameState::Playing || impactFrame) return;
            const Body &b = World.Bodies[World.PlayerBody];
            if (b.VX < 0) {  // the first bounce
                impactFrame = frame;
                hullAfter = ShipHull;
                shieldAfter = ShipShield;
                shieldMax = ShipMaxShield;
                bounce = b.VX;
            }
        });
        ASSERT_GT(impactFrame, 0) << "the ship never reached the block";
        EXPECT_LT(bounce, -50);  // half the speed back
        // The impact is speed squared / mass / 6000, about 0.6 at full speed.
        if (shield) {
            EXPECT_EQ(shieldMax, 20);
            EXPECT_LT(shieldAfter, 20 - 0.3);
            EXPECT_EQ(hullAfter, 30);
        } else {
            EXPECT_EQ(shieldAfter, 0);
            EXPECT_LT(hullAfter, 30 - 0.3);
            EXPECT_GT(hullAfter, 29);
        }
    }
}

TEST_F(Mission, AWallCrushesTheShipAgainstTheScrollWindowAndTheWorldRunsOnForTwoSeconds) {
    // The window scrolls right at 300 px/s; the block stops the ship until the
    // window's left margin pushes it into the block and the block out of the window.
    Write("1.smf", LevelFile({"info_start|400|300", "scroll|0|0|300 0", "block|625|25|100 600"}, 60, 14));
    int lastTap = 0;
    const std::string script = StartScript(20, lastTap);
    int64_t deathTime = 0;
    int deathFrame = 0, movedAfter = 0, wrongFrames = 0;
    float tracerX = 0;
    Play(script, 700, 100, [&](int frame, int64_t clock) {
        if (CurrentState == GameState::Destroyed && !deathFrame) {
            deathFrame = frame;
            deathTime = DeathTime;
            EXPECT_EQ(DeathTime, clock + 2 * platform::kTicksPerSecond);
            EXPECT_LT(ShipHull, -99000);  // crushed, not worn down
            EXPECT_FALSE(World.Actors[World.PlayerSlot]);
            // A tracer far from everything shows whether the world still moves.
            Bullet &t = World.Bullets[kMaxBullets - 1];
            t = Bullet{};
            t.Active = true;
            t.X = -5000, t.Y = -5000, t.VX = 100;
            t.Expiry = clock + 60 * platform::kTicksPerSecond;
            tracerX = t.X;
            return;
        }
        if (!deathFrame) return;
        const bool moved = World.Bullets[kMaxBullets - 1].X != tracerX;
        tracerX = World.Bullets[kMaxBullets - 1].X;
        movedAfter += moved;
        if (moved != (clock <= deathTime)) ++wrongFrames;
        EXPECT_EQ(CurrentState, GameState::Destroyed);
    });
    ASSERT_GT(deathFrame, 0) << "the ship was never crushed";
    EXPECT_EQ(movedAfter, 200);  // 2 s at 0.01 s a frame
    EXPECT_EQ(wrongFrames, 0);
}

TEST_F(Mission, ASlowScrollAdvancesAtItsSpeedAtAThousandFramesASecond) {
    // 20 px/s is 0.02 px a frame: rounded every frame it would never move.
    Write("1.smf", LevelFile({"info_start|400|300", "scroll|0|0|0 -20"}));
    int lastTap = 0;
    const std::string script = StartScript(20, lastTap);
    int startFrame = 0;
    int16_t startY = 0;
    std::vector<int16_t> ys;
    Play(script, lastTap + 2 + 600, 100, [&](int frame, int64_t clock) {
        if (CurrentState != GameState::Playing) return;
        if (!startFrame) {
            // The menus at 0.01 s a frame, the flight at 0.001 s (--dt 0.001).
            headless::SetClock(clock, 10);
            startFrame = frame;
            startY = World.ScrollY;
        }
        ys.push_back(World.ScrollY);
    });
    ASSERT_GT(startFrame, 0);
    ASSERT_GE(ys.size(), 600u);
    EXPECT_EQ(startY, 0);
    EXPECT_NEAR(ys[250] - startY, -5, 1);
    EXPECT_NEAR(ys[500] - startY, -10, 1);
    EXPECT_EQ(CurrentState, GameState::Playing);  // the ship rode along safely
}

TEST_F(Mission, EachWeaponFiresItsProjectileTowardThePointer) {
    Write("1.smf", LevelFile({"info_start|400|300"}));
    for (int weapon = 0; weapon < 5; ++weapon) {
        SCOPED_TRACE(weapon);
        StoreInventory(weapon, 0);
        int lastTap = 0;
        std::string script = StartScript(20, lastTap);
        const int fire = lastTap + 5;
        script += std::to_string(fire) + " mouse 700 300\n" + std::to_string(fire) + " button left down\n";
        int bullets = 0, bombs = 0, trail = 0;
        float rightward = 0;
        Play(script, fire + 60, 100, [&](int frame, int64_t) {
            if (frame < fire + 55 || CurrentState != GameState::Playing) return;
            bullets = bombs = 0;
            for (const Bullet &b : World.Bullets)
                if (b.Active) {
                    ++bullets;
                    rightward = b.VX;
                }
            for (const Bomb &m : World.Bombs) bombs += m.Active;
            trail = 0;
            for (const Particle &p : World.Particles) trail += p.alive;
        });
        const bool isBomb = weapon == 3;
        EXPECT_EQ(bullets > 0, !isBomb);
        EXPECT_EQ(bombs > 0, isBomb);
        if (!isBomb) {
            EXPECT_GT(rightward, 500);
        }
        // Rockets smoke and the laser leaves a trail; the guns leave nothing.
        if (weapon == 2 || weapon == 4) {
            EXPECT_GT(trail, 0);
        } else if (!isBomb) {
            EXPECT_EQ(trail, 0);
        }
    }
}

}  // namespace
