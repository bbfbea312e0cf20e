// Prints the colours of a window's pixels as the X server holds them.
// Usage: x11_pixels WINDOW_ID X,Y...        one "X,Y RRGGBB" line per point
//        x11_pixels WINDOW_ID --save FILE   the whole window as a PNG, to look at
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

// Takes one copy of the whole window with XGetImage, then either writes it out through
// platform::SavePng or looks up the listed points in it, so all the answers come from the same
// moment. A bad point is reported and skipped while the rest are still printed. The exit status is
// 1 when the display, window or PNG fails, and 2 for missing arguments or a bad point.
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
    // Base 0 accepts the id in decimal or as 0x hex.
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
    if (std::strcmp(argv[2], "--save") == 0 && argc == 4) {
        // Rows are packed without padding, so in a window 10 wide the point (3,2) is element 23.
        // The top byte is forced to FF to make the picture opaque.
        std::vector<uint32_t> px(size_t(attributes.width) * size_t(attributes.height));
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
                px[size_t(y) * size_t(attributes.width) + size_t(x)] =
                    0xFF000000u | static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFFul);
        std::string error;
        if (!platform::SavePng(argv[3], px.data(), attributes.width, attributes.height, &error)) {
            std::fprintf(stderr, "x11_pixels: %s\n", error.c_str());
            status = 1;
        }
        argc = 2;  // no points
    }
    for (int i = 2; i < argc; ++i) {
        int x = 0, y = 0;
        // Valid points run from 0 to width - 1 and height - 1, and the test comes first because
        // XGetPixel expects a point inside the image.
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
