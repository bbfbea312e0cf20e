/*
 * Turns keys and mouse into the ship's flight and fire, and keeps its energy, shield and hull.
 * Each Control aims at the mouse, thrusts or drifts, fires, and then calls UpdateShip, which
 * recharges, refreshes the fractions, tests the exit and moves the body. Damage and wall hits both
 * end in TakeHit, and the hull is judged at the end of Control. CreatePlayer must run first, since
 * PlayerBody and PlayerSlot are used as table indices throughout.
 */
#include "game/actors/cls_player.h"

#include <cmath>

#include "game/actors/mdl_angle.h"
#include "game/combat/mdl_bomb.h"
#include "game/combat/mdl_bullets.h"
#include "game/combat/mdl_physic.h"
#include "game/effects/mdl_particle.h"
#include "game/gfx/mdl_lights.h"
#include "game/shell/frm_main.h"
#include "game/shell/game_states.h"
#include "game/shell/mdl_game.h"
#include "game/shell/numbers.h"
#include "game/ui/mdl_items.h"
#include "game/world/mdl_level.h"
#include "platform/platform.h"

namespace {

constexpr double kPi = 3.14159265358979;
constexpr float kHalfPi = 1.5707964f;
constexpr double kDiagonal = 0.70710677;
constexpr int kMargin = 20;
constexpr int kScreenW = 800, kScreenH = 600;
constexpr int64_t kBulletLife = 5 * platform::kTicksPerSecond;

// What the rounding of the scroll window left over, so that a slow scroll at
// a high frame rate still advances at its set speed on average.
double ScrollRestX = 0, ScrollRestY = 0;

// 16-bit sums wrap instead of overflowing.
int16_t Add16(int16_t a, int16_t b) { return static_cast<int16_t>(uint16_t(uint16_t(a) + uint16_t(b))); }

// (1 - dt), taken in clock ticks so that it matches the clock's own precision.
float Damping() {
    // A frame of 1/50 s gives 0.98; applied every frame, that leaves about 36 percent of the speed
    // after one second.
    return static_cast<float>(double(platform::kTicksPerSecond - FrameDelta) / double(platform::kTicksPerSecond));
}

Body &Ship() { return Bodies[PlayerBody]; }

bool ValidBody(int i) { return i >= 0 && i < kMaxBodies; }

// Shield first; whatever it cannot take goes to the hull, with hull sparks.
void TakeHit(float amount, float x, float y, float speed, float dir) {
    ShipShield -= amount;
    SpawnShieldSparks(x, y, speed, dir, kHalfPi);
    if (ShipShield < 0) {
        SpawnSparks(x, y, speed, dir, kHalfPi);
        // ShipShield is negative here and holds the uncovered part: a shield of 10 hit for 25
        // stands at -15, so the hull loses 15 and the shield returns to zero.
        ShipHull += ShipShield;
        ShipShield = 0;
    }
}

void ScrollWindow() {
    Body &s = Ship();
    const double dt = FrameSeconds();
    // At speed 30 and 1/100 s a frame wants 0.3 pixels, which alone would always round to nothing.
    // With the rest carried over, the second frame wants 0.6, moves one pixel and keeps -0.4.
    const double wantX = ScrollX + ScrollRestX + dt * ScrollSpeedX;
    const double wantY = ScrollY + ScrollRestY + dt * ScrollSpeedY;
    ScrollX = RoundInt16(wantX);
    ScrollY = RoundInt16(wantY);
    ScrollRestX = wantX - ScrollX;
    ScrollRestY = wantY - ScrollY;

    // The ship is clamped before the move, so the margin of 20 pixels lies between it and the
    // window's edge when MoveBody starts. Dropping the velocity on that axis keeps its own motion
    // from carrying it out.
    bool clamped = false;
    if (s.X < ScrollX + kMargin) {
        s.X = float(ScrollX + kMargin);
        s.VX = 0;
        clamped = true;
    }
    if (s.X > ScrollX + kScreenW - kMargin) {
        s.X = float(ScrollX + kScreenW - kMargin);
        s.VX = 0;
        clamped = true;
    }
    if (s.Y < ScrollY + kMargin) {
        s.Y = float(ScrollY + kMargin);
        s.VY = 0;
        clamped = true;
    }
    if (s.Y > ScrollY + kScreenH - kMargin) {
        s.Y = float(ScrollY + kScreenH - kMargin);
        s.VY = 0;
        clamped = true;
    }

    // The ship rides with the window; its own velocity stays relative to it.
    s.VX += ScrollSpeedX;
    s.VY += ScrollSpeedY;
    MoveBody(PlayerBody);
    s.VX -= ScrollSpeedX;
    s.VY -= ScrollSpeedY;

    // Held at the margin and still pushed out by a wall: crushed.
    if (clamped && (s.X < ScrollX || s.X > ScrollX + kScreenW || s.Y < ScrollY || s.Y > ScrollY + kScreenH))
        if (PlayerSlot >= 0 && PlayerSlot < kMaxActors && Actors[PlayerSlot])
            Actors[PlayerSlot]->Damage(99999, 0, 0, 0, 5);
}

}  // namespace

