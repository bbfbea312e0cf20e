/*
 * Fills the five equipment lists from the catalogue and settles the trade-in made in them.
 * BuildShop has to follow BuildMenus, which empties the texts and screens it adds to. While a list
 * is open the menu step calls DrawShopPanel, whose first call of a visit runs EnterShopList to fix
 * ShopMoney, the selection and the item targets. LeaveShopList reads the same ShopMoney and
 * Selection, so both must survive until then.
 */
#include "game/ui/shop.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <cmath>

#include "game/core/numbers.h"
#include "game/progression/catalogue.h"
#include "game/progression/progress.h"
#include "game/render/back_buffer.h"
#include "game/render/sound.h"
#include "game/render/text_sprite.h"

namespace starvane {

int32_t ShopMoney = 0;

namespace {

int16_t g_noIndex = 0;

std::string Num(float v) { return ShopNumberText(v, UserDecimalSeparator()); }

std::string PriceText(int16_t price) { return std::to_string(price) + " кредитов"; }

}  // namespace

// std::to_chars ignores the locale and writes a point, which is then swapped: 12.5 with a comma
// gives 12,5. From 10000000 on, 7 digits are too few and the text becomes 1e+07.
std::string ShopNumberText(float value, const std::string &separator) {
    char buf[48];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
    std::string text = ec == std::errc() ? std::string(buf, end) : std::string("0");
    if (size_t dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, separator);
    return text;
}

const std::string &UserDecimalSeparator() {
    // Asked once, without touching the program's own C locale.
    static const std::string separator = [] {
        std::string s = ".";
        if (locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr))) {
            const char *radix = nl_langinfo_l(RADIXCHAR, loc);
            if (radix && *radix) s = radix;
            freelocale(loc);
        }
        return s;
    }();
    return separator;
}

// Returns the player's own variable, so LeaveShopList can fit an item by assigning to the result.
// A new list needs a case here.
int16_t &FittedIndex(GameState screen) {
    switch (screen) {
    case GameState::HullList: return Hull;
    case GameState::GeneratorList: return Generator;
    case GameState::WeaponList: return Weapon;
    case GameState::ShieldList: return Shield;
    case GameState::EngineList: return Engine;
    default: break;
    }
    g_noIndex = 0;
    return g_noIndex;
}

ShopTable ShopTableOf(GameState screen) {
    ShopTable t;
    for (int i = 0; i < kShopItems; ++i) {
        std::string *row = t.stats[i];
        switch (screen) {
        case GameState::HullList: {
            const HullRecord &r = Hulls[i];
            t.names[i] = r.name, t.prices[i] = r.price;
            row[1] = Num(r.strength) + " ед.";
            row[2] = Num(r.maxSpeed) + " м/c";  // Latin c
            row[3] = Num(r.mass) + " т";
            break;
        }
        case GameState::WeaponList: {
            const WeaponRecord &r = Weapons[i];
            t.names[i] = r.name, t.prices[i] = r.price;
            // Guards the division: with an interval of 0 both texts stay empty. Otherwise damage
            // 40 at interval 2 shows 20 per second, and a bomb of damage 600 shows 3.
            if (r.interval != 0) {
                // A bomb's blast counts as spread over 200 seconds.
                row[1] = Num(r.isBomb ? r.damage / 200 : r.damage / r.interval) + " ед./c";
                row[2] = Num(r.damage) + " ед.";
            }
            break;
        }
        case GameState::ShieldList: {
            const ShieldRecord &r = Shields[i];
            t.names[i] = r.name, t.prices[i] = r.price;
            row[1] = Num(r.strength) + " ед.";
            row[2] = Num(r.regeneration) + " ед./c";
            row[3] = Num(r.power) + " МВт";
            break;
        }
        case GameState::EngineList: {
            const EngineRecord &r = Engines[i];
            t.names[i] = r.name, t.prices[i] = r.price;
            row[1] = Num(static_cast<float>(std::nearbyint(r.force / 1000 * 100) / 100)) + " МН";
            row[2] = Num(r.power) + " МВт";
            break;
        }
        case GameState::GeneratorList: {
            const GeneratorRecord &r = Generators[i];
            t.names[i] = r.name, t.prices[i] = r.price;
            row[1] = Num(r.power) + " МВт";
            row[2] = Num(r.capacity) + " МДж";
            break;
        }
        default: break;
        }
        row[0] = PriceText(t.prices[i]);
    }
    // Indexed by the number of the state, so the empty entries hold the other lists in place. The
    // order within an entry must match row[0] to row[3] above.
    static const char *const kLabels[9][kShopRows] = {
        {}, {}, {},
        {"Стоимость", "Прочность", "Макс. скорость", "Масса"},
        {"Стоимость", "Мощность", "Ёмкость батареи"},
        {"Стоимость", "Урон в секунду", "Урона за выстрел"},
        {},
        {"Стоимость", "Прочность", "Восстановление", "Мощность"},
        {"Стоимость", "Сила", "Мощность"},
    };
    if (const int32_t i = static_cast<int32_t>(screen); i >= 0 && i < 9)
        for (int row = 0; row < kShopRows; ++row)
            if (kLabels[i][row]) t.labels[row] = kLabels[i][row];
    return t;
}

