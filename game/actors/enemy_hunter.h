// Hunter: a heavy chaser. Once aimed it dashes and fires fast for
// 0.8 s; otherwise its velocity relaxes toward the ship. Wall impacts wear
// it down.
#pragma once

#include "game/actors/enemy.h"

namespace starvane {

class Hunter : public Enemy {
public:
    static constexpr const char *kClassName = "enemy_hunter";
    static constexpr float kRadius = 40;

    Hunter();

    ActorClass ClassId() const override { return ActorClass::Hunter; }
    void Spawn(int16_t self, float pX, float pY, const std::string &Data) override;
    void Hit(float OldVelX, float OldVelY, float NewVelX, float NewVelY, int16_t OtherU, float pX,
             float pY) override;
    void Redraw() override;
    void Control(bool &remove) override;

    int64_t HoldUntil = 0;

private:
    int16_t shotImage_ = 0;
};

}  // namespace starvane
