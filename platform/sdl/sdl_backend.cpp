// SDL2 backend: the player's window, its input, presentation and the real clock.
#include <SDL.h>
#include <dlfcn.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <vector>

#include "platform/detail.h"
#include "platform/input_script.h"
#include "platform/pad.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_fit.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_record.h"
#include "platform/sdl/sdl_xshm.h"

namespace {

SDL_Window *g_window = nullptr;
// Either a renderer with a streaming texture (a GPU does the copy and the
// scaling) or, without one, shared images on a local X server (sdl_xshm.h)
// or the window's own surface: a software OpenGL renderer costs several
// screen copies a frame and threads, the surface one copy and a wait for the
// server, the shared images one copy, or none where the frame is drawn
// straight into one (LendFrame).
SDL_Renderer *g_renderer = nullptr;
uint32_t *g_lent = nullptr;  // the image LendFrame gave for the frame being drawn
SDL_Texture *g_texture = nullptr;
int g_textureW = 0, g_textureH = 0;
int g_textureScale = -1;  // the scale the texture's filter was chosen for
std::string g_caption;
sdl_backend::ButtonLatch g_left, g_right;

// The message step: what it delivers is gathered when it begins.
std::deque<platform::Event> g_queue;
bool g_inStep = false;
int g_step = 0;  // message steps ended; the one in progress delivers the input of frame g_step + 1

// The game clock stands still between message steps (platform.h).
bool g_clockSet = false;
int64_t g_clock = 0, g_clockStart = 0;
int64_t g_leftOut = 0;       // real ticks left out of the game clock
int64_t g_lastMoveReal = 0;  // the real clock when the game clock last moved on
int64_t g_secondsTicked = 0;

// Game pads: every one plugged in is open; the first that moves plays until
// it is unplugged.
std::vector<SDL_GameController *> g_pads;
SDL_JoystickID g_activePad = -1;

sdl_backend::Recorder g_recorder;
bool g_recordedLeft = false, g_recordedRight = false;  // the mouse's buttons at the last sample

// The frame's size, and the mode asked for before the window opens; once it
// is open, width and height follow the client area while it is not fullscreen.
int g_frameW = 0, g_frameH = 0;
platform::WindowMode g_mode;
bool g_vsync = false;  // the renderer presents in step with the display
sdl_backend::Pacer g_pacer;

int64_t RealTicks();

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

// STARVANE_PRESENT=renderer, xshm or surface chooses; otherwise a renderer
// on a real GPU, shared images where the X server takes them, the surface
// everywhere else.
bool PresentChoice(const char *path) {
    const char *choice = std::getenv("STARVANE_PRESENT");
    return choice && std::strcmp(choice, path) == 0;
}

bool WantRenderer(SDL_Renderer *renderer) {
    if (PresentChoice("renderer")) return true;
    if (PresentChoice("surface") || PresentChoice("xshm")) return false;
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
    } else if (sdl_backend::xshm::IsOpen()) {
        SDL_GetWindowSizeInPixels(g_window, &w, &h);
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
    const int64_t wait = g_pacer.WaitBefore(RealTicks(), period);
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

// The X server gone: Xlib's own handler exits from within the call that
// found out, saving nothing and running the exit-time destructors while the
// pass workers and the audio thread go on. Ours saves what the game asked
// for, says why in one line and ends at once.
void (*g_saveOnDisplayLost)() = nullptr;
volatile bool g_displayLost = false;

extern "C" int OnXConnectionLost(struct _XDisplay *) {
    if (!g_displayLost) {
        g_displayLost = true;
        std::fflush(stdout);
        std::fprintf(stderr, "starvane: error: the connection to the display was lost\n");
        std::fflush(stderr);
        if (g_saveOnDisplayLost) g_saveOnDisplayLost();
    }
    std::_Exit(1);
}

// SDL loads libX11 itself, privately: its handler setter is found through the
// library already loaded, so that the game needs no X11 of its own.
void CatchDisplayLoss() {
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11) return;
    using Handler = int (*)(struct _XDisplay *);
    using SetHandler = Handler (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler"))) set(OnXConnectionLost);
    dlclose(x11);  // SDL's own reference keeps it loaded
}

void LatchClock() {
    if (g_clockSet) return;
    g_clockSet = true;
    g_lastMoveReal = RealTicks();
    g_clock = g_clockStart = g_lastMoveReal;
}

void MoveClockOn() {
    LatchClock();
    const int64_t now = RealTicks();
    g_clock = now - g_leftOut;
    g_lastMoveReal = now;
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

int64_t RealTicks() {
    const ClockStart &s = Start();
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    int64_t elapsed = (static_cast<int64_t>(now.tv_sec) - s.mono.tv_sec) * 1000000000 +
                      (static_cast<int64_t>(now.tv_nsec) - s.mono.tv_nsec);
    return sdl_backend::ClockTicksAt(s.secondsOfDay, s.nanosOfSecond, elapsed);
}

// A raw input, into the recording as a line of this message step's frame.
void Record(headless::ScriptedInput in) {
    if (!g_recorder.IsOpen()) return;
    in.frame = g_step + 1;
    g_recorder.Write(in);
}

void Push(const platform::Event &e, bool record) {
    g_queue.push_back(e);
    if (!record) return;
    headless::ScriptedInput in;
    in.event = e;
    Record(in);
}

void PushMapped(const std::vector<platform::Event> &events) {
    for (const platform::Event &e : events) Push(e, false);
}

// The playing pad's raw input, into the mapping and the recording.
void FeedButton(platform::pad::Button b, bool down) {
    if (platform::pad::ButtonDown(b) == down) return;
    headless::ScriptedInput in;
    in.kind = headless::ScriptedInput::Kind::PadButton;
    in.padButton = b;
    in.down = down;
    Record(in);
    std::vector<platform::Event> out;
    platform::pad::SetButton(b, down, out);
    PushMapped(out);
}

void FeedAxis(platform::pad::Axis a, float value) {
    if (platform::pad::AxisValue(a) == value) return;
    headless::ScriptedInput in;
    in.kind = headless::ScriptedInput::Kind::PadAxis;
    in.padAxis = a;
    in.value = value;
    Record(in);
    std::vector<platform::Event> out;
    platform::pad::SetAxis(a, value, out);
    PushMapped(out);
}

// A pad that leaves lets go of everything it held.
void ReleasePad() {
    for (int b = 0; b < platform::pad::kButtons; ++b) FeedButton(static_cast<platform::pad::Button>(b), false);
    for (int a = 0; a < platform::pad::kAxes; ++a) FeedAxis(static_cast<platform::pad::Axis>(a), 0.0f);
    g_activePad = -1;
}

void ClosePads() {
    for (SDL_GameController *pad : g_pads) SDL_GameControllerClose(pad);
    g_pads.clear();
    g_activePad = -1;
}

void PadAdded(int deviceIndex) {
    SDL_GameController *pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        std::fprintf(stderr, "starvane: warning: cannot open game pad %d: %s\n", deviceIndex, SDL_GetError());
        return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    for (SDL_GameController *open : g_pads)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(open)) == id) {
            SDL_GameControllerClose(pad);  // opened twice: SDL counts the opens
            return;
        }
    g_pads.push_back(pad);
}

void PadRemoved(SDL_JoystickID id) {
    if (id == g_activePad) ReleasePad();
    for (size_t i = 0; i < g_pads.size(); ++i)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g_pads[i])) == id) {
            SDL_GameControllerClose(g_pads[i]);
            g_pads.erase(g_pads.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

// -1 to 1 from SDL's -32768 to 32767 (triggers 0 to 32767).
float AxisFraction(int16_t raw) {
    const float v = static_cast<float>(raw) / 32767.0f;
    return v < -1.0f ? -1.0f : v;
}

void PushPointer(const sdl_backend::FramePoint &p) {
    platform::Event out;
    out.type = platform::EventType::MouseMove;
    out.x = static_cast<float>(p.x);
    out.y = static_cast<float>(p.y);
    platform::pad::MouseMoved();
    Push(out, true);
}

void Translate(const SDL_Event &e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (e.key.keysym.scancode == SDL_SCANCODE_F11) {  // the window's key, not the game's
            if (e.type == SDL_KEYDOWN && !e.key.repeat) SetFullscreen(!IsFullscreen());
            break;
        }
        const int key = sdl_backend::VirtualKey(e.key.keysym.scancode);
        if (key == 0) break;
        platform::Event out;
        out.type = e.type == SDL_KEYDOWN ? platform::EventType::KeyDown : platform::EventType::KeyUp;
        out.key = key;
        out.mods = sdl_backend::ModMask(e.key.keysym.mod);
        Push(out, true);
        break;
    }
    case SDL_MOUSEMOTION: PushPointer(FramePointOf(e.motion.x, e.motion.y)); break;
    case SDL_WINDOWEVENT:
        if (e.window.event != SDL_WINDOWEVENT_SIZE_CHANGED) break;
        if (!IsFullscreen() && SDL_GetTicks64() >= g_restoreUntilMs) {
            g_mode.width = e.window.data1;
            g_mode.height = e.window.data2;
        }
        // The pointer stands still but the frame moved under it; a pad
        // that aims keeps the aim.
        if (SDL_GetMouseFocus() == g_window && !platform::pad::PadAims()) {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            PushPointer(FramePointOf(x, y));
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) g_left.Press();
        if (e.button.button == SDL_BUTTON_RIGHT) g_right.Press();
        break;
    case SDL_CONTROLLERDEVICEADDED: PadAdded(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: PadRemoved(e.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        if (g_activePad < 0 && down) g_activePad = e.cbutton.which;
        if (e.cbutton.which != g_activePad || e.cbutton.button >= platform::pad::kButtons) break;
        FeedButton(static_cast<platform::pad::Button>(e.cbutton.button), down);
        break;
    }
    case SDL_CONTROLLERAXISMOTION: {
        float v = AxisFraction(e.caxis.value);
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
            v = v < 0 ? 0.0f : v;  // SDL gives 0 to 32767; a stray reading below is a trigger at rest
        if (g_activePad < 0 && std::fabs(v) >= platform::pad::kDeadZone) g_activePad = e.caxis.which;
        if (e.caxis.which != g_activePad || e.caxis.axis >= platform::pad::kAxes) break;
        FeedAxis(static_cast<platform::pad::Axis>(e.caxis.axis), v);
        break;
    }
    case SDL_QUIT: {  // the close button of the last window, among others
        platform::Event out;
        out.type = platform::EventType::Close;
        Push(out, false);
        break;
    }
    default: break;
    }
}

// Everything a step delivers, in the headless backend's order: the timer,
// the input as it came, the pad's aim point, a close signal.
void BeginStep() {
    g_inStep = true;
    LatchClock();
    if (platform::detail::TimerDue(g_clockStart, g_clock, g_secondsTicked)) {
        platform::Event tick;
        tick.type = platform::EventType::Timer;
        Push(tick, false);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e);
    std::vector<platform::Event> aim;
    platform::pad::EndStep(aim);
    PushMapped(aim);
    if (platform::detail::TakeCloseSignal()) {
        platform::Event close;
        close.type = platform::EventType::Close;
        Push(close, false);
    }
}

void EndStep() {
    g_inStep = false;
    MoveClockOn();
    ++g_step;
    if (!g_recorder.IsOpen()) return;
    headless::ScriptedInput in;
    in.frame = g_step;
    in.kind = headless::ScriptedInput::Kind::Clock;
    in.ticks = g_clock;
    g_recorder.Write(in);
    g_recorder.Flush();
}

}  // namespace

