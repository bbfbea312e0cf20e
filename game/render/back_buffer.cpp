#include "game/render/back_buffer.h"

#include "game/core/screen.h"
#include "platform/platform.h"

namespace starvane {

Sprite BackBuffer;

void InitBackBuffer() {
    BackBuffer = Sprite();
    BackBuffer.Init(kScreenW, kScreenH, BlendMode::Default);
}

void BeginFrame(bool paintsEverything) {
    // The lent image is only good until the next one is asked for, and the
    // frame before is in it: a frame that keeps some of it takes it over now.
    if (!paintsEverything) BackBuffer.ReturnPixels();
    else BackBuffer.LendPixels(platform::LendFrame(kScreenW, kScreenH));
}

void StopDrawingIntoWindow() { BackBuffer.LendPixels(nullptr); }

}  // namespace starvane
