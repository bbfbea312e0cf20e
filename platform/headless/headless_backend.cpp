// Headless backend: a window that exists only as a caption, a clock that moves
// by a fixed step between frames, input read from a script.
#include "platform/headless/headless.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>

#include "platform/detail.h"
#include "platform/pad.h"

namespace headless {
namespace {

// Runs a game without a display by standing in for the window, clock and input through one global
// state. PollEvent drives it: a call made between steps begins a new message step, which fills the
// pending queue; further calls hand the events out one by one, and the call that finds the queue
// empty ends the step and moves the clock. Mouse buttons bypass the queue and are kept as flags
// until SampleMouseButtons reads them. The settings live in the same state, so Reset has to come
// before the clock, script, limit and hook of a run.
struct State {
    int64_t startTicks = 43200 * platform::kTicksPerSecond;
    int64_t dtTicks = platform::kTicksPerSecond / 100;
    std::vector<ScriptedInput> script;  // sorted by frame, stable
    // Index of the first script entry not yet consumed; it only moves forward until SetScript or
    // Reset puts it back to 0.
    size_t nextInput = 0;
    int frameLimit = 1;
    bool deliverLastStep = false;
    std::function<void(int)> hook;

    int64_t clock = 43200 * platform::kTicksPerSecond;
    bool nextClockSet = false;  // the script's clock for the next frame
    int64_t nextClock = 0;
    int64_t secondsTicked = 0;
    int step = -1;  // message step in progress, -1 between steps
    // Keeps its value between steps, when step is back at -1. Starting at -1 makes the first step
    // number 0.
    int lastStep = -1;
    std::deque<platform::Event> pending;

    bool window = false;
    std::string caption;

    bool leftDown = false, rightDown = false;
    // Latches: set by a press and cleared only when sampled, so a press and release within one
    // step are still seen.
    bool leftPressed = false, rightPressed = false;

