// Drone: the plain enemy. Waits until it sees the ship, then turns
// toward it, flies at it (backing off its mirrored facing when near) and
// shoots at random.
#pragma once

#include "game/actors/enemy.h"

namespace starvane {

class Drone : public Enemy {
public:
    static constexpr const char *kClassName = "enemy_drone";
    static constexpr float kRadius = 25;

    Drone();

    ActorClass ClassId() const override { return ActorClass::Drone; }
    void Spawn(int16_t self, float pX, float pY, const std::string &Data) override;
    void Redraw() override;
    void Control(bool &remove) override;

private:
    int16_t shotImage_ = 0;
};

}  // namespace starvane
