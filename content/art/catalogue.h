// Every file the art tool writes, and writing them.
#pragma once

#include "content/art/draw.h"

#include <functional>
#include <string>
#include <vector>

namespace art {

// One entry draws one picture; `path` is its file below the game folder,
// with '/' separators and the exact case the game asks for. A picture with a
// normal map also writes its twin (NormalPath).
struct Output {
    std::string path;
    std::function<Art()> draw;
};

const std::vector<Output> &Catalogue();

// "Ships/Drone.png" -> "Ships/DroneNorm.png".
std::string NormalPath(const std::string &path);

struct Picture {
    std::string path;
    Image image;
};

// Draws the whole catalogue, each colour picture followed by its normal map.
// The result is the same on every run.
std::vector<Picture> BuildAll();

// The desktop icons, by their place in an icon theme ("64x64/apps/starvane.png").
std::vector<Picture> Icons();

// Writes every picture below dir (PNG, or BMP for a ".bmp" path), making
// folders as needed.
bool WriteAll(const std::vector<Picture> &pictures, const std::string &dir, std::string *error);
bool WriteBmp(const std::string &file, const Image &image, std::string *error);

}  // namespace art