// ------------------------------------------------------------- procedures --

void CreatePlayer() {
    // A fraction left from an earlier run would otherwise shift the first scroll step.
    ScrollRestX = ScrollRestY = 0;
    // The loader leaves room for the ship; a full list is a broken level table.
    const int16_t slot = FindFreeActorSlot();
    if (slot < 0) platform::Fatal("no free actor slot for the player's ship");
    PlayerSlot = slot;
    Actors[slot] = std::make_unique<clsPlayer>();
    Actors[slot]->Spawn(slot, float(StartX), float(StartY), std::string());
}

bool SpendEnergy(float amount) {
    // The cost must be strictly below the store: with 5 left, a cost of 5 is refused and nothing
    // is taken. An empty battery refuses even a cost of zero.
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
    // The diagonal factor applies to a single key as well: one axis gets about 0.71 of
    // ShipAcceleration, and two together add up to the full value. An axis without a key is damped
    // instead.
    if (horizontal != 0) s.VX = static_cast<float>(s.VX + dt * horizontal * ShipAcceleration * kDiagonal);
    else s.VX = damp * s.VX;
    if (vertical != 0) s.VY = static_cast<float>(s.VY + dt * vertical * ShipAcceleration * kDiagonal);
    else s.VY = damp * s.VY;
    const double speed = std::sqrt(double(s.VX) * s.VX + double(s.VY) * s.VY);
    const double m = CurHull.maxSpeed;
    if (speed > m) {
        // Both components shrink by the same ratio, which keeps the heading: (300, 400) has speed
        // 500 and becomes (150, 200) under a limit of 250.
        s.VX = static_cast<float>(s.VX / speed * m);
        s.VY = static_cast<float>(s.VY / speed * m);
    }
}

void FireWeapon(float angle) {
    const int64_t now = platform::ClockTicks();
    if (now <= CurWeapon.nextShot) return;
    // Comes after the interval test because it takes the energy at once; a trigger held between
    // shots must cost nothing.
    if (!SpendEnergy(CurWeapon.energy)) return;
    CurWeapon.nextShot = now + SecondsToTicks(CurWeapon.interval);
    const Body &s = Ship();
    // The shot inherits the ship's velocity: facing 0 with weapon speed 400 and the ship drifting
    // at VY 100, it flies along (400, 100).
    const float vx = static_cast<float>(s.VX + double(CurWeapon.speed) * std::cos(-double(angle)));
    const float vy = static_cast<float>(s.VY + double(CurWeapon.speed) * std::sin(-double(angle)));
    if (CurWeapon.isBomb) {
        // Energy and interval are already spent at this point, so a refused bomb costs as much as
        // a dropped one.
        const int16_t b = DropBomb(CurWeapon.image, s.X, s.Y, 10, s.Team);
        if (b < 0) return;  // no room for another bomb
        Body &m = Bodies[b];
        m.Owner = -1;
        m.VX = vx;
        m.VY = vy;
        m.Explosive = true;
        m.BlastDamage = RoundInt16(CurWeapon.damage);
        m.BlastRadius = CurWeapon.blastRadius;
        m.BlastImpulse = CurWeapon.blastPush;
        m.FuseDistance = 20;
        return;
    }
    Bullet &b = Bullets[AllocBullet()];
    b.X = s.X;
    b.Y = s.Y;
    b.VX = vx;
    b.VY = vy;
    b.Expiry = now + kBulletLife;
    b.Damage = CurWeapon.damage;
    b.Source = PlayerBody;
    b.Active = true;
    b.Team = s.Team;
    b.Image = CurWeapon.image;
    b.Trail = CurWeapon.bulletKind;
    b.Rotate = CurWeapon.oriented != 0;
    // An oriented picture points along the true path, ship velocity included.
    b.Angle = b.Rotate ? AngleOf(RoundInt32(vx), RoundInt32(vy)) - kHalfPi : angle;
}

void RechargeShip() {
    const double dt = FrameSeconds();
    // Charging comes before the shield's draw, so energy gained in this frame can already feed the
    // shield.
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
    // Taken after recharging but before the move, so hull lost to a wall or to crushing inside the
    // move shows in HullFraction only at the next call.
    HullFraction = ShipHull / ShipMaxHull;
    ShieldFraction = ShipShield / ShipMaxShield;
    EnergyFraction = ShipEnergy / ShipMaxEnergy;

    const Body &s = Ship();
    // Strictly inside on all four sides, before this frame's move.
    if (ExitX < s.X && s.X < Add16(ExitX, ExitW) && ExitY < s.Y && s.Y < Add16(ExitY, ExitH)) LevelComplete();

    if (!ScrollMode) {
        MoveBody(PlayerBody);
        return;
    }
    ScrollWindow();
}

