// SDL2 backend: the player's window, its input, presentation and the real clock.
#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <ctime>

#include "platform/detail.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_fit.h"
#include "platform/sdl/sdl_input.h"

namespace {

SDL_Window *g_window = nullptr;
// Either a renderer with a streaming texture (a GPU does the copy and the
// scaling) or, without one, the window's own surface: a software OpenGL
// renderer costs several screen copies a frame and threads, the surface one.
SDL_Renderer *g_renderer = nullptr;
SDL_Texture *g_texture = nullptr;
int g_textureW = 0, g_textureH = 0;
int g_textureScale = -1;  // the scale the texture's filter was chosen for
std::string g_caption;
uint64_t g_lastTickMs = 0;
sdl_backend::ButtonLatch g_left, g_right;

// The frame's size, and the mode asked for before the window opens; once it
// is open, width and height follow the client area while it is not fullscreen.
int g_frameW = 0, g_frameH = 0;
platform::WindowMode g_mode;
bool g_vsync = false;  // the renderer presents in step with the display
sdl_backend::Pacer g_pacer;

bool MakeTexture(int w, int h) {
    if (g_texture) SDL_DestroyTexture(g_texture);
    g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    g_textureW = g_texture ? w : 0;
    g_textureH = g_texture ? h : 0;
    if (g_texture) SDL_SetTextureBlendMode(g_texture, SDL_BLENDMODE_NONE);  // alpha ignored
    return g_texture != nullptr;
}

// The GL_RENDERER string of the renderer's context, when it is OpenGL.
std::string GlRendererName(SDL_Renderer *renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return {};
    using GetString = const unsigned char *(*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char *name = getString && SDL_GL_GetCurrentContext() ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char *>(name) : "";
}

bool SoftwareGl(const std::string &name) {
    for (const char *soft : {"llvmpipe", "softpipe", "swrast", "Software"})
        if (name.find(soft) != std::string::npos) return true;
    return false;
}

// STARVANE_PRESENT=renderer or surface chooses; otherwise a renderer on a
// real GPU, the surface everywhere else.
bool WantRenderer(SDL_Renderer *renderer) {
    const char *choice = std::getenv("STARVANE_PRESENT");
    if (choice && std::strcmp(choice, "renderer") == 0) return true;
    if (choice && std::strcmp(choice, "surface") == 0) return false;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED)) return false;
    return !SoftwareGl(GlRendererName(renderer));
}

// The pixels presented into: the renderer's output or the window's surface,
// which exceed the window's coordinates on a high-DPI display.
void AreaSize(int &w, int &h) {
    w = h = 0;
    if (g_renderer) {
        SDL_GetRendererOutputSize(g_renderer, &w, &h);
    } else if (SDL_Surface *surface = SDL_GetWindowSurface(g_window)) {
        w = surface->w;
        h = surface->h;
    }
}

sdl_backend::FramePoint FramePointOf(int x, int y) {
    int winW = 0, winH = 0, areaW = 0, areaH = 0;
    SDL_GetWindowSize(g_window, &winW, &winH);
    AreaSize(areaW, areaH);
    const sdl_backend::FitRect fit = sdl_backend::FitFrame(g_frameW, g_frameH, areaW, areaH);
    return sdl_backend::MapToFrame(fit, g_frameW, g_frameH, winW, winH, areaW, areaH, x, y);
}

bool IsFullscreen() { return g_window && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN) != 0; }

// Leaving fullscreen, the window is given back its size by hand: without a
// window manager, or with a slow one, SDL reports the desktop's size for a
// while. Sizes reported until then are not the player's.
uint64_t g_restoreUntilMs = 0;

