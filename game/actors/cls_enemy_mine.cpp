/*
 * Runs a mine: an explosive body that moves through MoveBody and ends in one of two ways. Damage
 * arriving from outside its own step sets Dead, and the next Control turns that into a plain puff.
 * Hit points found used up after its own MoveBody lead to credits and a blast instead. Control
 * must therefore test Dead before it moves the body.
 */
#include "game/actors/cls_enemy_mine.h"

#include "game/actors/cls_enemy.h"
#include "game/actors/mdl_angle.h"
#include "game/effects/mdl_particle.h"
#include "game/gfx/mdl_lights.h"
#include "game/shell/frm_main.h"
#include "game/shell/mdl_game.h"
#include "game/shell/numbers.h"
#include "game/world/mdl_level.h"

clsEnemyMine::clsEnemyMine()
    : colourImage_(LoadImage("Ships\\Mine.png")),
      normalImage_(LoadImage("Ships\\MineNorm.png")),
      glowImage_(LoadImage("Ships\\MineBack.png")) {
    WorkA.Init(100, 100, 3);
    WorkB.Init(100, 100, 3);
    const Vexel_Sprite &c = ImageAt(colourImage_);
    WorkC.Init(c.Width(), c.Height(), 0);
}

void clsEnemyMine::Spawn(int16_t self, float pX, float pY, const std::string &) {
    body_ = CreateBody(self, 1, pX, pY, 32, 1);
    HitPoints = 15;
    // Without a body there is nothing to arm; Control sees the negative index and asks for
    // removal.
    if (body_ < 0) return;
    Body &b = Bodies[body_];
    b.ClassName = "enemy_mine";
    b.Marker = -1;  // up for grabs by a spy
    b.Explosive = true;
    b.BlastDamage = 700;
    b.BlastImpulse = 5000;
    b.BlastRadius = 200;
    b.FuseDistance = 50;
}

void clsEnemyMine::Damage(float Power, int16_t OtherU, float pX, float pY, uint8_t) {
    if (Dead || body_ < 0) return;
    const Body &me = Bodies[body_];
    static const Body kNone;
    const Body &from = ValidBodyIndex(OtherU) ? Bodies[OtherU] : kNone;
    const float a = AngleOf(RoundInt32(double(me.X) - from.X), RoundInt32(double(me.Y) - from.Y));
    SpawnSparks(pX, pY, 100, -1.5707964f - a, 1.5707964f);
    HitPoints -= Power;
    // Three hits of 6 leave -3 and mark it Dead; three hits of 5 leave exactly 0, which is settled
    // by the test after MoveBody in Control.
    if (HitPoints < 0) Dead = true;
}

void clsEnemyMine::Control(bool &remove) {
    if (body_ < 0) {
        remove = true;
        return;
    }
    Body &me = Bodies[body_];
    if (Dead) {
        // Shot apart or caught in another blast: a puff, no blast, no reward.
        me.Kind = 0;
        SpawnExplosion(me.X, me.Y);
        remove = true;
        return;
    }
    // The fuse and the walls act inside the move; the blast reaches this
    // mine's own body as well.
    MoveBody(body_);
    if (HitPoints <= 0) {
        AddLevelCredits(100);
        // Set before Explode, because the blast reaches this body too and Damage returns at once
        // for a dead mine.
        Dead = true;
        SpawnExplosion(me.X, me.Y);
        if (me.Explosive) Explode(body_);
        me.Kind = 0;
        remove = true;
        return;
    }
    remove = false;
}

void clsEnemyMine::Redraw() {
    if (Dead || body_ < 0) return;
    const Body &me = Bodies[body_];
    const Vexel_Sprite &colour = ImageAt(colourImage_);
    WorkA.Draw(ImageAt(normalImage_), 0, 0, 1);
    // An unlit mine stops here, so neither its colour picture nor its four glows are drawn.
    if (!DrawLitSprite(WorkA, WorkB, WorkC, colour, me.X, me.Y, 50, 50, 0)) return;
    WorkB.ClearBuffer(0);
    BackBuffer.Draw(colour, RoundInt32(double(CameraX) + me.X - 16), RoundInt32(double(CameraY) + me.Y - 16), 3);
    const Vexel_Sprite &glow = ImageAt(glowImage_);
    static const int kCorners[4][2] = {{-22, -22}, {22, -22}, {22, 22}, {-22, 22}};
    for (const auto &c : kCorners)
        LightBuffer.Draw(glow, RoundInt32(double(CameraX) + me.X + c[0]), RoundInt32(double(CameraY) + me.Y + c[1]), 5);
}
