// The target registry, trigger zones and conditions, and sliding gates.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/sim/actor.h"
#include "game/sim/actor_list.h"
#include "game/sim/bodies.h"
#include "game/combat/motion.h"
#include "game/core/frame_clock.h"
#include "game/core/input.h"
#include "game/render/images.h"
#include "game/render/back_buffer.h"
#include "game/actors/gate.h"
#include "game/actors/trigger.h"
#include "game/sim/level_state.h"
#include "game/world/level_map.h"
#include "game/world/map_renderer.h"
#include "game/level/level_file.h"
#include "game/world/targets.h"
#include "platform/headless/headless.h"
#include "world_test_support.h"
#include "world_fixture.h"

using namespace starvane;

namespace {

using namespace world_test;

// The headless clock counts in ticks, so times here are whole ticks and the deadline checks can be
// exact to a single tick.
constexpr int64_t kNoon = 43200 * platform::kTicksPerSecond;
constexpr int64_t kTenth = platform::kTicksPerSecond / 10;

// Records every Use it receives.
class UseRecorder : public Actor {
public:
    // The log is borrowed, not owned, so it must stay alive for as long as something can still
    // call Use on this actor.
    explicit UseRecorder(std::vector<std::pair<int, int>> *log, int id) : log_(log), id_(id) {}
    void Use(int16_t Activator) override { log_->push_back({id_, Activator}); }

private:
    std::vector<std::pair<int, int>> *log_;
    int id_;
};

class Triggers : public testing::Test {
protected:
    // The world, registry, images and clock are globals shared by all tests, so they are put in a
    // known state before each one.
    void SetUp() override {
        test::FreshWorld(1);
        FreshImages();
    }
    // FrameDelta is a global that the gate tests leave set, so it goes back to zero here together
    // with the level state.
    void TearDown() override {
        ResetLevelState();
        FrameDelta = 0;
    }

    // The second argument is the step per frame. At zero the clock stands still between calls, and
    // a test decides the exact tick at which Control runs.
    static void At(int64_t ticks) { headless::SetClock(ticks, 0); }

    // World.Actors keeps ownership. The returned pointer is borrowed and dies when its slot is
    // emptied, for example by a reset between two cases.
    template <class T>
    T *Spawn(float x, float y, const std::string &data) {
        const int16_t slot = SpawnActor(std::make_unique<T>(), x, y, data);
        EXPECT_GE(slot, 0);
        return static_cast<T *>(World.Actors[slot].get());
    }

    // The body has no actor behind it (-1). The team is Enemy even for the class "player", which
    // does no harm because zones count by class name.
    static int16_t Put(const char *cls, float x, float y) {
        const int16_t b = CreateBody(-1, x, y, 10, Team::Enemy);
        World.Bodies[b].ClassName = cls;
        return b;
    }

    // The flag starts as true, so Control has to write false itself; an actor that left it
    // untouched would fail here.
    static void Step(Actor *a) {
        bool remove = true;
        a->Control(remove);
        EXPECT_FALSE(remove);
    }

