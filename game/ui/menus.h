// The menus: the screens, one per game state, and the menu step of every
// frame, which reads the menu keys, makes most state transitions and draws
// the items of the screen on top.
#pragma once

#include <cstdint>
#include <string>

#include "game/render/sprite.h"
#include "game/ui/game_state.h"

namespace starvane {

// Text colours, 0x00BBGGRR.
constexpr uint32_t kTextWhite = 0x00FFFFFF;
constexpr uint32_t kTextBlue = 0x00FF0000;
constexpr uint32_t kTextGrey = 0x00808080;
constexpr uint32_t kTextRed = 0x000000FF;
constexpr uint32_t kTextGreen = 0x0000FF00;
constexpr int16_t kTextSize = 18;

constexpr int kMaxTexts = 401;
constexpr int kScreenCount = 22;  // indexed by game state 0-21
constexpr int kMenuSlots = 11;
constexpr int kShopItems = 10;
constexpr int kShopRows = 5;
constexpr int kBackSlot = 10;  // "Назад" on every shop list

// Slot 0 is "Ошибка": a text index left at 0 shows it.
extern Sprite Texts[kMaxTexts];
extern int16_t TextCount;
extern Sprite CreditsText;

// A screen's items are text indices; 0 leaves a slot empty.
struct MenuScreen {
    int16_t normal[kMenuSlots] = {};
    int16_t highlighted[kMenuSlots] = {};
    int16_t disabled[kMenuSlots] = {};
    GameState target[kMenuSlots] = {};
    bool selectable[kMenuSlots] = {};
    bool entered = false;  // shop lists: set up for this visit
    int16_t statLabels[kShopRows] = {};
    bool showCredits = false;
    bool isShopList = false;
    int16_t statValues[kShopItems][kShopRows] = {};
    int16_t priceTexts[kShopItems] = {};
    int16_t prices[kShopItems] = {};
};
extern MenuScreen Screens[kScreenCount];

extern int16_t Selection;     // selected slot, -1 for none
extern GameState LastScreen;  // the state whose screen last held the selection
extern int64_t KeyRepeatAt;   // clock reading; menu keys act only after it

// The screen of a state; an empty one for a number outside the table.
MenuScreen &ScreenOf(GameState state);

int16_t AddText(const std::string &text, uint32_t color, int16_t size);
void AddItem(GameState screen, int32_t slot, const std::string &text);
// The credits line: "350 кредитов".
std::string CreditsLine(int32_t credits);

// Opens the main menu, loads the HUD bars and builds every screen but the
// shop lists. Empties the text table first.
void BuildMenus();
// The menu step: Escape, Enter, the selection and the screen's items. The
// passing states (back to shop, start mission) are resolved before it.
void ProcessMenu();

}  // namespace starvane
