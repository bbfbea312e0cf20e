// The actor list: the level state's actor slots and the passes over them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/sim/actor.h"

namespace starvane {

// Lowest empty slot, or -1 when all are taken (the spawn is then refused).
int16_t FindFreeActorSlot();
// Puts a new actor into the lowest free slot and spawns it; returns the slot,
// or -1 (and the actor is dropped) when the list is full.
int16_t SpawnActor(std::unique_ptr<Actor> actor, float x, float y, const std::string &data);
// The actor in a slot, or null for an empty slot or one outside the list.
Actor *ActorAt(int32_t slot);

// One world step over the list: Redraw then Control per slot, in slot order.
void UpdateActors();
// Frozen world: Redraw only.
void RedrawActors();

}  // namespace starvane