    std::vector<std::pair<int, int>> uses;
};

// ------------------------------------------------------------- registry --

TEST_F(Triggers, FiringCallsUseOnEveryEntryOfTheNameInRegistrationOrder) {
    // Id and slot are the same number, so the first half of a logged pair tells which slot was
    // used.
    for (int id = 0; id < 4; ++id) World.Actors[id] = std::make_unique<UseRecorder>(&uses, id);
    RegisterTarget("door", 2);
    RegisterTarget("Door", 0);  // names are case-sensitive
    RegisterTarget("door", 1);
    RegisterTarget("door ", 3);
    RegisterTarget("door", 2);  // registered twice: used twice
    FireTarget("door");
    // The second half of a pair is the index of the matching registry entry, passed as the
    // activator. Of the five entries, 0, 2 and 4 are named "door"; 1 and 3 differ by case and by a
    // trailing space.
    EXPECT_EQ(uses, (std::vector<std::pair<int, int>>{{2, 0}, {1, 2}, {2, 4}}));

    uses.clear();
    FireTarget("nobody");
    // Only the actor goes; its registry entry stays. The other two entries therefore keep their
    // indices 0 and 4 in the next log.
    World.Actors[1].reset();
    FireTarget("door");  // the emptied slot is skipped
    EXPECT_EQ(uses, (std::vector<std::pair<int, int>>{{2, 0}, {2, 4}}));
}

TEST_F(Triggers, AFullRegistryDropsFurtherEntries) {
    World.Actors[0] = std::make_unique<UseRecorder>(&uses, 0);
    for (int i = 0; i < kMaxTargets; ++i) EXPECT_TRUE(RegisterTarget(std::string("t").append(std::to_string(i)), 0));
    // Count is the index of the last entry, not the number of entries: a full registry gives
    // kMaxTargets - 1 and an empty one -1.
    EXPECT_EQ(World.Targets.Count, kMaxTargets - 1);
    EXPECT_FALSE(RegisterTarget("late", 0));
    FireTarget("late");
    FireTarget("t500");
    // "t500" was the 501st name registered, so its entry index is 500, while every name in this
    // test points at slot 0.
    EXPECT_EQ(uses, (std::vector<std::pair<int, int>>{{0, 500}}));
    ResetLevelState();
    EXPECT_EQ(World.Targets.Count, -1);
    FireTarget("t500");
    EXPECT_EQ(uses.size(), 1u);
}

TEST_F(Triggers, LoadingALevelEmptiesTheRegistry) {
    TempCwd cwd;
    const std::vector<std::string> rows(9, "000000000");
    MustLoad(Level({"gate|125|125|100 L door1", "trigger|0|0|100 100 door1 player=0"}, rows));
    // One entry after loading two actors: the gate registers "door1" as its own name, while the
    // trigger merely stores the same word as the name to fire.
    ASSERT_EQ(World.Targets.Count, 0);
    EXPECT_EQ(World.Targets.Names[0], "door1");
    EXPECT_EQ(World.Targets.Slots[0], 0);
    EXPECT_EQ(static_cast<int16_t>(World.Actors[0]->ClassId()), 10);
    EXPECT_EQ(static_cast<int16_t>(World.Actors[1]->ClassId()), 11);
    MustLoad(Level({}, rows));
    EXPECT_EQ(World.Targets.Count, -1);
}

// -------------------------------------------------------------- trigger --

TEST_F(Triggers, SpawnReadsTheZoneTheTargetAndTheCondition) {
    // The data holds width, height, target and condition. The far corner is the spawn point plus
    // the size: 10 + 300 = 310 and 20 + 200 = 220. Comparison is 1 for "<", 2 for "=", 3 for ">"
    // and 0 for a condition that cannot be used.
    const struct {
        const char *data;
        float x2, y2;
        const char *target, *watch;
        int comparison, threshold;
    } cases[] = {
        {"300 200 door1 enemy_drone<1", 310, 220, "door1", "enemy_drone", 1, 1},
        {"50.5 7 a player=0", 60.5f, 27, "a", "player", 2, 0},
        {"1 1 b enemy_hunter>2", 11, 21, "b", "enemy_hunter", 3, 2},
        {"1 1 b x>y<3", 11, 21, "b", "x>y", 1, 3},  // "<" is looked for first
        {"1 1 b a=b>2", 11, 21, "b", "", 0, 0},     // then "=": "b>2" is no number, never fires
        {"1 1 b enemy_drone", 11, 21, "b", "", 0, 0},
        {"1 1 b <-4", 11, 21, "b", "", 1, -4},
    };
    for (const auto &c : cases) {
        const auto *t = Spawn<Trigger>(10, 20, c.data);
        EXPECT_EQ(t->Zone[0], 10.0f) << c.data;
        EXPECT_EQ(t->Zone[1], 20.0f) << c.data;
        EXPECT_EQ(t->Zone[2], c.x2) << c.data;
        EXPECT_EQ(t->Zone[3], c.y2) << c.data;
        EXPECT_EQ(t->TargetName, c.target) << c.data;
        EXPECT_EQ(t->Comparison, c.comparison) << c.data;
        // Without a usable comparison the class and threshold have no meaning, so the blanks in
        // those rows are fillers and not expectations.
        if (c.comparison == 0) continue;
        EXPECT_EQ(t->WatchClass, c.watch) << c.data;
        EXPECT_EQ(t->Threshold, c.threshold) << c.data;
    }
}

TEST_F(Triggers, FiresWhenTheCountInsideSatisfiesTheCondition) {
    const struct {
        const char *condition;
        int inside;          // bodies of the watched class inside the zone
        const char *other;   // one more body inside, of this class
        bool fires;
    } cases[] = {
        {"enemy_hunter>2", 2, "enemy_drone", false},
        {"enemy_hunter>2", 3, "", true},
        {"enemy_drone<1", 0, "enemy_hunter", true},
        {"enemy_drone<1", 1, "", false},
        {"player=0", 0, "", true},  // the player is outside
        {"player=0", 1, "", false},
        {"enemy_drone=2", 2, "Enemy_drone", true},  // class names are exact
        {"enemy_drone", 0, "", false},              // no operator: never fires
    };
    for (const auto &c : cases) {
        // Bodies and registry entries left from the previous case would change the count or the
        // number of uses, so each case starts empty.
        test::ClearActors();
        test::ClearBodies();
        test::ClearTargets();
        At(kNoon);
        const std::string cond = c.condition;
        // Without an operator find_first_of returns npos, and substr then yields the whole
        // condition, "enemy_drone".
        const std::string watch = cond.substr(0, cond.find_first_of("<=>"));
        for (int i = 0; i < c.inside; ++i) Put(watch.c_str(), 150 + 10.0f * i, 150);
        if (*c.other) Put(c.other, 160, 160);
        // This body catches a count that ignores the zone: with two hunters inside,
        // "enemy_hunter>2" would see three and fire.
        Put(watch.c_str(), 500, 150);  // outside the zone
        // The recorder occupies slot 0 before the trigger is spawned, so the trigger has to land
        // in another slot and "door" still leads to the recorder.
        World.Actors[0] = std::make_unique<UseRecorder>(&uses, 0);
        RegisterTarget("door", 0);
        uses.clear();
        // The zone runs from 100 to 300 on both axes, which takes in the bodies placed at 150, 160
        // and 170.
        auto *t = Spawn<Trigger>(100, 100, "200 200 door " + cond);
        At(kNoon + kTenth + 1);  // past the first count's spread
        Step(t);
        EXPECT_EQ(uses.size(), c.fires ? 1u : 0u) << c.condition << " with " << c.inside;
        EXPECT_EQ(t->Fired, c.fires) << c.condition;
    }
}

TEST_F(Triggers, OnlyCentresStrictlyInsideAreCounted) {
    // Left, top, right, bottom. The bodies below have a size of 10, so the one at x = 95 reaches
    // over the left edge, yet its centre is outside and it does not count.
    const float zone[4] = {100, 100, 300, 200};
    const struct {
        float x, y;
        bool counted;
    } cases[] = {{200, 150, true},  {100, 150, false}, {300, 150, false}, {200, 100, false},
                 {200, 200, false}, {100.01f, 199.99f, true}, {95, 150, false}};
    for (const auto &c : cases) {
        test::ClearBodies();
        Put("enemy_drone", c.x, c.y);
        EXPECT_EQ(CountBodiesInZone(zone, "enemy_drone"), c.counted ? 1 : 0) << c.x << "," << c.y;
    }
    test::ClearBodies();
    const int16_t b = Put("enemy_drone", 200, 150);
    World.Bodies[b].Kind = BodyKind::Free;  // a freed entry keeps its fields but is not counted
    EXPECT_EQ(CountBodiesInZone(zone, "enemy_drone"), 0);
}

TEST_F(Triggers, CountsTenTimesASecondAndOnlyAfterTheDeadline) {
    World.Actors[0] = std::make_unique<UseRecorder>(&uses, 0);
    RegisterTarget("door", 0);
    auto *t = Spawn<Trigger>(0, 0, "100 100 door player=0");
    // No clock is set in this test before the spawn, so it relies on the fixture leaving the clock
    // at noon. The first deadline falls somewhere within the tenth of a second that follows.
    EXPECT_GE(t->NextCheck, kNoon);
    EXPECT_LT(t->NextCheck, kNoon + kTenth);

    At(t->NextCheck);  // not later than the deadline
    Step(t);
    EXPECT_TRUE(uses.empty());

    // A player inside holds the condition back; the failed count still waits 0.1 s.
    const int16_t ship = Put("player", 50, 50);
    // One tick past the deadline is the earliest moment at which a count runs.
    const int64_t counted = t->NextCheck + 1;
    At(counted);
    Step(t);
    // The next deadline is measured from the time of the count, not from the old deadline, so a
    // late frame moves the later counts along with it.
    EXPECT_EQ(t->NextCheck, counted + kTenth);
    // The condition holds from here on, but at exactly the deadline nothing is counted; one tick
    // later the trigger fires.
    World.Bodies[ship].X = 500;
    At(counted + kTenth);
    Step(t);
    EXPECT_TRUE(uses.empty());
    At(counted + kTenth + 1);
    Step(t);
    EXPECT_EQ(uses.size(), 1u);

    // Fired: silent until re-armed, then at most 0.1 s later again.
    At(counted + 10 * kTenth);
    Step(t);
    EXPECT_EQ(uses.size(), 1u);
    // Use clears Fired. The clock has not moved since the silent step, and the deadline is long
    // past, so the very next step fires again.
    t->Use(0);
    EXPECT_FALSE(t->Fired);
    Step(t);
    EXPECT_EQ(uses.size(), 2u);
}

TEST_F(Triggers, TwoTriggersNamingEachOtherFireInTurn) {
    // A fires "b" (the gate's name, and B's); B fires "a" (A's).
    auto *a = Spawn<Trigger>(0, 0, "100 100 b player=0");
    auto *b = Spawn<Trigger>(0, 0, "100 100 a player=0");
    auto *gate = Spawn<Gate>(500, 500, "200 L b");
    // The numbers are the slots the two triggers took, which holds because they were spawned
    // first. The gate has already registered itself as "b", so firing "b" toggles the gate and
    // re-arms the second trigger.
    RegisterTarget("a", 0);
    RegisterTarget("b", 1);
    int toggles = 0;
    // The gate's Control is never run here, so Extending changes through Use alone and each change
    // seen is a firing of "b".
    bool extending = gate->Extending;
    int64_t now = kNoon;
    for (int i = 0; i < 40; ++i) {
        // Forty steps of 0.05 s make 2 s of play, time for many rounds even though a trigger skips
        // the steps that come before its next deadline.
        now += kTenth / 2;
        At(now);
        Step(a);
        Step(b);
        if (gate->Extending != extending) ++toggles, extending = gate->Extending;
    }
    // Each one-shot trigger is re-armed by the other, so the zone keeps firing.
    EXPECT_GE(toggles, 5);
}

// ----------------------------------------------------------------- gate --

TEST_F(Triggers, GateSpawnFillsItsCrushingBlockAndRegistersItsName) {
    // The anchored end lies 25 px outside the spawn point and the block starts 55 px above it. For
    // "L" at 125 that gives x1 = 100 and x2 = 100 + 200 = 300; for the other side x2 = 150 and x1
    // = 150 - 200 = -50. Only the anchored end is rounded, the other follows from the length.
    const struct {
        float x, y;
        const char *data;
        int x1, x2, y1;
        bool left;
    } cases[] = {
        {125, 125, "200 L door1", 100, 300, 70, true},
        {125, 125, "200 R door1", -50, 150, 70, false},
        {125, 125, "200 l door1", -50, 150, 70, false},  // only "L" anchors the left end
        {2575, 1375, "270 L door1", 2550, 2820, 1320, true},
        {100.5f, 80.5f, "30 X g", 96, 126, 26, false},  // round(125.5) and round(25.5): halves to even
    };
    for (const auto &c : cases) {
        ResetLevelState();
        // With the last block at -1 the gate's own block becomes number 0, which is where the
        // checks below look.
        World.LastBlock = -1;
        auto *g = Spawn<Gate>(c.x, c.y, c.data);
        ASSERT_EQ(g->GateBlock, 0) << c.data;
        const Block &b = World.Blocks[0];
        EXPECT_EQ(b.x1, c.x1) << c.data;
        EXPECT_EQ(b.x2, c.x2) << c.data;
        EXPECT_EQ(b.w, c.x2 - c.x1) << c.data;
        EXPECT_EQ(b.y1, c.y1) << c.data;
        EXPECT_EQ(b.y2, c.y1 + 80) << c.data;
        EXPECT_EQ(b.h, 80) << c.data;
        EXPECT_TRUE(b.Active && b.Crush) << c.data;
        EXPECT_EQ(b.Bounce2, 0.5f);
        EXPECT_EQ(g->LeftAnchored, c.left) << c.data;
        // A new gate is closed and at rest: fully extended, so its first Use makes it retract.
        EXPECT_TRUE(g->Extending);
        EXPECT_FALSE(g->Moving);
        EXPECT_EQ(g->Length, float(c.x2 - c.x1));
        ASSERT_EQ(World.Targets.Count, 0);
        EXPECT_EQ(World.Targets.Slots[0], 0);
    }
}

// Runs a moving gate at dt until it stops; returns the seconds it took.
double RunUntilRest(Gate *g, int64_t dtTicks, int limit = 100000) {
    // FrameDelta stays set after the call. The frame limit ends the loop if the gate never comes
    // to rest, and the time returned is then far too long for the callers that check it.
    FrameDelta = dtTicks;
    int frames = 0;
    while (g->Moving && frames < limit) {
        bool remove = false;
        g->Control(remove);
        ++frames;
    }
    return double(frames) * double(dtTicks) / platform::kTicksPerSecond;
}

TEST_F(Triggers, AGateOf200OpensIn2Point4SecondsAndClosesAgain) {
    for (const char *side : {"L", "R"}) {
        ResetLevelState();
        World.LastBlock = -1;
        auto *g = Spawn<Gate>(125, 125, std::string("200 ") + side + " d");
        const Block before = World.Blocks[0];
        g->Use(0);
        EXPECT_TRUE(g->Moving);
        EXPECT_FALSE(g->Extending);
        EXPECT_NEAR(RunUntilRest(g, 100), 2.4, 0.02) << side;  // 2 s to 100 px/s over 100 px, then 40 px
        EXPECT_EQ(g->Length, 60.0f);
        const Block &b = World.Blocks[0];
        EXPECT_EQ(b.w, 60) << side;
        // Only the free end may move. For "L" x1 stays at 100 and x2 goes from 300 to 160; for "R"
        // x2 stays at 150 and x1 goes from -50 to 90.
        if (*side == 'L') {
            EXPECT_EQ(b.x1, before.x1);
            EXPECT_EQ(b.x2, before.x1 + 60);
        } else {
            EXPECT_EQ(b.x2, before.x2);
            EXPECT_EQ(b.x1, before.x2 - 60);
        }
        g->Use(0);
        EXPECT_NEAR(RunUntilRest(g, 100), 2.4, 0.02) << side;
        EXPECT_EQ(g->Length, 200.0f);
        EXPECT_EQ(World.Blocks[0].x1, before.x1);
        EXPECT_EQ(World.Blocks[0].x2, before.x2);
    }
}

TEST_F(Triggers, TheSpeedRisesAt50AndStopsAt100) {
    // At 1000 px the gate has room for the whole run: about 3.7 s of sliding covers some 270 px,
    // so no end stop interferes with the speed.
    float length = 1000, speed = 0;
    const int64_t dt = 333;  // 0.0333 s
    for (int i = 0; i < 10; ++i) SlideGate(length, speed, false, 1000, dt);
    EXPECT_FLOAT_EQ(speed, 50 * 0.0333f * 10);
    for (int i = 0; i < 100; ++i) SlideGate(length, speed, false, 1000, dt);
    // Without the cap 110 steps of 1.665 px/s would give about 183, so the exact 100 shows that
    // the speed is clamped.
    EXPECT_EQ(speed, 100.0f);
}

TEST_F(Triggers, AUseDuringASlideTurnsTheGateFromSpeedZero) {
    auto *g = Spawn<Gate>(125, 125, "200 L d");
    g->Use(0);
    FrameDelta = 100;
    bool remove = false;
    // 1.5 s: 25 t^2 plus half a step's worth, the speed rising before each move.
    for (int i = 0; i < 150; ++i) g->Control(remove);
    // After step n the speed is 0.5 n px/s and the move 0.005 n px. Summed over 150 steps that is
    // 0.005 * 11325 = 56.625 px, with the speed at 75 still below its cap.
    EXPECT_NEAR(g->Length, 200 - 56.625, 0.01);
    const float turnedAt = g->Length;
    g->Use(0);
    EXPECT_TRUE(g->Extending);
    EXPECT_EQ(g->Speed, 0.0f);
    g->Control(remove);
    EXPECT_GT(g->Length, turnedAt);
    RunUntilRest(g, 100);
    EXPECT_EQ(g->Length, 200.0f);
    EXPECT_EQ(World.Blocks[0].w, 200);
}

TEST_F(Triggers, AGateShorterThanTheStubOpensTo60AndClosesToItsLength) {
    auto *g = Spawn<Gate>(125, 125, "40 L d");
    g->Use(0);
    // Opening ends at the 60 px stub whatever the length, so this gate grows from 40 to 60 when it
    // opens and shrinks back to 40 when it closes.
    RunUntilRest(g, 100);
    EXPECT_EQ(g->Length, 60.0f);
    EXPECT_EQ(World.Blocks[0].w, 60);
    g->Use(0);
    RunUntilRest(g, 100);
    EXPECT_EQ(g->Length, 40.0f);
    EXPECT_EQ(World.Blocks[0].w, 40);
}

TEST_F(Triggers, AGateWithoutRoomForItsBlockStillLoadsAndToggles) {
    // The block table is made to look full. The copy of its last entry shows later that neither
    // sliding nor drawing wrote to a block the gate does not own.
    World.LastBlock = kMaxBlocks - 1;
    const Block last = World.Blocks[kMaxBlocks - 1];
    auto *g = Spawn<Gate>(125, 125, "200 L d");
    EXPECT_EQ(g->GateBlock, -1);
    EXPECT_EQ(World.Targets.Count, 0);
    // Going through the registry instead of calling Use directly also proves that the name was
    // registered without a block.
    FireTarget("d");
    RunUntilRest(g, 100);
    EXPECT_EQ(g->Length, 60.0f);
    g->Redraw();
    EXPECT_EQ(World.Blocks[kMaxBlocks - 1].x1, last.x1);
    EXPECT_EQ(World.Blocks[kMaxBlocks - 1].w, last.w);
}

TEST_F(Triggers, ABodyBetweenTwoGatesIsCrushed) {
    // Keeps the last hit it receives, so the test can read the power and kind that MoveBody passed
    // on.
    struct Victim : Actor {
        void Damage(float Power, int16_t, float, float, HitKind HitType) override {
            power = Power, type = HitType;
        }
        float power = 0;
        HitKind type{};
    };
    Spawn<Gate>(125, 125, "200 L a");  // x 100..300, y 70..150
    Spawn<Gate>(125, 225, "200 L b");  // x 100..300, y 170..250
    World.PlayerBody = CreateBody(-1, 100000, 100000, 10, Team::Player);
    World.Actors[5] = std::make_unique<Victim>();
    // The gap between the gates runs from y = 150 to 170, 20 px high. A body of radius 12 centred
    // at 160 needs 24 px, so it overlaps both blocks at once.
    const int16_t body = CreateBody(5, 200, 160, 12, Team::Enemy);
    FrameDelta = 100;
    MoveBody(body);
    const auto *v = static_cast<Victim *>(World.Actors[5].get());
    EXPECT_EQ(v->power, 99999.0f);
    EXPECT_EQ(v->type, HitKind::Crushed);
}

// Bar columns carry their index in blue; the caps are plain colours.
class GateDrawing : public Triggers {
protected:
    static constexpr int kTile = 8;
    void SetUp() override {
        Triggers::SetUp();
        BackBuffer = Sprite();
        BackBuffer.Init(800, 600, BlendMode::Paint);
        BackBuffer.ClearBuffer(0);
        // A pixel read back from the screen thus tells which column of the tile was drawn there.
        Picture("Misc\\gate.png", kTile, 80, [](int x) { return 0xFF000000u | uint32_t(x); });
        Picture("Misc\\gatel.png", 40, 80, [](int) { return 0xFFFF0000u; });
        Picture("Misc\\gater.png", 40, 80, [](int) { return 0xFF00FF00u; });
        // The two offsets differ and are not zero, so a drawing that ignored or swapped them would
        // miss the expected pixels.
        CameraX = 10;
        CameraY = 20;
    }
    void TearDown() override {
        CameraX = CameraY = 0;
        Triggers::TearDown();
    }
    // Enters a generated picture in the image table under the file name the gate uses, so the
    // drawing tests need no image files.
    template <class F>
    static void Picture(const char *name, int w, int h, F colour) {
        const int16_t slot = AddImage();
        ImageNames[size_t(slot)] = name;
        Sprite &s = Images[size_t(slot)];
        s.Init(w, h, BlendMode::Paint);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) s.SetPixel(x, y, colour(x));
    }
};

