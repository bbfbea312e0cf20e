// Text as a picture, drawn through the platform's text surface.
#pragma once

#include <cstdint>
#include <string>

#include "game/render/sprite.h"

namespace starvane {

// A sprite of the text's measured size: the text in color (0x00BBGGRR) on
// black, coverage in the alpha byte, blend mode Paint.
Sprite SpriteFromText(const std::string &str, uint32_t color, int16_t size);

}  // namespace starvane
