// The level file: a text of object records and map rows, checked against the
// format and the table limits before anything changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/sim/level_state.h"

namespace starvane {

// The largest level file read: far above any real level (the shipped ones
// are under 8 KB, one at every table limit a few MB), and small enough that
// a hostile file is refused long before memory runs out.
constexpr size_t kMaxLevelFileBytes = size_t{16} << 20;
// The decals a level's records may lay (each picture record, each piece of a
// gate frame, each turret's base); the shipped levels lay about a hundred.
constexpr int32_t kMaxLevelDecals = 65536;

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
    int32_t decals = 0;    // laid by the records
    int32_t pictures = 0;  // distinct picture files the decals load
};

// fileBytes: the file as read (single-byte ANSI text, lines split at CR LF),
// read line by line without a copy of the whole.
bool ParseLevel(const std::string &fileBytes, ParsedLevel &out, LevelError &error);
// The problem of a file larger than kMaxLevelFileBytes (line 0).
LevelError LevelFileTooLarge();
// The message shown to the player for a refused file.
std::string LevelErrorMessage(const std::string &path, const LevelError &error);

}  // namespace starvane
