// Level 1 flown by an autopilot with the starting equipment, from the game
// folder's own files: it only presses keys, moves the mouse and holds the
// button, exactly as a player at the window would. Proves the first mission
// can be won by a new player and keeps it so when the level changes.
//
// STARVANE_SHOT_DIR=<folder> writes a picture of the screen at the moments
// worth looking at (start, first shot, gate opening, field, exit).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/sim/actor.h"
#include "game/sim/actor_list.h"
#include "game/sim/bodies.h"
#include "game/combat/motion.h"
#include "game/render/vexel_binding.h"
#include "game/core/frame_clock.h"
#include "game/core/input.h"
#include "game/app/state_machine.h"
#include "game/render/images.h"
#include "game/render/back_buffer.h"
#include "game/progression/progress.h"
#include "game/progression/catalogue.h"
#include "game/progression/ship.h"
#include "game/sim/level_state.h"
#include "game/world/level_map.h"
#include "game/world/map_renderer.h"
#include "game/level/level_file.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "game/app/frame_loop.h"
#include "game/app/startup.h"
#include "game/app/state_machine.h"
#include "game/render/camera.h"
#include "game/render/text_sprite.h"
#include "game/ui/game_state.h"

using namespace starvane;

namespace {

constexpr int kEnter = 13, kUp = 38;
constexpr int64_t kNoon = 43200 * platform::kTicksPerSecond;
// 50 frames a second: a plausible frame rate that keeps the sanitized run short.
constexpr int64_t kStep = platform::kTicksPerSecond / 50;
constexpr int kFrameBudget = 6000;  // 120 s of play and menus
constexpr uint64_t kSeed = 1;

constexpr float kBulletSpeed = 1200;   // the machine gun
constexpr float kSight = 550;          // about what the screen shows around the ship
constexpr float kFireRange = 420;      // an enemy this near is fought: the advance stops
constexpr float kBackOffRange = 280;   // and this near makes the ship back away
constexpr float kEnergyReserve = 10;   // keeps enough in the battery to steer
constexpr float kCruise = 170;
constexpr float kStrafe = 150;
constexpr int kStrafeFrames = int(0.9 * platform::kTicksPerSecond / kStep);  // then the other way
constexpr float kShipRadius = 30;
constexpr int kScreenW = 800, kScreenH = 600;

struct Vec {
    float x = 0, y = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, float k) { return {a.x * k, a.y * k}; }
float Length(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y); }

struct Waypoint {
    Vec at;
    bool waitForGate = false;  // hold here until the gate has slid open
};

// Hand-placed from the map (cells of 50 px): hangar, corridor A, training
// room, corridor B, gate hall, the passage north, between the field's rocks
// and asteroids, and along the north rim into the dock.
const std::vector<Waypoint> kRoute = {
    {{725, 1950}},  {{1225, 1950}}, {{1900, 1950}}, {{2425, 1950}}, {{2600, 1950}},
    {{2800, 1950}}, {{2750, 1760}}, {{2725, 1700}, true}, {{2725, 1400}}, {{2725, 1150}},
    {{2600, 1100}}, {{2450, 825}},  {{2325, 800}},  {{1675, 800}},  {{1475, 600}},
    {{1150, 430}},  {{1000, 200}},  {{450, 175}},   {{265, 225}},
};

bool Solid(float x, float y) {
    const int col = static_cast<int>(std::floor(x / kCell)), row = static_cast<int>(std::floor(y / kCell));
    if (col < 0 || row < 0 || col >= World.Map.W || row >= World.Map.H) return true;
    return !TilePassable(World.Map.TileMap[World.Map.Index(col, row)]);
}

const Block *GateBlock() {
    for (int i = 0; i <= World.LastBlock; ++i)
        if (World.Blocks[i].Active && World.Blocks[i].Crush) return &World.Blocks[i];
    return nullptr;
}

bool InBlock(const Block &b, float x, float y) { return x > b.x1 && x < b.x2 && y > b.y1 && y < b.y2; }

