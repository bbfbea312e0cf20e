// Prints the colours of a window's pixels as the X server holds them.
// Usage: x11_pixels WINDOW_ID X,Y...   one "X,Y RRGGBB" line per point
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: x11_pixels WINDOW_ID X,Y...\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_pixels: cannot open the display\n");
        return 1;
    }
    const Window window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        std::fprintf(stderr, "x11_pixels: no such window\n");
        return 1;
    }
    XImage *image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "x11_pixels: cannot read the window\n");
        return 1;
    }
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        int x = 0, y = 0;
        if (std::sscanf(argv[i], "%d,%d", &x, &y) != 2 || x < 0 || y < 0 || x >= attributes.width ||
            y >= attributes.height) {
            std::fprintf(stderr, "x11_pixels: '%s' is not a point of the %dx%d window\n", argv[i],
                         attributes.width, attributes.height);
            status = 2;
            continue;
        }
        const unsigned long p = XGetPixel(image, x, y);
        std::printf("%d,%d %06lX\n", x, y, p & 0xFFFFFFul);
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    return status;
}
