// Level 1 as shipped, played with a game pad alone through the headless
// script: A, the D-pad and A again start the mission; the right stick aims
// on a circle around the ship wherever it flies; B pauses and Start goes on;
// the trigger fires.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "autopilot.h"
#include "game/actors/player_ship.h"
#include "game/app/frame_loop.h"
#include "game/core/input.h"
#include "game/render/camera.h"
#include "game/render/vexel_binding.h"
#include "game/sim/actor_list.h"
#include "game/sim/level_state.h"
#include "game/ui/game_state.h"
#include "platform/headless/headless.h"
#include "platform/pad.h"

using namespace starvane;

namespace {

TEST(PadPlay, ThePadStartsAMissionAimsAroundTheShipPausesAndFires) {
    const autopilot::TempConfig config;  // a new player
    const std::string script =
        "1 pad button a down\n2 pad button a up\n"          // the shop
        "21 pad button dpup down\n22 pad button dpup up\n"  // "Вперед!"
        "41 pad button a down\n42 pad button a up\n"        // the mission
        "60 pad axis rightx -0.6\n60 pad axis righty -0.8\n"
        "60 pad axis leftx 1\n"                             // flying right, aiming up and left
        "160 pad axis leftx 0\n160 pad axis rightx 0\n160 pad axis righty 0\n"
        "200 pad button b down\n201 pad button b up\n"
        "230 pad button start down\n231 pad button start up\n"
        "260 pad axis righttrigger 1\n290 pad axis righttrigger 0\n";
    std::vector<headless::ScriptedInput> inputs;
    std::string error;
    ASSERT_TRUE(headless::ParseScript(script, inputs, error)) << error;

    struct Frame {
        bool ship = false;
        float shipX = 0, shipY = 0;  // on screen, at the frame's end
        float mouseX = 0, mouseY = 0;
        GameState state = GameState::None;
        int playerBullets = 0;
    };
    std::vector<Frame> frames(1);
    headless::Reset();
    headless::SetScript(inputs);
    headless::SetFrameLimit(300);
    headless::SetFrameHook([&](int) {
        Frame f;
        const bool alive = ActorAt(World.PlayerSlot) && World.Bodies[World.PlayerBody].InUse();
        if (alive) {
            f.ship = true;
            f.shipX = World.Bodies[World.PlayerBody].X + CameraX;
            f.shipY = World.Bodies[World.PlayerBody].Y + CameraY;
        }
        f.mouseX = MouseX;
        f.mouseY = MouseY;
        f.state = CurrentState;
        for (const Bullet &b : World.Bullets) f.playerBullets += b.Active && b.Team == Team::Player;
        frames.push_back(f);
    });
    SetProgramFolder(GAME_DIR);
    vexel::SetLibraryDir(GAME_DIR);
    platform::SeedRandom(1);
    ResetInput();
    RunGame();
    headless::SetFrameHook(nullptr);
    ASSERT_EQ(frames.size(), 301u);

    EXPECT_EQ(frames[50].state, GameState::Playing);
    ASSERT_TRUE(frames[61].ship);
    // Each frame aims at where the last one drew the ship, 120 px along the stick.
    float travelled = 0;
    for (int f = 62; f <= 200; ++f) {
        SCOPED_TRACE(f);
        const Frame &now = frames[size_t(f)], &before = frames[size_t(f) - 1];
        ASSERT_TRUE(now.ship && before.ship);
        EXPECT_NEAR(now.mouseX - before.shipX, -0.6f * platform::pad::kAimRadius, 0.01f);
        EXPECT_NEAR(now.mouseY - before.shipY, -0.8f * platform::pad::kAimRadius, 0.01f);
        travelled += std::fabs(now.shipX - before.shipX) + std::fabs(now.shipY - before.shipY);
    }
    EXPECT_GT(travelled, 20.0f);  // the ship moved on screen, and the aim with it
    EXPECT_EQ(frames[210].state, GameState::Paused);
    EXPECT_EQ(frames[240].state, GameState::Playing);
    EXPECT_EQ(frames[255].playerBullets, 0);
    EXPECT_GT(frames[290].playerBullets, 0);
}

}  // namespace
