// The picture readers on any bytes, all the way into a sprite: the file is
// written to the scratch folder and loaded by name as the game loads it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "game/render/sprite.h"
#include "game/render/vexel_binding.h"

namespace fuzz {

inline void BindVexel() { starvane::vexel::SetLibraryDir(STARVANE_FUZZ_VEXEL_DIR); }

// Inputs that do not start with `magic` belong to the other reader.
inline int LoadPicture(const uint8_t *data, size_t size, const char *magic, size_t magicSize,
                       const char *name) {
    if (size < magicSize || std::memcmp(data, magic, magicSize) != 0) return -1;
    const std::string path = WriteScratchFile(name, data, size);
    starvane::Sprite sprite;
    sprite.LoadFromFile(path, 0, 0, 0);
    const int32_t w = sprite.Width(), h = sprite.Height();
    if (w < 0 || h < 0 || (w == 0) != (h == 0)) std::abort();
    if (w > 0) {
        // Every pixel is there: the corners read back, and a turned copy
        // visits each one.
        (void)sprite.GetPixel(0, 0);
        (void)sprite.GetPixel(w - 1, h - 1);
        if (int64_t(w) * h <= 1 << 16) {
            starvane::Sprite turned;
            turned.LoadFromSprite(sprite, 5, 0, 0, false);
            if (turned.Width() != h || turned.Height() != w) std::abort();
        }
    }
    return 0;
}

}  // namespace fuzz
