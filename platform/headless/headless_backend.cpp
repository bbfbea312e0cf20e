// Headless backend: a window that exists only as a caption, a clock that moves
// by a fixed step between frames, input read from a script.
#include "platform/headless/headless.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <utility>

#include "platform/detail.h"

namespace headless {
namespace {

struct State {
    int64_t startTicks = 43200 * platform::kTicksPerSecond;
    int64_t dtTicks = platform::kTicksPerSecond / 100;
    std::vector<ScriptedInput> script;  // sorted by frame, stable
    size_t nextInput = 0;
    int frameLimit = 1;
    std::function<void(int)> hook;

    int64_t clock = 43200 * platform::kTicksPerSecond;
    int64_t secondsTicked = 0;
    int step = -1;  // message step in progress, -1 between steps
    int lastStep = -1;
    std::deque<platform::Event> pending;

    bool window = false;
    std::string caption;

    bool leftDown = false, rightDown = false;
    bool leftPressed = false, rightPressed = false;

    bool timeFrames = false;
    std::chrono::steady_clock::time_point lastStepEnd{};
    std::vector<double> frameSeconds;
};

State g;

void ApplyButton(Button b, ScriptedInput::Kind kind) {
    bool &down = b == Button::Left ? g.leftDown : g.rightDown;
    bool &pressed = b == Button::Left ? g.leftPressed : g.rightPressed;
    switch (kind) {
    case ScriptedInput::Kind::ButtonDown: down = true; pressed = true; break;
    case ScriptedInput::Kind::ButtonUp: down = false; break;
    case ScriptedInput::Kind::Click: pressed = true; break;
    case ScriptedInput::Kind::Event: break;
    }
}

void BeginStep() {
    g.step = g.lastStep + 1;
    g.lastStep = g.step;
    if (g.step >= 1 && g.hook) g.hook(g.step);

    // Timer: at most one tick per step, like a window timer that fell behind.
    const int64_t elapsed = static_cast<int64_t>(static_cast<uint64_t>(g.clock) - static_cast<uint64_t>(g.startTicks));
    int64_t seconds = elapsed >= 0 ? elapsed / platform::kTicksPerSecond : 0;
    if (seconds > g.secondsTicked) {
        g.secondsTicked = seconds;
        platform::Event tick;
        tick.type = platform::EventType::Timer;
        g.pending.push_back(tick);
    }

    // Input of the next frame, unless the run stops before it.
    int nextFrame = g.step + 1;
    while (g.nextInput < g.script.size() && g.script[g.nextInput].frame <= nextFrame) {
        const ScriptedInput &in = g.script[g.nextInput++];
        if (in.frame < nextFrame || nextFrame > g.frameLimit) continue;
        if (in.kind == ScriptedInput::Kind::Event)
            g.pending.push_back(in.event);
        else
            ApplyButton(in.button, in.kind);
    }

    if (g.step >= g.frameLimit) {
        platform::Event close;
        close.type = platform::EventType::Close;
        g.pending.push_back(close);
    }
}

void EndStep() {
    g.step = -1;
    g.clock = static_cast<int64_t>(static_cast<uint64_t>(g.clock) + static_cast<uint64_t>(g.dtTicks));
    if (!g.timeFrames) return;
    auto now = std::chrono::steady_clock::now();
    if (g.lastStep >= 1)
        g.frameSeconds.push_back(std::chrono::duration<double>(now - g.lastStepEnd).count());
    g.lastStepEnd = now;
}

}  // namespace

void Reset() {
    g = State();
    ClearSoundLog();
    SetSoundLogging(true);
    platform::detail::TakeCloseSignal();  // a signal from an earlier run is forgotten
}

void SetClock(int64_t startTicks, int64_t dtTicks) {
    g.startTicks = startTicks;
    g.dtTicks = dtTicks;
    g.clock = startTicks;
}

void SetScript(std::vector<ScriptedInput> inputs) {
    std::stable_sort(inputs.begin(), inputs.end(),
                     [](const ScriptedInput &a, const ScriptedInput &b) { return a.frame < b.frame; });
    g.script = std::move(inputs);
    g.nextInput = 0;
}

void SetFrameLimit(int frames) { g.frameLimit = frames; }
void SetFrameHook(std::function<void(int)> hook) { g.hook = std::move(hook); }
int FramesRun() { return std::max(g.lastStep, 0); }
void SetTimeFrames(bool on) { g.timeFrames = on; }
const std::vector<double> &FrameSeconds() { return g.frameSeconds; }

}  // namespace headless

namespace platform {

using headless::g;

// No window to size and nothing to wait for: a run is as fast as it goes.
void SetWindowMode(const WindowMode &) {}
WindowMode CurrentWindowMode() { return {}; }

bool OpenWindow(int, int, const std::string &caption, std::string *) {
    detail::InstallCloseSignals();
    g.window = true;
    g.caption = caption;
    return true;
}

bool WindowExists() { return g.window; }
void CloseWindow() { g.window = false; }
void SetCaption(const std::string &utf8) { g.caption = utf8; }
std::string Caption() { return g.caption; }

void Present(const uint32_t *, int, int) {}

bool PollEvent(Event &out) {
    if (g.step < 0) headless::BeginStep();
    if (detail::TakeCloseSignal()) {
        Event close;
        close.type = EventType::Close;
        g.pending.push_back(close);
    }
    if (g.pending.empty()) {
        headless::EndStep();
        return false;
    }
    out = g.pending.front();
    g.pending.pop_front();
    return true;
}

void SampleMouseButtons(bool &left, bool &right) {
    left = g.leftDown || g.leftPressed;
    right = g.rightDown || g.rightPressed;
    g.leftPressed = g.rightPressed = false;
}

void ShowMessage(const std::string &utf8) {
    std::printf("message: %s\n", utf8.c_str());
    std::fflush(stdout);
}

void Fatal(const std::string &utf8) {
    std::fflush(stdout);
    std::fprintf(stderr, "starvane: error: %s\n", utf8.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

int64_t ClockTicks() { return g.clock; }

}  // namespace platform
