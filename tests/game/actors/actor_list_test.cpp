// The per-frame pass over Actors: order, removal, reuse and spawning mid-pass.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/actors/cls_entity.h"

namespace {

// Runs passes over the global Actors table with Probe actors that append their calls to gLog, so a
// test can compare a whole pass with a list of strings. Put places a probe directly without
// calling Spawn, while SpawnActor picks the slot and calls it. Through onControl a probe can spawn
// others in the middle of UpdateActors, and removeNow makes it ask for its own removal. Table and
// log outlive a test, so the fixture empties both before each one.
std::vector<std::string> gLog;

// An actor that logs its calls and can be told what to do in Control.
class Probe : public clsEntity {
public:
    explicit Probe(std::string name) : name_(std::move(name)) {}
    // Logging the destruction shows at which point of the pass an actor is freed.
    ~Probe() override { gLog.push_back("~" + name_); }

    void Spawn(int16_t self, float pX, float pY, const std::string &Data) override {
        // The casts cut towards zero, so a position of 1.5 is logged as 1.
        gLog.push_back(name_ + ".Spawn(" + std::to_string(self) + "," + std::to_string(int(pX)) + "," +
                       std::to_string(int(pY)) + "," + Data + ")");
    }
    void Redraw() override { gLog.push_back(name_ + ".Redraw"); }
    void Control(bool &remove) override {
        gLog.push_back(name_ + ".Control");
        if (onControl) onControl();
        remove = removeNow;
    }

    bool removeNow = false;
    std::function<void()> onControl;

private:
    std::string name_;
};

Probe *Put(int slot, const std::string &name) {
    auto p = std::make_unique<Probe>(name);
    // Taken before the move; the pointer is valid only while the actor stays in its slot.
    Probe *raw = p.get();
    Actors[slot] = std::move(p);
    return raw;
}

class ActorListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the clear, because destroying leftover probes writes to the log.
        ResetActors();
        gLog.clear();
    }
    // No probe may stay in the table until exit, when its destructor could write to a gLog already
    // destroyed.
    void TearDown() override { ResetActors(); }
};

TEST_F(ActorListTest, EachActorIsDrawnThenControlledInSlotOrder) {
    Put(0, "a");
    Put(5, "b");
    Put(300, "c");
    UpdateActors();
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.Redraw", "a.Control", "b.Redraw", "b.Control",
                                              "c.Redraw", "c.Control"}));
}

TEST_F(ActorListTest, RemovedActorIsDrawnInItsLastFrameAndThenDestroyed) {
    Put(0, "a")->removeNow = true;
    Put(1, "b");
    UpdateActors();
    // "~a" before "b.Redraw" means the slot is freed at once, not after the pass.
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.Redraw", "a.Control", "~a", "b.Redraw", "b.Control"}));
    EXPECT_EQ(Actors[0], nullptr);
    gLog.clear();
    UpdateActors();
    EXPECT_EQ(gLog, (std::vector<std::string>{"b.Redraw", "b.Control"}));
}

TEST_F(ActorListTest, SlotFreedEarlierInThePassIsReusedButWaitsForTheNextFrame) {
    Put(0, "a")->removeNow = true;
    Put(1, "b")->onControl = [] {
        // Slot 0 is free again by now, but the pass has gone beyond it, so this frame logs only
        // the Spawn.
        EXPECT_EQ(SpawnActor(std::make_unique<Probe>("n"), 7, 8, "x"), 0);
    };
    UpdateActors();
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.Redraw", "a.Control", "~a", "b.Redraw", "b.Control",
                                              "n.Spawn(0,7,8,x)"}));
    gLog.clear();
    // Otherwise b would spawn again in the second pass, where slot 0 is taken and the expected 0
    // would fail.
    static_cast<Probe *>(Actors[1].get())->onControl = nullptr;
    UpdateActors();
    EXPECT_EQ(gLog, (std::vector<std::string>{"n.Redraw", "n.Control", "b.Redraw", "b.Control"}));
}

TEST_F(ActorListTest, ActorSpawnedIntoAHigherSlotTakesItsTurnInTheSamePass) {
    Put(0, "a")->onControl = [] {
        auto n = std::make_unique<Probe>("n");
        n->removeNow = true;
        // Slot 1 lies ahead of the pass, so the newcomer is drawn, controlled and removed before
        // b's turn.
        EXPECT_EQ(SpawnActor(std::move(n), 0, 0, ""), 1);
    };
    Put(2, "b");
    UpdateActors();
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.Redraw", "a.Control", "n.Spawn(1,0,0,)", "n.Redraw",
                                              "n.Control", "~n", "b.Redraw", "b.Control"}));
}

TEST_F(ActorListTest, LastSlotSpawnedDuringThePassIsReached) {
    // Leaves just the last slot free, to catch a pass that fixes its end before it starts.
    for (int s = 0; s < kMaxActors - 1; ++s) Put(s, std::to_string(s));
    static_cast<Probe *>(Actors[0].get())->onControl = [] {
        EXPECT_EQ(SpawnActor(std::make_unique<Probe>("last"), 0, 0, ""), kMaxActors - 1);
    };
    UpdateActors();
    // Guards the size() - 2 index below.
    ASSERT_GE(gLog.size(), 2u);
    EXPECT_EQ(gLog[gLog.size() - 2], "last.Redraw");
    EXPECT_EQ(gLog.back(), "last.Control");
}

TEST_F(ActorListTest, FullListRefusesTheSpawnAndKeepsEveryActor) {
    for (int s = 0; s < kMaxActors; ++s) Put(s, std::to_string(s));
    clsEntity *first = Actors[0].get();
    EXPECT_EQ(FindFreeActorSlot(), -1);
    gLog.clear();
    // The table owns nothing new after a refusal: the probe passed in is destroyed.
    EXPECT_EQ(SpawnActor(std::make_unique<Probe>("late"), 1, 2, ""), -1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"~late"}));  // dropped, never spawned
    EXPECT_EQ(Actors[0].get(), first);
}

TEST_F(ActorListTest, FreeSlotSearchFindsTheLowestGap) {
    EXPECT_EQ(FindFreeActorSlot(), 0);
    Put(0, "a");
    Put(1, "b");
    Put(3, "c");
    EXPECT_EQ(FindFreeActorSlot(), 2);
    EXPECT_EQ(SpawnActor(std::make_unique<Probe>("d"), 1.5f, -3, "R1.5"), 2);
    EXPECT_EQ(gLog.back(), "d.Spawn(2,1,-3,R1.5)");
    EXPECT_EQ(FindFreeActorSlot(), 4);
}

TEST_F(ActorListTest, FrozenWorldOnlyRedraws) {
    // Has no effect here, since the request is only made in Control, which a redraw does not call.
    Put(0, "a")->removeNow = true;
    Put(9, "b");
    RedrawActors();
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.Redraw", "b.Redraw"}));
    EXPECT_NE(Actors[0], nullptr);
}

TEST_F(ActorListTest, ResetDestroysEveryActorWithoutCallingIt) {
    Put(0, "a");
    Put(300, "b");
    ResetActors();
    EXPECT_EQ(gLog, (std::vector<std::string>{"~a", "~b"}));
    EXPECT_EQ(FindFreeActorSlot(), 0);
}

TEST(ClsEntity, BareInterfaceDoesNothingAndNeverAsksForRemoval) {
    clsEntity e;
    // Starts as true, so that the check proves Control writes false rather than leaving the flag
    // alone.
    bool remove = true;
    e.Control(remove);
    EXPECT_FALSE(remove);
    EXPECT_EQ(e.classname(), 0);
}

}  // namespace
