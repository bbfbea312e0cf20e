// Trigger: an invisible zone that counts the bodies of one class inside it
// ten times a second and fires its target name once the count satisfies its
// condition. After firing it waits until something calls its Use.
#pragma once

#include <cstdint>
#include <string>

#include "game/sim/actor.h"

namespace starvane {

class Trigger : public Actor {
public:
    ActorClass ClassId() const override { return ActorClass::Trigger; }
    // Re-arms.
    void Use(int16_t Activator) override;
    // Data: "width height target condition", the condition as class<n, class=n or class>n.
    void Spawn(int16_t self, float pX, float pY, const std::string &Data) override;
    void Redraw() override {}
    void Control(bool &remove) override;

    float Zone[4] = {};  // x1, y1, x2, y2
    std::string TargetName;
    int64_t NextCheck = 0;  // clock ticks
    std::string WatchClass;
    bool Fired = false;
    int16_t Comparison = 0;  // 1 <, 2 =, 3 >; 0 never fires
    int16_t Threshold = 0;
};

// A condition word read as the trigger reads it.
struct TriggerCondition {
    std::string watchClass;
    int16_t comparison = 0;  // 1 <, 2 =, 3 >; 0 never fires
    int16_t threshold = 0;
};
TriggerCondition ParseTriggerCondition(const std::string &condition);

// Bodies in use whose centre lies strictly inside the rectangle and whose
// ClassName equals watchClass exactly.
int32_t CountBodiesInZone(const float zone[4], const std::string &watchClass);

}  // namespace starvane
