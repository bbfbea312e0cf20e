// The pure parts of the SDL backend, kept apart so that they can be tested
// without a display.
#pragma once

#include <cstdint>

namespace sdl_backend {

// Windows virtual-key code of an SDL scancode (the key's position, so that the
// letters stay where they are on a Russian layout too); 0 for keys we do not know.
int VirtualKey(int scancode);

// ModShift | ModCtrl | ModAlt of an SDL modifier state (SDL_Keymod).
int ModMask(unsigned sdlMod);

// A button is "pressed" at a sample when it is down now or went down since the
// previous sample, so a click shorter than a frame is still seen once.
struct ButtonLatch {
    bool pressedSince = false;
    void Press() { pressedSince = true; }
    bool Sample(bool downNow) {
        bool pressed = downNow || pressedSince;
        pressedSince = false;
        return pressed;
    }
};

// Game clock in 0.1 ms ticks from the local time of day at start-up (whole
// seconds since local midnight plus the fraction of the current second, in ns)
// and the monotonic time elapsed since then (ns). Rounds to the nearest tick,
// halves to even; keeps counting past midnight.
int64_t ClockTicksAt(int64_t secondsOfDay, int64_t nanosOfSecond, int64_t elapsedNanos);

}  // namespace sdl_backend
