#include "game/actors/cls_entity.h"

#include <utility>

std::array<std::unique_ptr<clsEntity>, kMaxActors> Actors;
int16_t PlayerSlot = 0;
int16_t PlayerBody = 0;

int16_t FindFreeActorSlot() {
    for (int slot = 0; slot < kMaxActors; ++slot)
        if (!Actors[slot]) return static_cast<int16_t>(slot);
    return -1;
}

int16_t SpawnActor(std::unique_ptr<clsEntity> actor, float x, float y, const std::string &data) {
    const int16_t slot = FindFreeActorSlot();
    // A full list refuses the newcomer rather than replacing anybody.
    if (slot < 0) return -1;
    Actors[slot] = std::move(actor);
    Actors[slot]->Spawn(slot, x, y, data);
    return slot;
}

void ResetActors() {
    for (auto &a : Actors) a.reset();
}

void UpdateActors() {
    // Slots are read as the pass reaches them, so an actor spawned into a
    // higher slot during the pass takes its turn in the same frame.
    for (int slot = 0; slot < kMaxActors; ++slot) {
        if (!Actors[slot]) continue;
        Actors[slot]->Redraw();
        if (!Actors[slot]) continue;
        bool remove = false;
        Actors[slot]->Control(remove);
        if (remove) Actors[slot].reset();
    }
}

void RedrawActors() {
    for (int slot = 0; slot < kMaxActors; ++slot)
        if (Actors[slot]) Actors[slot]->Redraw();
}
