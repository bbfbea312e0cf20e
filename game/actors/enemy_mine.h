// Mine: a floating charge. It goes off when the ship comes near or
// when it strikes a wall, offers itself to spies through its body,
// and puffs out without a blast when shot to pieces.
#pragma once

#include <cstdint>
#include <string>

#include "game/render/lights.h"
#include "game/sim/actor.h"
#include "game/sim/level_state.h"

namespace starvane {

class Mine : public Actor {
public:
    static constexpr const char *kClassName = "enemy_mine";
    static constexpr float kRadius = 32;

    Mine();

    ActorClass ClassId() const override { return ActorClass::Mine; }
    void Use(int16_t) override {}
    void Spawn(int16_t self, float pX, float pY, const std::string &Data) override;
    void Hit(float, float, float, float, int16_t, float, float) override {}
    void Damage(float Power, int16_t OtherU, float pX, float pY, HitKind kind) override;
    void Redraw() override;
    void Control(bool &remove) override;

    float HitPoints = 0;
    bool Dead = false;
    int16_t BodyIndex() const { return body_; }

private:
    int16_t body_ = -1;
    int16_t colourImage_ = 0, normalImage_ = 0, glowImage_ = 0;
    LitWork *work_ = nullptr;  // shared with every actor of the same sizes
};

}  // namespace starvane
