/*
 * Defines the single current state, None until something sets it.
 */
#include "game/ui/game_state.h"

namespace starvane {

GameState CurrentState = GameState::None;

}  // namespace starvane
