// The image table: every picture the game draws, by index. The table only
// grows; the game keeps indices into it, never references across AddImage.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "game/render/sprite.h"

namespace starvane {

extern std::deque<Sprite> Images;  // a deque keeps slots in place as it grows
extern std::vector<std::string> ImageNames;
extern int32_t ImageCount;  // highest used index, -1 while empty
extern int16_t NullImage;   // "null.png": level objects without a picture

// Empties the table, then loads the two pictures every table starts with.
void InitImages();
// Appends an empty slot with an empty name.
int16_t AddImage();
// The slot whose name is exactly path, else a new slot loaded from the file
// (a missing file leaves it empty).
int16_t LoadImage(const std::string &path);
// The picture in a slot; an empty sprite for an index outside the table.
const Sprite &ImageAt(int16_t index);
void ResetImages();

}  // namespace starvane
