// Pictures for looking at the art, not for the game.
#pragma once

#include "content/art/catalogue.h"

namespace art {

Image ContactSheet(const std::vector<Picture> &pictures);
Image ScenePreview(const std::vector<Picture> &pictures);
// Half the width and height, each pixel the mean of a 2 x 2 block channel by
// channel (halves to even); an odd last row or column is dropped.
Image HalfSize(const Image &image);

}  // namespace art
