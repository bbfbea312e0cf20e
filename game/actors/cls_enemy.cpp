/*
 * Supplies the working parts the enemy classes share: free helpers for angles and credits, and the
 * clsEnemy steps for taking damage, dying, noticing the ship, firing and lit drawing. Damage only
 * lowers HitPoints and raises Alerted; the death itself waits for DieIfBroken in the actor's own
 * step. The steps hang on body_, an index into Bodies that is negative when no body was granted,
 * so DieIfBroken has to come before ToPlayer and FireBullet, which index the table unchecked.
 */
#include "game/actors/cls_enemy.h"

#include <charconv>
#include <cmath>

#include "game/actors/mdl_angle.h"
#include "game/combat/mdl_bullets.h"
#include "game/effects/mdl_particle.h"
#include "game/gfx/mdl_lights.h"
#include "game/shell/frm_main.h"
#include "game/shell/mdl_game.h"
#include "game/shell/numbers.h"
#include "game/ui/mdl_items.h"
#include "game/world/mdl_level.h"
#include "platform/platform.h"

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
constexpr int64_t kBulletLife = 5 * platform::kTicksPerSecond;

}  // namespace

void AddLevelCredits(int32_t n) {
    // Summed in 32 bits so that an overrun can be seen before narrowing: 32700 + 100 makes 32800
    // and is held at 32767.
    int32_t sum = int32_t{LevelCredits} + n;
    if (sum > INT16_MAX) sum = INT16_MAX;
    if (sum < INT16_MIN) sum = INT16_MIN;
    LevelCredits = static_cast<int16_t>(sum);
}

float ParseAngleText(const std::string &text) {
    const char *p = text.data();
    const char *end = p + text.size();
    while (p < end && *p == ' ') ++p;
    // std::from_chars accepts neither leading spaces nor a plus sign, so both are stepped over by
    // hand.
    if (p < end && *p == '+') ++p;
    double v = 0;
    // Text after the number is ignored, so "1.57x" reads as 1.57. "inf" and "nan" parse without an
    // error, hence the extra finite test.
    if (std::from_chars(p, end, v).ec != std::errc() || !std::isfinite(v)) return 0;
    return static_cast<float>(v);
}

float FacingToward(float dx, float dy) { return AngleOf(RoundInt32(dx), RoundInt32(dy)) - kHalfPi; }

float WrapAngle(float a) {
    if (a < 0) a += kTwoPi;
    if (a > kTwoPi) a -= kTwoPi;
    return a;
}

void TurnToward(float &facing, float &target, int32_t rate) {
    target = WrapAngle(target);
    facing = WrapAngle(facing);
    const float step = static_cast<float>(double(rate * FrameDelta) / double(platform::kTicksPerSecond));
    // With rate 2 and a frame of 1/50 s the step is 0.04 rad; a smaller gap lands exactly on
    // target, where a full step would overshoot and swing back every frame.
    if (std::fabs(target - facing) < step) facing = target;
    else if (LeadsAngle(target, facing)) facing -= step;
    else facing += step;
}

void Forward(float phi, float &fx, float &fy) {
    fx = std::cos(-phi);
    fy = std::sin(-phi);
}

bool ValidBodyIndex(int32_t i) { return i >= 0 && i < kMaxBodies; }

const Body &PlayerShip() {
    static const Body kNone;
    return ValidBodyIndex(PlayerBody) ? Bodies[PlayerBody] : kNone;
}

// ------------------------------------------------------------------ enemy --

clsEnemy::clsEnemy(const char *colour, const char *normal, int32_t work)
    : colourImage_(LoadImage(colour)), normalImage_(LoadImage(normal)) {
    WorkA.Init(work, work, 3);
    WorkB.Init(work, work, 3);
    const Vexel_Sprite &c = ImageAt(colourImage_);
    WorkC.Init(c.Width(), c.Height(), 0);
}