void DamageShip(float amount, float x, float y, int16_t body, int16_t source) {
    const Body &s = Bodies[ValidBody(body) ? body : 0];
    const Body &from = Bodies[ValidBody(source) ? source : 0];
    // This is minus the facing that FacingToward gives for the line from source to ship, the same
    // sign change that Forward makes.
    const float a = kHalfPi - AngleOf(RoundInt32(double(s.X) - from.X), RoundInt32(double(s.Y) - from.Y));
    TakeHit(amount, x, y, 100, a);
}

void ImpactShip(float impact, float vx, float vy, float x, float y, int16_t body) {
    (void)body;
    // Faster bounces throw faster sparks: speed 600 gives a factor of 2 and sparks at 200, while
    // anything up to 300 stays at 100.
    double k = std::sqrt(double(vx) * vx + double(vy) * vy) / 300;
    if (k < 1) k = 1;
    const float a = kHalfPi - AngleOf(RoundInt32(vx), RoundInt32(vy));
    TakeHit(impact, x, y, static_cast<float>(100 * k), a);
}

// ----------------------------------------------------------------- actor --

clsPlayer::clsPlayer() : colourImage_(CurHull.image), normalImage_(CurHull.normalMap) {
    // Twice the half size of 75 that Redraw uses, so the ship's centre falls in the middle of the
    // surface.
    WorkA.Init(150, 150, 3);
    WorkB.Init(150, 150, 3);
    const Vexel_Sprite &normal = ImageAt(normalImage_);
    WorkC.Init(normal.Width(), normal.Height(), 0);
}

void clsPlayer::Spawn(int16_t self, float pX, float pY, const std::string &) {
    // The last argument is the team: 2 here, 1 for the enemies. FireWeapon copies it from the body
    // into bullets and passes it to bombs.
    body_ = CreateBody(self, 1, pX, pY, CurHull.radius, 2);
    if (body_ < 0) platform::Fatal("no free body for the player's ship");
    PlayerBody = body_;
    Bodies[body_].ClassName = "player";
}

void clsPlayer::Hit(float OldVelX, float OldVelY, float NewVelX, float NewVelY, int16_t, float pX, float pY) {
    // Damage grows with the square of the speed before the bounce and falls with mass: speed 300
    // at mass 1 gives 90000 / 6000 = 15, speed 600 gives 60. The velocity after the bounce only
    // shapes the sparks.
    const float impact = (OldVelX * OldVelX + OldVelY * OldVelY) / ShipMass / 6000;
    ImpactShip(impact, NewVelX, NewVelY, pX, pY, PlayerBody);
}

void clsPlayer::Damage(float Power, int16_t OtherU, float pX, float pY, uint8_t) {
    DamageShip(Power, pX, pY, PlayerBody, OtherU);
}

void clsPlayer::Control(bool &remove) {
    Body &s = Bodies[body_];
    // World plus camera gives screen, so subtracting both from the mouse leaves the offset from
    // ship to pointer.
    const double dx = double(MouseX) - s.X - CameraX;
    const double dy = double(MouseY) - s.Y - CameraY;
    FacingAngle = static_cast<float>(AngleOf(RoundInt32(dx), RoundInt32(dy)) - kPi / 2);

    int16_t vertical = 0, horizontal = 0;
    if (Keys['W']) vertical = -1;
    // Added rather than assigned, so W and S held together cancel to 0 and count as no key.
    if (Keys['S']) vertical = static_cast<int16_t>(vertical + 1);
    if (Keys['A']) horizontal = -1;
    if (Keys['D']) horizontal = static_cast<int16_t>(horizontal + 1);
    if (vertical == 0 && horizontal == 0) {
        // Drifting: damped even with an empty battery.
        const float damp = Damping();
        s.VX = damp * s.VX;
        s.VY = damp * s.VY;
    } else {
        ApplyThrust(vertical, horizontal);
    }

    if (MouseLeft || MouseRight) FireWeapon(FacingAngle);
    UpdateShip();

    // A hull at exactly zero still flies. The body is freed here because removing the actor does
    // not do it.
    if (HullFraction < 0) {
        SpawnExplosion(s.X, s.Y);
        s.Kind = 0;
        remove = true;
        PlayerDestroyed();
        return;
    }
    remove = false;
}

void clsPlayer::Redraw() {
    const Body &s = Bodies[body_];
    const Vexel_Sprite &colour = ImageAt(colourImage_);
    WorkA.Draw(ImageAt(normalImage_), 0, 0, 1);
    DrawLitSprite(WorkA, WorkB, WorkC, colour, s.X, s.Y, 75, 75, FacingAngle);
    // The normal map must be gone before the colour picture is rotated into the same surface.
    WorkA.ClearBuffer(0);
    WorkB.ClearBuffer(0);
    WorkA.DrawRotate(colour, RoundInt32(colour.Width() / 2.0), RoundInt32(colour.Height() / 2.0), 75, 75,
                     FacingAngle, true);
    BackBuffer.Draw(WorkA, RoundInt32(double(CameraX) + s.X - 75), RoundInt32(double(CameraY) + s.Y - 75), 0);
    WorkA.ClearBuffer(0);
}
