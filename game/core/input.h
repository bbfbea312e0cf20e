// Input state: written by the window's handlers and the frame loop, read by
// the menus and the ship.
#pragma once

#include <cstdint>

namespace starvane {

// Windows virtual-key numbers, as the platform layer reports keys.
namespace key {
constexpr int Enter = 13, Escape = 27, Up = 38, Down = 40;
constexpr int A = 65, D = 68, K = 75, L = 76, O = 79, P = 80, S = 83, W = 87;
}  // namespace key

constexpr int kKeyCount = 256;
extern bool Keys[kKeyCount];  // true while the key is down
extern float MouseX, MouseY;
extern bool MouseLeft, MouseRight;  // sampled at the start of the frame

// Releases every key and button and puts the mouse at (0, 0).
void ResetInput();

}  // namespace starvane
