#include "game/actors/enemy_spy.h"

#include <cmath>

#include "game/combat/bombs.h"
#include "game/combat/motion.h"
#include "game/core/angles.h"
#include "game/core/frame_clock.h"
#include "game/core/number_text.h"
#include "game/render/images.h"
#include "game/render/sound.h"
#include "platform/platform.h"

namespace starvane {

namespace {

constexpr float kSpeed = 150;

}  // namespace

Spy::Spy()
    : Enemy("Ships\\Spy.png", "Ships\\SpyNorm.png", 150), bombImage_(LoadImage("Bullets\\Bomb.png")) {}

void Spy::Spawn(int16_t self, float pX, float pY, const std::string &Data) {
    CreateOwnBody(self, pX, pY, kRadius, kClassName);
    HitPoints = 35;
    FacingAngle = LeadingDecimal(Data);
    CanGrab = true;
}

void Spy::DropOwnBomb(float fx, float fy, int64_t now) {
    if (!(now > NextBombAt)) return;
    NextBombAt = now + SecondsToTicks(platform::Random() / 2.0 + 0.25);
    const Body &me = Own();
    const int16_t b = DropBomb(bombImage_, me.X, me.Y, 10, me.Team);
    if (b < 0) return;  // the bomb table is full
    Body &bomb = World.Bodies[b];
    bomb.Explosive = true;
    bomb.BlastDamage = 200;
    bomb.BlastImpulse = 6000;
    bomb.BlastRadius = 150;
    bomb.FuseDistance = 40;
    bomb.OfferedToSpies = false;
    bomb.VX = 300 * fx;
    bomb.VY = 300 * fy;
    PlaySoundAt(Sound::BombDrop, me.X, me.Y);
}

// aim: the corrected facing toward the ship; d2: the squared distance of this
// frame's steering (to the ship, except in the frame the pickup happens).
void Spy::Grab(float d2, float aim, float fx, float fy, int64_t now) {
    const Body &me = Own();
    if (Carrying) {
        Body &held = World.Bodies[TargetBody];
        // A carried mine that went off is gone, and with it the spy's one
        // grab of this life, as after a throw.
        if (held.Kind == BodyKind::Free) {
            CanGrab = Carrying = Seeking = false;
            return;
        }
        held.X = me.X + 50 * fx;
        held.Y = me.Y + 50 * fy;
        if (d2 < 90000 && FacingAngle == aim) {
            CanGrab = Carrying = Seeking = false;
            held.VX = 500 * fx;
            held.VY = 500 * fy;
        }
        return;
    }
    if (!(now > NextScanAt)) return;
    NextScanAt = now + SecondsToTicks(0.1);
    float best = 60000;
    for (int i = 0; i < kMaxBodies; ++i) {
        Body &b = World.Bodies[i];
        if (!b.OfferedToSpies || b.Kind == BodyKind::Free) continue;
        const float ex = b.X - me.X, ey = b.Y - me.Y;
        const float e2 = ex * ex + ey * ey;
        // Every body that is the nearest so far loses its offer, even when a
        // nearer one turns up later in the scan.
        if (e2 < best) {
            TargetBody = static_cast<int16_t>(i);
            b.OfferedToSpies = false;
            Seeking = true;
            best = e2;
        }
    }
}

void Spy::Control(bool &remove) {
    if (DieIfBroken(300, remove)) return;
    float dx, dy, d2;
    ToPlayer(dx, dy, d2);
    if (!Alerted) {
        Notice(dx, dy, d2, 250000);
        MoveBody(body_);
        remove = false;
        return;
    }
    Body &me = Own();
    const float aim = FacingToward(dx, dy);
    float target = aim;
    if (Seeking) {
        const Body &t = World.Bodies[TargetBody];
        dx = t.X - me.X;
        dy = t.Y - me.Y;
        d2 = dx * dx + dy * dy;
        target = FacingToward(dx, dy);
    }
    TurnToward(FacingAngle, target, 6);
    float fx, fy;
    Forward(FacingAngle, fx, fy);
    const int64_t now = platform::ClockTicks();

    if (Seeking) {
        me.VX = kSpeed * fx;
        me.VY = kSpeed * fy;
        const bool gone = World.Bodies[TargetBody].Kind == BodyKind::Free;
        if (gone) Seeking = false;
        // Only a body that still exists can be picked up.
        if (d2 < 2500 && !gone) {
            Seeking = false;
            Carrying = true;
        }
    } else if (d2 > 90000) {
        me.VX = kSpeed * fx;
        me.VY = kSpeed * fy;
    } else {
        if (d2 < 60000) {
            me.VX = kSpeed * fx;
            me.VY = -kSpeed * fy;
        } else if (now >= NextStrafeAt) {
            // A new choice; this frame keeps the old velocity.
            const float r1 = platform::Random();
            const float r2 = platform::Random();
            NextStrafeAt = now + SecondsToTicks(double(r1) + 1);
            StrafeDir = r2 < 0.4f ? -1 : r2 < 0.8f ? 1 : 0;
        } else if (StrafeDir != 0) {
            const float a = StrafeDir * kHalfPiF - FacingAngle;
            me.VX = kSpeed * std::cos(a);
            me.VY = kSpeed * std::sin(a);
        } else {
            me.VX = me.VY = 0;
        }
        DropOwnBomb(fx, fy, now);
    }

    // The throw waits for the finished turn, compared with the aim brought
    // into [0, 2pi] as the turn brings the facing.
    if (CanGrab) Grab(d2, WrapAngle(aim), fx, fy, now);
    MoveBody(body_);
    remove = false;
}

void Spy::Redraw() { LitRedraw(75, false); }

}  // namespace starvane
