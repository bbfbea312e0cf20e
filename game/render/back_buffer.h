// The back buffer: the 800 x 600 frame everything is drawn into, shown in the
// window once a frame.
#pragma once

#include "game/render/sprite.h"

namespace starvane {

extern Sprite BackBuffer;

// A fresh 800 x 600 buffer (start-up).
void InitBackBuffer();

// Where the coming frame is drawn: straight into the window's own image where
// the platform lends one and the frame paints every pixel (no copy to
// present it), otherwise into the own buffer, which then holds the last frame.
void BeginFrame(bool paintsEverything);
// Back to the own buffer before the window goes.
void StopDrawingIntoWindow();

}  // namespace starvane
