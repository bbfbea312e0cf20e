// The settings file on any bytes: what loads saves, and reads back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "platform/platform.h"

// Loads the input as a settings file, saves the result and loads that copy, aborting if a step
// fails or the two differ.
extern "C" int LLVMFuzzerInitialize(int *, char ***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string path = fuzz::WriteScratchFile("settings.ini", data, size);
    platform::Settings loaded;
    std::string error;
    // Malformed content is no ground for refusal here: whatever the bytes, loading must succeed.
    if (!platform::LoadSettings(path, loaded, &error)) {
        std::fprintf(stderr, "a regular file was refused: %s\n", error.c_str());
        std::abort();
    }
    const std::string copy = fuzz::ScratchDir() + "/saved.ini";
    if (!platform::SaveSettings(copy, loaded, &error)) {
        std::fprintf(stderr, "loaded settings do not save: %s\n", error.c_str());
        std::abort();
    }
    platform::Settings again;
    // Compares the parsed settings, not the bytes, so the saved file may be laid out differently
    // from the input.
    if (!platform::LoadSettings(copy, again, &error) || again != loaded) {
        std::fprintf(stderr, "saved settings read back differently\n");
        std::abort();
    }
    return 0;
}
