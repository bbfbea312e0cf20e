// The per-frame pass over the actor list: order, removal, reuse and spawning
// mid-pass; and the level state's one reset.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/sim/actor.h"
#include "game/sim/actor_list.h"
#include "game/sim/level_state.h"

using namespace starvane;

namespace {

// Shared by all probes, so the order of entries shows how the calls of different actors
// interleave.
std::vector<std::string> gLog;

// An actor that logs its calls and can be told what to do in Control.
class Probe : public Actor {
public:
    explicit Probe(std::string name) : name_(std::move(name)) {}
    // Destruction is logged too, which lets a test pin the exact moment at which a slot gives up
    // its actor.
    ~Probe() override { gLog.push_back("~" + name_); }

    // Positions are cut to whole numbers for the log: 1.5 appears as 1 and -3 as -3.
    void Spawn(int16_t self, float pX, float pY, const std::string &Data) override {
        gLog.push_back(name_ + ".Spawn(" + std::to_string(self) + "," + std::to_string(int(pX)) + "," +
                       std::to_string(int(pY)) + "," + Data + ")");
    }
    void Redraw() override { gLog.push_back(name_ + ".Redraw"); }
    void Control(bool &remove) override {
        gLog.push_back(name_ + ".Control");
        // The callback runs before removeNow is read, so a change it makes to that flag counts in
        // the same call.
        if (onControl) onControl();
        remove = removeNow;
    }

    bool removeNow = false;
    std::function<void()> onControl;

private:
    std::string name_;
};

// Places the probe directly in the slot without SpawnActor, so no Spawn line is logged. World owns
// the probe; the returned pointer is good only while the slot still holds it.
Probe *Put(int slot, const std::string &name) {
    auto p = std::make_unique<Probe>(name);
    Probe *raw = p.get();
    World.Actors[slot] = std::move(p);
    return raw;
}

class ActorListTest : public ::testing::Test {
protected:
    // The log is cleared after the reset, because destroying leftover actors writes "~" lines that
    // would otherwise lead the next test's log.
    void SetUp() override {
        ResetLevelState();
        gLog.clear();
    }
    void TearDown() override { ResetLevelState(); }
};

TEST_F(ActorListTest, EachActorIsDrawnThenControlledInSlotOrder) {
    Put(0, "a");
    Put(5, "b");
    Put(300, "c");
    UpdateActors();
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.Redraw", "a.Control", "b.Redraw", "b.Control",
                                              "c.Redraw", "c.Control"}));
}

// "~a" must come before "b.Redraw": the slot is emptied during the pass, right after the Control
// call that asked for it, not in a sweep at the end. The second pass then finds only b.
TEST_F(ActorListTest, RemovedActorIsDrawnInItsLastFrameAndThenDestroyed) {
    Put(0, "a")->removeNow = true;
    Put(1, "b");
    UpdateActors();
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.Redraw", "a.Control", "~a", "b.Redraw", "b.Control"}));
    EXPECT_EQ(World.Actors[0], nullptr);
    gLog.clear();
    UpdateActors();
    EXPECT_EQ(gLog, (std::vector<std::string>{"b.Redraw", "b.Control"}));
}

TEST_F(ActorListTest, SlotFreedEarlierInThePassIsReusedButWaitsForTheNextFrame) {
    Put(0, "a")->removeNow = true;
    // By the time b is controlled, slot 0 has been vacated by a, so the spawn gets index 0. The
    // pass is already at slot 1 and does not go back, so n logs only its Spawn in this frame.
    Put(1, "b")->onControl = [] {
        EXPECT_EQ(SpawnActor(std::make_unique<Probe>("n"), 7, 8, "x"), 0);
    };
    UpdateActors();
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.Redraw", "a.Control", "~a", "b.Redraw", "b.Control",
                                              "n.Spawn(0,7,8,x)"}));
    gLog.clear();
    // Without this, b would spawn again in the second pass, where slots 0 and 1 are both taken,
    // and the expected index 0 inside the callback would fail.
    static_cast<Probe *>(World.Actors[1].get())->onControl = nullptr;
    UpdateActors();
    EXPECT_EQ(gLog, (std::vector<std::string>{"n.Redraw", "n.Control", "b.Redraw", "b.Control"}));
}

