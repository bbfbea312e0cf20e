// A stand-in for the game on the real window backend, for the tests under
// Xvfb: it presents a known frame and reports what the game would see.
//   window_probe [--cap] [--size WxH] [--fullscreen]
// prints "present PATH" (renderer, xshm or surface), "ready", then "mouse X Y" for each pointer move, "click X Y" when
// the left button goes down (at the last position), and once a second
// "tick FPS WxH fullscreen|windowed"; ends on a close request with
// "mode WxH fullscreen|windowed cap|uncapped".
//   window_probe --pads [--record FILE]
// plugs in two virtual game pads, plays the moves of PadMoves on them, prints
// "key down|up CODE", "mouse X Y" and "fire" as the game would see them, and
// ends by itself.
//   window_probe --time N
// presents N frames and prints "timing PATH present MS copy MS": the mean
// time of a present and of a plain copy of the frame, timed in the same loop.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_xshm.h"

namespace {

// Quadrants in four colours, so that a grab shows which part of the frame
// landed where; one white pixel at each corner.
std::vector<uint32_t> TestFrame(int w, int h) {
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y) * size_t(w) + size_t(x)] = y < h / 2 ? (x < w / 2 ? 0xFFFF0000u : 0xFF00FF00u)
                                                              : (x < w / 2 ? 0xFF0000FFu : 0xFFFFFF00u);
    for (int corner : {0, w - 1, (h - 1) * w, h * w - 1}) px[size_t(corner)] = 0xFFFFFFFFu;
    return px;
}

// At a frame, a pad (0 or 1) changes one button or axis; -1: plug both in;
// -2: unplug the pad. Pad 1 moves first, so it plays; pad 0 is ignored until
// pad 1 leaves.
struct PadMove {
    int frame, pad;
    bool axis;
    int which, value;
};
const PadMove kPadMoves[] = {
    {5, -1, false, 0, 0},
    {20, 1, false, SDL_CONTROLLER_BUTTON_A, 1},
    {25, 0, true, SDL_CONTROLLER_AXIS_LEFTX, 32767},  // not the pad that plays
    {30, 1, false, SDL_CONTROLLER_BUTTON_A, 0},
    {35, 1, true, SDL_CONTROLLER_AXIS_LEFTY, -32768},
    {40, 1, true, SDL_CONTROLLER_AXIS_LEFTX, 32767},
    {45, 1, true, SDL_CONTROLLER_AXIS_RIGHTX, 32767},
    {50, 1, true, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767},
    {55, 1, true, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768},  // a virtual trigger's rest
    {60, 1, false, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1},
    {65, 1, false, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0},
    {70, 1, true, SDL_CONTROLLER_AXIS_LEFTX, 0},
    {75, -2, false, 1, 0},  // pad 1 unplugged, its stick still up
    {80, 0, false, SDL_CONTROLLER_BUTTON_B, 1},
    {85, 0, false, SDL_CONTROLLER_BUTTON_B, 0},
    {90, 0, false, SDL_CONTROLLER_BUTTON_START, 1},
    {95, 0, false, SDL_CONTROLLER_BUTTON_START, 0},
};

SDL_Joystick *g_virtual[2] = {};
int g_virtualIndex[2] = {-1, -1};

void PlayPadMoves(int frame) {
    for (const PadMove &m : kPadMoves) {
        if (m.frame != frame) continue;
        if (m.pad == -1) {
            for (int p = 0; p < 2; ++p) {
                SDL_VirtualJoystickDesc desc{};
                desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
                desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
                desc.naxes = SDL_CONTROLLER_AXIS_MAX;
                desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
                desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
                desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
                desc.name = p == 0 ? "probe pad 0" : "probe pad 1";
                g_virtualIndex[p] = SDL_JoystickAttachVirtualEx(&desc);
                g_virtual[p] = g_virtualIndex[p] >= 0 ? SDL_JoystickOpen(g_virtualIndex[p]) : nullptr;
                if (!g_virtual[p]) std::printf("no virtual pad: %s\n", SDL_GetError());
            }
        } else if (m.pad == -2) {
            SDL_JoystickID id = SDL_JoystickInstanceID(g_virtual[m.which]);
            SDL_JoystickClose(g_virtual[m.which]);
            g_virtual[m.which] = nullptr;
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
                if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        } else if (m.axis) {
            SDL_JoystickSetVirtualAxis(g_virtual[m.pad], m.which, static_cast<Sint16>(m.value));
        } else {
            SDL_JoystickSetVirtualButton(g_virtual[m.pad], m.which, static_cast<Uint8>(m.value));
        }
    }
}

int PadProbe(const char *record) {
    constexpr int kW = 800, kH = 600;
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");  // no window manager gives focus
    std::string error;
    if (!platform::OpenWindow(kW, kH, "probe", &error)) {
        std::fprintf(stderr, "window_probe: %s\n", error.c_str());
        return 1;
    }
    if (record && !platform::StartRecording(record, 1, &error)) {
        std::fprintf(stderr, "window_probe: %s\n", error.c_str());
        return 1;
    }
    const std::vector<uint32_t> frame = TestFrame(kW, kH);
    std::printf("ready\n");
    bool firing = false;
    for (int f = 1; f <= 120; ++f) {
        bool left = false, right = false;
        platform::SampleMouseButtons(left, right);
        if (left && !firing) std::printf("fire\n");
        firing = left;
        platform::Present(frame.data(), kW, kH);
        platform::SetAimCentre(400, 300);
        PlayPadMoves(f);
        platform::Event e;
        while (platform::PollEvent(e)) {
            if (e.type == platform::EventType::KeyDown || e.type == platform::EventType::KeyUp)
                std::printf("key %s %d\n", e.type == platform::EventType::KeyDown ? "down" : "up", e.key);
            else if (e.type == platform::EventType::MouseMove)
                std::printf("mouse %g %g\n", double(e.x), double(e.y));
        }
        SDL_Delay(2);  // the virtual pads' changes reach the next step
    }
    platform::FinishRecording(120, "");
    platform::CloseWindow();
    return 0;
}

