/*
 * Names and slots sit in parallel arrays under one shared index; registering appends to both, and
 * firing scans them linearly up to that index.
 */
#include "game/world/mdl_triggers.h"

#include "game/actors/cls_entity.h"

std::string TargetNames[kMaxTargets];
int16_t TargetSlots[kMaxTargets];
int16_t TargetCount = -1;

bool RegisterTarget(const std::string &name, int16_t slot) {
    if (TargetCount + 1 >= kMaxTargets) return false;
    ++TargetCount;
    TargetNames[TargetCount] = name;
    TargetSlots[TargetCount] = slot;
    return true;
}

void FireTarget(const std::string &name) {
    for (int16_t i = 0; i <= TargetCount; ++i) {
        if (TargetNames[i] != name) continue;
        const int16_t slot = TargetSlots[i];
        // An actor that has since gone leaves its entry behind; skip it.
        if (slot < 0 || slot >= kMaxActors || !Actors[slot]) continue;
        Actors[slot]->Use(i);
    }
}

// Old names and slots stay in the arrays, unreachable until registration overwrites them.
void ResetTargets() { TargetCount = -1; }