// The opposite case to a reused lower slot: a sits in slot 0 and n goes to slot 1, which the pass
// has yet to visit. As n also asks for removal, its whole life from Spawn to destruction fits
// between a and b.
TEST_F(ActorListTest, ActorSpawnedIntoAHigherSlotTakesItsTurnInTheSamePass) {
    Put(0, "a")->onControl = [] {
        auto n = std::make_unique<Probe>("n");
        n->removeNow = true;
        EXPECT_EQ(SpawnActor(std::move(n), 0, 0, ""), 1);
    };
    Put(2, "b");
    UpdateActors();
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.Redraw", "a.Control", "n.Spawn(1,0,0,)", "n.Redraw",
                                              "n.Control", "~n", "b.Redraw", "b.Control"}));
}

TEST_F(ActorListTest, LastSlotSpawnedDuringThePassIsReached) {
    // Fills every slot but the last, so the spawn made from slot 0 can only go to kMaxActors - 1.
    // A pass that fixed its end at the highest slot occupied when it began would miss it.
    for (int s = 0; s < kMaxActors - 1; ++s) Put(s, std::to_string(s));
    static_cast<Probe *>(World.Actors[0].get())->onControl = [] {
        EXPECT_EQ(SpawnActor(std::make_unique<Probe>("last"), 0, 0, ""), kMaxActors - 1);
    };
    UpdateActors();
    // Stops the test here on a short log, since size() - 2 below is unsigned and would wrap round
    // to a huge index.
    ASSERT_GE(gLog.size(), 2u);
    EXPECT_EQ(gLog[gLog.size() - 2], "last.Redraw");
    EXPECT_EQ(gLog.back(), "last.Control");
}

TEST_F(ActorListTest, FullListRefusesTheSpawnAndKeepsEveryActor) {
    for (int s = 0; s < kMaxActors; ++s) Put(s, std::to_string(s));
    Actor *first = World.Actors[0].get();
    EXPECT_EQ(FindFreeActorSlot(), -1);
    gLog.clear();
    // The unique_ptr hands over ownership even when the spawn is refused, so the probe is
    // destroyed and "~late" is the only entry. Callers must not keep a raw pointer to an actor
    // whose spawn returned -1.
    EXPECT_EQ(SpawnActor(std::make_unique<Probe>("late"), 1, 2, ""), -1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"~late"}));  // dropped, never spawned
    EXPECT_EQ(World.Actors[0].get(), first);
}

TEST_F(ActorListTest, FreeSlotSearchFindsTheLowestGap) {
    EXPECT_EQ(FindFreeActorSlot(), 0);
    Put(0, "a");
    Put(1, "b");
    Put(3, "c");
    EXPECT_EQ(FindFreeActorSlot(), 2);
    // Slots 0, 1 and 3 are taken, so d gets 2, the same index that its Spawn receives as self. The
    // next search has to step over 3 and gives 4.
    EXPECT_EQ(SpawnActor(std::make_unique<Probe>("d"), 1.5f, -3, "R1.5"), 2);
    EXPECT_EQ(gLog.back(), "d.Spawn(2,1,-3,R1.5)");
    EXPECT_EQ(FindFreeActorSlot(), 4);
}

TEST_F(ActorListTest, FrozenWorldOnlyRedraws) {
    // The removal request has no effect here: it is only read in Control, which RedrawActors does
    // not call, so a stays in its slot.
    Put(0, "a")->removeNow = true;
    Put(9, "b");
    RedrawActors();
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.Redraw", "b.Redraw"}));
    EXPECT_NE(World.Actors[0], nullptr);
}

// The log holds nothing but the two destructor lines, in slot order, so a reset gives actors no
// last Redraw or Control.
TEST_F(ActorListTest, ResetDestroysEveryActorWithoutCallingIt) {
    Put(0, "a");
    Put(300, "b");
    ResetLevelState();
    EXPECT_EQ(gLog, (std::vector<std::string>{"~a", "~b"}));
    EXPECT_EQ(FindFreeActorSlot(), 0);
}

