/*
 * Loads the raster library on first need and fills the table of function pointers that the typed
 * entries in the header call through. A slot goes from its number to an export name, then to a
 * symbol, which is kept in gBound. Library() keeps its handle too, so a second lookup reuses the
 * open library.
 */
#include "game/render/vexel_binding.h"

#include "platform/platform.h"

namespace starvane {

namespace vexel {

namespace {

// Built from the same macro list as Slot, so a slot's number is also the index of its name here.
const char *const kExportNames[] = {
#define VEXEL_BIND_NAME(name) #name,
    VEXEL_FOR_EACH_EXPORT(VEXEL_BIND_NAME)
#undef VEXEL_BIND_NAME
};
static_assert(sizeof(kExportNames) / sizeof(kExportNames[0]) ==
              static_cast<size_t>(bind_detail::Slot::Count));

std::string gLibraryDir;  // empty: the program's own folder
bool gDirChosen = false;
void *gLibrary = nullptr;
std::string gLibraryPath;

void *Library() {
    if (gLibrary != nullptr) return gLibrary;
    gLibraryPath = (gDirChosen ? gLibraryDir : platform::GameDirsOfProgram().library) + "/libvexel.so";
    std::string error;
    gLibrary = platform::OpenLibrary(gLibraryPath, &error);
    if (gLibrary == nullptr)
        platform::Fatal("cannot load the raster library '" + gLibraryPath + "': " + error);
    return gLibrary;
}

}  // namespace

// Once the library is open, a new folder is ignored.
void SetLibraryDir(const std::string &dir) {
    if (gLibrary != nullptr) return;
    gLibraryDir = dir;
    gDirChosen = true;
}

void BindAll() {
    for (int i = 0; i < static_cast<int>(bind_detail::Slot::Count); ++i)
        if (bind_detail::gBound[i] == nullptr) bind_detail::Bind(static_cast<bind_detail::Slot>(i));
}

namespace bind_detail {

AnyFn gBound[static_cast<int>(Slot::Count)] = {};

AnyFn Bind(Slot slot) {
    const int i = static_cast<int>(slot);
    void *symbol = platform::LibrarySymbol(Library(), kExportNames[i]);
    if (symbol == nullptr)
        platform::Fatal("the raster library '" + gLibraryPath + "' has no operation '" +
                        kExportNames[i] + "'");
    // Stored without its real type; Entry casts it back to the export's signature before calling.
    gBound[i] = reinterpret_cast<AnyFn>(symbol);
    return gBound[i];
}

}  // namespace bind_detail

}  // namespace vexel

}  // namespace starvane
