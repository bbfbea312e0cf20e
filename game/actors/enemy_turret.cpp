/*
 * Runs a fixed gun whose base picture is laid into the map once, at spawn, so that Redraw has only
 * the turning head to draw. Control deals with death first. While Alerted is set it then turns the
 * head and fires; until then it calls Notice with the offset to the ship.
 */
#include "game/actors/enemy_turret.h"

#include "game/combat/motion.h"
#include "game/core/angles.h"
#include "game/core/frame_clock.h"
#include "game/core/number_text.h"
#include "game/core/numbers.h"
#include "game/render/images.h"
#include "game/world/level_map.h"
#include "platform/platform.h"

namespace starvane {

Turret::Turret()
    : Enemy("Ships\\Turret.png", "Ships\\TurretNorm.png", 150),
      baseImage_(LoadImage("Ships\\TurretBase.png")),
      baseNormalImage_(LoadImage("Ships\\TurretBaseNorm.png")),
      rocketImage_(LoadImage("Bullets\\rocket.png")) {}

void Turret::Spawn(int16_t self, float pX, float pY, const std::string &Data) {
    AddPatch(RoundInt16(double(pX) - 25), RoundInt16(double(pY) - 25), baseImage_, baseNormalImage_,
             false, false);
    // The first character is a prefix, whatever it is.
    FacingAngle = Data.empty() ? 0 : LeadingDecimal(Data.substr(1));
    CreateOwnBody(self, pX, pY, kRadius, kClassName);
    HitPoints = 80;
    // Own() needs a body, and the body table may have had no room for one.
    if (HasBody()) Own().BlastProof = kBlastProof;
}

void Turret::Control(bool &remove) {
    if (DieIfBroken(200, remove)) return;
    float dx, dy, d2;
    ToPlayer(dx, dy, d2);
    if (Alerted) {
        float target = FacingToward(dx, dy);
        TurnToward(FacingAngle, target, 1);
        const int64_t now = platform::ClockTicks();
        // d2 is a squared distance, so 250000 means 500 px. The shot leaves along FacingAngle,
        // even while the head is still turning toward the ship.
        if (d2 < 250000 && now > NextShotAt) {
            NextShotAt = now + SecondsToTicks(1);
            FireBullet(400, rocketImage_, 10, 1, true, FacingAngle);
        }
    } else {
        Notice(dx, dy, d2, 250000);
    }
    // Its velocity is never set: the move only keeps it in the body table's rhythm.
    MoveBody(body_);
    remove = false;
}

void Turret::Redraw() { LitRedraw(75, false); }

}  // namespace starvane