const char *sdl_backend::PresentPath() {
    if (!g_window) return "";
    return g_renderer ? "renderer" : sdl_backend::xshm::IsOpen() ? "xshm" : "surface";
}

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
    // Pads are a bonus: the game plays without them. SDL brings its own
    // mapping database; SDL_GAMECONTROLLERCONFIG adds to it.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        std::fprintf(stderr, "starvane: warning: no game pads: %s\n", SDL_GetError());
    platform::pad::Reset(w, h);
    g_activePad = -1;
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
    } else {
        // Quietly on the surface where shared images cannot be had, unless
        // they were asked for.
        std::string why;
        if (!PresentChoice("surface") && !sdl_backend::xshm::Open(g_window, &why) && PresentChoice("xshm"))
            std::fprintf(stderr, "starvane: warning: presenting through the window's surface: %s\n", why.c_str());
        if (!sdl_backend::xshm::IsOpen() && !SDL_GetWindowSurface(g_window))
            return fail("cannot reach the window's surface");
    }
    g_restoreUntilMs = 0;
    if (g_mode.fullscreen) SetFullscreen(true);
    g_pacer = {};
    g_caption = caption;
    CatchDisplayLoss();
    return true;
}

bool WindowExists() { return g_window != nullptr; }

void CloseWindow() {
    ClosePads();
    sdl_backend::xshm::Close();
    g_lent = nullptr;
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
    if (sdl_backend::xshm::IsOpen()) {
        if (pixels == g_lent) {
            g_lent = nullptr;
            WaitForPresent();
            sdl_backend::xshm::Show();
            return;
        }
        int areaW = 0, areaH = 0;
        SDL_GetWindowSizeInPixels(g_window, &areaW, &areaH);
        if (areaW <= 0 || areaH <= 0) return;
        std::string why;
        if (SDL_Surface *image = sdl_backend::xshm::Next(areaW, areaH, &why)) {
            PresentToSurface(image, pixels, w, h);
            WaitForPresent();
            sdl_backend::xshm::Show();
            return;
        }
        std::fprintf(stderr, "starvane: warning: presenting through the window's surface: %s\n", why.c_str());
    }
    SDL_Surface *surface = SDL_GetWindowSurface(g_window);
    if (!surface) return;
    PresentToSurface(surface, pixels, w, h);
    WaitForPresent();
    SDL_UpdateWindowSurface(g_window);
}