void SetFullscreen(bool on) {
    if (!g_window) return;
    if (on && !IsFullscreen()) SDL_GetWindowSize(g_window, &g_mode.width, &g_mode.height);
    if (SDL_SetWindowFullscreen(g_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::fprintf(stderr, "starvane: warning: cannot %s fullscreen: %s\n", on ? "enter" : "leave",
                     SDL_GetError());
        return;
    }
    if (!on) {
        SDL_SetWindowSize(g_window, g_mode.width, g_mode.height);
        g_restoreUntilMs = SDL_GetTicks64() + 1000;
    }
}

// The display's period in clock ticks, for the wait when presents do not
// wait for the display themselves.
int64_t PeriodTicks() {
    SDL_DisplayMode mode{};
    const int display = g_window ? SDL_GetWindowDisplayIndex(g_window) : 0;
    const int hz = SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 ? mode.refresh_rate : 0;
    return sdl_backend::DisplayPeriodTicks(hz, platform::kTicksPerSecond);
}

// The cap's wait on the platform clock before a present. With vsync a shorter
// period is kept as well: some drivers (software OpenGL, virtual displays)
// accept vsync and never wait; a real one waits longer than this anyway.
void WaitForPresent() {
    if (!g_mode.cap) return;
    const int64_t period = g_vsync ? PeriodTicks() * 9 / 10 : PeriodTicks();
    const int64_t wait = g_pacer.WaitBefore(platform::ClockTicks(), period);
    if (wait <= 0) return;
    const int64_t nanos = wait * (1000000000 / platform::kTicksPerSecond);
    timespec t{static_cast<time_t>(nanos / 1000000000), static_cast<long>(nanos % 1000000000)};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

void ClearBars(SDL_Surface *surface, const sdl_backend::FitRect &fit) {
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const int right = fit.x + fit.w, bottom = fit.y + fit.h;
    const SDL_Rect bars[] = {{0, 0, surface->w, fit.y},
                             {0, bottom, surface->w, surface->h - bottom},
                             {0, fit.y, fit.x, fit.h},
                             {right, fit.y, surface->w - right, fit.h}};
    for (const SDL_Rect &bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
}

// The frame into the window's surface: one copy at 1:1, each pixel repeated
// at a whole-number scale, filtered otherwise. `direct`: the surface holds
// 32-bit RGB in the frame's own order.
void PresentToSurface(SDL_Surface *surface, const uint32_t *pixels, int w, int h) {
    const sdl_backend::FitRect fit = sdl_backend::FitFrame(w, h, surface->w, surface->h);
    if (fit.w <= 0 || fit.h <= 0) return;
    const SDL_PixelFormat *f = surface->format;
    const bool direct =
        f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u && f->Bmask == 0x000000FFu;
    if (fit.x > 0 || fit.y > 0) ClearBars(surface, fit);
    if (fit.OneToOne() || (direct && fit.scale > 1)) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        auto *to = static_cast<unsigned char *>(surface->pixels) + size_t(fit.y) * size_t(surface->pitch) +
                   size_t(fit.x) * f->BytesPerPixel;
        const size_t pitch = size_t(surface->pitch);
        if (fit.OneToOne() && direct) {
            for (int y = 0; y < h; ++y)
                std::memcpy(to + size_t(y) * pitch, pixels + size_t(y) * size_t(w), size_t(w) * 4);
        } else if (fit.OneToOne()) {
            SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, pixels, w * 4, f->format, to, surface->pitch);
        } else {
            // Each frame row widened once, then copied to the rows below it.
            const int k = fit.scale;
            for (int y = 0; y < h; ++y) {
                unsigned char *row = to + size_t(y) * size_t(k) * pitch;
                auto *out = reinterpret_cast<uint32_t *>(row);
                const uint32_t *in = pixels + size_t(y) * size_t(w);
                for (int x = 0; x < w; ++x)
                    for (int i = 0; i < k; ++i) *out++ = in[x];
                for (int i = 1; i < k; ++i) std::memcpy(row + size_t(i) * pitch, row, size_t(fit.w) * 4);
            }
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        return;
    }
    // The frame seen as a surface, in the window's own format where that is
    // the frame's (the filter wants both alike), alpha never blended.
    SDL_Surface *frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t *>(pixels), w, h, 32, w * 4,
                                                            direct ? f->format : Uint32(SDL_PIXELFORMAT_ARGB8888));
    if (!frame) return;
    SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    SDL_Rect to{fit.x, fit.y, fit.w, fit.h};
    if (!direct || fit.scale > 0 || SDL_SoftStretchLinear(frame, nullptr, surface, &to) != 0)
        SDL_BlitScaled(frame, nullptr, surface, &to);
    SDL_FreeSurface(frame);
}

struct ClockStart {
    int64_t secondsOfDay = 0;
    int64_t nanosOfSecond = 0;
    timespec mono = {};
};

const ClockStart &Start() {
    static const ClockStart start = [] {
        ClockStart s;
        timespec real = {};
        clock_gettime(CLOCK_REALTIME, &real);
        clock_gettime(CLOCK_MONOTONIC, &s.mono);
        tm local = {};
        localtime_r(&real.tv_sec, &local);
        s.secondsOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
        s.nanosOfSecond = real.tv_nsec;
        return s;
    }();
    return start;
}

}  // namespace

