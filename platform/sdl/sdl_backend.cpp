// SDL2 backend: the player's window, its input, presentation and the real clock.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <ctime>

#include "platform/detail.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_input.h"

namespace {

SDL_Window *g_window = nullptr;
// Either a renderer with a streaming texture (a GPU does the copy and the
// scaling) or, without one, the window's own surface: a software OpenGL
// renderer costs several screen copies a frame and threads, the surface one.
SDL_Renderer *g_renderer = nullptr;
SDL_Texture *g_texture = nullptr;
int g_textureW = 0, g_textureH = 0;
std::string g_caption;
uint64_t g_lastTickMs = 0;
sdl_backend::ButtonLatch g_left, g_right;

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
    detail::InstallCloseSignals();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    auto fail = [&](const char *what) {
        if (error) *error = std::string(what) + ": " + SDL_GetError();
        CloseWindow();
        return false;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start SDL video");
    const auto makeWindow = [&] {
        g_window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                                    SDL_WINDOW_SHOWN);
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
        if (!makeWindow()) return fail("cannot create the window");
    }
    if (g_renderer) {
        if (!MakeTexture(w, h)) return fail("cannot create the window's texture");
    } else if (!SDL_GetWindowSurface(g_window)) {
        return fail("cannot reach the window's surface");
    }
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
    SDL_Quit();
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
        SDL_UpdateTexture(g_texture, nullptr, pixels, w * 4);
        SDL_RenderCopy(g_renderer, g_texture, nullptr, nullptr);
        SDL_RenderPresent(g_renderer);
        return;
    }
    SDL_Surface *surface = SDL_GetWindowSurface(g_window);
    if (!surface) return;
    // One copy; a conversion only if the window's pixels are not 32-bit RGB
    // in the frame's own order (its alpha byte is ignored either way).
    const int cw = surface->w < w ? surface->w : w, ch = surface->h < h ? surface->h : h;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const SDL_PixelFormat *f = surface->format;
    if (f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u && f->Bmask == 0x000000FFu) {
        auto *to = static_cast<unsigned char *>(surface->pixels);
        for (int y = 0; y < ch; ++y)
            std::memcpy(to + size_t(y) * size_t(surface->pitch), pixels + size_t(y) * size_t(w), size_t(cw) * 4);
    } else {
        SDL_ConvertPixels(cw, ch, SDL_PIXELFORMAT_ARGB8888, pixels, w * 4, f->format, surface->pixels,
                          surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(g_window);
}

bool PollEvent(Event &out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            int key = sdl_backend::VirtualKey(e.key.keysym.scancode);
            if (key == 0) break;
            out = Event();
            out.type = e.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
            out.key = key;
            out.mods = sdl_backend::ModMask(e.key.keysym.mod);
            return true;
        }
        case SDL_MOUSEMOTION:
            out = Event();
            out.type = EventType::MouseMove;
            out.x = static_cast<float>(e.motion.x);
            out.y = static_cast<float>(e.motion.y);
            return true;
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
