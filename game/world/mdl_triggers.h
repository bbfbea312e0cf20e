// mdlTriggers: the target registry that connects triggers to what they move.
// An actor registers under a name; firing the name calls Use on every actor
// registered under it, in registration order.
#pragma once

#include <cstdint>
#include <string>

constexpr int kMaxTargets = 501;

extern std::string TargetNames[kMaxTargets];
extern int16_t TargetSlots[kMaxTargets];
extern int16_t TargetCount;  // index of the last used entry, -1 = empty

// Appends (name, slot); a full registry drops the entry and returns false.
bool RegisterTarget(const std::string &name, int16_t slot);
// Use(i) on the actor of every entry i whose name equals name exactly.
void FireTarget(const std::string &name);
// Empties the registry (level load).
void ResetTargets();