    bool timeFrames = false;
    std::chrono::steady_clock::time_point lastStepEnd{};
    std::vector<double> frameSeconds;
    std::vector<double> copySeconds;
};

State g;

// A press sets both the held flag and the latch, so a release later in the same step cannot hide
// it. A click sets the latch alone: one sample reads the button as down and the held state stays
// as it was.
void ApplyButton(Button b, ScriptedInput::Kind kind) {
    bool &down = b == Button::Left ? g.leftDown : g.rightDown;
    bool &pressed = b == Button::Left ? g.leftPressed : g.rightPressed;
    switch (kind) {
    case ScriptedInput::Kind::ButtonDown: down = true; pressed = true; break;
    case ScriptedInput::Kind::ButtonUp: down = false; break;
    case ScriptedInput::Kind::Click: pressed = true; break;
    default: break;
    }
}

void BeginStep() {
    g.step = g.lastStep + 1;
    g.lastStep = g.step;
    // The hook runs before the timer check and the input, so a clock it moves with AdvanceClock
    // already counts for this step's tick. Step 0 has no frame behind it and calls no hook.
    if (g.step >= 1 && g.hook) g.hook(g.step);

    if (platform::detail::TimerDue(g.startTicks, g.clock, g.secondsTicked)) {
        platform::Event tick;
        tick.type = platform::EventType::Timer;
        g.pending.push_back(tick);
    }

    // Input of the next frame, unless the run stops before it.
    int nextFrame = g.step + 1;
    std::vector<platform::Event> mapped;
    // Relies on the script being sorted by frame: the loop stops at the first entry that belongs
    // to a later frame.
    while (g.nextInput < g.script.size() && g.script[g.nextInput].frame <= nextFrame) {
        const ScriptedInput &in = g.script[g.nextInput++];
        // Skipped entries are still consumed. With a frame limit of 10, step 10 looks at input for
        // frame 11 and drops it unless deliverLastStep is set. Entries for frames already past,
        // such as frame 0 at step 0, are dropped too.
        if (in.frame < nextFrame || (nextFrame > g.frameLimit && !g.deliverLastStep)) continue;
        // The vector is reused; without clearing it, the events of an earlier pad entry would be
        // queued again.
        mapped.clear();
        switch (in.kind) {
        case ScriptedInput::Kind::Event:
            if (in.event.type == platform::EventType::MouseMove) platform::pad::MouseMoved();
            g.pending.push_back(in.event);
            break;
        case ScriptedInput::Kind::PadButton: platform::pad::SetButton(in.padButton, in.down, mapped); break;
        case ScriptedInput::Kind::PadAxis: platform::pad::SetAxis(in.padAxis, in.value, mapped); break;
        case ScriptedInput::Kind::Clock:
            // Only noted here and applied by EndStep, so the clock stands still while this step's
            // events are handled. Of several clock entries for one frame, the last wins.
            g.nextClockSet = true;
            g.nextClock = in.ticks;
            break;
        default: ApplyButton(in.button, in.kind); break;
        }
        g.pending.insert(g.pending.end(), mapped.begin(), mapped.end());
    }
    mapped.clear();
    // Comes after all scripted input, so that what the pad adds is queued behind it and ahead of a
    // close request.
    platform::pad::EndStep(mapped);
    g.pending.insert(g.pending.end(), mapped.begin(), mapped.end());

    // With a limit of 1, step 0 adds no close request and step 1 does. A game that carries on
    // regardless gets another at each later step.
    if (g.step >= g.frameLimit) {
        platform::Event close;
        close.type = platform::EventType::Close;
        g.pending.push_back(close);
    }
}

// The copy samples' screens, resident from before the game starts to its end,
// so that the peak memory less their size is the game's own.
std::vector<uint32_t> g_copyFrom, g_copyTo;

// Keeps the shortest of ten copies, the one least disturbed by other work on the machine.
// SetTimeFrames(true) must have filled both buffers first, since each round also writes to the
// source.
void SampleScreenCopy() {
    double best = 1e9;
    for (int round = 0; round < 10; ++round) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(g_copyTo.data(), g_copyFrom.data(), g_copyFrom.size() * sizeof(uint32_t));
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        g_copyFrom[size_t(round)] = g_copyTo[size_t(round) + 1];  // the copy is not optimised away
    }
    g.copySeconds.push_back(best);
}

void EndStep() {
    g.step = -1;
    // A scripted clock replaces the current value outright, including anything AdvanceClock added
    // during the step. Otherwise dt is added in unsigned arithmetic, where overflow wraps instead
    // of being undefined.
    g.clock = g.nextClockSet ? g.nextClock
                             : static_cast<int64_t>(static_cast<uint64_t>(g.clock) + static_cast<uint64_t>(g.dtTicks));
    g.nextClockSet = false;
    if (!g.timeFrames) return;
    auto now = std::chrono::steady_clock::now();
    // Step 0 only sets the starting mark; frame 1 is the time from there to the end of step 1.
    if (g.lastStep >= 1)
        g.frameSeconds.push_back(std::chrono::duration<double>(now - g.lastStepEnd).count());
    // True after frames 1, 201, 401 and so on. The time is read again afterwards so that the
    // copies are not charged to the next frame.
    if (g.lastStep % 200 == 1) {
        SampleScreenCopy();
        now = std::chrono::steady_clock::now();
    }
    g.lastStepEnd = now;
}

}  // namespace

void Reset() {
    // Also switches frame timing off and drops its results, but the copy buffers lie outside the
    // state and stay allocated.
    g = State();
    platform::pad::Reset(800, 600);
    ClearSoundLog();
    SetSoundLogging(true);
    platform::detail::TakeCloseSignal();  // a signal from an earlier run is forgotten
}

void SetClock(int64_t startTicks, int64_t dtTicks) {
    g.startTicks = startTicks;
    g.dtTicks = dtTicks;
    g.clock = startTicks;
}

