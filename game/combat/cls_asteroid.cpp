#include "game/combat/cls_asteroid.h"

#include <cmath>

#include "game/actors/mdl_angle.h"
#include "game/combat/mdl_physic.h"
#include "game/effects/mdl_particle.h"
#include "game/gfx/mdl_lights.h"
#include "game/shell/frm_main.h"
#include "game/shell/mdl_game.h"
#include "game/shell/numbers.h"
#include "game/ui/mdl_items.h"
#include "game/world/mdl_level.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kPaint = 1, kAlphaB = 3;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
constexpr int64_t kThinkInterval = platform::kTicksPerSecond / 10;
constexpr int16_t kReward = 10;

// Rewards saturate at the 16-bit limit instead of wrapping.
void AddCredits(int16_t n) {
    const int32_t sum = int32_t(LevelCredits) + n;
    LevelCredits = static_cast<int16_t>(sum > INT16_MAX ? INT16_MAX : sum < INT16_MIN ? INT16_MIN : sum);
}

bool ValidBody(int i) { return i >= 0 && i < kMaxBodies; }

}  // namespace

float AsteroidRadius(const std::string &shape) {
    if (shape == "1") return 70;
    if (shape == "2" || shape == "3" || shape == "6" || shape == "7") return 36;
    if (shape == "4") return 50;
    if (shape == "5") return 18;
    return 0;
}

bool clsAsteroid::BodyAlive() const {
    if (!ValidBody(body_)) return false;
    const Body &b = Bodies[body_];
    return b.Kind != 0 && b.Owner == self_;
}

void clsAsteroid::Spawn(int16_t self, float pX, float pY, const std::string &Data) {
    self_ = self;
    // The random numbers are drawn in this order: spin, angle, shape, think.
    const float s = platform::Random() - 0.5f;
    Angle = platform::Random() * kTwoPi;
    shape_ = Data;
    if (shape_.empty()) {
        // Shapes 1 and 7 come out about half as often as the others.
        shape_ = std::to_string(RoundInt32(double(platform::Random()) * 6) + 1);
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

    body_ = CreateBody(self, 1, pX, pY, r, 1);
    if (ValidBody(body_)) {
        Body &b = Bodies[body_];
        lastX_ = pX;
        lastY_ = pY;
        b.ClassName = "asteroid";
        b.Explosive = true;
        b.FuseDistance = r;
        b.BlastDamage = static_cast<int16_t>(RoundInt32(50 * double(r)));
        b.BlastImpulse = 500 * r;
        b.BlastRadius = 3 * r;
        b.BlastProof = true;
    }

    colourImage_ = LoadImage("Ships\\Ast\\Astr" + shape_ + ".png");
    normalImage_ = LoadImage("Ships\\Ast\\Astr" + shape_ + "Norm.png");
    WorkA.Init(size_, size_, kAlphaB);
    WorkB.Init(size_, size_, kAlphaB);
    const Vexel_Sprite &colour = ImageAt(colourImage_);
    WorkC.Init(colour.Width(), colour.Height(), kPaint);
}

void clsAsteroid::Control(bool &remove) {
    remove = false;
    if (!ValidBody(body_)) {
        remove = true;
        return;
    }
    if (BodyAlive()) {
        lastX_ = Bodies[body_].X;
        lastY_ = Bodies[body_].Y;
    }
    if (Dead || !BodyAlive()) {
        // Shot apart or already exploded: a puff, no blast and no reward.
        if (BodyAlive()) Bodies[body_].Kind = 0;
        SpawnExplosion(lastX_, lastY_);
        remove = true;
        return;
    }
    const int64_t now = platform::ClockTicks();
    if (now > NextThink) {
        // Ten steps a second carry the wall and fuse tests; the rock never moves by itself.
        MoveBody(body_);
        // Nobody can take the entry during this step, so its position is ours.
        lastX_ = Bodies[body_].X;
        lastY_ = Bodies[body_].Y;
        NextThink = now + kThinkInterval;
        if (Health <= 0) {
            AddCredits(kReward);
            Dead = true;
            SpawnExplosion(lastX_, lastY_);
            // A wall or the ship may have set the blast off already in this step.
            if (BodyAlive()) {
                if (Bodies[body_].Explosive) Explode(body_);
                Bodies[body_].Kind = 0;
            }
            remove = true;
        }
    }
    Angle = static_cast<float>(Angle + double(FrameDelta) / platform::kTicksPerSecond * Spin);
}

void clsAsteroid::Damage(float Power, int16_t OtherU, float pX, float pY, uint8_t) {
    if (Dead || !ValidBody(body_)) return;
    const Body &b = Bodies[body_];
    const Body &from = Bodies[ValidBody(OtherU) ? OtherU : 0];
    const float a = AngleOf(RoundInt32(double(b.X) - from.X), RoundInt32(double(b.Y) - from.Y));
    SpawnSparks(pX, pY, 100, -a - kHalfPi, kHalfPi);
    Health -= Power;
    if (Health < 0) Dead = true;
    if (!BodyAlive() || !b.Explosive) Dead = true;
}

void clsAsteroid::Redraw() {
    if (Dead || !BodyAlive()) return;
    const Body &b = Bodies[body_];
    const Vexel_Sprite &colour = ImageAt(colourImage_);
    const float half = size_ / 2.0f;
    WorkA.Draw(ImageAt(normalImage_), 0, 0, kPaint);
    if (!DrawLitSprite(WorkA, WorkB, WorkC, colour, b.X, b.Y, half, half, Angle)) return;
    WorkA.ClearBuffer(0);
    WorkB.ClearBuffer(0);
    WorkA.DrawRotate(colour, RoundInt32(colour.Width() / 2.0), RoundInt32(colour.Height() / 2.0),
                     RoundInt32(half), RoundInt32(half), Angle, true);
    BackBuffer.Draw(WorkA, RoundInt32(double(CameraX) + b.X - half), RoundInt32(double(CameraY) + b.Y - half), 0);
    WorkA.ClearBuffer(0);
}
