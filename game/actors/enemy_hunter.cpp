/*
 * Drives the hunter, which switches between two ways of moving once alerted. Good aim renews
 * HoldUntil, and while that lies ahead it dashes along its facing; otherwise its velocity eases
 * toward the ship. Hit and Damage both lower HitPoints, and the next Control acts on the result.
 */
#include "game/actors/enemy_hunter.h"

#include <algorithm>
#include <cmath>

#include "game/combat/motion.h"
#include "game/core/angles.h"
#include "game/core/frame_clock.h"
#include "game/core/number_text.h"
#include "game/core/numbers.h"
#include "game/effects/particles.h"
#include "game/render/images.h"
#include "platform/platform.h"

namespace starvane {

Hunter::Hunter()
    : Enemy("Ships\\Hunter.png", "Ships\\HunterNorm.png", 150), shotImage_(LoadImage("Bullets\\white.png")) {}

void Hunter::Spawn(int16_t self, float pX, float pY, const std::string &Data) {
    CreateOwnBody(self, pX, pY, kRadius, kClassName);
    HitPoints = 150;
    FacingAngle = LeadingDecimal(Data);
}

void Hunter::Hit(float OldVelX, float OldVelY, float NewVelX, float NewVelY, int16_t, float pX, float pY) {
    // Wear grows with the square of the speed before the impact: 300 costs 90000 / 6000 = 15 of
    // the 150 points, and 600 costs 60.
    HitPoints -= (OldVelX * OldVelX + OldVelY * OldVelY) / 6000;
    const float a = AngleOf(RoundInt32(NewVelX), RoundInt32(NewVelY));
    SpawnSparks(pX, pY, 100, kHalfPiF - a, kHalfPiF);
}

void Hunter::Control(bool &remove) {
    if (DieIfBroken(75, remove)) return;
    float dx, dy, d2;
    ToPlayer(dx, dy, d2);
    if (Alerted) {
        float target = FacingToward(dx, dy);
        TurnToward(FacingAngle, target, 3);
        Body &me = Own();
        const int64_t now = platform::ClockTicks();
        if (std::fabs(target - FacingAngle) < 0.2f) {
            // Renewed on every aimed frame, so the dash goes on for 0.8 s after the aim is lost.
            HoldUntil = now + SecondsToTicks(0.8);
            if (d2 < 60000 && now > NextShotAt) {
                NextShotAt = now + SecondsToTicks(0.1);
                FireBullet(900, shotImage_, 3, 0, false, FacingAngle);
            }
        }
        if (HoldUntil > now) {
            // The dash adds a fixed push per frame, not per second.
            float fx, fy;
            Forward(FacingAngle, fx, fy);
            me.VX += 80 * fx;
            me.VY += 80 * fy;
            const float s2 = me.VX * me.VX + me.VY * me.VY;
            // 250000 is 500 squared, which saves the root below the cap. From rest, six frames
            // give 480 and the seventh is cut to 500.
            if (s2 > 250000) {
                const float s = std::sqrt(s2);
                me.VX = me.VX / s * 500;
                me.VY = me.VY / s * 500;
            }
        } else {
            // At most all the way to the wanted velocity, never past it.
            const float k = std::min(static_cast<float>(FrameSeconds() * 3.3333333), 1.0f);
            me.VX += k * (dx - me.VX);
            me.VY += k * (dy - me.VY);
        }
    } else {
        Notice(dx, dy, d2, 360000);
    }
    MoveBody(body_);
    remove = false;
}

void Hunter::Redraw() { LitRedraw(75, false); }

}  // namespace starvane
