/*
 * Moves bullets through the level and settles what they hit. UpdateBullets steps each active
 * record, then lets HitBlocks and HitBodies test the new position, lays the trail and applies the
 * deadline last. The hit tests mark a bullet inactive instead of removing it, and AllocBullet
 * later finds that record free. DrawBullets only reads the records, but adds their glows to the
 * lighting, so it must run before the light map is applied.
 */
#include "game/combat/bullets.h"

#include <cmath>

#include "game/combat/motion.h"
#include "game/core/angles.h"
#include "game/core/frame_clock.h"
#include "game/core/numbers.h"
#include "game/core/screen.h"
#include "game/effects/particles.h"
#include "game/render/back_buffer.h"
#include "game/render/camera.h"
#include "game/render/images.h"
#include "game/render/lights.h"
#include "game/render/sound.h"
#include "game/sim/actor_list.h"
#include "platform/platform.h"

namespace starvane {

int16_t BulletGlow = 0;
Sprite BulletWork;

namespace {

// The search gives up after the start record and this many more.
constexpr int kMaxAdvances = 400;

// On entry ox, oy is the position before this step; after a hit it is the point of impact, where
// UpdateBullets then puts the trail. b.X and b.Y stay as they are, inside the block.
void HitBlocks(Bullet &b, float &ox, float &oy) {
    for (int j = 0; j <= World.LastBlock && j < kMaxBlocks; ++j) {
        const Block &k = World.Blocks[j];
        if (!(k.x1 < b.X && b.X < k.x2 && k.y1 < b.Y && b.Y < k.y2)) continue;
        // The side the bullet came from; a vertical approach wins the angle.
        float a = 0, ix, iy;
        // With a block from x1 = 100 to x2 = 132, a bullet going from 95 to 103 gets ix = 100 and
        // the angle -pi. If it started between the two sides, ix is its own X.
        if (k.x1 > ox) {
            ix = k.x1;
            a = -kPiF;
        } else if (k.x2 < ox) {
            ix = k.x2;
            a = 0;
        } else {
            ix = b.X;
        }
        // Coming from the left and above at once puts the impact on the corner (x1, y1), and this
        // angle replaces the one set from the x side.
        if (k.y1 > oy) {
            iy = k.y1;
            a = -kHalfPiF;
        } else if (k.y2 < oy) {
            iy = k.y2;
            a = kHalfPiF;
        } else {
            iy = b.Y;
        }
        b.Active = false;
        SpawnSparks(ix, iy, 100, a, kPiF);
        PlaySoundAt(Sound::HitWall, ix, iy);
        ox = ix;
        oy = iy;
    }
}

// Runs through the whole table, so one bullet harms each enemy body it touches in this update,
// even after HitBlocks has stopped it.
void HitBodies(Bullet &b) {
    for (int16_t k = 0; k < kMaxBodies; ++k) {
        const Body &t = World.Bodies[k];
        if (t.Kind != BodyKind::InUse || t.Team == b.Team) continue;
        const float dx = t.X - b.X, dy = t.Y - b.Y;
        // Squared distances are compared to avoid a root; a bullet exactly on the rim misses.
        if (!(dx * dx + dy * dy < t.RadiusSq)) continue;
        b.Active = false;
        // An ownerless body is a bomb: the bullet sets it off.
        if (t.Owner == -1) {
            Explode(k);
        } else if (Actor *owner = ActorAt(t.Owner)) {
            owner->Damage(b.Damage, b.Source, b.X, b.Y, HitKind::Bullet);
        }
    }
}

}  // namespace

// The cursor stays on the record returned. The caller must set Active before asking again, or the
// next call hands out the same one.
int16_t AllocBullet() {
    int advances = 0;
    while (World.Bullets[World.BulletCursor].Active) {
        if (advances == kMaxAdvances) return 0;
        World.BulletCursor = static_cast<int16_t>((World.BulletCursor + 1) % kMaxBullets);
        ++advances;
    }
    return World.BulletCursor;
}

void InitBulletGraphics() {
    BulletGlow = LoadImage("Misc/Bback.png");
    BulletWork = Sprite();
    BulletWork.Init(20, 20, BlendMode::AlphaBlend);
}

void UpdateBullets() {
    const int64_t now = platform::ClockTicks();
    const double nowSeconds = double(now) / double(platform::kTicksPerSecond);
    const double dt = FrameSeconds();
    for (Bullet &b : World.Bullets) {
        if (!b.Active) continue;
        // Culled bullets still finish this update.
        if (World.ScrollMode && b.Team != Team::None &&
            (b.X < World.ScrollX || b.Y < World.ScrollY || b.X > World.ScrollX + kScreenW || b.Y > World.ScrollY + kScreenH))
            b.Active = false;
        float ox = b.X, oy = b.Y;
        b.X = static_cast<float>(b.X + dt * b.VX);
        b.Y = static_cast<float>(b.Y + dt * b.VY);
        HitBlocks(b, ox, oy);
        HitBodies(b);
        // NextTrail holds seconds while Expiry holds ticks, hence the two forms of the clock. One
        // update lays one puff at most, and the next is due a hundredth of a second later.
        if ((b.Trail == 1 || b.Trail == 2) && nowSeconds > double(b.NextTrail)) {
            if (b.Trail == 1) SpawnSmoke(ox, oy, 1, b.Angle);
            else SpawnTrail(ox, oy, 2, b.Angle);
            b.NextTrail = static_cast<float>(double(now + platform::kTicksPerSecond / 100) /
                                             double(platform::kTicksPerSecond));
        }
        // Tested last, so a bullet still moves and can hit in the update in which it expires.
        if (now > b.Expiry) b.Active = false;
    }
}

void DrawBullets() {
    BulletWork.ClearBuffer(0);
    const Sprite &glow = ImageAt(BulletGlow);
    for (const Bullet &b : World.Bullets) {
        if (!b.Active) continue;
        const double sx = double(b.X) + CameraX, sy = double(b.Y) + CameraY;
        AddGlow(glow, RoundInt32(sx - 10), RoundInt32(sy - 10));
        const Sprite &pic = ImageAt(b.Image);
        // An unturned picture has its top-left corner at the position, a turned one its centre: at
        // screen x 100 the work square starts at 90.
        if (!b.Rotate) {
            BackBuffer.Draw(pic, RoundInt32(sx), RoundInt32(sy), BlendMode::AlphaBlend);
        } else {
            // Turned about the picture's centre onto the work square's centre;
            // anything beyond 20 x 20 is cut off.
            if (!MayReachScreen(sx - 10, sy - 10, 20, 20)) continue;
            // Without this the previous bullet's picture would still show around the new one.
            BulletWork.ClearBuffer(0);
            BulletWork.DrawRotate(pic, RoundInt32(pic.Width() / 2.0), RoundInt32(pic.Height() / 2.0), 10, 10,
                                  b.Angle, false);
            BackBuffer.Draw(BulletWork, RoundInt32(sx - 10), RoundInt32(sy - 10), BlendMode::AlphaBlend);
        }
    }
}

}  // namespace starvane
