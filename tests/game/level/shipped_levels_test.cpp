// The shipped levels as the game loads them: what a player would find broken
// before firing a shot. Nothing may start inside rock (an asteroid that does
// blows up at once), and a gate that waits for enemies to die must wait for
// enemies that every weapon can kill and that cannot fly out of the zone that
// counts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <queue>
#include <sstream>
#include <string>
#include <vector>

#include "game/combat/motion.h"
#include "game/level/level_file.h"
#include "game/world/level_text.h"
#include "world_test_support.h"

namespace {

using namespace world_test;

// Every shipped level is held to these rules.
const char *const kLevels[] = {"1.smf", "2.smf", "3.smf"};

std::string ReadLevel(const std::string &name) {
    const std::string path = std::string(STARVANE_LEVELS_DIR) + "/" + name;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Zone {
    float x1, y1, x2, y2;
    bool Inside(float x, float y) const { return x1 < x && x < x2 && y1 < y && y < y2; }
};

struct DeathTrigger {  // "fire when fewer than n of this class are in the zone"
    int line;
    Zone zone;
    std::string watched;
};

std::vector<DeathTrigger> DeathTriggers(const ParsedLevel &level) {
    std::vector<DeathTrigger> out;
    for (const LevelRecord &r : level.records) {
        if (r.fields[0] != "trigger" || r.fields.size() < 4) continue;
        std::istringstream words(r.fields[3]);
        float w = 0, h = 0;
        std::string target, condition;
        words >> w >> h >> target >> condition;
        const size_t lt = condition.find('<');
        if (lt == std::string::npos || condition.rfind("enemy_", 0) != 0) continue;
        out.push_back({r.line, {r.x, r.y, r.x + w, r.y + h}, condition.substr(0, lt)});
    }
    return out;
}

// A circle of radius r at (x, y) clear of every block but the gates, which
// count as open: a place a body could reach at some time in the level.
bool Free(float x, float y, float r) {
    for (int j = 0; j <= World.LastBlock; ++j) {
        const Block &b = World.Blocks[j];
        if (!b.Active || b.Crush) continue;
        const float dx = std::max({float(b.x1) - x, 0.0f, x - float(b.x2)});
        const float dy = std::max({float(b.y1) - y, 0.0f, y - float(b.y2)});
        // Touching is contact, but a body pressed into a slot exactly its width
        // is pushed from side to side and keeps moving along it.
        if (dx * dx + dy * dy < r * r) return false;
    }
    return true;
}

// The first place outside the zone a body of radius r starting at (x, y) can
// move its centre to, on a 5 px grid; false when there is none.
bool EscapeFrom(const Zone &zone, float x, float y, float r, float &outX, float &outY) {
    constexpr float kStep = 5;
    const int w = int(World.Map.W * kCell / kStep) + 1, h = int(World.Map.H * kCell / kStep) + 1;
    std::vector<char> seen(size_t(w) * size_t(h), 0);
    std::queue<std::pair<int, int>> open;
    const int sx = int(std::lround(x / kStep)), sy = int(std::lround(y / kStep));
    open.push({sx, sy});
    seen[size_t(sy) * size_t(w) + size_t(sx)] = 1;
    while (!open.empty()) {
        const auto [cx, cy] = open.front();
        open.pop();
        const float px = float(cx) * kStep, py = float(cy) * kStep;
        if (!zone.Inside(px, py)) {
            outX = px, outY = py;
            return true;
        }
        for (const auto &[dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = cx + dx, ny = cy + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            char &s = seen[size_t(ny) * size_t(w) + size_t(nx)];
            if (s || !Free(float(nx) * kStep, float(ny) * kStep, r)) continue;
            s = 1;
            open.push({nx, ny});
        }
    }
    return false;
}

class ShippedLevel : public testing::TestWithParam<const char *> {
protected:
    void SetUp() override {
        FreshImages();
        bytes = ReadLevel(GetParam());
        ASSERT_FALSE(bytes.empty()) << GetParam();
        level = MustParse(bytes);
        MustLoad(bytes);
    }
    std::string bytes;
    ParsedLevel level;
};

TEST_P(ShippedLevel, NothingStartsInsideRockOrABlock) {
    for (int i = 0; i < kMaxBodies; ++i) {
        const Body &b = World.Bodies[i];
        if (!b.InUse()) continue;
        for (int j = 0; j <= World.LastBlock; ++j) {
            if (!World.Blocks[j].Active) continue;
            const Block &k = World.Blocks[j];
            EXPECT_EQ(CollideCircleRect(int16_t(i), int16_t(j)), 0)
                << b.ClassName << " at (" << b.X << ", " << b.Y << ") radius " << b.Radius << " touches the block ("
                << k.x1 << ", " << k.y1 << ")-(" << k.x2 << ", " << k.y2 << ")";
        }
    }
}

TEST_P(ShippedLevel, GatesWaitForEnemiesThatCanDieAndCannotLeave) {
    for (const DeathTrigger &t : DeathTriggers(level)) {
        int counted = 0;
        for (const Body &b : World.Bodies) {
            if (!b.InUse() || b.ClassName != t.watched || !t.zone.Inside(b.X, b.Y)) continue;
            ++counted;
            // Bombs cannot touch a blast-proof body, so a bomber could never open the gate.
            EXPECT_FALSE(b.BlastProof) << "line " << t.line << ": " << t.watched << " is proof against bombs";
            float x = 0, y = 0;
            EXPECT_FALSE(EscapeFrom(t.zone, b.X, b.Y, b.Radius, x, y))
                << "line " << t.line << ": the " << t.watched << " at (" << b.X << ", " << b.Y
                << ") can leave the zone alive, e.g. to (" << x << ", " << y << ")";
        }
        EXPECT_GT(counted, 0) << "line " << t.line << ": no " << t.watched << " in the zone: the gate opens at once";
    }
}

// Inside a block the game draws or a level's own (gates count as open).
bool InBlock(float x, float y) {
    for (int j = 0; j <= World.LastBlock; ++j) {
        const Block &b = World.Blocks[j];
        if (b.Active && !b.Crush && b.x1 < x && x < b.x2 && b.y1 < y && y < b.y2) return true;
    }
    return false;
}

bool ClearShot(float x1, float y1, float x2, float y2) {
    const int n = int(std::hypot(x2 - x1, y2 - y1) / 4) + 1;
    for (int k = 1; k < n; ++k) {
        const float t = float(k) / float(n);
        if (InBlock(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t)) return false;
    }
    return true;
}

// A turret notices the ship 500 px away; the screen shows about 300 px above
// it. On a scrolling level a turret may therefore hit only a ship close below
// it: a ship in the middle of the screen then has the turret in sight for
// seconds before it is in the line of fire.
TEST_P(ShippedLevel, TurretsOfAScrollingLevelCannotHitAShipFarBelow) {
    if (!World.ScrollMode) GTEST_SKIP() << "the camera follows the ship";
    constexpr float kCloseBelow = 150, kShipRadius = 30;
    for (const Body &t : World.Bodies) {
        if (!t.InUse() || t.ClassName != "enemy_turret") continue;
        int exposed = 0;
        float ex = 0, ey = 0;
        for (float y = t.Y + kCloseBelow; y < t.Y + 600; y += 10)
            for (float x = kShipRadius; x < World.Map.W * kCell - kShipRadius; x += 10)
                if (Free(x, y, kShipRadius) && ClearShot(t.X, t.Y, x, y) && !exposed++) ex = x, ey = y;
        EXPECT_EQ(exposed, 0) << "the turret at (" << t.X << ", " << t.Y << ") has a clear shot at " << exposed
                              << " places of a ship more than " << kCloseBelow << " px below it, e.g. (" << ex << ", "
                              << ey << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, testing::ValuesIn(kLevels));

// Level 1 teaches what a gate waits for: one screen shows its gate and every
// drone that holds it shut, and each of those drones is drawn lit by a lamp
// of its own, apart from the hall's lights.
TEST(ShippedLevel1, OneScreenShowsTheGateAndTheLitDronesThatHoldIt) {
    FreshImages();
    const std::string bytes = ReadLevel("1.smf");
    ASSERT_FALSE(bytes.empty());
    const ParsedLevel level = MustParse(bytes);
    MustLoad(bytes);
    const Block *gate = nullptr;
    for (int j = 0; j <= World.LastBlock; ++j)
        if (World.Blocks[j].Active && World.Blocks[j].Crush) gate = &World.Blocks[j];
    ASSERT_NE(gate, nullptr) << "level 1 has no gate";
    const std::vector<DeathTrigger> triggers = DeathTriggers(level);
    ASSERT_EQ(triggers.size(), 1u);
    float x1 = gate->x1, y1 = gate->y1, x2 = gate->x2, y2 = gate->y2;
    int counted = 0;
    for (const Body &b : World.Bodies) {
        if (!b.InUse() || b.ClassName != triggers[0].watched || !triggers[0].zone.Inside(b.X, b.Y)) continue;
        ++counted;
        x1 = std::min(x1, b.X - b.Radius), x2 = std::max(x2, b.X + b.Radius);
        y1 = std::min(y1, b.Y - b.Radius), y2 = std::max(y2, b.Y + b.Radius);
        // A lamp of its own is nearer than the hall's lights at its chunks'
        // middles, none of which is within 150 px of the pen.
        float nearest = 1e9f;
        for (int i = 0; i <= World.Lights.last; ++i)
            nearest = std::min(nearest, std::hypot(World.Lights.positions[i][0] - b.X, World.Lights.positions[i][1] - b.Y));
        EXPECT_LT(nearest, 120) << "the drone at (" << b.X << ", " << b.Y << ") has no lamp of its own";
    }
    EXPECT_GT(counted, 0);
    EXPECT_LE(x2 - x1, 800) << "the gate and its drones are wider than the screen";
    EXPECT_LE(y2 - y1, 600) << "the gate and its drones are taller than the screen";
}

// The containment check itself, on a fixture pen whose two-cell mouth a
// block narrows: a drone (radius 25) stays behind a gap narrower than its
// body and gets out through one as wide, jostling along the sides.
TEST(ShippedLevelChecks, APenLeaksThroughAGapAsWideAsTheBody) {
    FreshImages();
    const std::vector<std::string> rows = {"33333", "30003", "30003", "30033", "00000"};
    const Zone pen{50, 50, 200, 150};
    for (const auto &[gap, leaks] : {std::pair{34, false}, std::pair{48, false}, std::pair{50, true}, std::pair{100, true}}) {
        std::vector<std::string> records;
        if (gap < 100) records.push_back("block|75|175|" + std::to_string(100 - gap) + " 50");
        MustLoad(Level(records, rows));
        float x = 0, y = 0;
        EXPECT_EQ(EscapeFrom(pen, 125, 100, 25, x, y), leaks) << "gap " << gap;
    }
}

}  // namespace
