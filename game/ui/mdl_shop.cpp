/*
 * Builds the five equipment lists of the shop and settles what a choice costs. ShopTableOf turns
 * one screen's records into text, and BuildShopList stores those texts in the screen's menu. On
 * opening, EnterShopList credits the fitted item's price to ShopMoney; DrawShopPanel checks prices
 * against that sum, and LeaveShopList fits the chosen item and charges for it. Screen numbers
 * select the item kind throughout: 3 hull, 4 generator, 5 weapon, 7 shield, 8 engine.
 */
#include "game/ui/mdl_shop.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <cmath>

#include "game/gfx/vexel_bind.h"
#include "game/shell/frm_main.h"
#include "game/shell/game_states.h"
#include "game/shell/mdl_game.h"
#include "game/shell/settings.h"
#include "game/ui/mdl_items.h"

int32_t ShopMoney = 0;

namespace {

// Stands in for a fitted index on screens that have none, so FittedIndex can always return a
// reference.
int16_t g_noIndex = 0;

int16_t Saturate16(int32_t v) {
    return static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
}

std::string Num(float v) { return ShopNumberText(v, UserDecimalSeparator()); }

std::string PriceText(int16_t price) { return std::to_string(price) + " кредитов"; }

}  // namespace

std::string ShopNumberText(float value, const std::string &separator) {
    char buf[48];
    // Seven significant digits hide float noise: 0.1f comes out as 0.1, where ten digits would
    // show 0.1000000015.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
    std::string text = ec == std::errc() ? std::string(buf, end) : std::string("0");
    // to_chars writes a dot whatever the locale, so there is at most one to replace; the separator
    // may be longer than one byte.
    if (size_t dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, separator);
    return text;
}

const std::string &UserDecimalSeparator() {
    // Asked once, without touching the program's own C locale.
    static const std::string separator = [] {
        // The dot stays if the locale cannot be opened or names no separator.
        std::string s = ".";
        if (locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr))) {
            const char *radix = nl_langinfo_l(RADIXCHAR, loc);
            // Copied before freelocale, because the text belongs to the locale object.
            if (radix && *radix) s = radix;
            freelocale(loc);
        }
        return s;
    }();
    return separator;
}

int16_t &FittedIndex(int32_t screen) {
    switch (screen) {
    case 3: return Hull;
    case 4: return Generator;
    case 5: return Weapon;
    case 7: return Shield;
    case 8: return Engine;
    }
    // Set back on each call, so a value written through an earlier reference is not read again.
    g_noIndex = 0;
    return g_noIndex;
}

ShopTable ShopTableOf(int32_t screen) {
    ShopTable t;
    for (int i = 0; i < kShopItems; ++i) {
        // The cases fill rows from 1 on; row 0 is the price on every screen and is set after the
        // switch.
        std::string *row = t.stats[i];
        switch (screen) {
        case 3: {
            const HullRecord &r = Hulls[i];
            t.names[i] = r.name, t.prices[i] = r.price;
            row[1] = Num(r.strength) + " ед.";
            row[2] = Num(r.maxSpeed) + " м/c";  // Latin c
            row[3] = Num(r.mass) + " т";
            break;
        }
        case 5: {
            const WeaponRecord &r = Weapons[i];
            t.names[i] = r.name, t.prices[i] = r.price;
            // An interval of 0 cannot be divided by, so both rows stay empty. Otherwise damage 10
            // at interval 0.5 shows 20 per second, and a bomb of damage 400 shows 2.
            if (r.interval != 0) {
                // A bomb's blast counts as spread over 200 seconds.
                row[1] = Num(r.isBomb ? r.damage / 200 : r.damage / r.interval) + " ед./c";
                row[2] = Num(r.damage) + " ед.";
            }
            break;
        }
        case 7: {
            const ShieldRecord &r = Shields[i];
            t.names[i] = r.name, t.prices[i] = r.price;
            row[1] = Num(r.strength) + " ед.";
            row[2] = Num(r.regeneration) + " ед./c";
            row[3] = Num(r.power) + " МВт";
            break;
        }
        case 8: {
            const EngineRecord &r = Engines[i];
            t.names[i] = r.name, t.prices[i] = r.price;
            // Rounded to two decimals by way of hundredths: a quotient of 12.346 becomes 1234.6,
            // then 1235, and shows as 12.35.
            row[1] = Num(static_cast<float>(std::nearbyint(r.force / 1000 * 100) / 100)) + " МН";
            row[2] = Num(r.power) + " МВт";
            break;
        }
        case 4: {
            const GeneratorRecord &r = Generators[i];
            t.names[i] = r.name, t.prices[i] = r.price;
            row[1] = Num(r.power) + " МВт";
            row[2] = Num(r.capacity) + " МДж";
            break;
        }
        }
        row[0] = PriceText(t.prices[i]);
    }
    static const char *const kLabels[9][kShopRows] = {
        {}, {}, {},
        {"Стоимость", "Прочность", "Макс. скорость", "Масса"},
        {"Стоимость", "Мощность", "Ёмкость батареи"},
        {"Стоимость", "Урон в секунду", "Урона за выстрел"},
        {},
        {"Стоимость", "Прочность", "Восстановление", "Мощность"},
        {"Стоимость", "Сила", "Мощность"},
    };
    // Labels not listed are null pointers and leave the text empty, which BuildShopList takes as a
    // row to skip.
    if (screen >= 0 && screen < 9)
        for (int i = 0; i < kShopRows; ++i)
            if (kLabels[screen][i]) t.labels[i] = kLabels[screen][i];
    return t;
}

