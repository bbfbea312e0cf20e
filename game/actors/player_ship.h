// The player's ship, and the procedures that fly it. The ship has no numbers
// of its own: it flies with the ship values FitShip set and the current
// records of the fitted equipment.
#pragma once

#include <cstdint>
#include <string>

#include "game/render/lights.h"
#include "game/sim/actor.h"

namespace starvane {

class PlayerShip : public Actor {
public:
    PlayerShip();

    ActorClass ClassId() const override { return ActorClass::Player; }
    void Use(int16_t) override {}
    void Spawn(int16_t self, float pX, float pY, const std::string &Data) override;
    void Hit(float OldVelX, float OldVelY, float NewVelX, float NewVelY, int16_t OtherU, float pX,
             float pY) override;
    void Damage(float Power, int16_t OtherU, float pX, float pY, HitKind kind) override;
    void Redraw() override;
    void Control(bool &remove) override;

    float FacingAngle = 0;

private:
    LitWork *work_ = nullptr;  // shared with every actor of the same sizes
    int16_t body_ = 0;
    int16_t colourImage_ = 0, normalImage_ = 0;
};

// The ship at the level's start point, in the lowest free actor slot.
void CreatePlayer();

// Takes amount from the battery only when it holds strictly more.
bool SpendEnergy(float amount);
// Axis values -1, 0 or +1: vertical W = -1 / S = +1, horizontal A = -1 / D = +1.
void ApplyThrust(int16_t vertical, int16_t horizontal);
void FireWeapon(float angle);
void RechargeShip();
// Recharge, the HUD fractions, the exit test and the move (with the scroll
// window on self-scrolling levels).
void UpdateShip();
void DamageShip(float amount, float x, float y, int16_t body, int16_t source);
// vx, vy: the velocity after the bounce.
void ImpactShip(float impact, float vx, float vy, float x, float y, int16_t body);

}  // namespace starvane
