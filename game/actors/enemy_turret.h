// Turret: a rocket launcher fixed to the ground. Its base is laid
// into the map; the head turns slowly and fires a rocket a second. Blasts
// pass it by.
#pragma once

#include "game/actors/enemy.h"

namespace starvane {

class Turret : public Enemy {
public:
    static constexpr const char *kClassName = "enemy_turret";
    static constexpr float kRadius = 30;
    static constexpr bool kBlastProof = true;

    Turret();

    ActorClass ClassId() const override { return ActorClass::Turret; }
    // Data: a one-letter prefix, then the facing in radians.
    void Spawn(int16_t self, float pX, float pY, const std::string &Data) override;
    void Redraw() override;
    void Control(bool &remove) override;

private:
    int16_t baseImage_ = 0, baseNormalImage_ = 0, rocketImage_ = 0;
};

}  // namespace starvane
