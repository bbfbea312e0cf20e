// The SDL_mixer backend's pure parts, for the tests.
#pragma once

#include <cstdint>

namespace sdl_backend {

// Pan -1..1 to the mixer's left and right gains: equal power, the far side
// kept audible.
void PanBytes(float pan, uint8_t &left, uint8_t &right);
// Level 0..1 to the mixer's 0..128.
int MixVolume(float level);

}  // namespace sdl_backend