namespace platform {

bool OpenWindow(int w, int h, const std::string &caption, std::string *error) {
    detail::InstallSignals();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    auto fail = [&](const char *what) {
        if (error) *error = std::string(what) + ": " + SDL_GetError();
        CloseWindow();
        return false;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start SDL video");
    g_frameW = w;
    g_frameH = h;
    if (g_mode.width <= 0 || g_mode.height <= 0) {
        g_mode.width = w;
        g_mode.height = h;
    }
    // A size kept from a larger display would open past this one's edges.
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        g_mode.width = g_mode.width < usable.w ? g_mode.width : usable.w;
        g_mode.height = g_mode.height < usable.h ? g_mode.height : usable.h;
    }
    // High-DPI: the frame is scaled once, by us, into the display's own pixels.
    const auto makeWindow = [&] {
        g_window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                    g_mode.width, g_mode.height,
                                    SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (g_window) SDL_SetWindowMinimumSize(g_window, w / 4 > 0 ? w / 4 : 1, h / 4 > 0 ? h / 4 : 1);
        return g_window != nullptr;
    };
    if (!makeWindow()) return fail("cannot create the window");
    g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_ACCELERATED);
    if (g_renderer && !WantRenderer(g_renderer)) {
        // A window that had a renderer may have been made for it: start anew.
        SDL_DestroyRenderer(g_renderer);
        g_renderer = nullptr;
        SDL_DestroyWindow(g_window);
        g_window = nullptr;
        // Else SDL may back the window's surface with a texture of its own
        // renderer: the software OpenGL this path is chosen to avoid.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!makeWindow()) return fail("cannot create the window");
    }
    if (g_renderer) {
        if (!MakeTexture(w, h)) return fail("cannot create the window's texture");
        g_vsync = g_mode.cap && SDL_RenderSetVSync(g_renderer, 1) == 0;
    } else if (!SDL_GetWindowSurface(g_window)) {
        return fail("cannot reach the window's surface");
    }
    g_restoreUntilMs = 0;
    if (g_mode.fullscreen) SetFullscreen(true);
    g_pacer = {};
    g_caption = caption;
    g_lastTickMs = SDL_GetTicks64();
    return true;
}

bool WindowExists() { return g_window != nullptr; }

void CloseWindow() {
    if (g_texture) SDL_DestroyTexture(g_texture);
    if (g_renderer) SDL_DestroyRenderer(g_renderer);
    if (g_window) SDL_DestroyWindow(g_window);
    g_texture = nullptr;
    g_renderer = nullptr;
    g_window = nullptr;
    g_textureW = g_textureH = 0;
    g_textureScale = -1;
    g_vsync = false;
    SDL_Quit();
}

void SetWindowMode(const WindowMode &mode) { g_mode = mode; }

WindowMode CurrentWindowMode() {
    WindowMode mode = g_mode;
    if (g_window) mode.fullscreen = IsFullscreen();
    return mode;
}

void SetCaption(const std::string &utf8) {
    g_caption = utf8;
    if (g_window) SDL_SetWindowTitle(g_window, utf8.c_str());
}

std::string Caption() { return g_caption; }

