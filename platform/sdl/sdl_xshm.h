// Presenting on a local X server through two MIT-SHM images of our own.
// SDL's window surface waits for the server to finish each copy (a round trip
// a frame); here the server reads one image while the next frame goes into
// the other, and a present costs the copy into it.
#pragma once

#include <SDL.h>

#include <string>

namespace sdl_backend::xshm {

// Makes the images for the window at its size in pixels. False, holding
// nothing, where the display cannot take them (not X11, a remote server, no
// MIT-SHM, a visual other than 24-bit RGB, no shared memory); `why` says why.
bool Open(SDL_Window *window, std::string *why);
bool IsOpen();

// The image the server is done with, as a surface of w x h pixels (w, h > 0),
// made anew when the window's size changed. nullptr when that failed: the
// path is closed then, and `why` says why.
SDL_Surface *Next(int w, int h, std::string *why);

// Hands the image Next gave to the server and returns without waiting.
void Show();

// Frees the images; before the window goes.
void Close();

}  // namespace sdl_backend::xshm

namespace sdl_backend {

// The path Present takes: "renderer", "xshm" or "surface"; "" with no window.
const char *PresentPath();

}  // namespace sdl_backend