TEST_F(GateDrawing, TheLeftAnchoredPatternTravelsWithTheRightEnd) {
    auto *g = Spawn<Gate>(125, 125, "203 L d");  // x 100..303, y 70..150
    for (int length : {203, 150}) {
        // The gate is not slid here. Its length and its block are set by hand and have to agree,
        // since Control does not run to bring them into line.
        g->Length = float(length);
        World.Blocks[0].x2 = static_cast<int16_t>(100 + length);
        World.Blocks[0].w = static_cast<int16_t>(length);
        BackBuffer.ClearBuffer(0);
        g->Redraw();
        const int sx = 100 + 10, sy = 70 + 20;
        // Column (j - w) mod tile: the last bar pixel before the cap is always the same column.
        for (int j : {0, 5, length - 41}) {
            // In C++ the remainder keeps the sign of the left operand, hence the added tile. For
            // length 203 and j = 0, -203 % 8 is -3, which becomes column 5; for j = 162, -41 % 8
            // is -1, which becomes 7.
            const int col = ((j - length) % kTile + kTile) % kTile;
            EXPECT_EQ(BackBuffer.GetPixel(sx + j, sy + 40), 0xFF000000u | uint32_t(col)) << length << " " << j;
        }
        // The cap covers the last 40 px, columns 163 to 202 at length 203. The three zero checks
        // that follow make sure nothing is drawn past the right, left and bottom edges.
        EXPECT_EQ(BackBuffer.GetPixel(sx + length - 40, sy), 0xFFFF0000u);
        EXPECT_EQ(BackBuffer.GetPixel(sx + length - 1, sy + 79), 0xFFFF0000u);
        EXPECT_EQ(BackBuffer.GetPixel(sx + length, sy), 0u);
        EXPECT_EQ(BackBuffer.GetPixel(sx - 1, sy), 0u);
        EXPECT_EQ(BackBuffer.GetPixel(sx, sy + 80), 0u);
    }
}

TEST_F(GateDrawing, TheRightAnchoredPatternStartsAtTheLeftEndUnderItsCap) {
    Spawn<Gate>(325, 125, "203 R d");  // x 147..350
    BackBuffer.ClearBuffer(0);
    World.Actors[0]->Redraw();
    const int sx = 147 + 10, sy = 70 + 20;
    EXPECT_EQ(BackBuffer.GetPixel(sx + 39, sy), 0xFF00FF00u);  // the cap at the moving left end
    // The pattern counts from the left end of the gate, cap included: offsets 40, 45 and 202 show
    // columns 0, 5 and 2.
    for (int j : {40, 45, 202}) EXPECT_EQ(BackBuffer.GetPixel(sx + j, sy + 10), 0xFF000000u | uint32_t(j % kTile)) << j;
    EXPECT_EQ(BackBuffer.GetPixel(sx + 203, sy), 0u);
}

}  // namespace
