// Boss: a heavy gunship with three weapons used in a fixed rotation
// of phases. Below 200 hit points it is enraged for good: it turns three
// times as fast, charges when aimed and fires its fastest gun without pause.
#pragma once

#include "game/actors/enemy.h"

namespace starvane {

class Boss : public Enemy {
public:
    static constexpr const char *kClassName = "enemy_boss";
    static constexpr float kRadius = 50;

    Boss();

    ActorClass ClassId() const override { return ActorClass::Boss; }
    void Spawn(int16_t self, float pX, float pY, const std::string &Data) override;
    void Redraw() override;
    void Control(bool &remove) override;

    // By weapon 0-2: two guns and a bomb thrower.
    int16_t WeaponImage[3] = {};
    float WeaponSpeed[3] = {600, 1200, 300};
    float WeaponDamage[3] = {10, 3, 400};
    float WeaponReload[3] = {0.2f, 0.1f, 0.5f};

    int16_t Phase = 0;  // even: weapon Phase / 2 fires; odd: a pause
    int64_t PhaseEndAt = 0;
    bool Enraged = false;

private:
    void Fire(int16_t w, float fx, float fy);
};

}  // namespace starvane
