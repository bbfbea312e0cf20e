// Level objects: the level's object records, by class name. The only place where
// class names are interpreted: the loader asks it what a record needs before
// anything changes, and then has it create the record's object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/sim/level_state.h"

namespace starvane {

extern const char *const kAboutText;

// A decal a record lays into the map: top-left corner and picture name.
struct PatchPlace {
    int32_t x = 0, y = 0;
    std::string name;
};

// What one record takes from the level's tables.
struct RecordNeeds {
    int32_t blocks = 0, lights = 0, actors = 0, bodies = 0;
    std::vector<PatchPlace> patches;
    std::vector<std::string> pictures;  // the files its decals load, as game paths
};

// Checks a record's fields for its class (field 0 the class, 1 and 2 the
// position, already known to be numbers): false with the problem in Russian.
bool CheckObjectRecord(const std::vector<std::string> &fields, RecordNeeds &needs,
                       std::string &problem);

// The block a "block" record lays.
Block BlockOfRecord(float x, float y, const std::vector<std::string> &fields);

// The body a record's object starts with, for checks that need its size.
struct RecordBody {
    std::string className;    // what triggers count it by
    float radius = 0;         // of a random asteroid shape: the largest shape's
    bool randomShape = false;
    bool blastProof = false;  // blasts neither push nor hurt it
    bool explosive = false;   // a wall sets it off
    bool stays = false;       // never moves from where it is laid
};

// False for records whose object has no body.
bool BodyOfRecord(const std::vector<std::string> &fields, RecordBody &body);

// Creates what the record describes. The record must have passed the check.
void SpawnObject(const std::string &className, float x, float y,
                 const std::vector<std::string> &fields);

// The text passed to an enemy's Spawn for a facing given in degrees.
std::string EnemyAngleText(double degrees);

}  // namespace starvane
