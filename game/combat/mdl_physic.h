// Bodies: the circles that move, collide with blocks and explode.
#pragma once

#include <cstdint>
#include <string>

struct Body {
    int16_t Owner = -1;  // slot in Actors; -1 = none (bombs)
    std::string ClassName;
    int16_t Kind = 0;  // 0 free, 1 in use
    float X = 0, Y = 0;
    float Radius = 0, RadiusSq = 0;
    int16_t Team = 0;  // 1 enemy side, 2 player side
    int16_t Marker = 0;
    bool Explosive = false;
    float BlastRadius = 0;
    int16_t BlastDamage = 0;
    float BlastImpulse = 0;
    float FuseDistance = 0;
    int16_t CrushCount = 0;
    bool BlastProof = false;
    float VX = 0, VY = 0;
    float PrevVX = 0, PrevVY = 0;
};

constexpr int kMaxBodies = 301;
extern Body Bodies[kMaxBodies];

// First free entry, or -1 when the table is full (callers cope).
int16_t CreateBody(int16_t owner, int16_t kind, float x, float y, float radius, int16_t team);
void MoveBody(int16_t i);
void Explode(int16_t i);
// 0 no contact, 1 top/bottom face, 2 left/right face, 3 corner.
int CollideCircleRect(int16_t i, int16_t j);
void ResolveCollision(int16_t i, int16_t j, int side);
// Frees every body (level load).
void ResetBodies();
