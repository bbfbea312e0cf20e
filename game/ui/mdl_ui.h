// mdlUI: the menu screens, one per game state, the menu step of every frame
// and the HUD bars.
#pragma once

#include <cstdint>
#include <string>

#include "game/gfx/vexel_sprite.h"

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
extern Vexel_Sprite Texts[kMaxTexts];
extern int16_t TextCount;
extern Vexel_Sprite CreditsText;

struct MenuScreen {
    int16_t normal[kMenuSlots] = {};  // 0: the slot is empty
    int16_t highlighted[kMenuSlots] = {};
    int16_t disabled[kMenuSlots] = {};
    int32_t target[kMenuSlots] = {};
    int16_t selectable[kMenuSlots] = {};
    int16_t entered = 0;  // shop lists: set up for this visit
    int16_t statLabels[kShopRows] = {};
    int16_t showCredits = 0;
    int16_t isShopList = 0;
    int16_t statValues[kShopItems][kShopRows] = {};
    int16_t priceTexts[kShopItems] = {};
    int16_t prices[kShopItems] = {};
};
extern MenuScreen Screens[kScreenCount];

extern int16_t Selection;     // selected slot, -1 for none
extern int32_t LastScreen;    // the state whose screen last held the selection
extern int64_t KeyRepeatAt;   // clock reading; menu keys act only after it
extern int16_t HudBars[3];    // hull, energy, shield

// The screen of a state; an empty one for a number outside the table.
MenuScreen &ScreenOf(int32_t state);

int16_t AddText(const std::string &text, uint32_t color, int16_t size);
void AddItem(int32_t screen, int32_t slot, const std::string &text);
// The credits line: "350 кредитов".
std::string CreditsLine(int32_t credits);

// Sets GameState to 1, loads the HUD bars and builds every screen but the
// shop lists. Empties the text table first.
void BuildMenus();
void ProcessMenu();
void DrawHud();
