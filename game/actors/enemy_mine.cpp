/*
 * Runs the mine, which handles its own body, damage and drawing instead of deriving from Enemy.
 * Spawn puts the blast and fuse values on the body, where the move can act on them. It can end in
 * two ways: Dead already set when Control starts gives a puff, while hit points used up by the end
 * of the move give credits and, if still Explosive, a blast.
 */
#include "game/actors/enemy_mine.h"

#include <algorithm>

#include "game/combat/motion.h"
#include "game/core/angles.h"
#include "game/core/numbers.h"
#include "game/effects/particles.h"
#include "game/progression/ship.h"
#include "game/render/back_buffer.h"
#include "game/render/camera.h"
#include "game/render/images.h"
#include "game/render/lights.h"
#include "game/render/sound.h"

namespace starvane {

Mine::Mine()
    : colourImage_(LoadImage("Ships\\Mine.png")),
      normalImage_(LoadImage("Ships\\MineNorm.png")),
      glowImage_(LoadImage("Ships\\MineBack.png")) {
    const Sprite &c = ImageAt(colourImage_);
    work_ = &SharedLitWork(100, c.Width(), c.Height(), BlendMode::Default);
}

void Mine::Spawn(int16_t self, float pX, float pY, const std::string &) {
    body_ = CreateBody(self, pX, pY, kRadius, Team::Enemy);
    HitPoints = 15;
    if (body_ < 0) return;
    Body &b = World.Bodies[body_];
    b.ClassName = kClassName;
    // The spy's scan looks for this flag and clears it when it picks the body as a target.
    b.OfferedToSpies = true;
    b.Explosive = true;
    b.BlastDamage = 700;
    b.BlastImpulse = 5000;
    b.BlastRadius = 200;
    b.FuseDistance = 50;
}

void Mine::Damage(float Power, int16_t OtherU, float pX, float pY, HitKind kind) {
    // Once Dead is set, further hits make no sparks or sound and change nothing.
    if (Dead || body_ < 0) return;
    const Body &me = World.Bodies[body_];
    const Body &from = BodyOrNone(OtherU);
    const float a = AngleOf(RoundInt32(double(me.X) - from.X), RoundInt32(double(me.Y) - from.Y));
    SpawnSparks(pX, pY, 100, -kHalfPiF - a, kHalfPiF);
    if (kind == HitKind::Bullet) PlaySoundAt(Sound::HitMetal, pX, pY);
    HitPoints -= Power;
    if (HitPoints < 0) Dead = true;
}

void Mine::Control(bool &remove) {
    if (body_ < 0) {
        remove = true;
        return;
    }
    Body &me = World.Bodies[body_];
    if (Dead) {
        // Shot apart or caught in another blast: a puff, no blast, no reward.
        me.Kind = BodyKind::Free;
        SpawnExplosion(me.X, me.Y);
        PlaySoundAt(Sound::DroneDeath, me.X, me.Y);
        remove = true;
        return;
    }
    // The fuse and the walls act inside the move; the blast reaches this
    // mine's own body as well.
    MoveBody(body_);
    if (HitPoints <= 0) {
        AddLevelCredits(100);
        // Set before Explode, so a Damage call from this mine's own blast returns at once. The
        // body is freed only afterwards, since Explode is given its index.
        Dead = true;
        SpawnExplosion(me.X, me.Y);
        if (me.Explosive) Explode(body_);
        me.Kind = BodyKind::Free;
        remove = true;
        return;
    }
    remove = false;
}

void Mine::Redraw() {
    if (Dead || body_ < 0) return;
    const Body &me = World.Bodies[body_];
    const Sprite &colour = ImageAt(colourImage_);
    const Sprite &glow = ImageAt(glowImage_);
    // The light square (100 px) and the glows 22 px off the centre bound everything drawn.
    const double reach = std::max(50.0, 22.0 + std::max(glow.Width(), glow.Height()));
    if (!MayReachScreen(double(CameraX) + me.X - reach, double(CameraY) + me.Y - reach, 2 * reach, 2 * reach))
        return;
    work_->a.Draw(ImageAt(normalImage_), 0, 0, BlendMode::Paint);
    // On false the colour picture and the glows are skipped too.
    if (!DrawLitSprite(World.Lights, work_->a, work_->b, work_->c, colour, me.X, me.Y, 50, 50, 0)) return;
    // The surfaces are shared with other actors, so b is emptied after use.
    work_->b.ClearBuffer(0);
    BackBuffer.Draw(colour, RoundInt32(double(CameraX) + me.X - 16), RoundInt32(double(CameraY) + me.Y - 16), BlendMode::AlphaBlend);
    static const int kCorners[4][2] = {{-22, -22}, {22, -22}, {22, 22}, {-22, 22}};
    for (const auto &c : kCorners)
        AddGlow(glow, RoundInt32(double(CameraX) + me.X + c[0]), RoundInt32(double(CameraY) + me.Y + c[1]));
}

}  // namespace starvane
