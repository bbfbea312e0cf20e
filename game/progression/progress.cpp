/*
 * Keeps the volume and the player's progress in globals and moves them to and from a text store.
 * LoadSettings reads the store and sets each global from its key or a default; both save calls
 * write the globals back into that same store through WriteStore. LoadSettings must therefore run
 * before a save, or stored values would be replaced by the initial ones.
 */
#include "game/progression/progress.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "game/core/number_text.h"
#include "platform/platform.h"

namespace starvane {

float Volume = 3;
int16_t Level = 1, Money = 350, Weapon = 0, Hull = 0, Shield = 0, Engine = 0, Generator = 0;

namespace {

// Ties a stored key to its global and default, so a setting added to the table below is loaded,
// checked and saved with no other code.
struct IntKey {
    const char *section;
    const char *key;
    int16_t *value;
    int16_t fallback;
};

// Load and save order.
const IntKey kIntKeys[] = {
    {"Progress", "Level", &Level, 1},      {"Progress", "Money", &Money, 350},
    {"Inventory", "Weapon", &Weapon, 0},   {"Inventory", "Hull", &Hull, 0},
    {"Inventory", "Shield", &Shield, 0},   {"Inventory", "Engine", &Engine, 0},
    {"Inventory", "Generator", &Generator, 0},
};
constexpr float kVolumeDefault = 3;

// The store as read, so that keys we do not know survive the save.
platform::Settings g_store;

// Null for an absent key; uses find because operator[] would add empty entries that the next save
// would write. The pointer goes into g_store and ends with its entry.
const std::string *Find(const char *section, const char *key) {
    auto s = g_store.find(section);
    if (s == g_store.end()) return nullptr;
    auto k = s->second.find(key);
    return k == s->second.end() ? nullptr : &k->second;
}

void Warn(const char *section, const char *key, const std::string &text, const char *wanted,
          const std::string &fallback) {
    std::fprintf(stderr, "starvane: warning: setting %s/%s = '%s' is not %s; using %s\n", section, key,
                 text.c_str(), wanted, fallback.c_str());
}

}  // namespace

bool ParseSettingInt(const std::string &text, int16_t &out) {
    double v = 0;
    if (!ParseSettingDecimal(text, v)) return false;
    v = std::nearbyint(v);  // halves to even in the default rounding mode
    // Tested after rounding: 32767.4 becomes 32767 and fits, while 32767.5 becomes 32768 and is
    // refused.
    if (v < INT16_MIN || v > INT16_MAX) return false;
    out = static_cast<int16_t>(v);
    return true;
}

bool ParseSettingFloat(const std::string &text, float &out) {
    double v = 0;
    if (!ParseSettingDecimal(text, v)) return false;
    const float f = static_cast<float>(v);
    // A double beyond the range of float, such as 1e39, has turned into infinity here.
    if (!std::isfinite(f)) return false;
    out = f;
    return true;
}

std::string SettingFloatText(float value) {
    char buf[32];
    // Seven digits hide the binary error: 0.1f is written as 0.1 rather than 0.100000001.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

void LoadSettings() {
    const std::string path = platform::SettingsPath();
    std::string error;
    g_store.clear();
    if (!platform::LoadSettings(path, g_store, &error))
        platform::Fatal("cannot read the settings: " + error);

    Volume = kVolumeDefault;
    // An absent key keeps its default without a warning; only text that fails to parse is
    // reported.
    if (const std::string *text = Find("Options", "Volume"); text && !ParseSettingFloat(*text, Volume)) {
        Volume = kVolumeDefault;
        Warn("Options", "Volume", *text, "a number", SettingFloatText(kVolumeDefault));
    }
    for (const IntKey &k : kIntKeys) {
        *k.value = k.fallback;
        if (const std::string *text = Find(k.section, k.key); text && !ParseSettingInt(*text, *k.value)) {
            *k.value = k.fallback;
            Warn(k.section, k.key, *text, "a 16-bit integer", std::to_string(k.fallback));
        }
        // Finishing the last mission stores 4; the next start flies mission 1 again.
        if (k.value == &Level && Level == 4) Level = 1;
    }
}

namespace {

bool WriteStore(std::string &error) {
    g_store["Options"]["Volume"] = SettingFloatText(Volume);
    for (const IntKey &k : kIntKeys) g_store[k.section][k.key] = std::to_string(*k.value);
    return platform::SaveSettings(platform::SettingsPath(), g_store, &error);
}

}  // namespace

void SaveSettings() {
    std::string error;
    if (!WriteStore(error)) platform::Fatal("cannot write the settings: " + error);
}

// The globals keep their values on failure, so a later save writes them in full.
void SaveProgress() {
    std::string error;
    if (!WriteStore(error))
        std::fprintf(stderr, "starvane: warning: cannot save the progress now: %s; trying again at exit\n",
                     error.c_str());
}

}  // namespace starvane
