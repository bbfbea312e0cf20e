/*
 * Keeps loaded pictures in a table and hands out their slot numbers. Images and ImageNames grow
 * and shrink together, with ImageCount one less than their size. Start-up pictures come first and
 * are marked by KeepLoadedImages, so DropLevelImages can cut off whatever was added after them.
 */
#include "game/render/images.h"

#include <algorithm>

#include "platform/platform.h"

namespace starvane {

std::deque<Sprite> Images;
std::vector<std::string> ImageNames;
int32_t ImageCount = -1;
int16_t NullImage = 0;
int64_t PicturePixels = 0;
int64_t PicturePixelBudget = kPicturePixelBudget;

namespace {

// What KeepLoadedImages kept: the slots and their pixels.
bool Kept = false;
int32_t KeptCount = -1;
int64_t KeptPixels = 0;

}  // namespace

void ResetImages() {
    Images.clear();
    ImageNames.clear();
    ImageCount = -1;
    NullImage = 0;
    PicturePixels = 0;
    // A mark from the old table would make DropLevelImages resize the emptied one.
    Kept = false;
}

void InitImages() {
    ResetImages();
    // The order gives notex.bmp slot 0 and null.png slot 1.
    LoadImage("notex.bmp");
    NullImage = LoadImage("null.png");
}

void KeepLoadedImages() {
    Kept = true;
    KeptCount = ImageCount;
    KeptPixels = PicturePixels;
}

void DropLevelImages() {
    if (!Kept) return;
    Images.resize(size_t(KeptCount + 1));
    ImageNames.resize(size_t(KeptCount + 1));
    ImageCount = KeptCount;
    PicturePixels = KeptPixels;
}

int16_t AddImage() {
    // A checked level cannot fill the table (it names at most kMaxLevelPictures,
    // and the last level's go before it loads): a full table is a fault here.
    if (ImageCount >= INT16_MAX) platform::Fatal("the image table is full (32768 pictures)");
    ImageCount = ImageCount + 1;
    Images.emplace_back();
    ImageNames.emplace_back();
    return static_cast<int16_t>(ImageCount);
}

int16_t LoadImage(const std::string &path) {
    // A path whose load failed keeps its name, so later calls return its empty slot without trying
    // the file again.
    for (int32_t i = 0; i <= ImageCount; ++i)
        if (ImageNames[static_cast<size_t>(i)] == path) return static_cast<int16_t>(i);
    const int16_t index = AddImage();
    ImageNames[static_cast<size_t>(index)] = path;
    LoadPicture(Images[static_cast<size_t>(index)], path);
    return index;
}

void LoadPicture(Sprite &into, const std::string &path) {
    // Held at 0, since a negative remainder would become a huge unsigned limit.
    const int64_t left = std::max<int64_t>(0, PicturePixelBudget - PicturePixels);
    into.LoadFromFile(path, 0, 0, 0, static_cast<uint64_t>(left));
    PicturePixels += int64_t{into.Width()} * into.Height();
}

const Sprite &ImageAt(int16_t index) {
    static const Sprite kEmpty;
    if (index < 0 || size_t(index) >= Images.size()) return kEmpty;
    return Images[size_t(index)];
}

}  // namespace starvane
