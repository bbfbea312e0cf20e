/*
 * Holds the back buffer and the picture table and runs the start-up steps in order. Images and
 * ImageNames grow together, so one number indexes both, and ImageCount is the last index rather
 * than a count. Pictures enter by path through LoadImage and are read by number through ImageAt.
 */
#include "game/shell/mdl_game.h"

#include "game/combat/mdl_bullets.h"
#include "game/effects/mdl_particle.h"
#include "game/gfx/mdl_lights.h"
#include "game/shell/game_states.h"
#include "game/ui/mdl_items.h"
#include "game/ui/mdl_shop.h"
#include "game/ui/mdl_ui.h"
#include "game/world/mdl_level.h"
#include "platform/platform.h"

Vexel_Sprite BackBuffer;
// A deque that grows at its end keeps references to its elements valid, so one from ImageAt
// survives later loads.
std::deque<Vexel_Sprite> Images;
std::vector<std::string> ImageNames;
int32_t ImageCount = -1;
int16_t NullImage = 0;

void ResetImages() {
    Images.clear();
    ImageNames.clear();
    ImageCount = -1;
    NullImage = 0;
}

void InitGame() {
    BackBuffer = Vexel_Sprite();
    BackBuffer.Init(800, 600, 0);
    ResetImages();
    // The first load after the reset gets number 0, the next one 1.
    LoadImage("notex.bmp");
    NullImage = LoadImage("null.png");  // level objects without a picture
    InitLights();
    InitParticles();
    BuildCatalogue();
    InitLevelGraphics();
    InitBulletGraphics();
    BuildMenus();  // GameState = 1
    BuildShop();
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
    // A path already in the table gives its old number and is not loaded a second time.
    for (int32_t i = 0; i <= ImageCount; ++i)
        if (ImageNames[static_cast<size_t>(i)] == path) return static_cast<int16_t>(i);
    const int16_t index = AddImage();
    ImageNames[static_cast<size_t>(index)] = path;
    Images[static_cast<size_t>(index)].LoadFromFile(path, 0, 0, 0);
    return index;
}

const Vexel_Sprite &ImageAt(int16_t index) {
    static const Vexel_Sprite kEmpty;
    // A number outside the table gives an empty sprite, so callers need no check of their own.
    if (index < 0 || size_t(index) >= Images.size()) return kEmpty;
    return Images[size_t(index)];
}
