// Long frames in a fight: level 1 as shipped, flown by the autopilot with
// frame steps far beyond the 0.1 s the world takes in one frame, and with the
// clock jumping between frames (a laptop resumed, a window dragged, a
// debugger). After every frame each body is finite and on the map, and the
// ship's hull is finite and within its maximum.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "autopilot.h"
#include "routes.h"
#include "game/progression/ship.h"
#include "game/sim/level_state.h"
#include "platform/headless/headless.h"

using namespace starvane;

namespace {

constexpr int64_t kSecond = platform::kTicksPerSecond;

struct Stall {
    const char *what;
    int64_t stepTicks;  // every frame
    int64_t jumpTicks;  // added to the clock every `every` frames
    int every;
};

// The first thing wrong with the world, or "" when all is well.
std::string WorldFault() {
    const float right = float(World.Map.W) * kCell, bottom = float(World.Map.H) * kCell;
    for (int i = 0; i < kMaxBodies; ++i) {
        const Body &b = World.Bodies[i];
        if (!b.InUse()) continue;
        const std::string name = "body " + std::to_string(i) + " (" + b.ClassName + ")";
        if (!std::isfinite(b.X) || !std::isfinite(b.Y) || !std::isfinite(b.VX) || !std::isfinite(b.VY))
            return name + " is not finite";
        if (b.X < 0 || b.Y < 0 || b.X > right || b.Y > bottom)
            return name + " left the map at (" + std::to_string(b.X) + ", " + std::to_string(b.Y) + ")";
    }
    if (!std::isfinite(ShipHull) || ShipHull > ShipMaxHull) return "hull " + std::to_string(ShipHull);
    if (!std::isfinite(ShipShield) || !std::isfinite(ShipEnergy)) return "shield or energy not finite";
    return "";
}

TEST(Stall, NoFrameLengthOrClockJumpThrowsTheWorldOffTheMap) {
    const Stall cases[] = {
        {"half-second frames", kSecond / 2, 0, 1},
        {"two-second frames", 2 * kSecond, 0, 1},
        {"thousand-second frames", 1000 * kSecond, 0, 1},
        {"a 3 s stall every 25 frames", kSecond / 50, 3 * kSecond, 25},
        {"a day in suspend every 200 frames", kSecond / 50, 86400 * kSecond, 200},
    };
    for (const Stall &c : cases) {
        const autopilot::TempConfig config;  // a new player
        autopilot::MissionPlan plan;
        plan.gameDir = GAME_DIR;
        plan.pilot.route = routes::Level1();
        plan.pilot.avoidMines = true;
        plan.stepTicks = c.stepTicks;
        plan.frameBudget = 1500;
        std::string fault;
        int faultFrame = 0;
        bool fired = false;
        plan.onPlay = [&](int frame, const autopilot::Pilot &pilot, const autopilot::MissionRecord &) {
            fired = fired || pilot.Fired();
            if (fault.empty()) {
                fault = WorldFault();
                faultFrame = frame;
            }
            if (c.jumpTicks && frame % c.every == 0) headless::AdvanceClock(c.jumpTicks);
        };
        const autopilot::MissionRecord r = autopilot::FlyMission(plan);
        ASSERT_TRUE(r.started) << c.what << ": " << r.shopError;
        EXPECT_EQ(fault, "") << c.what << ", frame " << faultFrame;
        EXPECT_TRUE(fired) << c.what << ": no fight";
        EXPECT_TRUE(std::isfinite(r.hull)) << c.what;
    }
}

}  // namespace
