// Bodies: the circles that move, collide with blocks and explode. The table
// is part of the level state; this is the record and its plain procedures.
#pragma once

#include <cstdint>
#include <string>

namespace starvane {

constexpr int kMaxBodies = 301;

enum class BodyKind : int16_t { Free = 0, InUse = 1 };
enum class Team : int16_t { None = 0, Enemy = 1, Player = 2 };

struct Body {
    int16_t Owner = -1;  // slot in the actor list; -1 = none (bombs)
    std::string ClassName;
    BodyKind Kind = BodyKind::Free;
    float X = 0, Y = 0;
    float Radius = 0, RadiusSq = 0;
    starvane::Team Team = starvane::Team::None;
    bool OfferedToSpies = false;  // a mine a spy may fetch
    bool Explosive = false;
    float BlastRadius = 0;
    int16_t BlastDamage = 0;
    float BlastImpulse = 0;
    float FuseDistance = 0;
    int16_t CrushCount = 0;
    bool BlastProof = false;
    float VX = 0, VY = 0;
    float PrevVX = 0, PrevVY = 0;

    bool InUse() const { return Kind != BodyKind::Free; }
};

bool ValidBodyIndex(int32_t i);
// The body at i, or an empty record for an index outside the table.
const Body &BodyOrNone(int32_t i);
// The player's ship's body, or an empty record when its index is out of the table.
const Body &ShipBody();
// First free entry, or -1 when the table is full (callers cope).
int16_t CreateBody(int16_t owner, float x, float y, float radius, Team team);

}  // namespace starvane
