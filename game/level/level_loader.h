// The level loader: reads a level file, checks it and applies it to the
// level state.
#pragma once

#include <string>

#include "game/level/level_file.h"

namespace starvane {

// Reads, checks and applies a level file. A file that cannot be read or fails
// the check changes nothing: false, with the message for the player.
bool LoadLevel(const std::string &path, std::string &error);
// The level state reset, the records through SpawnObject, the map tables, the
// patch grid and a fresh start of the frame clock.
void ApplyLevel(ParsedLevel &&level);

}  // namespace starvane
