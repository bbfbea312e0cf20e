// Asteroid: an inert spinning rock with a charged body. It explodes when
// the player's ship touches it or when it strikes a wall, and it can be shot
// apart; blasts neither push nor hurt it.
#pragma once

#include <cstdint>
#include <string>

#include "game/sim/actor.h"
#include "game/render/lights.h"

namespace starvane {

// Shapes are named "1" to "7".
constexpr int kAsteroidShapes = 7;
// Radius of a shape name "1" to "7"; 0 for anything else.
float AsteroidRadius(const std::string &shape);

class Asteroid : public Actor {
public:
    static constexpr const char *kClassName = "asteroid";
    static constexpr bool kBlastProof = true;

    ActorClass ClassId() const override { return ActorClass::Asteroid; }
    void Use(int16_t) override {}
    // Data: the shape "1" to "7", or empty for a random one.
    void Spawn(int16_t self, float pX, float pY, const std::string &Data) override;
    void Damage(float Power, int16_t OtherU, float pX, float pY, HitKind kind) override;
    void Redraw() override;
    void Control(bool &remove) override;

    int16_t BodyIndex() const { return body_; }
    int16_t Size() const { return size_; }
    const std::string &Shape() const { return shape_; }

    float Angle = 0;
    float Spin = 0;        // rad/s
    int64_t NextThink = 0;  // clock ticks
    float Health = 0;
    bool Dead = false;

private:
    // The body is still this asteroid's: not exploded, not taken by another.
    bool BodyAlive() const;

    int16_t self_ = -1;
    int16_t body_ = -1;  // -1: no body (full table or unknown shape); removed at the first Control
    int16_t colourImage_ = 0, normalImage_ = 0;
    int16_t size_ = 0;
    float lastX_ = 0, lastY_ = 0;  // where the body was last seen, for the final puff
    std::string shape_;
    LitWork *work_ = nullptr;  // shared with every actor of the same sizes
};

}  // namespace starvane
