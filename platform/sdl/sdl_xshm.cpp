#include "platform/sdl/sdl_xshm.h"

#if __has_include(<X11/extensions/XShm.h>)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>
#include <cstring>

namespace sdl_backend::xshm {

namespace {

// Xlib and its MIT-SHM calls come from the libraries SDL loaded, so that the
// game links no X11 of its own.
struct Api {
    void *x11 = nullptr, *xext = nullptr;
    decltype(&XCreateGC) createGC = nullptr;
    decltype(&XFreeGC) freeGC = nullptr;
    decltype(&XGetWindowAttributes) getWindowAttributes = nullptr;
    decltype(&XFlush) flush = nullptr;
    decltype(&XSync) sync = nullptr;
    decltype(&XEventsQueued) eventsQueued = nullptr;
    decltype(&XSetErrorHandler) setErrorHandler = nullptr;
    decltype(&XShmQueryExtension) shmQueryExtension = nullptr;
    decltype(&XShmCreateImage) shmCreateImage = nullptr;
    decltype(&XShmAttach) shmAttach = nullptr;
    decltype(&XShmDetach) shmDetach = nullptr;
    decltype(&XShmPutImage) shmPutImage = nullptr;
};

struct Image {
    XImage *image = nullptr;
    XShmSegmentInfo segment{};
    bool attached = false;
    SDL_Surface *surface = nullptr;
    unsigned long request = 0;  // the put that last showed it; 0: none
};

Api g_api;
Display *g_display = nullptr;
Window g_xwindow = 0;
Visual *g_visual = nullptr;
GC g_gc = nullptr;
Image g_images[2];
int g_current = 0;
int g_w = 0, g_h = 0;

bool g_attachFailed = false;
int OnAttachError(Display *, XErrorEvent *) {
    g_attachFailed = true;
    return 0;
}

template <typename F>
bool Find(void *lib, const char *name, F &to) {
    to = lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
    return to != nullptr;
}

bool Load(std::string &why) {
    g_api.x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    g_api.xext = dlopen("libXext.so.6", RTLD_NOW | RTLD_NOLOAD);
    Api &a = g_api;
    const bool ok = Find(a.x11, "XCreateGC", a.createGC) && Find(a.x11, "XFreeGC", a.freeGC) &&
                    Find(a.x11, "XGetWindowAttributes", a.getWindowAttributes) && Find(a.x11, "XFlush", a.flush) &&
                    Find(a.x11, "XSync", a.sync) && Find(a.x11, "XEventsQueued", a.eventsQueued) &&
                    Find(a.x11, "XSetErrorHandler", a.setErrorHandler) &&
                    Find(a.xext, "XShmQueryExtension", a.shmQueryExtension) &&
                    Find(a.xext, "XShmCreateImage", a.shmCreateImage) && Find(a.xext, "XShmAttach", a.shmAttach) &&
                    Find(a.xext, "XShmDetach", a.shmDetach) && Find(a.xext, "XShmPutImage", a.shmPutImage);
    if (!ok) why = a.xext ? "libX11 or libXext lacks a function" : "libXext is not loaded";
    return ok;
}

void Unload() {
    if (g_api.x11) dlclose(g_api.x11);  // SDL's own references keep them loaded
    if (g_api.xext) dlclose(g_api.xext);
    g_api = {};
}

// Shared memory can only be shared with a server on this machine; a remote
// one would attach a segment of its own host by the same number.
bool LocalDisplay(Display *display) {
    const char *name = DisplayString(display);
    return name && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

void Destroy(Image &im) {
    if (im.surface) SDL_FreeSurface(im.surface);
    if (im.attached) g_api.shmDetach(g_display, &im.segment);
    if (im.image) {
        im.image->data = nullptr;  // not Xlib's to free
        XDestroyImage(im.image);
    }
    if (im.segment.shmaddr) shmdt(im.segment.shmaddr);
    im = {};
}

bool Create(Image &im, int w, int h, std::string &why) {
    im.image = g_api.shmCreateImage(g_display, g_visual, 24, ZPixmap, nullptr, &im.segment, unsigned(w), unsigned(h));
    const bool nativeOrder = (SDL_BYTEORDER == SDL_LIL_ENDIAN) == (im.image && im.image->byte_order == LSBFirst);
    if (!im.image || im.image->bits_per_pixel != 32 || !nativeOrder) {
        why = "the server's images are not 32-bit pixels in this machine's order";
        return false;
    }
    const size_t bytes = size_t(im.image->bytes_per_line) * size_t(im.image->height);
    im.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (im.segment.shmid < 0) {
        why = std::string("no shared memory: ") + std::strerror(errno);
        return false;
    }
    void *at = shmat(im.segment.shmid, nullptr, 0);
    if (at == reinterpret_cast<void *>(-1)) {
        why = std::string("no shared memory: ") + std::strerror(errno);
        shmctl(im.segment.shmid, IPC_RMID, nullptr);
        return false;
    }
    im.segment.shmaddr = im.image->data = static_cast<char *>(at);
    im.segment.readOnly = False;
    g_attachFailed = false;
    const auto previous = g_api.setErrorHandler(OnAttachError);
    const bool sent = g_api.shmAttach(g_display, &im.segment);
    g_api.sync(g_display, False);
    g_api.setErrorHandler(previous);
    // Marked for removal once both sides have attached: the segment goes with
    // the last detach, however the game ends.
    shmctl(im.segment.shmid, IPC_RMID, nullptr);
    im.attached = sent && !g_attachFailed;
    if (!im.attached) {
        why = "the X server cannot attach the shared memory";
        return false;
    }
    im.surface = SDL_CreateRGBSurfaceWithFormatFrom(at, w, h, 32, im.image->bytes_per_line, SDL_PIXELFORMAT_RGB888);
    if (!im.surface) {
        why = std::string("cannot wrap the image: ") + SDL_GetError();
        return false;
    }
    return true;
}

bool Resize(int w, int h, std::string &why) {
    for (Image &im : g_images) Destroy(im);
    g_w = g_h = 0;
    g_current = 0;
    for (Image &im : g_images)
        if (!Create(im, w, h, why)) return false;
    g_w = w;
    g_h = h;
    return true;
}

// The server has dealt with request `r` once a reply or event numbered at or
// after it has come back. The puts ask for a completion event, so the number
// moves on without a round trip of ours; SDL's event loop reads the events.
bool Processed(unsigned long r) { return long(LastKnownRequestProcessed(g_display) - r) >= 0; }

}  // namespace

bool Open(SDL_Window *window, std::string *why) {
    Close();
    std::string reason;
    const auto fail = [&](const std::string &r) {
        if (why) *why = r;
        Close();
        return false;
    };
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return fail("not an X11 display");
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return fail("not an X11 window");
    if (!Load(reason)) return fail(reason);
    g_display = info.info.x11.display;
    g_xwindow = info.info.x11.window;
    if (!LocalDisplay(g_display)) return fail("the X server is not local");
    if (!g_api.shmQueryExtension(g_display)) return fail("the X server has no MIT-SHM");
    XWindowAttributes attributes{};
    if (!g_api.getWindowAttributes(g_display, g_xwindow, &attributes) || !attributes.visual)
        return fail("cannot read the window's visual");
    const Visual *v = attributes.visual;
    // Xvfb's default visual is DirectColor, with the colour map a straight ramp,
    // as SDL's own surface takes it.
    if (attributes.depth != 24 || (v->c_class != TrueColor && v->c_class != DirectColor) ||
        v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF)
        return fail("the window's visual is not 24-bit RGB");
    g_visual = attributes.visual;
    g_gc = g_api.createGC(g_display, g_xwindow, 0, nullptr);
    if (!g_gc) return fail("cannot make a graphics context");
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    if (!Resize(w > 0 ? w : 1, h > 0 ? h : 1, reason)) return fail(reason);
    return true;
}

bool IsOpen() { return g_gc != nullptr; }

SDL_Surface *Next(int w, int h, std::string *why) {
    if (!IsOpen()) return nullptr;
    std::string reason;
    if ((w != g_w || h != g_h) && !Resize(w, h, reason)) {
        if (why) *why = reason;
        Close();
        return nullptr;
    }
    Image &im = g_images[g_current];
    if (im.request != 0 && !Processed(im.request)) {
        g_api.eventsQueued(g_display, QueuedAfterReading);  // what has come in, without blocking
        if (!Processed(im.request)) g_api.sync(g_display, False);  // the server is a frame behind
    }
    return im.surface;
}

void Show() {
    if (!IsOpen()) return;
    Image &im = g_images[g_current];
    im.request = NextRequest(g_display);
    g_api.shmPutImage(g_display, g_xwindow, g_gc, im.image, 0, 0, 0, 0, unsigned(g_w), unsigned(g_h), True);
    g_api.flush(g_display);
    g_current ^= 1;
}

void Close() {
    if (g_display) {
        for (Image &im : g_images) Destroy(im);
        if (g_gc) g_api.freeGC(g_display, g_gc);
        if (g_api.flush) g_api.flush(g_display);
    }
    g_gc = nullptr;
    g_display = nullptr;
    g_xwindow = 0;
    g_visual = nullptr;
    g_w = g_h = 0;
    g_current = 0;
    Unload();
}

}  // namespace sdl_backend::xshm

#else  // built without the MIT-SHM headers

namespace sdl_backend::xshm {

bool Open(SDL_Window *, std::string *why) {
    if (why) *why = "built without MIT-SHM";
    return false;
}
bool IsOpen() { return false; }
SDL_Surface *Next(int, int, std::string *) { return nullptr; }
void Show() {}
void Close() {}

}  // namespace sdl_backend::xshm

#endif
