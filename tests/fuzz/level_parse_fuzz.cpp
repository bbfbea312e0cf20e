// The level file's check on any bytes: it refuses or accepts, and its message
// for a refusal is built without reading outside the file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/level/level_file.h"

using namespace starvane;

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    ParsedLevel level;
    LevelError error;
    if (ParseLevel(bytes, level, error)) {
        // What ApplyLevel relies on without looking again.
        if (level.map.W <= 0 || level.map.H <= 0 ||
            level.map.TileMap.size() != size_t(level.map.W) * size_t(level.map.H))
            std::abort();
        for (const LevelRecord &r : level.records)
            if (r.fields.size() < 3) std::abort();
    } else {
        if (error.line < 0 || error.problem.empty()) std::abort();
        (void)LevelErrorMessage("fuzz.smf", error);
    }
    return 0;
}
