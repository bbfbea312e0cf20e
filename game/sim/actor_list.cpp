#include "game/sim/actor_list.h"

#include <utility>

#include "game/sim/level_state.h"

namespace starvane {

int16_t FindFreeActorSlot() {
    for (int slot = 0; slot < kMaxActors; ++slot)
        if (!World.Actors[slot]) return static_cast<int16_t>(slot);
    return -1;
}

int16_t SpawnActor(std::unique_ptr<Actor> actor, float x, float y, const std::string &data) {
    const int16_t slot = FindFreeActorSlot();
    // A full list refuses the newcomer rather than replacing anybody.
    if (slot < 0) return -1;
    World.Actors[slot] = std::move(actor);
    World.Actors[slot]->Spawn(slot, x, y, data);
    return slot;
}

Actor *ActorAt(int32_t slot) {
    if (slot < 0 || slot >= kMaxActors) return nullptr;
    return World.Actors[slot].get();
}

void UpdateActors() {
    // Slots are read as the pass reaches them, so an actor spawned into a
    // higher slot during the pass takes its turn in the same frame.
    auto &actors = World.Actors;
    for (int slot = 0; slot < kMaxActors; ++slot) {
        if (!actors[slot]) continue;
        actors[slot]->Redraw();
        if (!actors[slot]) continue;
        bool remove = false;
        actors[slot]->Control(remove);
        if (remove) actors[slot].reset();
    }
}

void RedrawActors() {
    for (int slot = 0; slot < kMaxActors; ++slot)
        if (World.Actors[slot]) World.Actors[slot]->Redraw();
}

}  // namespace starvane
