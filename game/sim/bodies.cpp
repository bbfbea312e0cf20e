/*
 * Looks up and hands out entries of World.Bodies. Lookups answer a bad index with one shared empty
 * record, so reading needs no check, while CreateBody takes the lowest free entry.
 */
#include "game/sim/bodies.h"

#include "game/sim/level_state.h"

namespace starvane {

bool ValidBodyIndex(int32_t i) { return i >= 0 && i < kMaxBodies; }

const Body &BodyOrNone(int32_t i) {
    static const Body kNone;
    return ValidBodyIndex(i) ? World.Bodies[i] : kNone;
}

const Body &ShipBody() { return BodyOrNone(World.PlayerBody); }

int16_t CreateBody(int16_t owner, float x, float y, float radius, Team team) {
    for (int i = 0; i < kMaxBodies; ++i) {
        if (World.Bodies[i].InUse()) continue;
        Body &b = World.Bodies[i];
        // A freed entry may still hold an earlier body's speed, blast values and flags; the
        // defaults wipe them first.
        b = Body{};
        b.Owner = owner;
        b.Kind = BodyKind::InUse;
        b.X = x;
        b.Y = y;
        b.Radius = radius;
        b.RadiusSq = radius * radius;
        b.Team = team;
        return static_cast<int16_t>(i);
    }
    return -1;
}

}  // namespace starvane