uint32_t *LendFrame(int w, int h) {
    g_lent = nullptr;
    if (!g_window || g_renderer || !sdl_backend::xshm::IsOpen() || w <= 0 || h <= 0) return nullptr;
    int areaW = 0, areaH = 0;
    SDL_GetWindowSizeInPixels(g_window, &areaW, &areaH);
    if (areaW != w || areaH != h) return nullptr;
    std::string why;
    SDL_Surface *image = sdl_backend::xshm::Next(w, h, &why);
    if (!image) {
        std::fprintf(stderr, "starvane: warning: presenting through the window's surface: %s\n", why.c_str());
        return nullptr;
    }
    const SDL_PixelFormat *f = image->format;
    if (f->BytesPerPixel != 4 || f->Rmask != 0x00FF0000u || f->Gmask != 0x0000FF00u || f->Bmask != 0x000000FFu ||
        image->pitch != w * 4)
        return nullptr;
    g_lent = static_cast<uint32_t *>(image->pixels);
    return g_lent;
}

bool PollEvent(Event &out) {
    if (!g_inStep) BeginStep();
    if (!g_queue.empty()) {
        out = g_queue.front();
        g_queue.pop_front();
        return true;
    }
    EndStep();
    return false;
}

void SampleMouseButtons(bool &left, bool &right) {
    uint32_t state = SDL_GetMouseState(nullptr, nullptr);
    left = g_left.Sample((state & SDL_BUTTON(SDL_BUTTON_LEFT)) != 0);
    right = g_right.Sample((state & SDL_BUTTON(SDL_BUTTON_RIGHT)) != 0);
    // As the script's button lines give the samples back: down where one
    // starts, up where one ends.
    for (auto [now, was, button] : {std::tuple{left, &g_recordedLeft, headless::Button::Left},
                                    std::tuple{right, &g_recordedRight, headless::Button::Right}}) {
        if (now == *was) continue;
        *was = now;
        if (!g_recorder.IsOpen()) continue;
        headless::ScriptedInput in;
        in.frame = g_step;
        in.kind = now ? headless::ScriptedInput::Kind::ButtonDown : headless::ScriptedInput::Kind::ButtonUp;
        in.button = button;
        g_recorder.Write(in);
    }
    if (platform::pad::SampleFire()) left = true;
}

