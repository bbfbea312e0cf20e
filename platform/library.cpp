// Shared libraries loaded by path and bound by name.
#include "platform/platform.h"

#include <dlfcn.h>

namespace platform {

void *OpenLibrary(const std::string &path, std::string *error) {
    dlerror();
    void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library && error) {
        const char *why = dlerror();
        *error = why ? why : ("cannot open " + path);
    }
    return library;
}

void *LibrarySymbol(void *library, const char *name) {
    if (!library || !name)
        return nullptr;
    return dlsym(library, name);
}

}  // namespace platform
