// The enemy family's skeleton: the fields every enemy has and the procedures
// they share (turning, taking damage, dying, lit drawing, firing). The six
// classes build their Control from these.
#pragma once

#include <cstdint>
#include <string>

#include "game/render/lights.h"
#include "game/sim/actor.h"
#include "game/sim/level_state.h"

namespace starvane {

class Enemy : public Actor {
public:
    void Use(int16_t) override {}
    void Hit(float, float, float, float, int16_t, float, float) override {}
    void Damage(float Power, int16_t OtherU, float pX, float pY, HitKind kind) override;

    float FacingAngle = 0;
    float HitPoints = 0;
    bool Alerted = false;
    int64_t NextShotAt = 0;
    int16_t BodyIndex() const { return body_; }

protected:
    // Loads the two pictures and sizes the work surfaces (work x work, and
    // the colour picture's size).
    Enemy(const char *colour, const char *normal, int32_t work);

    // Creates the body on the enemy side and names it.
    void CreateOwnBody(int16_t slot, float x, float y, float radius, const char *className);
    Body &Own() { return World.Bodies[body_]; }
    bool HasBody() const { return body_ >= 0; }
    // Death step of Control: below zero hit points, explode, pay, free the
    // body and report remove. True when the enemy is gone.
    bool DieIfBroken(int32_t reward, bool &remove);
    // Toward the ship, from the body centres.
    void ToPlayer(float &dx, float &dy, float &d2) const;
    // Sets Alerted when the ship is near enough and within 60 degrees of the facing.
    void Notice(float dx, float dy, float d2, float range2);
    // One bullet from the body centre along the facing. Returns false when the
    // bullet table is full (no shot).
    bool FireBullet(float speed, int16_t image, float damage, int16_t trail, bool rotate, float angle);
    // The lit, turned picture in squares of 2 * half; stopWhenUnlit skips
    // the colour pass for an enemy too far to be lit.
    void LitRedraw(int32_t half, bool stopWhenUnlit);

    int16_t body_ = -1;
    int16_t colourImage_ = 0, normalImage_ = 0;
    LitWork *work_ = nullptr;  // shared with every actor of the same sizes
};

}  // namespace starvane
