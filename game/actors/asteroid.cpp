#include "game/actors/asteroid.h"

#include <cmath>

#include "game/combat/motion.h"
#include "game/core/angles.h"
#include "game/core/frame_clock.h"
#include "game/core/numbers.h"
#include "game/effects/particles.h"
#include "game/progression/ship.h"
#include "game/render/images.h"
#include "game/render/lights.h"
#include "game/render/sound.h"
#include "platform/platform.h"

namespace starvane {

namespace {

constexpr int64_t kThinkInterval = platform::kTicksPerSecond / 10;
constexpr int16_t kReward = 10;

}  // namespace

float AsteroidRadius(const std::string &shape) {
    if (shape == "1") return 70;
    if (shape == "2" || shape == "3" || shape == "6" || shape == "7") return 36;
    if (shape == "4") return 50;
    if (shape == "5") return 18;
    return 0;
}

bool Asteroid::BodyAlive() const {
    if (!ValidBodyIndex(body_)) return false;
    const Body &b = World.Bodies[body_];
    return b.Kind != BodyKind::Free && b.Owner == self_;
}

void Asteroid::Spawn(int16_t self, float pX, float pY, const std::string &Data) {
    self_ = self;
    // The random numbers are drawn in this order: spin, angle, shape, think.
    const float s = platform::Random() - 0.5f;
    Angle = platform::Random() * kTwoPiF;
    shape_ = Data;
    if (shape_.empty()) {
        // Shapes 1 and 7 come out about half as often as the others.
        shape_ = std::to_string(RoundInt32(double(platform::Random()) * (kAsteroidShapes - 1)) + 1);
    }
    // A reading within the first second after midnight: the first step runs at once.
    NextThink = static_cast<int64_t>(std::nearbyint(double(platform::Random()) * platform::kTicksPerSecond));

    const float r = AsteroidRadius(shape_);
    Health = 3 * r;
    Dead = false;
    // An unknown shape has no size to spin or collide with: no body, gone at
    // the first Control.
    if (r <= 0) return;
    Spin = s * 100 / r;
    size_ = static_cast<int16_t>(RoundInt32(2 * double(r) + 20));

    body_ = CreateBody(self, pX, pY, r, Team::Enemy);
    if (ValidBodyIndex(body_)) {
        Body &b = World.Bodies[body_];
        lastX_ = pX;
        lastY_ = pY;
        b.ClassName = kClassName;
        b.Explosive = true;
        b.FuseDistance = r;
        b.BlastDamage = static_cast<int16_t>(RoundInt32(50 * double(r)));
        b.BlastImpulse = 500 * r;
        b.BlastRadius = 3 * r;
        b.BlastProof = kBlastProof;
    }

    colourImage_ = LoadImage("Ships\\Ast\\Astr" + shape_ + ".png");
    normalImage_ = LoadImage("Ships\\Ast\\Astr" + shape_ + "Norm.png");
    const Sprite &colour = ImageAt(colourImage_);
    work_ = &SharedLitWork(size_, colour.Width(), colour.Height(), BlendMode::Paint);
}

void Asteroid::Control(bool &remove) {
    remove = false;
    if (!ValidBodyIndex(body_)) {
        remove = true;
        return;
    }
    if (BodyAlive()) {
        lastX_ = World.Bodies[body_].X;
        lastY_ = World.Bodies[body_].Y;
    }
    if (Dead || !BodyAlive()) {
        // Shot apart or already exploded: a puff, no blast and no reward.
        if (BodyAlive()) World.Bodies[body_].Kind = BodyKind::Free;
        SpawnExplosion(lastX_, lastY_);
        PlaySoundAt(Sound::AsteroidBreak, lastX_, lastY_);
        remove = true;
        return;
    }
    const int64_t now = platform::ClockTicks();
    if (now > NextThink) {
        // Ten steps a second carry the wall and fuse tests; the rock never moves by itself.
        MoveBody(body_);
        // Nobody can take the entry during this step, so its position is ours.
        lastX_ = World.Bodies[body_].X;
        lastY_ = World.Bodies[body_].Y;
        NextThink = now + kThinkInterval;
        if (Health <= 0) {
            AddLevelCredits(kReward);
            Dead = true;
            SpawnExplosion(lastX_, lastY_);
            PlaySoundAt(Sound::AsteroidBreak, lastX_, lastY_);
            // A wall or the ship may have set the blast off already in this step.
            if (BodyAlive()) {
                if (World.Bodies[body_].Explosive) Explode(body_);
                World.Bodies[body_].Kind = BodyKind::Free;
            }
            remove = true;
        }
    }
    Angle = static_cast<float>(Angle + double(FrameDelta) / platform::kTicksPerSecond * Spin);
}

void Asteroid::Damage(float Power, int16_t OtherU, float pX, float pY, HitKind kind) {
    if (Dead || !ValidBodyIndex(body_)) return;
    const Body &b = World.Bodies[body_];
    const Body &from = World.Bodies[ValidBodyIndex(OtherU) ? OtherU : 0];
    const float a = AngleOf(RoundInt32(double(b.X) - from.X), RoundInt32(double(b.Y) - from.Y));
    SpawnSparks(pX, pY, 100, -a - kHalfPiF, kHalfPiF);
    if (kind == HitKind::Bullet) PlaySoundAt(Sound::HitRock, pX, pY);
    Health -= Power;
    if (Health < 0) Dead = true;
    if (!BodyAlive() || !b.Explosive) Dead = true;
}

void Asteroid::Redraw() {
    if (Dead || !BodyAlive()) return;
    const Body &b = World.Bodies[body_];
    // The size is even, so the half is whole.
    DrawLitRotated(World.Lights, *work_, ImageAt(colourImage_), ImageAt(normalImage_), b.X, b.Y, size_ / 2, Angle,
                   true);
}

}  // namespace starvane
