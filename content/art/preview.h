// Pictures for looking at the art, not for the game.
#pragma once

#include "content/art/catalogue.h"

namespace art {

Image ContactSheet(const std::vector<Picture> &pictures);
Image ScenePreview(const std::vector<Picture> &pictures);

}  // namespace art
