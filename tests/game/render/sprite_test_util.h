// Small helpers shared by the sprite tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/render/sprite.h"

using namespace starvane;

namespace sprite_test {

// A pixel that names its own position, opaque.
inline uint32_t At(int x, int y) { return 0xFF000000u | (uint32_t(y) << 8) | uint32_t(x); }

// Pixels are visited row by row from the top left, and f gets each pixel's own coordinates.
inline void Fill(Sprite &s, const std::function<uint32_t(int, int)> &f) {
    s.SetLockRect(0, 0, 0, 0);
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) s.SetPixel(x, y, f(x, y));
}

// Init must come before Fill, which takes its loop bounds from the sprite's width and height.
inline Sprite Make(int w, int h, const std::function<uint32_t(int, int)> &f) {
    Sprite s;
    s.Init(w, h, BlendMode::Default);
    Fill(s, f);
    return s;
}

inline Sprite Solid(int w, int h, uint32_t c) {
    return Make(w, h, [c](int, int) { return c; });
}

// Row by row, so pixel (x, y) lands at index y * Width() + x: in a sprite 3 wide, (2, 1) is
// element 5.
inline std::vector<uint32_t> PixelsOf(const Sprite &s) {
    std::vector<uint32_t> out;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) out.push_back(s.GetPixel(x, y));
    return out;
}

// Temporary folder removed with the object.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "starvane-gfx-XXXXXX").string();
        // mkdtemp replaces the X's inside the string it is given, so pattern holds the real folder
        // name only after this call.
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports trouble through ec instead of throwing, which a
        // destructor must not do.
        std::filesystem::remove_all(path_, ec);
    }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

}  // namespace sprite_test
