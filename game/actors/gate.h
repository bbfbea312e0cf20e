// Gate: a horizontal sliding barrier. Its solid presence is its own block
// (crushing, so a body squeezed between two gates is destroyed); it has no
// body. Each Use reverses it: a closed gate opens to a 60-pixel stub, an open
// one closes to its full length.
#pragma once

#include <cstdint>
#include <string>

#include "game/sim/actor.h"
#include "game/sim/level_state.h"

namespace starvane {

class Gate : public Actor {
public:
    Gate();

    ActorClass ClassId() const override { return ActorClass::Gate; }
    void Use(int16_t Activator) override;
    // Data: "length side name"; side "L" fixes the left end, anything else the right.
    void Spawn(int16_t self, float pX, float pY, const std::string &Data) override;
    void Redraw() override;
    void Control(bool &remove) override;

    int16_t GateBlock = -1;  // -1 when the block table had no room: the gate is then inert
    int16_t MaxLength = 0;
    float Length = 0;
    float Speed = 0;  // px/s
    bool Moving = false;
    bool Extending = true;  // true = growing (closing)
    bool LeftAnchored = false;

private:
    float GateEndX() const;  // the moving end, where the gate is heard
    int16_t barImage_ = 0, leftCapImage_ = 0, rightCapImage_ = 0;
};

constexpr float kGateStub = 60;  // what is left of an open gate, px

// The block of a gate record at (pX, pY), closed, as Spawn lays it.
Block ClosedGateBlock(float pX, float pY, int16_t maxLength, bool leftAnchored);
// Moves the block's free end so that it is length long.
void SetGateLength(Block &b, bool leftAnchored, float length);

// The slide of one frame of dtTicks; pulled out so the timing can be checked.
// Returns false once the gate has come to rest.
bool SlideGate(float &length, float &speed, bool extending, int16_t maxLength, int64_t dtTicks);

}  // namespace starvane