// Adds as unsigned for the same reason as EndStep: a sum past the range wraps.
void AdvanceClock(int64_t ticks) {
    g.clock = static_cast<int64_t>(static_cast<uint64_t>(g.clock) + static_cast<uint64_t>(ticks));
}

void SetScript(std::vector<ScriptedInput> inputs) {
    // The sort must be stable: a press and a release written for the same frame have to keep their
    // order.
    std::stable_sort(inputs.begin(), inputs.end(),
                     [](const ScriptedInput &a, const ScriptedInput &b) { return a.frame < b.frame; });
    g.script = std::move(inputs);
    g.nextInput = 0;
}

void SetFrameLimit(int frames, bool deliverLastStep) {
    g.frameLimit = frames;
    g.deliverLastStep = deliverLastStep;
}
void SetFrameHook(std::function<void(int)> hook) { g.hook = std::move(hook); }
// Step 0 follows no frame, so both -1 and 0 give 0 frames.
int FramesRun() { return std::max(g.lastStep, 0); }
void SetTimeFrames(bool on) {
    g.timeFrames = on;
    // Allocated once and kept when timing is switched off. Filling both buffers writes to their
    // memory, which makes it resident at once rather than during the first sample.
    if (on && g_copyFrom.empty()) {
        g_copyFrom.assign(size_t(800) * 600, 0x12345678u);
        g_copyTo.assign(g_copyFrom.size(), 0u);
    }
}
// 0 until timing is first switched on, then 2 x 800 x 600 x 4 = 3840000 bytes.
uint64_t ScreenCopyBufferBytes() { return (g_copyFrom.size() + g_copyTo.size()) * sizeof(uint32_t); }
const std::vector<double> &FrameSeconds() { return g.frameSeconds; }
const std::vector<double> &ScreenCopySeconds() { return g.copySeconds; }

}  // namespace headless

namespace platform {

using headless::g;

// No window to size and nothing to wait for: a run is as fast as it goes.
void SetWindowMode(const WindowMode &) {}
WindowMode CurrentWindowMode() { return {}; }

bool OpenWindow(int w, int h, const std::string &caption, std::string *) {
    detail::InstallSignals();
    pad::Reset(w, h);
    g.window = true;
    g.caption = caption;
    return true;
}

bool WindowExists() { return g.window; }
void CloseWindow() { g.window = false; }
void SetCaption(const std::string &utf8) { g.caption = utf8; }
std::string Caption() { return g.caption; }

void Present(const uint32_t *, int, int) {}
uint32_t *LendFrame(int, int) { return nullptr; }

bool PollEvent(Event &out) {
    if (g.step < 0) headless::BeginStep();
    // Checked on each call and before the empty test, so a signal that arrives in mid-step is
    // queued behind the waiting events and delivered before the step can end.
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

// Reading uses up the latches: after a click the first sample reports the button and the second
// does not, while a held button is reported until its release. The pad's fire can only add to the
// left button.
void SampleMouseButtons(bool &left, bool &right) {
    left = g.leftDown || g.leftPressed;
    right = g.rightDown || g.rightPressed;
    if (pad::SampleFire()) left = true;
    g.leftPressed = g.rightPressed = false;
}

void ShowMessage(const std::string &utf8) {
    std::printf("message: %s\n", utf8.c_str());
    std::fflush(stdout);
}

void OnDisplayLost(void (*)()) {}

void Fatal(const std::string &utf8) {
    std::fflush(stdout);
    std::fprintf(stderr, "starvane: error: %s\n", utf8.c_str());
    std::fflush(stderr);
    // _Exit runs no destructors or atexit handlers and need not flush streams, hence the explicit
    // flushes before it.
    std::_Exit(1);
}

int64_t ClockTicks() { return g.clock; }
void LeaveTimeOutOfClock() {}

bool StartRecording(const std::string &, uint64_t, std::string *error) {
    if (error) *error = "only the window records a session";
    return false;
}
bool Recording() { return false; }
void FinishRecording(int, const std::string &) {}

}  // namespace platform
