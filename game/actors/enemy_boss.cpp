/*
 * Runs the boss: it waits until alerted, then each frame turns to the ship, adjusts its velocity,
 * fires by phase and moves. Velocity is settled before MoveBody, and the facing vector worked out
 * after the turn serves both the push and the shot. Phase and PhaseEndAt drive the weapon rotation
 * until Enraged freezes it on one gun.
 */
#include "game/actors/enemy_boss.h"

#include <algorithm>
#include <cmath>

#include "game/combat/bombs.h"
#include "game/combat/bullets.h"
#include "game/combat/motion.h"
#include "game/core/angles.h"
#include "game/core/frame_clock.h"
#include "game/core/number_text.h"
#include "game/render/images.h"
#include "game/render/sound.h"
#include "platform/platform.h"

namespace starvane {

Boss::Boss() : Enemy("Ships\\Boss.png", "Ships\\BossNorm.png", 150) {
    WeaponImage[0] = LoadImage("Bullets\\blast.png");
    WeaponImage[1] = LoadImage("Bullets\\white.png");
    WeaponImage[2] = LoadImage("Bullets\\bomb.png");
}

void Boss::Spawn(int16_t self, float pX, float pY, const std::string &Data) {
    CreateOwnBody(self, pX, pY, kRadius, kClassName);
    HitPoints = 600;
    FacingAngle = LeadingDecimal(Data);
}

void Boss::Fire(int16_t w, float fx, float fy) {
    const Body &me = Own();
    if (w < 2) {
        // The picture is tilted at random by up to 30 degrees; the shot flies straight.
        const float tilt = platform::Random() * 1.0471976f - 0.5235988f;
        FireBullet(WeaponSpeed[w], WeaponImage[w], WeaponDamage[w], 0, true, FacingAngle + tilt);
        return;
    }
    // The bomb starts at the boss's centre and gets its velocity and blast values here, after
    // DropBomb has given it a body.
    const int16_t b = DropBomb(WeaponImage[2], me.X, me.Y, 10, me.Team);
    if (b < 0) return;  // the bomb table is full
    Body &bomb = World.Bodies[b];
    bomb.VX = WeaponSpeed[2] * fx;
    bomb.VY = WeaponSpeed[2] * fy;
    bomb.BlastDamage = 400;
    bomb.Explosive = true;
    bomb.BlastRadius = 50;
    bomb.BlastImpulse = 10000;
    bomb.FuseDistance = 20;
    PlaySoundAt(Sound::BombDrop, me.X, me.Y);
}

void Boss::Control(bool &remove) {
    // Also ends the frame when the boss has no body, so the code below can index the body table.
    if (DieIfBroken(75, remove)) return;
    float dx, dy, d2;
    ToPlayer(dx, dy, d2);
    if (!Alerted) {
        Notice(dx, dy, d2, 490000);
        MoveBody(body_);
        remove = false;
        return;
    }
    // Phase 2 selects weapon 1, reload 0.1 s. Enraged is never cleared, and the phase step below
    // is skipped while it is set, so the gun stays chosen.
    if (HitPoints < 200) {
        Enraged = true;
        Phase = 2;
    }
    float target = FacingToward(dx, dy);
    TurnToward(FacingAngle, target, Enraged ? 3 : 1);

    Body &me = Own();
    const double dt = FrameSeconds();
    // Drag and brake are kept in [0, 1]: no frame turns the boss round.
    const float drag = static_cast<float>(std::clamp(1 - dt / 2, 0.0, 1.0));
    me.VX = drag * me.VX;
    me.VY = drag * me.VY;
    float fx, fy;
    Forward(FacingAngle, fx, fy);
    if (Enraged) {
        const float s = std::sqrt(me.VX * me.VX + me.VY * me.VY);
        // More than 0.1 radians off aim it brakes instead of pushing. With a frame of 0.1 s, drag
        // keeps 0.95 of the speed and the brake 0.8 of that, so 0.76 remains.
        if (std::fabs(target - FacingAngle) >= 0.1f) {
            const float brake = static_cast<float>(std::clamp(1 - 2 * dt, 0.0, 1.0));
            me.VX = brake * me.VX;
            me.VY = brake * me.VY;
        } else {
            me.VX = static_cast<float>(me.VX + dt * 300 * fx);
            me.VY = static_cast<float>(me.VY + dt * 300 * fy);
            // Scaled by the speed from before the push.
            if (s > 500) {
                me.VX = me.VX / s * 500;
                me.VY = me.VY / s * 500;
            }
        }
    } else {
        // Near the ship it pushes along its facing mirrored top to bottom.
        const float py = d2 > 70000 ? fy : -fy;
        me.VX = static_cast<float>(me.VX + dt * 100 * fx);
        me.VY = static_cast<float>(me.VY + dt * 100 * py);
        // Measured after the push, so this cap holds within the same frame, unlike the enraged
        // one.
        const float s = std::sqrt(me.VX * me.VX + me.VY * me.VY);
        if (s > 500) {
            me.VX = me.VX / s * 500;
            me.VY = me.VY / s * 500;
        }
    }

    const int64_t now = platform::ClockTicks();
    // The phase's end is a deadline: it has run out only once the clock is past it.
    if (now <= PhaseEndAt || Enraged) {
        if (Phase % 2 == 0 && now > NextShotAt) {
            // Phases 0, 2 and 4 give weapons 0, 1 and 2.
            const int16_t w = static_cast<int16_t>(Phase / 2);
            // Set before Fire, so a shot refused by a full table still costs the reload time.
            NextShotAt = now + SecondsToTicks(WeaponReload[w]);
            Fire(w, fx, fy);
        }
    } else {
        Phase = static_cast<int16_t>(Phase == 5 ? 0 : Phase + 1);
        // Uses the new Phase: a pause lasts 1 s and a firing phase 2 s, about 9 s for the whole
        // round of six.
        PhaseEndAt = now + SecondsToTicks(Phase % 2 ? 1 : 2);
    }
    MoveBody(body_);
    remove = false;
}

void Boss::Redraw() { LitRedraw(75, false); }

}  // namespace starvane
