// The actor interface and the actor list. Every actor class implements
// clsEntity; actors never call each other and meet only through bodies,
// bullets, bombs and PlayerBody / PlayerSlot.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class clsEntity {
public:
    virtual ~clsEntity() = default;

    virtual int16_t classname() const { return 0; }
    virtual void classname(int16_t) {}  // accepted and dropped
    virtual void Use(int16_t Activator) { (void)Activator; }
    virtual void Spawn(int16_t self, float pX, float pY, const std::string &Data) {
        (void)self, (void)pX, (void)pY, (void)Data;
    }
    // The body struck block OtherU at (pX, pY); its velocity is already bounced.
    virtual void Hit(float OldVelX, float OldVelY, float NewVelX, float NewVelY, int16_t OtherU,
                     float pX, float pY) {
        (void)OldVelX, (void)OldVelY, (void)NewVelX, (void)NewVelY, (void)OtherU, (void)pX, (void)pY;
    }
    // HitType: 2 bullet, 4 blast, 5 crushed.
    virtual void Damage(float Power, int16_t OtherU, float pX, float pY, uint8_t HitType) {
        (void)Power, (void)OtherU, (void)pX, (void)pY, (void)HitType;
    }
    virtual void Redraw() {}
    // Sets remove once, in the frame the actor is finished (its body already freed).
    virtual void Control(bool &remove) { remove = false; }
};

constexpr int kMaxActors = 301;

extern std::array<std::unique_ptr<clsEntity>, kMaxActors> Actors;
extern int16_t PlayerSlot;
extern int16_t PlayerBody;

// Lowest empty slot, or -1 when all are taken (the spawn is then refused).
int16_t FindFreeActorSlot();
// Puts a new actor into the lowest free slot and spawns it; returns the slot,
// or -1 (and the actor is dropped) when the list is full.
int16_t SpawnActor(std::unique_ptr<clsEntity> actor, float x, float y, const std::string &data);
// Empties every slot without calling the actors (level load).
void ResetActors();

// One world step over the list: Redraw then Control per slot, in slot order.
void UpdateActors();
// Frozen world: Redraw only.
void RedrawActors();
