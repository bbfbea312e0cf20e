// The image table: every picture the game draws, by index. The game keeps
// indices into it, never references across AddImage. What is loaded at
// start-up stays for the whole run; what a level loads goes with the next
// level load, so no run of levels can fill the table.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "game/render/sprite.h"

namespace starvane {

// Image numbers are 16-bit.
constexpr int32_t kMaxImages = INT16_MAX + 1;
// The distinct pictures a level's decals may name: half the table, which
// leaves the other half to the game's own pictures and the enemies'. The
// shipped levels name about ten.
constexpr int32_t kMaxLevelPictures = kMaxImages / 2;
// The pixels the pictures read from files may hold together: 32 Mi pixels
// (128 MiB), some 27 times what the game's own art needs. A picture beyond
// it is refused as a missing file is: one warning, an empty slot.
constexpr int64_t kPicturePixelBudget = int64_t{32} << 20;

extern std::deque<Sprite> Images;  // a deque keeps slots in place as it grows
extern std::vector<std::string> ImageNames;
extern int32_t ImageCount;  // highest used index, -1 while empty
extern int16_t NullImage;   // "null.png": level objects without a picture
extern int64_t PicturePixels;       // held by the pictures read from files
extern int64_t PicturePixelBudget;  // kPicturePixelBudget; tests lower it

// Empties the table, then loads the two pictures every table starts with.
void InitImages();
// Appends an empty slot with an empty name.
int16_t AddImage();
// The slot whose name is exactly path, else a new slot loaded from the file
// (a missing file, or one past the pixel budget, leaves it empty).
int16_t LoadImage(const std::string &path);
// A picture file into a sprite outside the table (the tile sheets, cut into
// slots after), within the pixel budget and charged to it.
void LoadPicture(Sprite &into, const std::string &path);
// The picture in a slot; an empty sprite for an index outside the table.
const Sprite &ImageAt(int16_t index);
// Empties the table and forgets what KeepLoadedImages kept.
void ResetImages();
// What the table holds now stays: the pictures of start-up.
void KeepLoadedImages();
// Back to what KeepLoadedImages kept (nothing happens before it is called):
// the pictures of the level before go, with their pixels.
void DropLevelImages();

}  // namespace starvane
