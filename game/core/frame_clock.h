// Frame time: the clock reading the frame loop keeps and the length of the
// last frame, in clock ticks of 0.1 ms.
#pragma once

#include <cstdint>

namespace starvane {

extern int64_t FrameDelta;          // ticks the world moves on this frame
extern int64_t PreviousFrameTicks;  // clock reading at the last frame's timing step

// The longest step the world takes in one frame: 0.1 s. A longer frame (a
// stall, a laptop resumed from suspend, a window dragged) is simulated as
// 0.1 s: bodies then never jump through a wall, and no per-frame factor such
// as the ship's damping 1 - dt turns negative. Play at 10 frames a second or
// more is untouched.
constexpr int64_t kMaxFrameTicks = 1000;
// The step a frame of `elapsed` clock ticks simulates: within [0, kMaxFrameTicks].
int64_t FrameStep(int64_t elapsed);

// Starts frame timing anew, so that the time spent until now (start-up, a
// level load) does not enter the next FrameDelta.
void RestartFrameClock();

// FrameDelta in seconds, and seconds as clock ticks (nearest, halves to even).
double FrameSeconds();
int64_t SecondsToTicks(double seconds);

}  // namespace starvane
