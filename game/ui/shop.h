// The shop: the five lists of the equipment catalogue. Buying is a trade-in: the fitted item's full price is credited
// before the new one is paid for.
#pragma once

#include <cstdint>
#include <string>

#include "game/ui/game_state.h"
#include "game/ui/menus.h"

namespace starvane {

// Money plus the price of the fitted item of the open list. Wider than Money:
// 32767 credits plus a trade-in must not wrap.
extern int32_t ShopMoney;

// What a list shows, from the catalogue records 0-9: the row labels, the item
// names, the value texts (column 0 the price text, then the rows) and prices.
struct ShopTable {
    std::string labels[kShopRows];
    std::string names[kShopItems];
    std::string stats[kShopItems][kShopRows];
    int16_t prices[kShopItems] = {};
};
ShopTable ShopTableOf(GameState screen);

// A panel number: up to 7 significant digits, no trailing zeros, with the
// given decimal separator.
std::string ShopNumberText(float value, const std::string &separator);
// The user's decimal separator (LC_NUMERIC of the environment), "." by default.
const std::string &UserDecimalSeparator();

// The fitted index of a list's kind.
int16_t &FittedIndex(GameState screen);

void BuildShop();
void BuildShopList(GameState screen, const std::string (&labels)[kShopRows],
                   const std::string (&names)[kShopItems],
                   const std::string (&stats)[kShopItems][kShopRows],
                   const int16_t (&prices)[kShopItems]);
void EnterShopList(GameState screen);
void DrawShopPanel();
void LeaveShopList(GameState screen);

}  // namespace starvane
