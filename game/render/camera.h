// The camera: screen = world + camera, in whole pixels.
#pragma once

#include <cstdint>

namespace starvane {

extern int16_t CameraX, CameraY;

}  // namespace starvane
