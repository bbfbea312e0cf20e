/*
 * Simulates and draws every bullet from one global table. A shooter gets an index from AllocBullet
 * and fills the record; from then on UpdateBullets moves it, has HitBlocks and HitBodies check the
 * new position, and drops it on a hit, outside the scrolling view or after its deadline.
 * DrawBullets paints the pictures into BackBuffer and the glows into LightBuffer.
 * InitBulletGraphics has to run before the first drawing, since it loads the glow and sizes the
 * work square.
 */
#include "game/combat/mdl_bullets.h"

#include <cmath>

#include "game/actors/cls_entity.h"
#include "game/combat/mdl_physic.h"
#include "game/effects/mdl_particle.h"
#include "game/gfx/mdl_lights.h"
#include "game/shell/frm_main.h"
#include "game/shell/mdl_game.h"
#include "game/shell/numbers.h"
#include "game/world/mdl_level.h"
#include "platform/platform.h"

Bullet Bullets[kMaxBullets];
int16_t BulletCursor = 0;
int16_t BulletGlow = 0;
Vexel_Sprite BulletWork;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = 1.5707964f;
constexpr int32_t kAlphaB = 3, kAdd = 5;
// The search gives up after the start record and this many more.
constexpr int kMaxAdvances = 400;

// Tests the position after the step and uses ox, oy, the one before it, to find the side that was
// crossed. On a hit ox, oy is moved to the impact point for the caller's trail.
void HitBlocks(Bullet &b, float &ox, float &oy) {
    for (int j = 0; j <= LastBlock && j < kMaxBlocks; ++j) {
        const Block &k = Blocks[j];
        // The bounds are strict, so a bullet exactly on an edge has not entered the block yet.
        if (!(k.x1 < b.X && b.X < k.x2 && k.y1 < b.Y && b.Y < k.y2)) continue;
        // The side the bullet came from; a vertical approach wins the angle.
        float a = 0, ix, iy;
        if (k.x1 > ox) {
            ix = k.x1;
            a = -kPi;
        } else if (k.x2 < ox) {
            ix = k.x2;
            a = 0;
        } else {
            ix = b.X;
        }
        // The y side is judged after the x side and overrides its angle. A bullet from (95, 45)
        // into a block whose corner is (100, 50) sparks at that corner with -kHalfPi.
        if (k.y1 > oy) {
            iy = k.y1;
            a = -kHalfPi;
        } else if (k.y2 < oy) {
            iy = k.y2;
            a = kHalfPi;
        } else {
            iy = b.Y;
        }
        b.Active = false;
        SpawnSparks(ix, iy, 100, a, kPi);
        ox = ix;
        oy = iy;
    }
}

void HitBodies(Bullet &b) {
    for (int16_t k = 0; k < kMaxBodies; ++k) {
        const Body &t = Bodies[k];
        if (t.Kind != 1 || t.Team == b.Team) continue;
        const float dx = t.X - b.X, dy = t.Y - b.Y;
        if (!(dx * dx + dy * dy < t.RadiusSq)) continue;
        b.Active = false;
        // An ownerless body is a bomb: the bullet sets it off.
        if (t.Owner == -1) {
            // The loop goes on after a blast, so other bodies the bullet touches are still dealt
            // with, each by its Kind at that moment.
            Explode(k);
        } else if (t.Owner >= 0 && t.Owner < kMaxActors && Actors[t.Owner]) {
            Actors[t.Owner]->Damage(b.Damage, b.Source, b.X, b.Y, 2);
        }
    }
}

}  // namespace

int16_t AllocBullet() {
    int advances = 0;
    while (Bullets[BulletCursor].Active) {
        // 400 advances are more than the 301 records, so giving up means the cursor went all the
        // way round without finding a free one.
        if (advances == kMaxAdvances) return 0;
        BulletCursor = static_cast<int16_t>((BulletCursor + 1) % kMaxBullets);
        ++advances;
    }
    return BulletCursor;
}

// Whole records are replaced, so no trail time or deadline carries over from before.
void ResetBullets() {
    for (Bullet &b : Bullets) b = Bullet{};
    BulletCursor = 0;
}

void InitBulletGraphics() {
    BulletGlow = LoadImage("Misc/Bback.png");
    BulletWork = Vexel_Sprite();
    BulletWork.Init(20, 20, kAlphaB);
}

void UpdateBullets() {
    const int64_t now = platform::ClockTicks();
    const double nowSeconds = double(now) / double(platform::kTicksPerSecond);
    const double dt = FrameSeconds();
    for (Bullet &b : Bullets) {
        if (!b.Active) continue;
        // Culled bullets still finish this update.
        if (ScrollMode && b.Team != 0 &&
            (b.X < ScrollX || b.Y < ScrollY || b.X > ScrollX + 800 || b.Y > ScrollY + 600))
            b.Active = false;
        // Saved before the move, as HitBlocks needs the starting point and the trail is laid there
        // if nothing was hit.
        float ox = b.X, oy = b.Y;
        b.X = static_cast<float>(b.X + dt * b.VX);
        b.Y = static_cast<float>(b.Y + dt * b.VY);
        HitBlocks(b, ox, oy);
        HitBodies(b);
        // Trail values other than 1 and 2 leave nothing behind. A bullet stopped in this update
        // can still lay a last puff at its point of impact.
        if ((b.Trail == 1 || b.Trail == 2) && nowSeconds > double(b.NextTrail)) {
            if (b.Trail == 1) SpawnSmoke(ox, oy, 1, b.Angle);
            else SpawnTrail(ox, oy, 2, b.Angle);
            b.NextTrail = static_cast<float>(double(now + platform::kTicksPerSecond / 100) /
                                             double(platform::kTicksPerSecond));
        }
        // The comparison is strict: a bullet lives through the tick equal to Expiry.
        if (now > b.Expiry) b.Active = false;
    }
}

void DrawBullets() {
    BulletWork.ClearBuffer(0);
    const Vexel_Sprite &glow = ImageAt(BulletGlow);
    for (const Bullet &b : Bullets) {
        if (!b.Active) continue;
        const double sx = double(b.X) + CameraX, sy = double(b.Y) + CameraY;
        // The glow is offset by 10 like the turned picture's square, and is drawn whether or not
        // the picture is turned.
        LightBuffer.Draw(glow, RoundInt32(sx - 10), RoundInt32(sy - 10), kAdd);
        const Vexel_Sprite &pic = ImageAt(b.Image);
        if (!b.Rotate) {
            BackBuffer.Draw(pic, RoundInt32(sx), RoundInt32(sy), kAlphaB);
        } else {
            // Turned about the picture's centre onto the work square's centre;
            // anything beyond 20 x 20 is cut off.
            BulletWork.ClearBuffer(0);
            // The picture's centre is laid on (10, 10), the middle of the work square, which is
            // then drawn 10 up and left so that the centre lands on the bullet's position.
            BulletWork.DrawRotate(pic, RoundInt32(pic.Width() / 2.0), RoundInt32(pic.Height() / 2.0), 10, 10,
                                  b.Angle, false);
            BackBuffer.Draw(BulletWork, RoundInt32(sx - 10), RoundInt32(sy - 10), kAlphaB);
        }
    }
}
