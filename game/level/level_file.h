// The level file: a text of object records and map rows, checked against the
// format and the table limits before anything changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/sim/level_state.h"

namespace starvane {

// A refused level file: the line (1-based; 0 = the file as a whole) and the
// problem, in Russian.
struct LevelError {
    int32_t line = 0;
    std::string problem;
};

struct LevelRecord {
    int32_t line = 0;  // 1-based line in the file
    std::vector<std::string> fields;
    float x = 0, y = 0;
};

// Everything a level file describes, checked against the format and the
// table limits: applying it cannot fail.
struct ParsedLevel {
    std::vector<LevelRecord> records;
    LevelMap map;  // TileMap and EdgeMask filled
    std::vector<DrawRect> drawRects;
    std::vector<Block> mapBlocks;
};

// fileBytes: the file as read (single-byte ANSI text, lines split at CR LF).
bool ParseLevel(const std::string &fileBytes, ParsedLevel &out, LevelError &error);
// The message shown to the player for a refused file.
std::string LevelErrorMessage(const std::string &path, const LevelError &error);

}  // namespace starvane
