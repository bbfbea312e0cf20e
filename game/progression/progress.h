// The option and the player's progress, read once at start-up and written
// after the frame loop, and also whenever a mission is completed or a purchase
// settled, so that a crash or a kill loses little.
#pragma once

#include <cstdint>
#include <string>

namespace starvane {

extern float Volume;
extern int16_t Level, Money, Weapon, Hull, Shield, Engine, Generator;

// From platform::SettingsPath(); absent keys take their defaults, a stored
// Level of 4 becomes 1. A value that is not a number or does not fit in 16
// bits takes the key's default, with one warning on stderr.
void LoadSettings();
// All eight keys, every time; a failure ends the program.
void SaveSettings();
// The same write during the game; a failure is a warning, and the game goes on
// (the save at exit tries again).
void SaveProgress();

// Text forms of the store.
bool ParseSettingInt(const std::string &text, int16_t &out);  // rounds halves to even
bool ParseSettingFloat(const std::string &text, float &out);
std::string SettingFloatText(float value);  // shortest, up to 7 significant digits: "3", "0.5"

}  // namespace starvane
