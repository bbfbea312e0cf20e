// Start-up of the game: the back buffer, the image table and everything
// loaded once (lights, particles, catalogue, map graphics, menus, shop).
#pragma once

namespace starvane {

void InitGame();

}  // namespace starvane