// Nothing solid on the straight line: what the player would judge by eye.
bool ClearLine(Vec a, Vec b) {
    const Block *gate = GateBlock();
    const float d = Length(b - a);
    const int n = static_cast<int>(d / 10) + 1;
    for (int k = 1; k < n; ++k) {
        const Vec p = a + (b - a) * (float(k) / float(n));
        if (Solid(p.x, p.y) || (gate && InBlock(*gate, p.x, p.y))) return false;
    }
    return true;
}

bool IsEnemy(const Body &b) { return b.Kind == BodyKind::InUse && b.ClassName.rfind("enemy_", 0) == 0; }

struct Frame {  // one frame's input
    bool w = false, a = false, s = false, d = false, fire = false;
    Vec mouse;
};

// The pilot: looks at the world as the screen shows it and decides the input.
class Autopilot {
public:
    Frame Decide() {
        const Body &ship = World.Bodies[World.PlayerBody];
        const Vec p{ship.X, ship.Y}, v{ship.VX, ship.VY};
        const Vec camera{float(CameraX), float(CameraY)};
        Frame in;

        const Body *target = NearestEnemyInView(p);
        Vec desired;
        if (next_ < kRoute.size() && Length(kRoute[next_].at - p) < 40 && !(kRoute[next_].waitForGate && !GateOpen()))
            ++next_;
        const Vec goal = next_ < kRoute.size() ? kRoute[next_].at : p;
        const Vec toGoal = goal - p;
        const float goalDist = Length(toGoal);
        if (goalDist > 1) {
            const float speed = std::fmin(kCruise, 40 + 1.5f * goalDist);
            desired = toGoal * (speed / goalDist);
        }

        Vec aim = p + (goalDist > 1 ? toGoal * (150 / goalDist) : Vec{150, 0});
        if (target) {
            const Vec e{target->X, target->Y}, ev{target->VX, target->VY};
            const float dist = Length(e - p);
            // Lead the target; the bullet carries the ship's own velocity.
            const float t = dist / kBulletSpeed;
            aim = e + (ev - v) * t;
            in.fire = dist < kFireRange && ShipEnergy > kEnergyReserve;
            if (dist < kFireRange) {
                // Hold the distance and slide sideways: enemy shots fly at
                // where the ship was, not where it will be.
                const Vec out = (p - e) * (1 / dist);
                const Vec side{-out.y, out.x};
                const bool ahead = Blocked(p, side * float(strafeSign_));
                const bool behind = Blocked(p, side * float(-strafeSign_));
                if ((--strafeLeft_ <= 0 || ahead) && !behind) {
                    strafeSign_ = -strafeSign_;
                    strafeLeft_ = kStrafeFrames;
                }
                // In a corridor there is no room to dodge: push on into the open.
                if (!(ahead && behind)) {
                    const float radial = dist < kBackOffRange ? 120.0f : dist > kFireRange - 60 ? -60.0f : 0.0f;
                    desired = out * radial + side * (kStrafe * float(strafeSign_));
                }
            }
        }
        desired = desired + Repulsion(p);

        fired_ = fired_ || in.fire;
        // The pointer cannot leave the window.
        in.mouse = aim + camera;
        in.mouse.x = std::fmin(std::fmax(in.mouse.x, 0.0f), kScreenW - 1.0f);
        in.mouse.y = std::fmin(std::fmax(in.mouse.y, 0.0f), kScreenH - 1.0f);
        const float slack = 15;
        const Vec err = desired - v;
        in.d = err.x > slack;
        in.a = err.x < -slack;
        in.s = err.y > slack;
        in.w = err.y < -slack;
        return in;
    }

    static bool GateOpen() {
        const Block *gate = GateBlock();
        return gate && gate->x2 < 2650;
    }

