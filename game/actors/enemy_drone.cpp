/*
 * Steers the drone: once alerted it sets its velocity outright from the facing each frame, with no
 * drag or build-up, and then MoveBody applies it. Until then it only watches for the ship.
 */
#include "game/actors/enemy_drone.h"

#include <cmath>

#include "game/combat/motion.h"
#include "game/core/angles.h"
#include "game/core/frame_clock.h"
#include "game/core/number_text.h"
#include "game/render/images.h"
#include "platform/platform.h"

namespace starvane {

Drone::Drone()
    : Enemy("Ships\\Drone.png", "Ships\\DroneNorm.png", 100), shotImage_(LoadImage("Bullets\\white.png")) {}

void Drone::Spawn(int16_t self, float pX, float pY, const std::string &Data) {
    CreateOwnBody(self, pX, pY, kRadius, kClassName);
    HitPoints = 35;
    FacingAngle = LeadingDecimal(Data);
}

void Drone::Control(bool &remove) {
    if (DieIfBroken(75, remove)) return;
    float dx, dy, d2;
    ToPlayer(dx, dy, d2);
    if (Alerted) {
        float target = FacingToward(dx, dy);
        TurnToward(FacingAngle, target, 4);
        Body &me = Own();
        float fx, fy;
        Forward(FacingAngle, fx, fy);
        // Near the ship it slides along the facing mirrored top to bottom.
        if (!(d2 > 40000)) fy = -fy;
        me.VX = 100 * fx;
        me.VY = 100 * fy;
        const int64_t now = platform::ClockTicks();
        if (d2 < 500000 && now > NextShotAt) {
            // Moved on before the coin toss, so a failed toss also waits 0.2 s. That averages at
            // most about 2.5 shots a second; without it the toss would repeat every frame.
            NextShotAt = now + SecondsToTicks(0.2);
            if (platform::Random() < 0.5f) FireBullet(500, shotImage_, 2, 0, false, FacingAngle);
        }
    } else {
        Notice(dx, dy, d2, 150000);
    }
    MoveBody(body_);
    remove = false;
}

void Drone::Redraw() { LitRedraw(50, true); }

}  // namespace starvane
