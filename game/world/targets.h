// The target registry that connects triggers to what they move. An actor
// registers under a name; firing the name calls Use on every actor
// registered under it, in registration order. The table is the level state's.
#pragma once

#include <cstdint>
#include <string>

namespace starvane {

// Appends (name, slot); a full registry drops the entry and returns false.
bool RegisterTarget(const std::string &name, int16_t slot);
// Use(i) on the actor of every entry i whose name equals name exactly.
void FireTarget(const std::string &name);

}  // namespace starvane
