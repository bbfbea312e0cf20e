// The actor interface. Every actor class implements Actor; actors never call
// each other and meet only through bodies, bullets, bombs and the ship's
// slot and body in the level state.
#pragma once

#include <cstdint>
#include <string>

namespace starvane {

constexpr int kMaxActors = 301;

// What an actor is, as the headless report shows it. Drones and hunters
// share their number.
enum class ActorClass : int16_t {
    None = 0,
    Player = 1,
    Drone = 2,
    Hunter = 2,
    Turret = 3,
    Mine = 4,
    Spy = 6,
    Boss = 8,
    Asteroid = 9,
    Gate = 10,
    Trigger = 11,
};

// How an actor was damaged.
enum class HitKind : uint8_t { Bullet = 2, Blast = 4, Crushed = 5 };

class Actor {
public:
    virtual ~Actor() = default;

    virtual ActorClass ClassId() const { return ActorClass::None; }
    virtual void Use(int16_t Activator) { (void)Activator; }
    virtual void Spawn(int16_t self, float pX, float pY, const std::string &Data) {
        (void)self, (void)pX, (void)pY, (void)Data;
    }
    // The body struck block OtherU at (pX, pY); its velocity is already bounced.
    virtual void Hit(float OldVelX, float OldVelY, float NewVelX, float NewVelY, int16_t OtherU,
                     float pX, float pY) {
        (void)OldVelX, (void)OldVelY, (void)NewVelX, (void)NewVelY, (void)OtherU, (void)pX, (void)pY;
    }
    virtual void Damage(float Power, int16_t OtherU, float pX, float pY, HitKind kind) {
        (void)Power, (void)OtherU, (void)pX, (void)pY, (void)kind;
    }
    virtual void Redraw() {}
    // Sets remove once, in the frame the actor is finished (its body already freed).
    virtual void Control(bool &remove) { remove = false; }
};

}  // namespace starvane
