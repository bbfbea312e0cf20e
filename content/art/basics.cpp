// The pictures every start-up asks for first.
#include "content/art/families.h"

namespace art {

Art MissingTexture() {
    // Loud on purpose: whatever shows it is missing its picture.
    Art art{Image(32, 32), {}};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            art.colour.at(x, y) = ((x / 8 + y / 8) & 1) ? 0xFF000000u : 0xFFFF00FFu;
    return art;
}

Art NullPicture() {
    // One transparent pixel: as a patch's normal map it changes nothing.
    return {Image(1, 1, 0), {}};
}

Art WhitePicture() { return {Image(8, 8, 0xFFFFFFFFu), {}}; }

}  // namespace art
