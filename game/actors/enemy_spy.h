// Spy: a fast, fragile bomber. It keeps its distance, strafes at
// medium range, bombs when near, and once per life fetches the nearest
// offered mine and throws it at the ship.
#pragma once

#include "game/actors/enemy.h"

namespace starvane {

class Spy : public Enemy {
public:
    static constexpr const char *kClassName = "enemy_spy";
    static constexpr float kRadius = 20;

    Spy();

    ActorClass ClassId() const override { return ActorClass::Spy; }
    void Spawn(int16_t self, float pX, float pY, const std::string &Data) override;
    void Redraw() override;
    void Control(bool &remove) override;

    bool CanGrab = false;
    bool Seeking = false;
    bool Carrying = false;
    int16_t TargetBody = 0;
    int64_t NextBombAt = 0, NextScanAt = 0, NextStrafeAt = 0;
    int16_t StrafeDir = 0;

private:
    void DropOwnBomb(float fx, float fy, int64_t now);
    void Grab(float d2, float aim, float fx, float fy, int64_t now);

    int16_t bombImage_ = 0;
};

}  // namespace starvane
