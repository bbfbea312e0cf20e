/*
 * Keeps the frame's length in clock ticks and converts between ticks and seconds.
 */
#include "game/core/frame_clock.h"

#include <algorithm>
#include <cmath>

#include "platform/platform.h"

namespace starvane {

int64_t FrameDelta = 0;
int64_t PreviousFrameTicks = 0;

static_assert(kMaxFrameTicks == platform::kTicksPerSecond / 10);

// An elapsed time below 0 gives 0, so a clock that steps back cannot run the world in reverse.
int64_t FrameStep(int64_t elapsed) { return std::clamp<int64_t>(elapsed, 0, kMaxFrameTicks); }

void RestartFrameClock() { PreviousFrameTicks = platform::ClockTicks(); }

double FrameSeconds() { return double(FrameDelta) / double(platform::kTicksPerSecond); }

int64_t SecondsToTicks(double seconds) {
    return static_cast<int64_t>(std::nearbyint(seconds * double(platform::kTicksPerSecond)));
}

}  // namespace starvane
