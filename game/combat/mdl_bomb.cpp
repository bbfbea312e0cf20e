/*
 * Keeps a fixed table of bombs, each tied by index to an entry in Bodies that carries its
 * position, team and fuse. DropBomb fills a free record and creates the body, UpdateBombs moves
 * that body and retires the record when the body is gone or the time is up, and DrawBombs only
 * reads both. Records are reused once Active is false, so their other fields mean nothing until
 * then.
 */
#include "game/combat/mdl_bomb.h"

#include <cmath>

#include "game/combat/mdl_physic.h"
#include "game/shell/frm_main.h"
#include "game/shell/mdl_game.h"
#include "game/shell/numbers.h"
#include "game/world/mdl_level.h"
#include "platform/platform.h"

Bomb Bombs[kMaxBombs];

namespace {

constexpr int32_t kAlphaB = 3;
constexpr int64_t kLifetime = 5 * platform::kTicksPerSecond;

bool ValidBody(int i) { return i >= 0 && i < kMaxBodies; }

// A player bomb goes off at the first body of the other side within its fuse.
void ScanForTargets(Bomb &m) {
    const Body &self = Bodies[m.Body];
    // The target's own size does not count: with fuse 40 and radius 8, its centre must come closer
    // than 48.
    const double reach = double(self.FuseDistance) + self.Radius;
    for (int k = 0; k < kMaxBodies; ++k) {
        const Body &t = Bodies[k];
        if (t.Kind != 1 || t.Team == self.Team) continue;
        const double dx = double(t.X) - self.X, dy = double(t.Y) - self.Y;
        // The first match in table order sets the bomb off, not the nearest, and ends the scan so
        // that it explodes once.
        if (std::sqrt(dx * dx + dy * dy) < reach) {
            m.Active = false;
            Explode(m.Body);
            return;
        }
    }
}

}  // namespace

int16_t DropBomb(int16_t image, float x, float y, float radius, int16_t team) {
    int slot = 0;
    while (slot < kMaxBombs && Bombs[slot].Active) ++slot;
    if (slot == kMaxBombs) return -1;
    // The owner -1 marks the body as ownerless, which is how a bullet's hit test tells a bomb from
    // an actor.
    const int16_t body = CreateBody(-1, 1, x, y, radius, team);
    if (body < 0) return -1;
    Bodies[body].Explosive = true;
    Bomb &m = Bombs[slot];
    m.Body = body;
    m.Image = image;
    const Vexel_Sprite &pic = ImageAt(image);
    // Half the size is kept as a fraction: a picture 15 wide gets -7.5, and rounding waits until
    // DrawBombs has the final position.
    m.OffsetX = -float(pic.Width()) / 2;
    m.OffsetY = -float(pic.Height()) / 2;
    m.Expiry = platform::ClockTicks() + kLifetime;
    m.Active = true;
    return body;
}

// Clears the records alone; the bodies they pointed to are left in Bodies.
void ResetBombs() {
    for (Bomb &m : Bombs) m = Bomb{};
}

void UpdateBombs() {
    const int64_t now = platform::ClockTicks();
    for (Bomb &m : Bombs) {
        if (!m.Active) continue;
        if (!ValidBody(m.Body)) {
            m.Active = false;
            continue;
        }
        MoveBody(m.Body);
        Body &b = Bodies[m.Body];
        if (b.Kind == 0) {
            m.Active = false;  // exploded, or freed by someone else
        } else if (now > m.Expiry) {
            m.Active = false;
            // Freeing the body here matters, as the inactive record no longer leads to it.
            b.Kind = 0;  // a dud: no explosion
        }
        if (m.Active && b.Team == 2) ScanForTargets(m);
    }
}

void DrawBombs() {
    for (const Bomb &m : Bombs) {
        if (!m.Active || !ValidBody(m.Body)) continue;
        const Body &b = Bodies[m.Body];
        BackBuffer.Draw(ImageAt(m.Image), RoundInt32(double(CameraX) + b.X + m.OffsetX),
                        RoundInt32(double(CameraY) + b.Y + m.OffsetY), kAlphaB);
    }
}