    size_t Reached() const { return next_; }
    bool Fired() const { return fired_; }

private:
    // The nearest enemy in sight, but the one already under fire while it
    // stays in sight and in range: switching spreads the hits.
    const Body *NearestEnemyInView(Vec p) {
        if (lastTarget_ >= 0) {
            const Body &b = World.Bodies[lastTarget_];
            if (IsEnemy(b) && Length(Vec{b.X, b.Y} - p) < kFireRange && ClearLine(p, {b.X, b.Y})) return &b;
        }
        const Body *best = Nearest(p);
        lastTarget_ = best ? int(best - World.Bodies) : -1;
        return best;
    }
    static const Body *Nearest(Vec p) {
        const Body *best = nullptr;
        float bestDist = 1e9f;
        for (const Body &b : World.Bodies) {
            if (!IsEnemy(b)) continue;
            const Vec e{b.X, b.Y};
            const float dist = Length(e - p);
            if (dist > kSight) continue;
            if (dist < bestDist && ClearLine(p, e)) {
                best = &b;
                bestDist = dist;
            }
        }
        return best;
    }

    // Keeps clear of asteroids (they blow up on contact) and of walls.
    static Vec Repulsion(Vec p) {
        Vec push;
        for (const Body &b : World.Bodies) {
            if (b.Kind != BodyKind::InUse || b.ClassName != "asteroid") continue;
            const Vec away = p - Vec{b.X, b.Y};
            const float dist = Length(away);
            const float gap = dist - b.Radius - kShipRadius;
            if (gap < 70 && dist > 1) push = push + away * ((70 - gap) * 4 / dist);
        }
        for (int k = 0; k < 8; ++k) {
            const float a = float(k) * 0.7853982f;
            const Vec dir{std::cos(a), std::sin(a)};
            for (float reach : {35.0f, 50.0f}) {
                const Vec q = p + dir * reach;
                if (Solid(q.x, q.y)) push = push - dir * ((60 - reach) * 4);
            }
        }
        return push;
    }

    static bool Blocked(Vec p, Vec dir) {
        for (float reach : {40.0f, 70.0f, 100.0f}) {
            const Vec q = p + dir * reach;
            if (Solid(q.x, q.y)) return true;
        }
        return false;
    }

    size_t next_ = 0;
    int strafeSign_ = 1, strafeLeft_ = 0;
    int lastTarget_ = -1;
    bool fired_ = false;
};

headless::ScriptedInput Key(int frame, int code, bool down) {
    headless::ScriptedInput in;
    in.frame = frame;
    in.event.type = down ? platform::EventType::KeyDown : platform::EventType::KeyUp;
    in.event.key = code;
    return in;
}

headless::ScriptedInput Mouse(int frame, Vec at) {
    headless::ScriptedInput in;
    in.frame = frame;
    in.event.type = platform::EventType::MouseMove;
    in.event.x = at.x;
    in.event.y = at.y;
    return in;
}

headless::ScriptedInput Button(int frame, bool down) {
    headless::ScriptedInput in;
    in.frame = frame;
    in.kind = down ? headless::ScriptedInput::Kind::ButtonDown : headless::ScriptedInput::Kind::ButtonUp;
    in.button = headless::Button::Left;
    return in;
}

void Shoot(const std::string &name) {
    const char *dir = std::getenv("STARVANE_SHOT_DIR");
    if (!dir || !*dir || BackBuffer.Width() <= 0) return;
    const uint32_t *pixels = BackBuffer.PixelAddress(0, 0);
    std::vector<uint32_t> opaque(pixels, pixels + size_t(BackBuffer.Width()) * size_t(BackBuffer.Height()));
    for (uint32_t &px : opaque) px |= 0xFF000000u;
    std::string error;
    const std::string file = (std::filesystem::path(dir) / (name + ".png")).string();
    EXPECT_TRUE(platform::SavePng(file, opaque.data(), BackBuffer.Width(), BackBuffer.Height(), &error)) << error;
}

// The lowest price of any item beyond the starting equipment.
int CheapestUpgrade() {
    int cheapest = INT16_MAX;
    auto scan = [&](const auto &catalogue) {
        for (int i = 1; i < kCatalogueSize; ++i)
            if (!catalogue[i].name.empty() && catalogue[i].price < cheapest) cheapest = catalogue[i].price;
    };
    scan(Hulls);
    scan(Weapons);
    scan(Engines);
    scan(Shields);
    scan(Generators);
    return cheapest;
}

