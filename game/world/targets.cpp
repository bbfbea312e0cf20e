#include "game/world/targets.h"

#include "game/sim/actor_list.h"
#include "game/sim/level_state.h"

namespace starvane {

bool RegisterTarget(const std::string &name, int16_t slot) {
    TargetTable &t = World.Targets;
    if (t.Count + 1 >= kMaxTargets) return false;
    ++t.Count;
    t.Names[t.Count] = name;
    t.Slots[t.Count] = slot;
    return true;
}

void FireTarget(const std::string &name) {
    const TargetTable &t = World.Targets;
    for (int16_t i = 0; i <= t.Count; ++i) {
        if (t.Names[i] != name) continue;
        // An actor that has since gone leaves its entry behind; skip it.
        if (Actor *a = ActorAt(t.Slots[i])) a->Use(i);
    }
}

}  // namespace starvane
