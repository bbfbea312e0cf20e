// The level loader: a checked level file into the level state.
#include "game/level/level_loader.h"

#include <utility>

#include "game/core/frame_clock.h"
#include "game/level/level_objects.h"
#include "game/world/level_map.h"
#include "game/world/map_renderer.h"
#include "platform/platform.h"

namespace starvane {

// Expects a level that ParseLevel has accepted, and consumes it: the map is moved out. The reset
// has to come first, since records, rectangles and blocks are then added to World one by one.
void ApplyLevel(ParsedLevel &&level) {
    ResetLevelState();
    InvalidateChunks();

    for (const LevelRecord &r : level.records)
        if (!r.fields.empty()) SpawnObject(r.fields[0], r.x, r.y, r.fields);

    World.Map = std::move(level.map);
    for (const DrawRect &r : level.drawRects) {
        if (World.LastDrawRect + 1 >= kMaxDrawRects) break;  // a checked level never gets here
        World.DrawRects[++World.LastDrawRect] = r;
    }
    for (const Block &b : level.mapBlocks) {
        const int16_t i = AppendBlock();
        if (i >= 0) World.Blocks[i] = b;
    }
    // Takes no arguments and works from World, so it comes after the records' patches and the map
    // are in place.
    BuildPatchGrid();
    // The time spent loading must not enter the next FrameDelta.
    platform::LeaveTimeOutOfClock();
    RestartFrameClock();
}

bool LoadLevel(const std::string &path, std::string &error) {
    std::string bytes;
    bool tooLarge = false;
    if (!platform::ReadGameFile(path, bytes, kMaxLevelFileBytes, &tooLarge)) {
        error = LevelErrorMessage(path, tooLarge ? LevelFileTooLarge() : LevelError{0, "файл не найден или не читается"});
        return false;
    }
    ParsedLevel level;
    LevelError why;
    // Parsing fills only the local level: World stays untouched until ApplyLevel runs, after the
    // last point where the file can be refused.
    if (!ParseLevel(bytes, level, why)) {
        error = LevelErrorMessage(path, why);
        return false;
    }
    ApplyLevel(std::move(level));
    error.clear();
    return true;
}

}  // namespace starvane