class Level1 : public testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "starvane-level1-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        config = tmpl;
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        vexel::SetLibraryDir(GAME_DIR);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(config, ec);
    }
    std::filesystem::path config;
};

TEST_F(Level1, TheStartingShipFliesThroughToTheExit) {
    // Main menu "Играть", up onto "Вперед!", Enter.
    std::vector<headless::ScriptedInput> script;
    int f = 1;
    for (int key : {kEnter, kUp, kEnter}) {
        script.push_back(Key(f, key, true));
        script.push_back(Key(f + 1, key, false));
        f += 20;
    }

    Autopilot pilot;
    Frame held;
    int startFrame = 0, completedFrame = 0, diedFrame = 0;
    bool fightShot = false, gateShot = false, fieldShot = false;
    int16_t creditsAtEnd = 0, moneyAtEnd = 0, moneyAtStart = 0;
    float hullAtEnd = 0;

    headless::Reset();
    headless::SetClock(kNoon, kStep);
    headless::SetScript(script);
    headless::SetFrameLimit(kFrameBudget);
    headless::SetFrameHook([&](int frame) {
        if (CurrentState == GameState::Destroyed && !diedFrame) {
            diedFrame = frame;
            headless::SetFrameLimit(frame);
        }
        if (CurrentState == GameState::MissionComplete) {
            if (!completedFrame) {
                completedFrame = frame;
                creditsAtEnd = LevelCredits;
                moneyAtEnd = Money;
                hullAtEnd = ShipHull;
                Shoot("5-exit");
                headless::SetFrameLimit(frame);  // nothing more to see
            }
            return;
        }
        if (CurrentState != GameState::Playing) return;
        if (!startFrame) {
            startFrame = frame;
            moneyAtStart = Money;
        }
        if (frame == startFrame + 30) Shoot("1-start");  // once the map is drawn
        if (!fightShot && pilot.Fired()) {
            fightShot = true;
            Shoot("2-first-fight");
        }
        if (!gateShot && World.Bodies[World.PlayerBody].Y < 1550) {  // the open gate in view
            gateShot = true;
            Shoot("3-gate-open");
        }
        if (!fieldShot && World.Bodies[World.PlayerBody].Y < 1000) {
            fieldShot = true;
            Shoot("4-field");
        }

        // This frame's input for the next one, as the window would deliver it.
        const Frame in = pilot.Decide();
        std::vector<headless::ScriptedInput> next;
        const int n = frame + 1;
        const std::pair<bool Frame::*, int> keys[] = {
            {&Frame::w, 'W'}, {&Frame::a, 'A'}, {&Frame::s, 'S'}, {&Frame::d, 'D'}};
        for (const auto &[member, code] : keys)
            if (in.*member != held.*member) next.push_back(Key(n, code, in.*member));
        if (in.fire != held.fire) next.push_back(Button(n, in.fire));
        next.push_back(Mouse(n, in.mouse));
        held = in;
        headless::SetScript(next);
    });
    SetProgramFolder(GAME_DIR);
    platform::SeedRandom(kSeed);
    ResetInput();
    RunGame();

    ASSERT_GT(startFrame, 0) << "the mission never started";
    EXPECT_EQ(diedFrame, 0) << "the ship was destroyed at frame " << diedFrame << " after waypoint "
                            << pilot.Reached();
    ASSERT_GT(completedFrame, 0) << "the exit was not reached in " << kFrameBudget << " frames; waypoints passed "
                                 << pilot.Reached() << " of " << kRoute.size();
    EXPECT_GE(hullAtEnd, 0);
    EXPECT_GE(creditsAtEnd, CheapestUpgrade()) << "the mission does not pay for a first upgrade";
    EXPECT_EQ(moneyAtEnd, moneyAtStart + creditsAtEnd);
    EXPECT_EQ(Level, 2);
    const int frames = completedFrame - startFrame;
    std::printf("level 1: completed in %d frames (%.2f s of play), %d credits earned, hull %.1f of 30 left\n", frames,
                frames * double(kStep) / platform::kTicksPerSecond, creditsAtEnd, double(hullAtEnd));
}

}  // namespace
