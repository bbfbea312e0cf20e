/*
 * Shared behaviour for enemies: taking damage, dying, spotting the ship, firing and lit drawing. A
 * derived Spawn calls CreateOwnBody, and body_ stays negative when no body was given, which the
 * HasBody guards catch. Damage only lowers HitPoints and may set Alerted; death itself waits for
 * DieIfBroken, which Control runs first. ToPlayer and FireBullet index the body table unchecked,
 * so they must come after that step.
 */
#include "game/actors/enemy.h"

#include <cmath>

#include "game/combat/bullets.h"
#include "game/combat/motion.h"
#include "game/core/angles.h"
#include "game/core/numbers.h"
#include "game/effects/particles.h"
#include "game/progression/ship.h"
#include "game/render/images.h"
#include "game/render/lights.h"
#include "game/render/sound.h"
#include "platform/platform.h"

namespace starvane {

namespace {

constexpr int64_t kBulletLife = 5 * platform::kTicksPerSecond;

}  // namespace

// ------------------------------------------------------------------ enemy --

Enemy::Enemy(const char *colour, const char *normal, int32_t work)
    : colourImage_(LoadImage(colour)), normalImage_(LoadImage(normal)) {
    const Sprite &c = ImageAt(colourImage_);
    work_ = &SharedLitWork(work, c.Width(), c.Height(), BlendMode::Default);
}

void Enemy::CreateOwnBody(int16_t slot, float x, float y, float radius, const char *className) {
    body_ = CreateBody(slot, x, y, radius, Team::Enemy);
    if (body_ >= 0) Own().ClassName = className;
}

void Enemy::Damage(float Power, int16_t OtherU, float pX, float pY, HitKind kind) {
    if (!HasBody()) return;
    const Body &me = Own();
    const Body &from = BodyOrNone(OtherU);
    const float a = AngleOf(RoundInt32(double(me.X) - from.X), RoundInt32(double(me.Y) - from.Y));
    SpawnSparks(pX, pY, 100, -kHalfPiF - a, kHalfPiF);
    if (kind == HitKind::Bullet) PlaySoundAt(Sound::HitMetal, pX, pY);
    HitPoints -= Power;
    if (OtherU == World.PlayerBody || from.Explosive) Alerted = true;
}

bool Enemy::DieIfBroken(int32_t reward, bool &remove) {
    // A refused body: nothing to fly, nothing to pay.
    if (!HasBody()) {
        remove = true;
        return true;
    }
    // Exactly 0 hit points still counts as alive. On this path remove is left untouched, so the
    // calling Control has to set it.
    if (!(HitPoints < 0)) return false;
    Body &me = Own();
    SpawnExplosion(me.X, me.Y);
    // By size: a drone pops, the boss goes in a string of blasts.
    PlaySoundAt(me.Radius >= 50 ? Sound::BossDeath : me.Radius > 25 ? Sound::EnemyDeath : Sound::DroneDeath, me.X, me.Y);
    remove = true;
    AddLevelCredits(reward);
    // Other actors may still remember this index; the spy, for one, tests for Free before it picks
    // up its target.
    me.Kind = BodyKind::Free;
    return true;
}

void Enemy::ToPlayer(float &dx, float &dy, float &d2) const {
    const Body &ship = ShipBody();
    // Read straight from World because Own() is not const.
    const Body &me = World.Bodies[body_];
    dx = ship.X - me.X;
    dy = ship.Y - me.Y;
    d2 = dx * dx + dy * dy;
}

void Enemy::Notice(float dx, float dy, float d2, float range2) {
    // range2 is a squared distance: the boss passes 490000, which is 700 units. Alerted is only
    // ever set here, not cleared, so an enemy that loses sight of the ship keeps hunting.
    if (d2 < range2 && FacingCosine(dx, dy, FacingAngle) > 0.5f) Alerted = true;
}

bool Enemy::FireBullet(float speed, int16_t image, float damage, int16_t trail, bool rotate, float angle) {
    const int16_t i = AllocBullet();
    // AllocBullet hands out an active record only when every record is in use.
    if (i < 0 || i >= kMaxBullets || World.Bullets[i].Active) return false;
    const Body &me = Own();
    float fx, fy;
    Forward(FacingAngle, fx, fy);
    Bullet &b = World.Bullets[i];
    b.X = me.X;
    b.Y = me.Y;
    // The flight follows FacingAngle and takes nothing from the shooter's own velocity; the angle
    // parameter goes only into the bullet's Angle.
    b.VX = speed * fx;
    b.VY = speed * fy;
    b.Angle = angle;
    b.Team = me.Team;
    b.Trail = trail;
    b.Rotate = rotate;
    b.Image = image;
    b.Damage = damage;
    b.Expiry = platform::ClockTicks() + kBulletLife;
    b.Active = true;
    b.Source = body_;
    PlaySoundAt(trail == 1 ? Sound::EnemyRocket : Sound::EnemyShot, me.X, me.Y);
    return true;
}

void Enemy::LitRedraw(int32_t half, bool stopWhenUnlit) {
    if (!HasBody()) return;
    const Body &me = Own();
    DrawLitRotated(World.Lights, *work_, ImageAt(colourImage_), ImageAt(normalImage_), me.X, me.Y, half, FacingAngle,
                   stopWhenUnlit);
}

}  // namespace starvane
