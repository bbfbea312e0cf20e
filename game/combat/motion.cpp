#include "game/combat/motion.h"


#include <cmath>

#include "game/core/frame_clock.h"
#include "game/effects/particles.h"
#include "game/render/sound.h"
#include "game/sim/actor_list.h"
#include "game/sim/level_state.h"

namespace starvane {

namespace {

// The owner's actor, or null for ownerless bodies and owners already gone.
Actor *OwnerOf(const Body &b) { return ActorAt(b.Owner); }

}  // namespace

int CircleRectSide(float x, float y, float radius, const Block &k) {
    const double hw = k.w / 2.0, hh = k.h / 2.0;
    const double dx = std::fabs(double(x) - k.x1 - hw);
    const double dy = std::fabs(double(y) - k.y1 - hh);
    // Touching exactly counts as contact.
    if (hw + radius < dx || hh + radius < dy) return 0;
    if (dx < hw) return 1;
    if (dy < hh) return 2;
    const double ex = dx - hw, ey = dy - hh;
    if (double(radius) * radius > ex * ex + ey * ey) return 3;
    return 0;
}

int CollideCircleRect(int16_t i, int16_t j) {
    const Body &b = World.Bodies[i];
    return CircleRectSide(b.X, b.Y, b.Radius, World.Blocks[j]);
}

void ResolveCollision(int16_t i, int16_t j, int side) {
    Body &b = World.Bodies[i];
    const Block &k = World.Blocks[j];
    const float bounce = k.Bounce2;
    // The 2-pixel gap on faces and the 4-pixel push on corners keep the body
    // clear of the block at the next test.
    if (side == 1) {
        b.VY = -b.VY * bounce;
        float contactY;
        if (k.y1 > b.Y) {
            b.Y = float(k.y1) - b.Radius - 2;
            contactY = k.y1;
        } else {
            b.Y = float(k.y2) + b.Radius + 2;
            contactY = k.y2;
        }
        if (Actor *o = OwnerOf(b)) o->Hit(b.PrevVX, b.PrevVY, b.VX, b.VY, j, b.X, contactY);
    } else if (side == 2) {
        b.VX = -b.VX * bounce;
        float contactX;
        if (k.x1 > b.X) {
            b.X = float(k.x1) - b.Radius - 2;
            contactX = k.x1;
        } else {
            b.X = float(k.x2) + b.Radius + 2;
            contactX = k.x2;
        }
        if (Actor *o = OwnerOf(b)) o->Hit(b.PrevVX, b.PrevVY, b.VX, b.VY, j, contactX, b.Y);
    } else if (side == 3) {
        b.VX = std::fabs(b.VX);
        b.VY = std::fabs(b.VY);
        const float px = b.X < k.x1 ? k.x1 : k.x2;
        const float py = k.y1 > b.Y ? k.y1 : k.y2;
        if (Actor *o = OwnerOf(b)) o->Hit(b.PrevVX, b.PrevVY, b.VX, b.VY, j, px, py);
        const double ox = double(b.X) - px, oy = double(b.Y) - py;
        const double dist = std::sqrt(ox * ox + oy * oy);
        double nx, ny;
        if (dist > 0) {
            nx = ox / dist;
            ny = oy / dist;
        } else {
            // Centre exactly on the corner: push out diagonally, away from the block.
            const double s = std::sqrt(0.5);
            nx = px > k.x1 + k.w / 2.0 ? s : -s;
            ny = py > k.y1 + k.h / 2.0 ? s : -s;
        }
        b.VX = float(nx * b.VX);
        b.VY = float(ny * b.VY);
        const double push = b.Radius - dist + 4;
        b.X = float(b.X + nx * push);
        b.Y = float(b.Y + ny * push);
    }
}

void MoveBody(int16_t i) {
    if (!ValidBodyIndex(i)) return;
    Body &b = World.Bodies[i];
    if (b.Kind == BodyKind::Free) return;
    b.PrevVX = b.VX;
    b.PrevVY = b.VY;
    const double dt = FrameSeconds();
    b.X = float(b.X + dt * b.VX);
    b.Y = float(b.Y + dt * b.VY);
    for (int j = 0; j <= World.LastBlock && j < kMaxBlocks; ++j) {
        if (!World.Blocks[j].Active) continue;
        const int side = CollideCircleRect(i, static_cast<int16_t>(j));
        if (side == 0) continue;
        if (World.Blocks[j].Crush) b.CrushCount = static_cast<int16_t>(b.CrushCount + 1);
        ResolveCollision(i, static_cast<int16_t>(j), side);
        if (b.Explosive) Explode(i);
    }
    // One crushing block is a wall; two at once squeeze the body to death.
    if (b.CrushCount > 1)
        if (Actor *o = OwnerOf(b)) o->Damage(99999, 0, 0, 0, HitKind::Crushed);
    if (b.Team != Team::Player && b.Explosive && ValidBodyIndex(World.PlayerBody)) {
        const Body &p = World.Bodies[World.PlayerBody];
        const double ox = double(b.X) - p.X, oy = double(b.Y) - p.Y;
        if (std::sqrt(ox * ox + oy * oy) < double(p.Radius) + b.FuseDistance) Explode(i);
    }
    b.CrushCount = 0;
}

void Explode(int16_t i) {
    if (!ValidBodyIndex(i)) return;
    Body &e = World.Bodies[i];
    SpawnExplosion(e.X, e.Y);
    PlaySoundAt(e.BlastRadius >= 180 ? Sound::BigBlast : Sound::Blast, e.X, e.Y);
    for (int k = 0; k < kMaxBodies; ++k) {
        Body &t = World.Bodies[k];
        if (t.Kind != BodyKind::InUse || t.BlastProof) continue;
        const double ox = double(t.X) - e.X, oy = double(t.Y) - e.Y;
        double d = std::sqrt(ox * ox + oy * oy);
        // The centre itself: no direction to push, but the damage still lands.
        if (d == 0) d = 0.1;
        const double nx = ox / d, ny = oy / d;
        if (!(d < e.BlastRadius)) continue;
        // The enemy side feels blasts twice as strongly.
        const double g = t.Team == Team::Player ? d : d / 2;
        t.VX = float(t.VX + nx * e.BlastImpulse / g);
        t.VY = float(t.VY + ny * e.BlastImpulse / g);
        // The point reported is on k's surface, facing the blast.
        if (Actor *o = OwnerOf(t))
            o->Damage(float(e.BlastDamage / g), i, float(t.X - nx * t.Radius),
                      float(t.Y - ny * t.Radius), HitKind::Blast);
    }
    e.Explosive = false;
    e.Kind = BodyKind::Free;
}

}  // namespace starvane
