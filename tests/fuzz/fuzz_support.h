// What the fuzz targets share: a private scratch folder for the readers
// that take a path.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fuzz {

// A folder of this process's own, on tmpfs where there is one; removed at exit.
inline const std::string &ScratchDir() {
    // Never destroyed: the exit handler that removes the folder needs it.
    static const std::string *dir = [] {
        std::error_code ec;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path();
        std::string tmpl = (base / "starvane-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchDir(), ignored);
        });
        return new std::string(tmpl);
    }();
    return *dir;
}

// Writes the input to a file in the scratch folder; returns its path.
inline std::string WriteScratchFile(const std::string &name, const uint8_t *data, size_t size) {
    const std::string path = ScratchDir() + "/" + name;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
    return path;
}

}  // namespace fuzz
