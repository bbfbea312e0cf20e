/*
 * Holds the keyboard and mouse state as shared globals and clears it in one call.
 */
#include "game/core/input.h"

namespace starvane {

bool Keys[kKeyCount] = {};
float MouseX = 0, MouseY = 0;
bool MouseLeft = false, MouseRight = false;

void ResetInput() {
    for (bool &k : Keys) k = false;
    MouseX = MouseY = 0;
    MouseLeft = MouseRight = false;
}

}  // namespace starvane