void Present(const uint32_t *pixels, int w, int h) {
    if (!g_window || !pixels || w <= 0 || h <= 0) return;
    if (g_renderer) {
        if ((w != g_textureW || h != g_textureH) && !MakeTexture(w, h)) return;
        int areaW = 0, areaH = 0;
        SDL_GetRendererOutputSize(g_renderer, &areaW, &areaH);
        const sdl_backend::FitRect fit = sdl_backend::FitFrame(w, h, areaW, areaH);
        if (fit.scale != g_textureScale) {
            // Crisp at whole-number scales, filtered in between.
            SDL_SetTextureScaleMode(g_texture, fit.scale > 0 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
            g_textureScale = fit.scale;
        }
        SDL_UpdateTexture(g_texture, nullptr, pixels, w * 4);
        SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
        SDL_RenderClear(g_renderer);
        const SDL_Rect to{fit.x, fit.y, fit.w, fit.h};
        SDL_RenderCopy(g_renderer, g_texture, nullptr, &to);
        WaitForPresent();
        SDL_RenderPresent(g_renderer);
        return;
    }
    SDL_Surface *surface = SDL_GetWindowSurface(g_window);
    if (!surface) return;
    PresentToSurface(surface, pixels, w, h);
    WaitForPresent();
    SDL_UpdateWindowSurface(g_window);
}

bool PollEvent(Event &out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.keysym.scancode == SDL_SCANCODE_F11) {  // the window's key, not the game's
                if (e.type == SDL_KEYDOWN && !e.key.repeat) SetFullscreen(!IsFullscreen());
                break;
            }
            int key = sdl_backend::VirtualKey(e.key.keysym.scancode);
            if (key == 0) break;
            out = Event();
            out.type = e.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
            out.key = key;
            out.mods = sdl_backend::ModMask(e.key.keysym.mod);
            return true;
        }
        case SDL_MOUSEMOTION: {
            const sdl_backend::FramePoint p = FramePointOf(e.motion.x, e.motion.y);
            out = Event();
            out.type = EventType::MouseMove;
            out.x = static_cast<float>(p.x);
            out.y = static_cast<float>(p.y);
            return true;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event != SDL_WINDOWEVENT_SIZE_CHANGED) break;
            if (!IsFullscreen() && SDL_GetTicks64() >= g_restoreUntilMs) {
                g_mode.width = e.window.data1;
                g_mode.height = e.window.data2;
            }
            // The pointer stands still but the frame moved under it.
            if (SDL_GetMouseFocus() == g_window) {
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                const sdl_backend::FramePoint p = FramePointOf(x, y);
                out = Event();
                out.type = EventType::MouseMove;
                out.x = static_cast<float>(p.x);
                out.y = static_cast<float>(p.y);
                return true;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) g_left.Press();
            if (e.button.button == SDL_BUTTON_RIGHT) g_right.Press();
            break;
        case SDL_QUIT:  // the close button of the last window, among others
            out = Event();
            out.type = EventType::Close;
            return true;
        default: break;
        }
    }
    if (detail::TakeCloseSignal()) {
        out = Event();
        out.type = EventType::Close;
        return true;
    }
    uint64_t now = SDL_GetTicks64();
    if (g_window && now - g_lastTickMs >= 1000) {
        g_lastTickMs = now;  // a late tick is not caught up, as with a window timer
        out = Event();
        out.type = EventType::Timer;
        return true;
    }
    return false;
}

void SampleMouseButtons(bool &left, bool &right) {
    uint32_t state = SDL_GetMouseState(nullptr, nullptr);
    left = g_left.Sample((state & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0);
    right = g_right.Sample((state & SDL_BUTTON(SDL_BUTTON_RIGHT)) != 0);
}

void ShowMessage(const std::string &utf8) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Starvane", utf8.c_str(), g_window) != 0)
        std::fprintf(stderr, "starvane: message: %s\n", utf8.c_str());
}

void Fatal(const std::string &utf8) {
    std::fflush(stdout);
    std::fprintf(stderr, "starvane: error: %s\n", utf8.c_str());
    std::fflush(stderr);
    if (g_window) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Starvane", utf8.c_str(), g_window);
    std::_Exit(1);
}

int64_t ClockTicks() {
    const ClockStart &s = Start();
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    int64_t elapsed = (static_cast<int64_t>(now.tv_sec) - s.mono.tv_sec) * 1000000000 +
                      (static_cast<int64_t>(now.tv_nsec) - s.mono.tv_nsec);
    return sdl_backend::ClockTicksAt(s.secondsOfDay, s.nanosOfSecond, elapsed);
}

}  // namespace platform
