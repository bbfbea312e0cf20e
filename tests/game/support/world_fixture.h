// The shared start of the tests that step the world: a fresh level state, an
// empty image table, the headless clock at noon with frames of 0.01 s, a
// fixed random seed, released input, the camera at the origin and no credits
// earned. Tests set only what differs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "game/core/frame_clock.h"
#include "game/core/input.h"
#include "game/progression/ship.h"
#include "game/render/camera.h"
#include "game/render/images.h"
#include "game/render/vexel_binding.h"
#include "game/sim/level_state.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace starvane::test {

constexpr int64_t kNoon = 43200 * platform::kTicksPerSecond;
constexpr int64_t kFrame = platform::kTicksPerSecond / 100;  // 0.01 s

inline void FreshWorld(uint64_t seed = 7) {
    vexel::SetLibraryDir(STARVANE_TEST_VEXEL_DIR);
    headless::Reset();
    headless::SetClock(kNoon, 0);
    platform::SeedRandom(seed);
    FrameDelta = kFrame;
    ResetLevelState();
    // What a load keeps from the last level, a test starts without.
    World.Lights.level = LevelLightVector{};
    World.StartX = World.StartY = World.ScrollX = World.ScrollY = 0;
    World.ScrollSpeedX = World.ScrollSpeedY = 0;
    World.ExitX = World.ExitY = World.ExitW = World.ExitH = 0;
    ResetImages();
    ResetInput();
    CameraX = CameraY = 0;
    LevelCredits = 0;
}

// One table emptied, the rest of the level kept.
inline void ClearBodies() {
    for (Body &b : World.Bodies) b = Body{};
}
inline void ClearActors() {
    for (auto &a : World.Actors) a.reset();
}
inline void ClearTargets() { World.Targets.Count = -1; }
inline void ClearBullets() {
    for (Bullet &b : World.Bullets) b = Bullet{};
    World.BulletCursor = 0;
}
inline void ClearBombs() {
    for (Bomb &b : World.Bombs) b = Bomb{};
}
inline void ClearParticles() {
    for (Particle &p : World.Particles) p = Particle{};
    World.NextParticle = 0;
}

class WorldTest : public testing::Test {
protected:
    void SetUp() override { FreshWorld(); }
    // Actors may hold pictures and bodies; nothing carries over to the next test.
    void TearDown() override { ResetLevelState(); }
};

}  // namespace starvane::test
