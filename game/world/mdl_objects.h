// mdlObjects: the level's object records, by class name. The only place where
// class names are interpreted: the loader asks it what a record needs before
// anything changes, and then has it create the record's object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
};

// Checks a record's fields for its class (field 0 the class, 1 and 2 the
// position, already known to be numbers): false with the problem in Russian.
bool CheckObjectRecord(const std::vector<std::string> &fields, RecordNeeds &needs,
                       std::string &problem);

// Creates what the record describes. The record must have passed the check.
void SpawnObject(const std::string &className, float x, float y,
                 const std::vector<std::string> &fields);

// The text passed to an enemy's Spawn for a facing given in degrees.
std::string EnemyAngleText(double degrees);

// ---- the number forms of level files, shared with the loader

// Decimal: optional sign, digits, optional fraction; no blanks, no exponent.
bool ParseDecimal(const std::string &text, double &out);
// A decimal rounded half to even, which must fit in 16 bits.
bool ParseInt16(const std::string &text, int16_t &out);
// ParseInt16, or 0 for a text that is not such a number.
int16_t Int16Or0(const std::string &text);
// A parameter split at single blanks (empty words kept), as the game reads it.
std::vector<std::string> ParameterWords(const std::string &text);
// A level text for a message, in «», cut short at a character boundary.
std::string QuoteLevelText(const std::string &text);
// A name inside "Scenery": no separators, no "..", no control characters.
bool SafeSceneryName(const std::string &name);
