/*
 * Flies the player's ship: steering, firing, energy, shield, hull, and the scrolling window that
 * can carry it along. Control drives a frame in a fixed order: aim, thrust or drift, fire, then
 * UpdateShip, which recharges, refreshes the HUD fractions and moves the body, and last the test
 * for death. Thrust, weapons and shield all draw on one battery through SpendEnergy. Hits and
 * collisions both end in TakeHit, which changes only shield and hull; Control acts on the loss
 * later through HullFraction. The equipment must be fitted before the ship is created, since the
 * constructor and Spawn read the current hull.
 */
#include "game/actors/player_ship.h"

#include <algorithm>
#include <cmath>

#include "game/combat/bombs.h"
#include "game/combat/bullets.h"
#include "game/combat/motion.h"
#include "game/core/angles.h"
#include "game/core/frame_clock.h"
#include "game/core/input.h"
#include "game/core/numbers.h"
#include "game/core/screen.h"
#include "game/effects/particles.h"
#include "game/progression/catalogue.h"
#include "game/progression/ship.h"
#include "game/render/camera.h"
#include "game/render/images.h"
#include "game/render/lights.h"
#include "game/render/sound.h"
#include "game/sim/actor_list.h"
#include "game/sim/mission_events.h"
#include "platform/platform.h"

