// The frame in a window of any size, and the frame cap's pacing: pure, so
// that they can be tested without a display.
#pragma once

#include <cstdint>

namespace sdl_backend {

// Where the frame goes in an area of the window's pixels, its aspect kept and
// centred, the rest black. Whole-number scaling (crisp, nearest) when it fills
// at least 7/8 of what the smooth fit would, smooth scaling otherwise.
struct FitRect {
    int x = 0, y = 0, w = 0, h = 0;
    int scale = 0;  // the whole-number factor, or 0 when scaled smoothly
    bool OneToOne() const { return scale == 1; }
};
FitRect FitFrame(int frameW, int frameH, int areaW, int areaH);

// A pointer position in window coordinates (winW x winH, which may differ from
// the areaW x areaH pixels drawn into on a high-DPI display) to the frame
// pixel under it; positions on the bars clamp to the frame's edge.
struct FramePoint {
    int x = 0, y = 0;
};
FramePoint MapToFrame(const FitRect &fit, int frameW, int frameH, int winW, int winH, int areaW, int areaH,
                      int mouseX, int mouseY);

// Pacing of a capped frame loop on a clock: one present per period. A frame
// that comes late starts a new schedule rather than racing to catch up.
struct Pacer {
    int64_t deadline = 0;  // clock reading the next present waits for; 0: none yet
    // Returns how long to wait before presenting at clock reading `now`.
    int64_t WaitBefore(int64_t now, int64_t period);
};

// Ticks of a display period for a refresh rate in Hz (nearest, halves to
// even); unknown or absurd rates count as 60 Hz.
int64_t DisplayPeriodTicks(int refreshHz, int64_t ticksPerSecond);

}  // namespace sdl_backend
