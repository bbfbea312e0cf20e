/*
 * Makes a sprite from a string by drawing it on one reused surface and copying out the measured
 * area.
 */
#include "game/render/text_sprite.h"

#include "platform/platform.h"

namespace starvane {

namespace {

// One hidden surface serves every text.
platform::TextSurface TextScratch;

}  // namespace

Sprite SpriteFromText(const std::string &str, uint32_t color, int16_t size) {
    // Calls share the surface, so the previous text must go first.
    platform::ClearTextSurface(TextScratch);
    int textW = 0, textH = 0;
    std::string error;
    if (!platform::DrawText(TextScratch, str, color, size, textW, textH, &error))
        platform::Fatal("cannot draw text: " + error);
    Sprite sprite;
    sprite.LoadFromObject(TextScratch, 0, textW, textH, true);
    return sprite;
}

}  // namespace starvane