void ShowMessage(const std::string &utf8) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Starvane", utf8.c_str(), g_window) != 0)
        std::fprintf(stderr, "starvane: message: %s\n", utf8.c_str());
}

void Fatal(const std::string &utf8) {
    std::fflush(stdout);
    std::fprintf(stderr, "starvane: error: %s\n", utf8.c_str());
    std::fflush(stderr);
    if (g_window && !g_displayLost) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Starvane", utf8.c_str(), g_window);
    std::_Exit(1);
}

void OnDisplayLost(void (*save)()) { g_saveOnDisplayLost = save; }

int64_t ClockTicks() {
    LatchClock();
    return g_clock;
}

void LeaveTimeOutOfClock() {
    LatchClock();
    const int64_t now = RealTicks();
    g_leftOut += now - g_lastMoveReal;
    g_lastMoveReal = now;
}

bool StartRecording(const std::string &path, uint64_t seed, std::string *error) {
    const std::string settingsPath = SettingsPath();
    std::string settings, reason;
    errno = 0;
    if (!detail::ReadWholeFile(settingsPath, settings, 1 << 20, reason)) {
        struct stat st;
        if (stat(settingsPath.c_str(), &st) == 0) {  // there, but not to be read: the game could not either
            if (error) *error = "cannot read the settings '" + settingsPath + "': " + reason;
            return false;
        }
        settings.clear();
    }
    return g_recorder.Open(path, settings, seed, ClockTicks(), error);
}

bool Recording() { return g_recorder.IsOpen(); }

void FinishRecording(int frames, const std::string &report) { g_recorder.Finish(frames, report); }

}  // namespace platform
