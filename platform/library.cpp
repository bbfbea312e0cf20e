// Shared libraries loaded by path and bound by name.
#include "platform/detail.h"
#include "platform/platform.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace platform {

void *OpenLibrary(const std::string &path, std::string *error) {
    // dlopen would wait for ever on a pipe in the library's place.
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        if (const char *notAFile = detail::NotAFileReason(st.st_mode)) {
            if (error)
                *error = path + ": " + notAFile;
            return nullptr;
        }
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
