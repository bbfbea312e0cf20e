// clsEnemyTurret: a rocket launcher fixed to the ground. Its base is laid
// into the map; the head turns slowly and fires a rocket a second. Blasts
// pass it by.
#pragma once

#include "game/actors/cls_enemy.h"

class clsEnemyTurret : public clsEnemy {
public:
    clsEnemyTurret();

    int16_t classname() const override { return 3; }
    void classname(int16_t) override {}
    // Data: a one-letter prefix, then the facing in radians.
    void Spawn(int16_t self, float pX, float pY, const std::string &Data) override;
    void Redraw() override;
    void Control(bool &remove) override;

private:
    int16_t baseImage_ = 0, baseNormalImage_ = 0, rocketImage_ = 0;
};
