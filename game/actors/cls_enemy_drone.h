// clsEnemyDrone: the plain enemy. Waits until it sees the ship, then turns
// toward it, flies at it (backing off its mirrored facing when near) and
// shoots at random.
#pragma once

#include "game/actors/cls_enemy.h"

class clsEnemyDrone : public clsEnemy {
public:
    clsEnemyDrone();

    int16_t classname() const override { return 2; }
    void classname(int16_t) override {}
    void Spawn(int16_t self, float pX, float pY, const std::string &Data) override;
    void Redraw() override;
    void Control(bool &remove) override;

private:
    int16_t shotImage_ = 0;
};