void BuildShop() {
    for (GameState screen : {GameState::HullList, GameState::WeaponList, GameState::ShieldList,
                             GameState::EngineList, GameState::GeneratorList}) {
        const ShopTable t = ShopTableOf(screen);
        BuildShopList(screen, t.labels, t.names, t.stats, t.prices);
    }
}

void BuildShopList(GameState screen, const std::string (&labels)[kShopRows],
                   const std::string (&names)[kShopItems],
                   const std::string (&stats)[kShopItems][kShopRows],
                   const int16_t (&prices)[kShopItems]) {
    MenuScreen &s = ScreenOf(screen);
    for (int i = 0; i < kShopRows; ++i)
        if (!labels[i].empty()) s.statLabels[i] = AddText(labels[i], kTextGrey, kTextSize);
    for (int slot = 0; slot < kShopItems; ++slot)
        s.priceTexts[slot] = AddText(stats[slot][0], kTextRed, kTextSize);
    for (int slot = 0; slot < kShopItems; ++slot) {
        // An unnamed record leaves normal at 0, so its slot is not drawn and EnterShopList passes
        // over it. A named one takes eight entries of the text table.
        if (names[slot].empty()) continue;
        AddItem(screen, slot, names[slot]);
        s.prices[slot] = prices[slot];
        for (int i = 0; i < kShopRows; ++i)
            s.statValues[slot][i] = AddText(stats[slot][i], kTextWhite, kTextSize);
    }
    AddItem(screen, kBackSlot, "Назад");
    s.target[kBackSlot] = GameState::Shop;
    // On the first visit this is the one selectable slot. It lets ProcessMenu record the list as
    // LastScreen; otherwise the next step would treat the list as new and reset the selection to
    // the first slot.
    s.selectable[kBackSlot] = true;
    s.isShopList = true;
    s.showCredits = true;
}

// Runs at the end of the menu step, after SelectFirstOnNewScreen, so the fitted item replaces the
// first slot as the selection. Targets are worked out on each visit because Money can change in
// between.
void EnterShopList(GameState screen) {
    MenuScreen &s = ScreenOf(screen);
    Selection = FittedIndex(screen);
    if (Selection < 0 || Selection >= kShopItems) Selection = 0;  // BuildCatalogue checked it; stay inside
    // With 300 credits and a fitted item priced 500 the player has 800 to spend: an item at 800
    // leads to the shop, one at 900 back to this list.
    ShopMoney = int32_t{s.prices[Selection]} + Money;
    CreditsText = SpriteFromText(CreditsLine(ShopMoney), kTextGreen, kTextSize);
    for (int slot = 0; slot < kShopItems; ++slot) {
        if (s.normal[slot] == 0) continue;
        s.selectable[slot] = true;
        // Enter on an item the player cannot afford keeps the list open.
        s.target[slot] = ShopMoney >= s.prices[slot] ? GameState::Shop : screen;
    }
    // Stays set until SettleLeftShopList clears it, so later frames do not pull the selection back
    // to the fitted item.
    s.entered = true;
}

void DrawShopPanel() {
    MenuScreen &s = ScreenOf(CurrentState);
    if (!s.entered) EnterShopList(CurrentState);
    if (Selection < 0 || Selection >= kShopItems) return;  // "Назад": no panel
    for (int i = 0; i < kShopRows; ++i) {
        if (s.statLabels[i] == 0) continue;
        const int32_t y = 70 + 40 * i;
        BackBuffer.Draw(Texts[s.statLabels[i]], 350, y, BlendMode::Default);
        const bool unaffordable = i == 0 && ShopMoney < s.prices[Selection];
        const int16_t value = unaffordable ? s.priceTexts[Selection] : s.statValues[Selection][i];
        BackBuffer.Draw(Texts[value], 600, y, BlendMode::Default);
    }
}

// ProcessMenu calls this before the new screen resets Selection. Affordability is not tested
// again: an item that is too dear targets its own list, so Enter on it does not leave.
void LeaveShopList(GameState screen) {
    if (Selection < 0 || Selection >= kShopItems) return;  // "Назад" changes nothing
    const MenuScreen &s = ScreenOf(screen);
    PlaySound(FittedIndex(screen) == Selection ? Sound::MenuChoose : Sound::Purchase);
    FittedIndex(screen) = Selection;
    CopyCurrentRecords();
    // Spending 600 of 800 leaves 200. A cheaper item can push the sum past 16 bits: 32767 + 500 -
    // 100 is 33167.
    Money = SaturateInt16(ShopMoney - s.prices[Selection]);
    CreditsText = SpriteFromText(CreditsLine(Money), kTextGreen, kTextSize);
    SaveProgress();
}

}  // namespace starvane