void BuildShop() {
    for (int32_t screen : {3, 5, 7, 8, 4}) {
        const ShopTable t = ShopTableOf(screen);
        BuildShopList(screen, t.labels, t.names, t.stats, t.prices);
    }
}

void BuildShopList(int32_t screen, const std::string (&labels)[kShopRows],
                   const std::string (&names)[kShopItems],
                   const std::string (&stats)[kShopItems][kShopRows],
                   const int16_t (&prices)[kShopItems]) {
    MenuScreen &s = ScreenOf(screen);
    // A row without a label gets no text here, and DrawShopPanel passes over rows whose label
    // index is 0.
    for (int i = 0; i < kShopRows; ++i)
        if (!labels[i].empty()) s.statLabels[i] = AddText(labels[i], kTextGrey, kTextSize);
    // Every price exists twice, in red here and in white as row 0 of statValues; DrawShopPanel
    // picks one by whether the money suffices.
    for (int slot = 0; slot < kShopItems; ++slot)
        s.priceTexts[slot] = AddText(stats[slot][0], kTextRed, kTextSize);
    for (int slot = 0; slot < kShopItems; ++slot) {
        // A record without a name is no item: it gets no list entry, price or values.
        if (names[slot].empty()) continue;
        AddItem(screen, slot, names[slot]);
        s.prices[slot] = prices[slot];
        for (int i = 0; i < kShopRows; ++i)
            s.statValues[slot][i] = AddText(stats[slot][i], kTextWhite, kTextSize);
    }
    AddItem(screen, kBackSlot, "Назад");
    // The way back leads to the shop itself, state 2.
    s.target[kBackSlot] = 2;
    s.selectable[kBackSlot] = -1;
    s.isShopList = -1;
    s.showCredits = -1;
}

void EnterShopList(int32_t screen) {
    MenuScreen &s = ScreenOf(screen);
    Selection = FittedIndex(screen);
    if (Selection < 0 || Selection >= kShopItems) Selection = 0;  // BuildCatalogue checked it; stay inside
    // The fitted item counts as sold back while the list is open. With Money 500 and a fitted
    // price of 300 the player has 800 to spend: an item at 700 leaves 100, and keeping the old one
    // leaves 500 again. The sum is 32-bit because two 16-bit amounts can exceed 32767.
    ShopMoney = int32_t{s.prices[Selection]} + Money;
    CreditsText = SpriteFromText(CreditsLine(ShopMoney), kTextGreen, kTextSize);
    for (int slot = 0; slot < kShopItems; ++slot) {
        if (s.normal[slot] == 0) continue;
        s.selectable[slot] = -1;
        // Enter on an item the player cannot afford keeps the list open.
        s.target[slot] = ShopMoney >= s.prices[slot] ? 2 : screen;
    }
    // Without this mark DrawShopPanel would enter the list again on every frame and put Selection
    // back on the fitted item.
    s.entered = -1;
}

void DrawShopPanel() {
    MenuScreen &s = ScreenOf(GameState);
    // Entering happens on the first draw, before Selection and ShopMoney are used below.
    if (!s.entered) EnterShopList(GameState);
    if (Selection < 0 || Selection >= kShopItems) return;  // "Назад": no panel
    for (int i = 0; i < kShopRows; ++i) {
        if (s.statLabels[i] == 0) continue;
        const int32_t y = 70 + 40 * i;
        BackBuffer.Draw(Texts[s.statLabels[i]], 350, y, 0);
        // Only the price row has a red version. A price equal to ShopMoney is affordable, the same
        // limit EnterShopList uses for the targets.
        const bool unaffordable = i == 0 && ShopMoney < s.prices[Selection];
        const int16_t value = unaffordable ? s.priceTexts[Selection] : s.statValues[Selection][i];
        BackBuffer.Draw(Texts[value], 600, y, 0);
    }
}

void LeaveShopList(int32_t screen) {
    if (Selection < 0 || Selection >= kShopItems) return;  // "Назад" changes nothing
    const MenuScreen &s = ScreenOf(screen);
    // The new index has to be in place before CopyCurrentRecords, which is not told what was
    // chosen.
    FittedIndex(screen) = Selection;
    CopyCurrentRecords();
    // ShopMoney already contains the old item's price, so one subtraction settles both sale and
    // purchase. Changing to a cheaper item can pass the 16-bit limit: 33000 less a price of 100 is
    // 32900 and is stored as 32767.
    Money = Saturate16(ShopMoney - s.prices[Selection]);
    CreditsText = SpriteFromText(CreditsLine(Money), kTextGreen, kTextSize);
}