TEST(ActorInterface, BareInterfaceDoesNothingAndNeverAsksForRemoval) {
    Actor e;
    // Starts as true so that the check below proves Control writes false, rather than leaving the
    // caller's value alone.
    bool remove = true;
    e.Control(remove);
    EXPECT_FALSE(remove);
    EXPECT_EQ(e.ClassId(), ActorClass::None);
}

// Every table a level fills, used once, then reset: nothing may survive into
// the next level. The values only records set stay until a record sets them.
TEST_F(ActorListTest, ResetLevelStateEmptiesEveryTable) {
    LevelState &w = World;
    Put(7, "a");
    w.PlayerSlot = 7;
    w.PlayerBody = CreateBody(7, 1, 2, 3, Team::Player);
    w.Bullets[5].Active = true;
    w.BulletCursor = 5;
    w.Bombs[3].Active = true;
    w.Particles[9].alive = true;
    w.NextParticle = 10;
    // The two calls differ in their last argument. After the reset the level light still has z 3,
    // from the call with true, while the index of the last light is back at -1.
    w.Lights.Add(1, 2, 3, true);
    w.Lights.Add(4, 5, 6, false);
    w.Targets.Names[0] = "door";
    // Here 0 means one name is in use: the field holds the index of the last entry, and -1 stands
    // for an empty table. LastBlock and LastDrawRect below work the same way.
    w.Targets.Count = 0;
    w.Blocks[0].Active = true;
    w.LastBlock = 0;
    w.DrawRects[0].w = 50;
    w.LastDrawRect = 0;
    w.Map.W = w.Map.H = 1;
    w.Map.TileMap.assign(1, 3);
    w.PatchList.push_back({});
    w.ChunkPatches.assign(1, {Patch{}});
    w.PatchGridW = w.PatchGridH = 1;
    // Nonzero on purpose: these fields must outlive the reset, and a zero could not be told from a
    // wiped value.
    w.StartX = w.ExitX = w.ExitW = w.ScrollX = 1;
    w.ScrollMode = true;
    w.ScrollSpeedY = -20;

    ResetLevelState();

    for (int i = 0; i < kMaxActors; ++i) EXPECT_EQ(w.Actors[i], nullptr);
    EXPECT_EQ(w.PlayerSlot, 0);
    EXPECT_EQ(w.PlayerBody, 0);
    for (const Body &b : w.Bodies) EXPECT_FALSE(b.InUse());
    for (const Bullet &b : w.Bullets) EXPECT_FALSE(b.Active);
    EXPECT_EQ(w.BulletCursor, 0);
    for (const Bomb &b : w.Bombs) EXPECT_FALSE(b.Active);
    for (const Particle &p : w.Particles) EXPECT_FALSE(p.alive);
    EXPECT_EQ(w.NextParticle, 0);
    EXPECT_EQ(w.Lights.last, -1);
    EXPECT_EQ(w.Lights.level.z, 3);
    EXPECT_EQ(w.Targets.Count, -1);
    EXPECT_TRUE(w.Targets.Names[0].empty());
    EXPECT_FALSE(w.Blocks[0].Active);
    EXPECT_EQ(w.LastBlock, -1);
    EXPECT_EQ(w.DrawRects[0].w, 0);
    EXPECT_EQ(w.LastDrawRect, -1);
    EXPECT_EQ(w.Map.W, 0);
    EXPECT_TRUE(w.Map.TileMap.empty());
    EXPECT_TRUE(w.PatchList.empty());
    EXPECT_TRUE(w.ChunkPatches.empty());
    EXPECT_EQ(w.PatchGridW, 0);
    EXPECT_FALSE(w.ScrollMode);
    EXPECT_EQ(w.StartX, 1);
    EXPECT_EQ(w.ExitX, 1);
    EXPECT_EQ(w.ExitW, 1);
    EXPECT_EQ(w.ScrollX, 1);
    EXPECT_EQ(w.ScrollSpeedY, -20);
}

}  // namespace
