#include "game/render/back_buffer.h"

#include "game/core/screen.h"

namespace starvane {

Sprite BackBuffer;

void InitBackBuffer() {
    BackBuffer = Sprite();
    BackBuffer.Init(kScreenW, kScreenH, BlendMode::Default);
}

}  // namespace starvane