// As the game does: the frame drawn straight into the window's image where
// the platform lends one, so that the grabs show both ways of presenting.
void PresentFrame(const std::vector<uint32_t> &frame, int w, int h) {
    static bool wasLent = false;
    if (uint32_t *lent = platform::LendFrame(w, h)) {
        if (!wasLent) std::printf("lent\n");
        wasLent = true;
        std::memcpy(lent, frame.data(), frame.size() * 4);
        platform::Present(lent, w, h);
    } else {
        platform::Present(frame.data(), w, h);
    }
}

double Ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

int TimeProbe(int frames) {
    constexpr int kW = 800, kH = 600, kWarmUp = 50;
    std::string error;
    if (!platform::OpenWindow(kW, kH, "probe", &error)) {
        std::fprintf(stderr, "window_probe: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint32_t> frame = TestFrame(kW, kH), copy(frame.size());
    double present = 0, plain = 0;
    int lent = 0;
    for (int f = -kWarmUp; f < frames; ++f) {
        frame[size_t(f + kWarmUp) % frame.size()] ^= 0xFFFFFFu;  // a frame that changes, as the game's do
        // Where the frame is drawn into the window's image, the drawing is
        // the game's, not the present's: only asking for it and showing it count.
        double a = Ms();
        uint32_t *into = platform::LendFrame(kW, kH);
        if (into) {
            const double lendEnd = Ms();
            std::memcpy(into, frame.data(), frame.size() * 4);
            a += Ms() - lendEnd;
        }
        platform::Present(into ? into : frame.data(), kW, kH);
        const double b = Ms();
        std::memcpy(copy.data(), frame.data(), frame.size() * 4);
        const double c = Ms();
        if (f >= 0) {
            present += b - a;
            plain += c - b;
            lent += into != nullptr;
        }
        platform::Event e;
        while (platform::PollEvent(e)) {
        }
    }
    volatile uint32_t copied = copy[size_t(frames) % copy.size()];  // the copy is not left out
    (void)copied;
    std::printf("timing %s%s present %.4f copy %.4f\n", sdl_backend::PresentPath(), lent == frames ? " lent" : "",
                present / frames, plain / frames);
    platform::CloseWindow();
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--pads") == 0)
        return PadProbe(argc == 4 && std::strcmp(argv[2], "--record") == 0 ? argv[3] : nullptr);
    if (argc == 3 && std::strcmp(argv[1], "--time") == 0) return TimeProbe(std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 1);
    platform::WindowMode mode;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cap") == 0) {
            mode.cap = true;
        } else if (std::strcmp(argv[i], "--fullscreen") == 0) {
            mode.fullscreen = true;
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
                   std::sscanf(argv[i + 1], "%dx%d", &mode.width, &mode.height) == 2) {
            ++i;
        } else {
            std::fprintf(stderr, "usage: window_probe [--cap] [--size WxH] [--fullscreen]\n");
            return 2;
        }
    }
    constexpr int kW = 800, kH = 600;
    platform::SetWindowMode(mode);
    std::string error;
    if (!platform::OpenWindow(kW, kH, "probe", &error)) {
        std::fprintf(stderr, "window_probe: %s\n", error.c_str());
        return 1;
    }
    const std::vector<uint32_t> frame = TestFrame(kW, kH);
    std::printf("present %s\nready\n", sdl_backend::PresentPath());
    std::fflush(stdout);
    int frames = 0, mouseX = 0, mouseY = 0;
    bool wasDown = false;
    for (bool running = true; running;) {
        ++frames;
        bool left = false, right = false;
        platform::SampleMouseButtons(left, right);
        if (left && !wasDown) std::printf("click %d %d\n", mouseX, mouseY);
        wasDown = left;
        PresentFrame(frame, kW, kH);
        platform::Event e;
        while (platform::PollEvent(e)) {
            if (e.type == platform::EventType::MouseMove) {
                mouseX = static_cast<int>(e.x);
                mouseY = static_cast<int>(e.y);
                std::printf("mouse %d %d\n", mouseX, mouseY);
            } else if (e.type == platform::EventType::Timer) {
                const platform::WindowMode now = platform::CurrentWindowMode();
                std::printf("tick %d %dx%d %s\n", frames, now.width, now.height,
                            now.fullscreen ? "fullscreen" : "windowed");
                frames = 0;
            } else if (e.type == platform::EventType::Close) {
                running = false;
            }
        }
        std::fflush(stdout);
    }
    const platform::WindowMode last = platform::CurrentWindowMode();
    std::printf("mode %dx%d %s %s\n", last.width, last.height, last.fullscreen ? "fullscreen" : "windowed",
                last.cap ? "capped" : "uncapped");
    platform::CloseWindow();
    return 0;
}