namespace starvane {

namespace {

// Applied to both axes, so that thrust on two keys together equals ShipAcceleration; a single key
// gives about 71% of it.
constexpr double kDiagonal = 0.70710677;
constexpr int kMargin = 20;
constexpr int64_t kBulletLife = 5 * platform::kTicksPerSecond;

// What the rounding of the scroll window left over, so that a slow scroll at
// a high frame rate still advances at its set speed on average.
double ScrollRestX = 0, ScrollRestY = 0;

// (1 - dt), taken in clock ticks so that it matches the clock's own precision;
// kept in [0, 1] so that no frame turns the ship round or speeds it up.
float Damping() {
    // A frame of a tenth of a second gives 0.9; a frame of a second or more gives 0 and stops the
    // ship.
    const double d = double(platform::kTicksPerSecond - FrameDelta) / double(platform::kTicksPerSecond);
    return static_cast<float>(std::clamp(d, 0.0, 1.0));
}

// Valid only after PlayerShip::Spawn has set World.PlayerBody.
Body &Ship() { return World.Bodies[World.PlayerBody]; }

// Shield first; whatever it cannot take goes to the hull, with hull sparks.
void TakeHit(float amount, float x, float y, float speed, float dir) {
    ShipShield -= amount;
    SpawnShieldSparks(x, y, speed, dir, kHalfPiF);
    // A graze along a wall is not worth a sound; a shot or a ram is.
    if (amount >= 0.1f) PlaySoundAt(ShipShield < 0 ? Sound::HitHull : Sound::HitShield, x, y, std::min(1.0f, 0.4f + amount / 5));
    if (ShipShield < 0) {
        SpawnSparks(x, y, speed, dir, kHalfPiF);
        // The shield is negative here and holds the overflow: a hit of 5 on a shield of 3 leaves
        // -2, which takes 2 off the hull.
        ShipHull += ShipShield;
        ShipShield = 0;
    }
}

void ScrollWindow() {
    Body &s = Ship();
    const double dt = FrameSeconds();
    // At 30 px/s and 0.01 s a frame, the first step of 0.3 rounds to 0 and leaves 0.3. The second
    // reaches 0.6, rounds to 1 and leaves -0.4, so the average speed holds.
    const double wantX = World.ScrollX + ScrollRestX + dt * World.ScrollSpeedX;
    const double wantY = World.ScrollY + ScrollRestY + dt * World.ScrollSpeedY;
    World.ScrollX = RoundInt16(wantX);
    World.ScrollY = RoundInt16(wantY);
    ScrollRestX = wantX - World.ScrollX;
    ScrollRestY = wantY - World.ScrollY;

    bool clamped = false;
    // The ship is pulled inside the margins before MoveBody, so that walls have the last word on
    // its position; the crush test below relies on that order.
    if (s.X < World.ScrollX + kMargin) {
        s.X = float(World.ScrollX + kMargin);
        s.VX = 0;
        clamped = true;
    }
    if (s.X > World.ScrollX + kScreenW - kMargin) {
        s.X = float(World.ScrollX + kScreenW - kMargin);
        s.VX = 0;
        clamped = true;
    }
    if (s.Y < World.ScrollY + kMargin) {
        s.Y = float(World.ScrollY + kMargin);
        s.VY = 0;
        clamped = true;
    }
    if (s.Y > World.ScrollY + kScreenH - kMargin) {
        s.Y = float(World.ScrollY + kScreenH - kMargin);
        s.VY = 0;
        clamped = true;
    }

    // The ship rides with the window; its own velocity stays relative to it.
    s.VX += World.ScrollSpeedX;
    s.VY += World.ScrollSpeedY;
    MoveBody(World.PlayerBody);
    s.VX -= World.ScrollSpeedX;
    s.VY -= World.ScrollSpeedY;

    // Held at the margin and still pushed out by a wall: crushed.
    if (clamped && (s.X < World.ScrollX || s.X > World.ScrollX + kScreenW || s.Y < World.ScrollY || s.Y > World.ScrollY + kScreenH))
        if (Actor *ship = ActorAt(World.PlayerSlot)) ship->Damage(99999, 0, 0, 0, HitKind::Crushed);
}

}  // namespace

// ------------------------------------------------------------- procedures --

void CreatePlayer() {
    ScrollRestX = ScrollRestY = 0;
    // The loader leaves room for the ship; a full list is a broken level table.
    const int16_t slot = FindFreeActorSlot();
    if (slot < 0) platform::Fatal("no free actor slot for the player's ship");
    World.PlayerSlot = slot;
    World.Actors[slot] = std::make_unique<PlayerShip>();
    World.Actors[slot]->Spawn(slot, float(World.StartX), float(World.StartY), std::string());
}

bool SpendEnergy(float amount) {
    // A refusal takes nothing, so callers can simply skip the action they could not pay for.
    if (!(ShipEnergy > amount)) return false;
    ShipEnergy -= amount;
    return true;
}

void ApplyThrust(int16_t vertical, int16_t horizontal) {
    const double dt = FrameSeconds();
    // An empty battery leaves the velocity alone: no push and no damping.
    if (!SpendEnergy(static_cast<float>(dt * CurEngine.power))) return;
    Body &s = Ship();
    const float damp = Damping();
    if (horizontal != 0) s.VX = static_cast<float>(s.VX + dt * horizontal * ShipAcceleration * kDiagonal);
    else s.VX = damp * s.VX;
    if (vertical != 0) s.VY = static_cast<float>(s.VY + dt * vertical * ShipAcceleration * kDiagonal);
    else s.VY = damp * s.VY;
    const double speed = std::sqrt(double(s.VX) * s.VX + double(s.VY) * s.VY);
    // Both parts are scaled alike, which keeps the direction: (300, 400) with a maximum of 250
    // becomes (150, 200).
    const double m = CurHull.maxSpeed;
    if (speed > m) {
        s.VX = static_cast<float>(s.VX / speed * m);
        s.VY = static_cast<float>(s.VY / speed * m);
    }
}

void FireWeapon(float angle) {
    const int64_t now = platform::ClockTicks();
    // The interval is tested before the energy, so holding the button between shots costs nothing.
    if (now <= CurWeapon.nextShot) return;
    if (!SpendEnergy(CurWeapon.energy)) return;
    CurWeapon.nextShot = now + SecondsToTicks(CurWeapon.interval);
    const Body &s = Ship();
    // Screen y grows downward, hence the negated angle: a facing of pi/2 gives a negative VY,
    // which is up. The ship's own velocity is added to the shot's.
    const float vx = static_cast<float>(s.VX + double(CurWeapon.speed) * std::cos(-double(angle)));
    const float vy = static_cast<float>(s.VY + double(CurWeapon.speed) * std::sin(-double(angle)));
    if (CurWeapon.isBomb) {
        const int16_t b = DropBomb(CurWeapon.image, s.X, s.Y, 10, s.Team);
        if (b < 0) return;  // no room for another bomb
        Body &m = World.Bodies[b];
        m.Owner = -1;
        m.VX = vx;
        m.VY = vy;
        m.Explosive = true;
        m.BlastDamage = RoundInt16(CurWeapon.damage);
        m.BlastRadius = CurWeapon.blastRadius;
        m.BlastImpulse = CurWeapon.blastPush;
        m.FuseDistance = 20;
        PlaySoundAt(CurWeapon.sound, s.X, s.Y);
        return;
    }
    Bullet &b = World.Bullets[AllocBullet()];
    b.X = s.X;
    b.Y = s.Y;
    b.VX = vx;
    b.VY = vy;
    b.Expiry = now + kBulletLife;
    b.Damage = CurWeapon.damage;
    b.Source = World.PlayerBody;
    b.Active = true;
    b.Team = s.Team;
    b.Image = CurWeapon.image;
    b.Trail = CurWeapon.bulletKind;
    b.Rotate = CurWeapon.oriented;
    // An oriented picture points along the true path, ship velocity included.
    b.Angle = b.Rotate ? AngleOf(RoundInt32(vx), RoundInt32(vy)) - kHalfPiF : angle;
    PlaySoundAt(CurWeapon.sound, s.X, s.Y);
}

void RechargeShip() {
    const double dt = FrameSeconds();
    ShipEnergy = static_cast<float>(ShipEnergy + dt * CurGenerator.power);
    if (ShipEnergy > CurGenerator.capacity) ShipEnergy = CurGenerator.capacity;
    // A shield below its maximum draws energy even when it regenerates nothing.
    if (ShipShield != ShipMaxShield && SpendEnergy(static_cast<float>(dt * CurShield.power))) {
        ShipShield = static_cast<float>(ShipShield + dt * CurShield.regeneration);
        if (ShipShield > CurShield.strength) ShipShield = CurShield.strength;
    }
}

void UpdateShip() {
    RechargeShip();
    // Taken before the move below, so hull lost to a collision in that move reaches Control's
    // death test on the next frame.
    HullFraction = ShipHull / ShipMaxHull;
    ShieldFraction = ShipShield / ShipMaxShield;
    EnergyFraction = ShipEnergy / ShipMaxEnergy;

    const Body &s = Ship();
    // Strictly inside on all four sides, before this frame's move.
    if (World.ExitX < s.X && s.X < AddWrappingInt16(World.ExitX, World.ExitW) && World.ExitY < s.Y && s.Y < AddWrappingInt16(World.ExitY, World.ExitH)) ReportExitReached();

    if (!World.ScrollMode) {
        MoveBody(World.PlayerBody);
        return;
    }
    ScrollWindow();
}

void DamageShip(float amount, float x, float y, int16_t body, int16_t source) {
    // An index that is not valid falls back to body 0, so the lookup stays inside the table; only
    // the direction of the sparks depends on it.
    const Body &s = World.Bodies[ValidBodyIndex(body) ? body : 0];
    const Body &from = World.Bodies[ValidBodyIndex(source) ? source : 0];
    // This is the facing from source to ship with its sign turned, which suits a y axis that grows
    // downward: the sparks fly away from the source.
    const float a = kHalfPiF - AngleOf(RoundInt32(double(s.X) - from.X), RoundInt32(double(s.Y) - from.Y));
    TakeHit(amount, x, y, 100, a);
}

void ImpactShip(float impact, float vx, float vy, float x, float y, int16_t body) {
    (void)body;
    // Sparks start at 100 and get faster only above 300 px/s: a rebound at 600 gives k = 2 and a
    // spark speed of 200.
    double k = std::sqrt(double(vx) * vx + double(vy) * vy) / 300;
    if (k < 1) k = 1;
    const float a = kHalfPiF - AngleOf(RoundInt32(vx), RoundInt32(vy));
    TakeHit(impact, x, y, static_cast<float>(100 * k), a);
}

// ----------------------------------------------------------------- actor --

PlayerShip::PlayerShip() : colourImage_(CurHull.image), normalImage_(CurHull.normalMap) {
    const Sprite &normal = ImageAt(normalImage_);
    work_ = &SharedLitWork(150, normal.Width(), normal.Height(), BlendMode::Default);
}

void PlayerShip::Spawn(int16_t self, float pX, float pY, const std::string &) {
    body_ = CreateBody(self, pX, pY, CurHull.radius, Team::Player);
    if (body_ < 0) platform::Fatal("no free body for the player's ship");
    World.PlayerBody = body_;
    World.Bodies[body_].ClassName = "player";
}

void PlayerShip::Hit(float OldVelX, float OldVelY, float NewVelX, float NewVelY, int16_t, float pX, float pY) {
    // The strength comes from the speed before the bounce, squared: 300 px/s with a mass of 1
    // gives 90000 / 6000 = 15. The velocity after the bounce only steers the sparks.
    const float impact = (OldVelX * OldVelX + OldVelY * OldVelY) / ShipMass / 6000;
    ImpactShip(impact, NewVelX, NewVelY, pX, pY, World.PlayerBody);
}

void PlayerShip::Damage(float Power, int16_t OtherU, float pX, float pY, HitKind) {
    DamageShip(Power, pX, pY, World.PlayerBody, OtherU);
}

void PlayerShip::Control(bool &remove) {
    Body &s = World.Bodies[body_];
    // The camera offset turns the ship's world position into a screen position, so it can be
    // compared with the mouse.
    const double dx = double(MouseX) - s.X - CameraX;
    const double dy = double(MouseY) - s.Y - CameraY;
    FacingAngle = static_cast<float>(AngleOf(RoundInt32(dx), RoundInt32(dy)) - kPi / 2);

    int16_t vertical = 0, horizontal = 0;
    // Opposite keys cancel to 0. W and S held together therefore count as drifting and cost no
    // energy.
    if (Keys[key::W]) vertical = -1;
    if (Keys[key::S]) vertical = static_cast<int16_t>(vertical + 1);
    if (Keys[key::A]) horizontal = -1;
    if (Keys[key::D]) horizontal = static_cast<int16_t>(horizontal + 1);
    if (vertical == 0 && horizontal == 0) {
        // Drifting: damped even with an empty battery.
        const float damp = Damping();
        s.VX = damp * s.VX;
        s.VY = damp * s.VY;
    } else {
        ApplyThrust(vertical, horizontal);
    }

    SetListener(s.X, s.Y);
    HoldLoop(Loop::Engine, vertical != 0 || horizontal != 0 ? 1.0f : 0.25f, s.X, s.Y);
    if (MouseLeft || MouseRight) FireWeapon(FacingAngle);
    UpdateShip();
    if (HullFraction < 0.25f && HullFraction >= 0) HoldLoop(Loop::LowHull, 1, s.X, s.Y);

    // Only a hull below zero destroys the ship; at exactly zero it still flies. The body is freed
    // in the same step that asks for the actor's removal.
    if (HullFraction < 0) {
        SpawnExplosion(s.X, s.Y);
        PlaySoundAt(Sound::ShipDeath, s.X, s.Y);
        s.Kind = BodyKind::Free;
        remove = true;
        ReportShipDestroyed();
        return;
    }
    remove = false;
}

void PlayerShip::Redraw() {
    const Body &s = World.Bodies[body_];
    DrawLitRotated(World.Lights, *work_, ImageAt(colourImage_), ImageAt(normalImage_), s.X, s.Y, 75, FacingAngle,
                   false);
}

}  // namespace starvane
