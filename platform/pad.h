// The game pad's mapping onto the input the game already reads: both backends
// feed it the raw state of the one pad that plays (the window from SDL's game
// controllers, the headless backend from its script), so a script tests
// exactly what the window does. Not part of the game's interface.
//
//   left stick   W A S D as the keyboard gives them (a dead zone; a diagonal
//                gives two keys), and the arrow keys for the menus
//   D-pad        the arrow keys
//   A            Enter;  B and Start: Escape
//   right stick  the aim: a point on a circle around the ship on screen,
//                delivered as a mouse move
//   triggers, right shoulder   fire, as the mouse buttons do
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::pad {

// In the order of SDL's game controller buttons and axes.
enum class Button {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight, Count
};
enum class Axis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
constexpr int kButtons = static_cast<int>(Button::Count);
constexpr int kAxes = static_cast<int>(Axis::Count);

// The names of the input script: SDL's own ("a", "dpup", "leftx", "righttrigger").
const char *ButtonName(Button b);
const char *AxisName(Axis a);
bool ButtonByName(const std::string &name, Button &out);
bool AxisByName(const std::string &name, Axis &out);

// A stick counts from this far out; a trigger fires past kTriggerPress.
constexpr float kDeadZone = 0.3f;
constexpr float kTriggerPress = 0.5f;
// The aim point's distance from the ship, in frame pixels.
constexpr float kAimRadius = 120.0f;

// A neutral pad, the mouse aiming, the aim centre in the middle of a w x h frame.
void Reset(int frameW, int frameH);

// Raw pad input; what it changes for the game is appended to `out` (key
// events, in a fixed order). Axis values run from -1 to 1 (triggers 0 to 1);
// others are clamped.
void SetButton(Button b, bool down, std::vector<Event> &out);
void SetAxis(Axis a, float value, std::vector<Event> &out);
bool ButtonDown(Button b);
float AxisValue(Axis a);

// The pointer moved: the mouse aims until the right stick moves again.
void MouseMoved();
bool PadAims();

// Where the ship is on screen (platform::SetAimCentre).
void SetCentre(float x, float y);

// At the end of each message step: while the pad aims, the aim point around
// the centre as a mouse move, when it is not where the last one put it.
void EndStep(std::vector<Event> &out);

// Fire held now or pressed since the previous sample, as with the mouse.
bool SampleFire();

}  // namespace platform::pad
