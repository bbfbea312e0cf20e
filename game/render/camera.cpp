/*
 * Holds the offset that drawing adds to world positions, initially zero.
 */
#include "game/render/camera.h"

namespace starvane {

int16_t CameraX = 0, CameraY = 0;

}  // namespace starvane
