// starvane-levelcheck's checks: a level file read by the loader's own parser,
// its use of the level tables, and whether it makes sense to play.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/level/level_file.h"

namespace starvane {

// How much of each fixed table a level takes, and the table's capacity.
struct TableUse {
    const char *name;
    int32_t used, limit;
};

struct LevelCheck {
    bool parsed = false;
    LevelError parseError;              // when not parsed
    std::map<std::string, int32_t> recordsByClass;
    int32_t mapW = 0, mapH = 0;
    int32_t recordBlocks = 0, gateBlocks = 0, mapBlocks = 0;
    std::vector<TableUse> tables;       // drawing rectangles, blocks, point lights, actors, bodies, decals, decal pictures
    std::vector<std::string> notes;     // what the sense checks found fine
    std::vector<std::string> problems;  // what makes the level unplayable
    bool Ok() const { return parsed && problems.empty(); }
};

// Parses fileBytes with the loader's parser and, if it passes, runs the
// sense checks: a start point outside every block, an exit reachable from it
// over passable cells with every gate open, every gate opened by some
// trigger and every trigger's target a gate; no enemy or asteroid touching a
// solid cell, a block or a closed gate when the level loads; no body a
// trigger waits to see die able to fly out of the trigger's zone; no gate
// waiting on bodies one of the shop's weapons cannot destroy.
LevelCheck CheckLevel(const std::string &fileBytes);

// The report printed for one file.
std::string FormatLevelCheck(const std::string &name, const LevelCheck &check);

}  // namespace starvane
