/*
 * Starts the game in its window: reads the options, seeds the random numbers, starts a recording
 * if one is asked for and runs the game to its end. Wrong options end with status 2, a recording
 * that can't start with 1.
 */
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "game/app/frame_loop.h"
#include "platform/platform.h"

namespace {

const char kUsage[] =
    "usage: starvane [--cap | --no-cap] [--record FILE]\n"
    "  --cap           present in step with the display (a cooler, quieter machine); remembered\n"
    "  --no-cap        run as fast as the machine allows (the default); remembered\n"
    "  --record FILE   write the session as a replay: starvane-headless --replay FILE plays it\n"
    "  --help          show this and exit\n"
    "In the game F11 toggles fullscreen; the window's size, fullscreen and the cap\n"
    "are kept in the settings file's [Window] section.\n";

}  // namespace

int main(int argc, char **argv) {
    // Stays empty unless an option sets it, so the stored choice holds; of several cap options the
    // last one counts.
    std::optional<bool> cap;
    const char *record = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--cap") == 0) {
            cap = true;
        } else if (std::strcmp(argv[i], "--no-cap") == 0) {
            cap = false;
        } else if (std::strcmp(argv[i], "--record") == 0) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "starvane: error: --record: a file name is missing\n%s", kUsage);
                return 2;
            }
            record = argv[++i];
        } else {
            std::fprintf(stderr, "starvane: error: %s '%s'\n%s",
                         argv[i][0] == '-' ? "unknown option" : "unexpected argument", argv[i], kUsage);
            return 2;
        }
    }
    // Kept in a variable because the recording needs the very seed the game runs with; a replay
    // could not repeat the session otherwise.
    const uint64_t seed = static_cast<uint64_t>(platform::ClockTicks());
    platform::SeedRandom(seed);
    std::string error;
    if (record && !platform::StartRecording(record, seed, &error)) {
        std::fprintf(stderr, "starvane: error: %s\n", error.c_str());
        return 1;
    }
    // Must come before RunGame, which leaves the window's settings alone unless this was called.
    starvane::KeepWindowSettings(cap);
    starvane::RunGame();
    return 0;
}
