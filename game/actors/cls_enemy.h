// The enemy family's skeleton: the fields every enemy has and the procedures
// they share (turning, taking damage, dying, lit drawing, firing). The six
// classes build their Control from these.
#pragma once

#include <cstdint>
#include <string>

#include "game/actors/cls_entity.h"
#include "game/combat/mdl_physic.h"
#include "game/gfx/vexel_sprite.h"

// LevelCredits += n, held at the ends of the 16-bit range.
void AddLevelCredits(int32_t n);
// The leading decimal number of text (an optional sign, digits, a point, an
// exponent), read the same whatever the locale; 0 when there is none.
float ParseAngleText(const std::string &text);
// The facing that points along (dx, dy): AngleOf(round(dx), round(dy)) - pi/2.
float FacingToward(float dx, float dy);
// One correction into [0, 2pi]: +2pi below 0, then -2pi above 2pi.
float WrapAngle(float a);
// Brings target and facing into [0, 2pi], then steps facing toward target by
// rate * FrameDelta, snapping when it is closer than one step. target is
// left corrected, as the callers compare with it afterwards.
void TurnToward(float &facing, float &target, int32_t rate);
// The body's screen-space unit vector along a facing: (cos(-phi), sin(-phi)).
void Forward(float phi, float &fx, float &fy);
// Bodies[PlayerBody], or an empty record when that index is out of the table.
const Body &PlayerShip();
bool ValidBodyIndex(int32_t i);

class clsEnemy : public clsEntity {
public:
    void Use(int16_t) override {}
    void Hit(float, float, float, float, int16_t, float, float) override {}
    void Damage(float Power, int16_t OtherU, float pX, float pY, uint8_t HitType) override;

    float FacingAngle = 0;
    float HitPoints = 0;
    bool Alerted = false;
    int64_t NextShotAt = 0;
    int16_t BodyIndex() const { return body_; }

protected:
    // Loads the two pictures and sizes the work surfaces (work x work, and
    // the colour picture's size).
    clsEnemy(const char *colour, const char *normal, int32_t work);

    // Creates the body with Kind 1 and Team 1 and names it.
    void CreateOwnBody(int16_t slot, float x, float y, float radius, const char *className);
    Body &Own() { return Bodies[body_]; }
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
    // The lit pattern with half size half; stopWhenUnlit skips the colour
    // pass for sprites DrawLitSprite left off.
    void LitRedraw(int32_t half, bool stopWhenUnlit);

    int16_t body_ = -1;
    int16_t colourImage_ = 0, normalImage_ = 0;
    Vexel_Sprite WorkA, WorkB, WorkC;
};
