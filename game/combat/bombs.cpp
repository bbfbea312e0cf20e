/*
 * Runs bombs as pairs: a record in World.Bombs holds picture and deadline, and the body it points
 * to holds position, team and fuse. DropBomb claims both, UpdateBombs moves the body and learns
 * from it whether the bomb still exists, and DrawBombs reads the two together. DropBomb leaves the
 * body's fuse and blast fields alone; its result gives the caller access to them.
 */
#include "game/combat/bombs.h"

#include <cmath>

#include "game/combat/motion.h"
#include "game/core/numbers.h"
#include "game/render/back_buffer.h"
#include "game/render/camera.h"
#include "game/render/images.h"
#include "platform/platform.h"

namespace starvane {

namespace {

constexpr int64_t kLifetime = 5 * platform::kTicksPerSecond;

// A player bomb goes off at the first body of the other side within its fuse.
void ScanForTargets(Bomb &m) {
    const Body &self = World.Bodies[m.Body];
    // Measured to the target's centre, without the target's radius: fuse 30 and radius 5 set the
    // bomb off below a distance of 35.
    const double reach = double(self.FuseDistance) + self.Radius;
    for (int k = 0; k < kMaxBodies; ++k) {
        const Body &t = World.Bodies[k];
        if (t.Kind != BodyKind::InUse || t.Team == self.Team) continue;
        const double dx = double(t.X) - self.X, dy = double(t.Y) - self.Y;
        if (std::sqrt(dx * dx + dy * dy) < reach) {
            m.Active = false;
            Explode(m.Body);
            return;
        }
    }
}

}  // namespace

int16_t DropBomb(int16_t image, float x, float y, float radius, Team team) {
    int slot = 0;
    while (slot < kMaxBombs && World.Bombs[slot].Active) ++slot;
    // Checked before CreateBody, so a full bomb table leaves no body behind without a record.
    if (slot == kMaxBombs) return -1;
    const int16_t body = CreateBody(-1, x, y, radius, team);
    if (body < 0) return -1;
    World.Bodies[body].Explosive = true;
    Bomb &m = World.Bombs[slot];
    m.Body = body;
    m.Image = image;
    const Sprite &pic = ImageAt(image);
    m.OffsetX = -float(pic.Width()) / 2;
    m.OffsetY = -float(pic.Height()) / 2;
    m.Expiry = platform::ClockTicks() + kLifetime;
    m.Active = true;
    return body;
}

void UpdateBombs() {
    const int64_t now = platform::ClockTicks();
    for (Bomb &m : World.Bombs) {
        if (!m.Active) continue;
        if (!ValidBodyIndex(m.Body)) {
            m.Active = false;
            continue;
        }
        MoveBody(m.Body);
        Body &b = World.Bodies[m.Body];
        // Read after MoveBody, which may have ended the bomb. A record kept active here would go
        // on riding an index that a new body could take over.
        if (b.Kind == BodyKind::Free) {
            m.Active = false;  // exploded, or freed by someone else
        } else if (now > m.Expiry) {
            m.Active = false;
            b.Kind = BodyKind::Free;  // a dud: no explosion
        }
        // Skipped once the bomb has ended above, so a dud cannot explode in the same update.
        if (m.Active && b.Team == Team::Player) ScanForTargets(m);
    }
}

void DrawBombs() {
    for (const Bomb &m : World.Bombs) {
        if (!m.Active || !ValidBodyIndex(m.Body)) continue;
        const Body &b = World.Bodies[m.Body];
        BackBuffer.Draw(ImageAt(m.Image), RoundInt32(double(CameraX) + b.X + m.OffsetX),
                        RoundInt32(double(CameraY) + b.Y + m.OffsetY), BlendMode::AlphaBlend);
    }
}

}  // namespace starvane
