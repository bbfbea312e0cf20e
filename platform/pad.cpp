#include "platform/pad.h"

#include <cmath>

namespace platform::pad {
namespace {

const char *const kButtonNames[kButtons] = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder",
    "dpup", "dpdown", "dpleft", "dpright"};
const char *const kAxisNames[kAxes] = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};

// The keys the pad can hold, in the order their changes are reported.
constexpr int kKeys[] = {'W', 'A', 'S', 'D', 38 /* Up */, 37 /* Left */, 40 /* Down */, 39 /* Right */,
                         13 /* Enter */, 27 /* Escape */};
constexpr int kKeyCount = sizeof kKeys / sizeof kKeys[0];

// tan(22.5 degrees): nearer a diagonal than this, a stick gives both keys.
constexpr float kDiagonal = 0.41421356f;

struct State {
    bool buttons[kButtons] = {};
    float axes[kAxes] = {};
    bool held[kKeyCount] = {};
    bool fireHeld = false, firePressed = false;
    bool padAims = false;
    bool hasAim = false;
    float aimX = 0, aimY = 0;  // the last direction the right stick gave, unit length
    float centreX = 0, centreY = 0;
    bool emitted = false;  // a pad aim point has been sent and not overridden
    float emittedX = 0, emittedY = 0;
};

State g;

bool Down(Button b) { return g.buttons[static_cast<int>(b)]; }
float Value(Axis a) { return g.axes[static_cast<int>(a)]; }

// -1, 0 or +1 along each axis of the left stick.
void StickKeys(int &horizontal, int &vertical) {
    const float x = Value(Axis::LeftX), y = Value(Axis::LeftY);
    horizontal = vertical = 0;
    if (x * x + y * y < kDeadZone * kDeadZone) return;
    if (std::fabs(x) >= kDiagonal * std::fabs(y)) horizontal = x < 0 ? -1 : 1;
    if (std::fabs(y) >= kDiagonal * std::fabs(x)) vertical = y < 0 ? -1 : 1;
}

// The right stick's direction, when it is out of the dead zone.
bool RightStick(float &dx, float &dy) {
    const float x = Value(Axis::RightX), y = Value(Axis::RightY);
    const float length = std::sqrt(x * x + y * y);
    if (length < kDeadZone) return false;
    dx = x / length;
    dy = y / length;
    return true;
}

bool Wanted(int key) {
    int h = 0, v = 0;
    StickKeys(h, v);
    switch (key) {
    case 'W': return v < 0;
    case 'S': return v > 0;
    case 'A': return h < 0;
    case 'D': return h > 0;
    case 38: return v < 0 || Down(Button::DpadUp);
    case 40: return v > 0 || Down(Button::DpadDown);
    case 37: return h < 0 || Down(Button::DpadLeft);
    case 39: return h > 0 || Down(Button::DpadRight);
    case 13: return Down(Button::A);
    case 27: return Down(Button::B) || Down(Button::Start);
    default: return false;
    }
}

void Update(std::vector<Event> &out) {
    for (int i = 0; i < kKeyCount; ++i) {
        const bool want = Wanted(kKeys[i]);
        if (want == g.held[i]) continue;
        g.held[i] = want;
        Event e;
        e.type = want ? EventType::KeyDown : EventType::KeyUp;
        e.key = kKeys[i];
        out.push_back(e);
    }
    const bool fire = Value(Axis::LeftTrigger) > kTriggerPress || Value(Axis::RightTrigger) > kTriggerPress ||
                      Down(Button::RightShoulder);
    if (fire && !g.fireHeld) g.firePressed = true;
    g.fireHeld = fire;
    float dx = 0, dy = 0;
    if (RightStick(dx, dy)) {
        g.padAims = true;
        if (!g.hasAim) {  // a flick out and back within one step still aims
            g.hasAim = true;
            g.aimX = dx;
            g.aimY = dy;
        }
    }
}

}  // namespace

const char *ButtonName(Button b) {
    const int i = static_cast<int>(b);
    return i >= 0 && i < kButtons ? kButtonNames[i] : "";
}

const char *AxisName(Axis a) {
    const int i = static_cast<int>(a);
    return i >= 0 && i < kAxes ? kAxisNames[i] : "";
}

bool ButtonByName(const std::string &name, Button &out) {
    for (int i = 0; i < kButtons; ++i)
        if (name == kButtonNames[i]) {
            out = static_cast<Button>(i);
            return true;
        }
    return false;
}

bool AxisByName(const std::string &name, Axis &out) {
    for (int i = 0; i < kAxes; ++i)
        if (name == kAxisNames[i]) {
            out = static_cast<Axis>(i);
            return true;
        }
    return false;
}

void Reset(int frameW, int frameH) {
    g = State();
    g.centreX = static_cast<float>(frameW) / 2;
    g.centreY = static_cast<float>(frameH) / 2;
}

void SetButton(Button b, bool down, std::vector<Event> &out) {
    const int i = static_cast<int>(b);
    if (i < 0 || i >= kButtons) return;
    g.buttons[i] = down;
    Update(out);
}

void SetAxis(Axis a, float value, std::vector<Event> &out) {
    const int i = static_cast<int>(a);
    if (i < 0 || i >= kAxes) return;
    const float lo = a == Axis::LeftTrigger || a == Axis::RightTrigger ? 0.0f : -1.0f;
    g.axes[i] = std::isfinite(value) ? std::fmin(std::fmax(value, lo), 1.0f) : 0.0f;
    Update(out);
}

bool ButtonDown(Button b) {
    const int i = static_cast<int>(b);
    return i >= 0 && i < kButtons && g.buttons[i];
}

float AxisValue(Axis a) {
    const int i = static_cast<int>(a);
    return i >= 0 && i < kAxes ? g.axes[i] : 0.0f;
}

void MouseMoved() {
    g.padAims = false;
    g.emitted = false;
}

bool PadAims() { return g.padAims; }

void SetCentre(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    g.centreX = x;
    g.centreY = y;
}

void EndStep(std::vector<Event> &out) {
    if (!g.padAims) return;
    // The stick as the step leaves it: a stick let go reports one axis at a
    // time, and the ship keeps the way it pointed before, not one of those.
    RightStick(g.aimX, g.aimY);
    const float x = g.centreX + kAimRadius * g.aimX, y = g.centreY + kAimRadius * g.aimY;
    if (g.emitted && x == g.emittedX && y == g.emittedY) return;
    g.emitted = true;
    g.emittedX = x;
    g.emittedY = y;
    Event e;
    e.type = EventType::MouseMove;
    e.x = x;
    e.y = y;
    out.push_back(e);
}

bool SampleFire() {
    const bool fire = g.fireHeld || g.firePressed;
    g.firePressed = false;
    return fire;
}

}  // namespace platform::pad

namespace platform {

void SetAimCentre(float x, float y) { pad::SetCentre(x, y); }

}  // namespace platform
