// Frame time: the clock reading the frame loop keeps and the length of the
// last frame, in clock ticks of 0.1 ms.
#pragma once

#include <cstdint>

namespace starvane {

extern int64_t FrameDelta;          // ticks between the last two frames
extern int64_t PreviousFrameTicks;  // clock reading at the last frame's timing step

// Starts frame timing anew, so that the time spent until now (start-up, a
// level load) does not enter the next FrameDelta.
void RestartFrameClock();

// FrameDelta in seconds, and seconds as clock ticks (nearest, halves to even).
double FrameSeconds();
int64_t SecondsToTicks(double seconds);

}  // namespace starvane
