#include "game/render/images.h"

#include "platform/platform.h"

namespace starvane {

std::deque<Sprite> Images;
std::vector<std::string> ImageNames;
int32_t ImageCount = -1;
int16_t NullImage = 0;

void ResetImages() {
    Images.clear();
    ImageNames.clear();
    ImageCount = -1;
    NullImage = 0;
}

void InitImages() {
    ResetImages();
    LoadImage("notex.bmp");
    NullImage = LoadImage("null.png");
}

int16_t AddImage() {
    // Image numbers are 16-bit; a table that outgrows them is a failure, not a wrap.
    if (ImageCount >= INT16_MAX) platform::Fatal("the image table is full (32768 pictures)");
    ImageCount = ImageCount + 1;
    Images.emplace_back();
    ImageNames.emplace_back();
    return static_cast<int16_t>(ImageCount);
}

int16_t LoadImage(const std::string &path) {
    for (int32_t i = 0; i <= ImageCount; ++i)
        if (ImageNames[static_cast<size_t>(i)] == path) return static_cast<int16_t>(i);
    const int16_t index = AddImage();
    ImageNames[static_cast<size_t>(index)] = path;
    Images[static_cast<size_t>(index)].LoadFromFile(path, 0, 0, 0);
    return index;
}

const Sprite &ImageAt(int16_t index) {
    static const Sprite kEmpty;
    if (index < 0 || size_t(index) >= Images.size()) return kEmpty;
    return Images[size_t(index)];
}

}  // namespace starvane
