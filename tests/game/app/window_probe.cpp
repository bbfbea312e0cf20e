// A stand-in for the game on the real window backend, for the tests under
// Xvfb: it presents a known frame and reports what the game would see.
//   window_probe [--cap] [--size WxH] [--fullscreen]
// prints "ready", then "mouse X Y" for each pointer move, "click X Y" when
// the left button goes down (at the last position), and once a second
// "tick FPS WxH fullscreen|windowed"; ends on a close request with
// "mode WxH fullscreen|windowed cap|uncapped".
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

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

}  // namespace

int main(int argc, char **argv) {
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
    std::printf("ready\n");
    std::fflush(stdout);
    int frames = 0, mouseX = 0, mouseY = 0;
    bool wasDown = false;
    for (bool running = true; running;) {
        ++frames;
        bool left = false, right = false;
        platform::SampleMouseButtons(left, right);
        if (left && !wasDown) std::printf("click %d %d\n", mouseX, mouseY);
        wasDown = left;
        platform::Present(frame.data(), kW, kH);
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