void clsEnemy::CreateOwnBody(int16_t slot, float x, float y, float radius, const char *className) {
    body_ = CreateBody(slot, 1, x, y, radius, 1);
    if (body_ >= 0) Own().ClassName = className;
}

void clsEnemy::Damage(float Power, int16_t OtherU, float pX, float pY, uint8_t) {
    if (!HasBody()) return;
    const Body &me = Own();
    static const Body kNone;
    const Body &from = ValidBodyIndex(OtherU) ? Bodies[OtherU] : kNone;
    const float a = AngleOf(RoundInt32(double(me.X) - from.X), RoundInt32(double(me.Y) - from.Y));
    SpawnSparks(pX, pY, 100, -kHalfPi - a, kHalfPi);
    HitPoints -= Power;
    if (OtherU == PlayerBody || from.Explosive) Alerted = true;
}

bool clsEnemy::DieIfBroken(int32_t reward, bool &remove) {
    // A refused body: nothing to fly, nothing to pay.
    if (!HasBody()) {
        remove = true;
        return true;
    }
    // Exactly zero hit points still counts as alive, and remove is then left as the caller set it.
    if (!(HitPoints < 0)) return false;
    Body &me = Own();
    SpawnExplosion(me.X, me.Y);
    remove = true;
    AddLevelCredits(reward);
    // UpdateActors only drops the actor, so the body's table entry must be released here.
    me.Kind = 0;
    return true;
}

void clsEnemy::ToPlayer(float &dx, float &dy, float &d2) const {
    const Body &ship = PlayerShip();
    const Body &me = Bodies[body_];
    dx = ship.X - me.X;
    dy = ship.Y - me.Y;
    d2 = dx * dx + dy * dy;
}

void clsEnemy::Notice(float dx, float dy, float d2, float range2) {
    // range2 is a squared distance like d2, so a range of 300 is passed as 90000. Alerted is only
    // ever raised here, not lowered.
    if (d2 < range2 && FacingCosine(dx, dy, FacingAngle) > 0.5f) Alerted = true;
}

bool clsEnemy::FireBullet(float speed, int16_t image, float damage, int16_t trail, bool rotate, float angle) {
    const int16_t i = AllocBullet();
    // AllocBullet hands out an active record only when every record is in use.
    if (i < 0 || i >= kMaxBullets || Bullets[i].Active) return false;
    const Body &me = Own();
    float fx, fy;
    Forward(FacingAngle, fx, fy);
    Bullet &b = Bullets[i];
    b.X = me.X;
    b.Y = me.Y;
    // The flight follows FacingAngle and leaves out the body's own velocity; the angle argument
    // turns only the picture.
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
    return true;
}

void clsEnemy::LitRedraw(int32_t half, bool stopWhenUnlit) {
    if (!HasBody()) return;
    const Body &me = Own();
    const Vexel_Sprite &colour = ImageAt(colourImage_);
    const float h = static_cast<float>(half);
    // WorkA serves twice: first it holds the normal map for the lighting, then, once cleared, the
    // rotated colour picture. The picture's centre is put at (half, half), so shifting the surface
    // by half lands it on the body.
    WorkA.Draw(ImageAt(normalImage_), 0, 0, 1);
    const bool lit = DrawLitSprite(WorkA, WorkB, WorkC, colour, me.X, me.Y, h, h, FacingAngle);
    if (stopWhenUnlit && !lit) return;
    WorkA.ClearBuffer(0);
    WorkB.ClearBuffer(0);
    WorkA.DrawRotate(colour, RoundInt32(colour.Width() / 2.0), RoundInt32(colour.Height() / 2.0), half, half,
                     FacingAngle, true);
    BackBuffer.Draw(WorkA, RoundInt32(double(CameraX) + me.X - half), RoundInt32(double(CameraY) + me.Y - half), 0);
    WorkA.ClearBuffer(0);
}
