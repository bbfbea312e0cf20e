// Input for soak runs: a headless input script of a player pressing about at
// random, made from a seed. It is not random bytes: keys are held and let go
// after plausible times, menu keys are tapped beyond the menus' key repeat,
// and the script alternates long stretches of flying with trips through the
// pause menu, the shop and the other menus, so that a run passes through many
// of the game's states. The script does not see the game: a tap meant for one
// menu may land on another, which is part of the point.
#pragma once

#include <cstdint>
#include <string>

namespace soak {

// Frames 1 to `frames` of a run whose clock moves by frameSeconds a frame,
// starting on the main menu. Every key and button pressed is let go again
// before the last frame.
std::string MakeScript(uint64_t seed, int frames, double frameSeconds);

}  // namespace soak
