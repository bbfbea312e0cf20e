/*
 * Turns SDL key positions, SDL modifier bits and clock readings into plain integers. The three
 * conversions keep no state and do not call one another, so their order does not matter. Only the
 * clock conversion rounds, through a private helper.
 */
#include "platform/sdl/sdl_input.h"

#include <SDL.h>

#include "platform/platform.h"

namespace sdl_backend {

int VirtualKey(int scancode) {
    // The range tests rely on SDL numbering each of these groups without gaps, so the offset from
    // the first key is enough: SDL_SCANCODE_C is two past A and gives 'A' + 2 = 67.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return 112 + (scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) return 97 + (scancode - SDL_SCANCODE_KP_1);
    switch (scancode) {
    // SDL numbers 0 after 9, not before 1, so it falls outside the digit run above; keypad 0 does
    // the same.
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return 96;
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_RETURN: return 13;
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return 16;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return 17;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return 18;
    case SDL_SCANCODE_PAUSE: return 19;
    case SDL_SCANCODE_CAPSLOCK: return 20;
    case SDL_SCANCODE_ESCAPE: return 27;
    case SDL_SCANCODE_SPACE: return 32;
    case SDL_SCANCODE_PAGEUP: return 33;
    case SDL_SCANCODE_PAGEDOWN: return 34;
    case SDL_SCANCODE_END: return 35;
    case SDL_SCANCODE_HOME: return 36;
    case SDL_SCANCODE_LEFT: return 37;
    case SDL_SCANCODE_UP: return 38;
    case SDL_SCANCODE_RIGHT: return 39;
    case SDL_SCANCODE_DOWN: return 40;
    case SDL_SCANCODE_PRINTSCREEN: return 44;
    case SDL_SCANCODE_INSERT: return 45;
    case SDL_SCANCODE_DELETE: return 46;
    case SDL_SCANCODE_LGUI: return 91;
    case SDL_SCANCODE_RGUI: return 92;
    case SDL_SCANCODE_APPLICATION: return 93;
    case SDL_SCANCODE_KP_MULTIPLY: return 106;
    case SDL_SCANCODE_KP_PLUS: return 107;
    case SDL_SCANCODE_KP_MINUS: return 109;
    case SDL_SCANCODE_KP_PERIOD: return 110;
    case SDL_SCANCODE_KP_DIVIDE: return 111;
    case SDL_SCANCODE_NUMLOCKCLEAR: return 144;
    case SDL_SCANCODE_SCROLLLOCK: return 145;
    case SDL_SCANCODE_SEMICOLON: return 186;
    case SDL_SCANCODE_EQUALS: return 187;
    case SDL_SCANCODE_COMMA: return 188;
    case SDL_SCANCODE_MINUS: return 189;
    case SDL_SCANCODE_PERIOD: return 190;
    case SDL_SCANCODE_SLASH: return 191;
    case SDL_SCANCODE_GRAVE: return 192;
    case SDL_SCANCODE_LEFTBRACKET: return 219;
    case SDL_SCANCODE_BACKSLASH: return 220;
    case SDL_SCANCODE_RIGHTBRACKET: return 221;
    case SDL_SCANCODE_APOSTROPHE: return 222;
    case SDL_SCANCODE_NONUSBACKSLASH: return 226;
    default: return 0;
    }
}

int ModMask(unsigned sdlMod) {
    int mask = 0;
    // Each KMOD mask here covers the left and right keys, so either one sets the flag; lock and
    // GUI bits are dropped.
    if (sdlMod & KMOD_SHIFT) mask |= platform::ModShift;
    if (sdlMod & KMOD_CTRL) mask |= platform::ModCtrl;
    if (sdlMod & KMOD_ALT) mask |= platform::ModAlt;
    return mask;
}

namespace {
// n / d to the nearest integer, halves to even; n >= 0, d > 0.
int64_t RoundDiv(int64_t n, int64_t d) {
    int64_t q = n / d, r = n % d;
    // On a tie an odd q goes up: 5 / 2 stays 2, 7 / 2 becomes 4.
    if (2 * r > d || (2 * r == d && (q & 1))) ++q;
    return q;
}
}  // namespace

int64_t ClockTicksAt(int64_t secondsOfDay, int64_t nanosOfSecond, int64_t elapsedNanos) {
    constexpr int64_t kNanosPerTick = 1000000000 / platform::kTicksPerSecond;
    // Summed before rounding, so that only one rounding error enters. A negative elapsed time
    // counts as 0.
    int64_t startNanos = nanosOfSecond + (elapsedNanos > 0 ? elapsedNanos : 0);
    // At 10000 ticks a second, 1 s + 50000 ns + 100000 ns gives 10000 + RoundDiv(150000, 100000) =
    // 10002.
    return secondsOfDay * platform::kTicksPerSecond + RoundDiv(startNanos, kNanosPerTick);
}

}  // namespace sdl_backend
