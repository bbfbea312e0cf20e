#include "game/core/frame_clock.h"

#include <cmath>

#include "platform/platform.h"

namespace starvane {

int64_t FrameDelta = 0;
int64_t PreviousFrameTicks = 0;

void RestartFrameClock() { PreviousFrameTicks = platform::ClockTicks(); }

double FrameSeconds() { return double(FrameDelta) / double(platform::kTicksPerSecond); }

int64_t SecondsToTicks(double seconds) {
    return static_cast<int64_t>(std::nearbyint(seconds * double(platform::kTicksPerSecond)));
}

}  // namespace starvane
