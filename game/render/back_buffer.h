// The back buffer: the 800 x 600 frame everything is drawn into, shown in the
// window once a frame.
#pragma once

#include "game/render/sprite.h"

namespace starvane {

extern Sprite BackBuffer;

// A fresh 800 x 600 buffer (start-up).
void InitBackBuffer();

}  // namespace starvane
