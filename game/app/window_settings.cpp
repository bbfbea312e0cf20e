/*
 * Converts between the text of one settings section and a WindowMode. Reading judges each key on
 * its own, so a bad value costs that key its setting and leaves the others in force; writing turns
 * the mode back into text under the same four keys.
 */
#include "game/app/window_settings.h"

#include <cstdio>

#include "game/core/screen.h"
#include "game/progression/progress.h"

namespace starvane {

namespace {

// Smaller than a quarter of the frame shows nothing of use; larger than any
// display is a garbled file.
constexpr int kMaxSide = 16384;

// The result points into `settings` and must not outlive that entry. Null means the section or key
// is absent, which callers treat as no cause for a warning.
const std::string *Find(const platform::Settings &settings, const char *key) {
    auto s = settings.find(kWindowSection);
    if (s == settings.end()) return nullptr;
    auto k = s->second.find(key);
    return k == s->second.end() ? nullptr : &k->second;
}

void Warn(const char *key, const std::string &text, const char *wanted, int fallback) {
    std::fprintf(stderr, "starvane: warning: setting %s/%s = '%s' is not %s; using %d\n", kWindowSection, key,
                 text.c_str(), wanted, fallback);
}

// Both ends are allowed: with lo = 200, the values 200 and 16384 pass, while 199 warns and gives
// the fallback.
int Side(const platform::Settings &settings, const char *key, int fallback, int lo) {
    const std::string *text = Find(settings, key);
    if (!text) return fallback;
    int16_t v = 0;
    if (ParseSettingInt(*text, v) && v >= lo && v <= kMaxSide) return v;
    char wanted[48];
    std::snprintf(wanted, sizeof wanted, "a whole number from %d to %d", lo, kMaxSide);
    Warn(key, *text, wanted, fallback);
    return fallback;
}

bool Flag(const platform::Settings &settings, const char *key) {
    const std::string *text = Find(settings, key);
    if (!text) return false;
    int16_t v = 0;
    // A number other than 0 or 1 is refused too: 2 parses, but warns and reads as off.
    if (ParseSettingInt(*text, v) && (v == 0 || v == 1)) return v == 1;
    Warn(key, *text, "0 or 1", 0);
    return false;
}

}  // namespace

platform::WindowMode WindowModeFrom(const platform::Settings &settings) {
    platform::WindowMode mode;
    mode.width = Side(settings, "Width", kScreenW, kScreenW / 4);
    mode.height = Side(settings, "Height", kScreenH, kScreenH / 4);
    mode.fullscreen = Flag(settings, "Fullscreen");
    mode.cap = Flag(settings, "Cap");
    return mode;
}

void PutWindowMode(platform::Settings &settings, const platform::WindowMode &mode) {
    platform::SettingsSection &s = settings[kWindowSection];
    // A size of zero or less is stored as the frame's own, because Side would refuse it at the
    // next read.
    s["Width"] = std::to_string(mode.width > 0 ? mode.width : kScreenW);
    s["Height"] = std::to_string(mode.height > 0 ? mode.height : kScreenH);
    s["Fullscreen"] = std::to_string(mode.fullscreen ? 1 : 0);
    s["Cap"] = std::to_string(mode.cap ? 1 : 0);
}

}  // namespace starvane
