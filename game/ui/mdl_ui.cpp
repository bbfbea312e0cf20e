#include "game/ui/mdl_ui.h"

#include <cmath>

#include "game/gfx/vexel_bind.h"
#include "game/shell/frm_main.h"
#include "game/shell/game_states.h"
#include "game/shell/mdl_game.h"
#include "game/shell/numbers.h"
#include "game/shell/settings.h"
#include "game/ui/mdl_items.h"
#include "game/ui/mdl_shop.h"
#include "platform/platform.h"

Vexel_Sprite Texts[kMaxTexts];
int16_t TextCount = 0;
Vexel_Sprite CreditsText;
MenuScreen Screens[kScreenCount];
int16_t Selection = -1;
int32_t LastScreen = 0;
int64_t KeyRepeatAt = 0;
int16_t HudBars[3] = {};

namespace {

constexpr int kKeyEnter = 13, kKeyEscape = 27, kKeyUp = 38, kKeyDown = 40;
constexpr int64_t kKeyRepeatTicks = platform::kTicksPerSecond * 15 / 100;  // 0.15 s

MenuScreen g_noScreen;

// Escape, Enter and the arrows share one deadline.
bool AcceptKey() {
    const int64_t now = platform::ClockTicks();
    if (now <= KeyRepeatAt) return false;
    KeyRepeatAt = now + kKeyRepeatTicks;
    return true;
}

bool IsSelectable(const MenuScreen &s, int32_t slot) {
    return slot >= 0 && slot < kMenuSlots && s.selectable[slot] != 0;
}

bool AnySelectable(const MenuScreen &s) {
    for (int slot = 0; slot < kMenuSlots; ++slot)
        if (s.selectable[slot]) return true;
    return false;
}

void Item(int32_t screen, int32_t slot, const char *text, int32_t target) {
    AddItem(screen, slot, text);
    if (target != 0) {
        Screens[screen].selectable[slot] = -1;
        Screens[screen].target[slot] = target;
    }
}

// Conversions of the HUD: nearest, halves to even, kept inside 32 bits.
void DrawBar(int16_t image, int32_t x, float fraction) {
    const int32_t h = RoundInt32(300 * fraction);
    const int32_t y = RoundInt32(400 - 300 * fraction);
    if (h <= 0) return;
    BackBuffer.TileDraw(Images[static_cast<size_t>(image)], x, y, 10, h, 0, 0, 3);
}

}  // namespace

MenuScreen &ScreenOf(int32_t state) {
    if (state >= 0 && state < kScreenCount) return Screens[state];
    g_noScreen = MenuScreen();
    return g_noScreen;
}

int16_t AddText(const std::string &text, uint32_t color, int16_t size) {
    // Every text is made at start-up; the table is sized well above their count.
    if (TextCount >= kMaxTexts) platform::Fatal("the menu text table is full");
    Texts[TextCount] = SpriteFromText(text, color, size);
    return TextCount++;
}

void AddItem(int32_t screen, int32_t slot, const std::string &text) {
    MenuScreen &s = ScreenOf(screen);
    if (slot < 0 || slot >= kMenuSlots) return;
    s.normal[slot] = AddText(text, kTextWhite, kTextSize);
    s.highlighted[slot] = AddText(text, kTextBlue, kTextSize);
    s.disabled[slot] = AddText(text, kTextGrey, kTextSize);
}

std::string CreditsLine(int32_t credits) { return std::to_string(credits) + " кредитов"; }

void BuildMenus() {
    for (Vexel_Sprite &t : Texts) t = Vexel_Sprite();
    for (MenuScreen &s : Screens) s = MenuScreen();
    TextCount = 0;
    KeyRepeatAt = 0;

    GameState = 1;
    HudBars[0] = LoadImage("Misc/hbar.png");
    HudBars[1] = LoadImage("Misc/ebar.png");
    HudBars[2] = LoadImage("Misc/shbar.png");
    AddText("Ошибка", kTextRed, kTextSize);
    CreditsText = SpriteFromText(CreditsLine(Money), kTextGreen, kTextSize);

    // Target 0 leaves a slot unselectable.
    Item(1, 1, "Играть", 2);
    Item(1, 2, "Настройки", 0);
    Item(1, 3, "Об игре", 18);
    Item(1, 10, "Выход", 21);

    Item(11, 1, "Продолжить", 10);
    Item(11, 2, "Главное меню", 13);
    Item(11, 3, "Рестарт миссии", 14);

    Item(2, 1, "Назад", 1);
    Item(2, 2, "Покупка", 0);
    Item(2, 3, "   корабля", 3);
    Item(2, 4, "   осн. оружия", 5);
    Item(2, 5, "   доп. оружия", 0);
    Item(2, 6, "   щита", 7);
    Item(2, 7, "   двигателя", 8);
    Item(2, 8, "   генератора", 4);
    Item(2, 9, "   доп.", 0);
    Item(2, 10, "Вперед!", 14);
    Screens[2].showCredits = -1;

    Item(15, 4, "               Вы проиграли!", 0);
    Item(15, 5, "                   Окей", 13);

    Item(18, 1, "Для конкурса Shoot'em up", 0);
    Item(18, 2, "Программирование - Korvant", 0);
    Item(18, 3, "Арт - Орвенд", 0);
    Item(18, 10, "Назад", 1);

    Item(20, 1, "Конец демки.", 0);
    Item(20, 2, "Надеюсь, вам понравилось.", 0);
    Item(20, 10, "Да, конечно!", 21);

    Item(19, 1, "Уровень завершен!", 0);
    Item(19, 2, "В магазин", 2);

    // The main menu opens on "Играть" as if it had been entered, so that an
    // Enter already in the first frame has a selection to act on.
    Selection = 1;
    LastScreen = 1;
}

void ProcessMenu() {
    // 1. States that last no longer than one menu step.
    if (GameState == 13) GameState = 2;
    if (GameState == 14) StartMission();

    // 2. Escape.
    if (Keys[kKeyEscape] && AcceptKey()) {
        switch (GameState) {
        case 1: GameState = 21; break;
        case 10: GameState = 11; break;
        case 11: GameState = 10; break;
        default: break;  // the deadline is renewed all the same
        }
    }

    // 3. Enter. A selection left over from another screen (a state that
    // changed without a menu step, or a frame slower than the key repeat)
    // must not pick that screen's slot number here.
    if (Keys[kKeyEnter] && Selection != -1 && IsSelectable(ScreenOf(GameState), Selection) && AcceptKey())
        GameState = ScreenOf(GameState).target[Selection];

    MenuScreen &screen = ScreenOf(GameState);
    if (!AnySelectable(screen)) {
        Selection = -1;  // 4.
    } else {
        // 5. Leaving a shop list settles the purchase.
        if (GameState != LastScreen && ScreenOf(LastScreen).isShopList) {
            ScreenOf(LastScreen).entered = 0;
            LeaveShopList(LastScreen);
        }
        // 6. A new screen starts on its first selectable slot.
        if (GameState != LastScreen || Selection == -1) {
            Selection = 0;
            while (!IsSelectable(screen, Selection)) Selection = static_cast<int16_t>((Selection + 1) % kMenuSlots);
        }
        // 7. Up and Down wrap around and skip what cannot be selected.
        if ((Keys[kKeyUp] || Keys[kKeyDown]) && AcceptKey()) {
            const int step = Keys[kKeyDown] ? 1 : -1;
            do {
                int next = (Selection + step) % kMenuSlots;
                if (next == -1) next = kMenuSlots - 1;
                Selection = static_cast<int16_t>(next);
            } while (!IsSelectable(screen, Selection));
        }
        LastScreen = GameState;  // 8.
    }

    // 9. The items, shaped by their highlighted glyphs, without black boxes.
    const uint32_t mask = vexel::ARGB_(255, 15, 15, 15);
    for (int slot = 0; slot < kMenuSlots; ++slot) {
        if (screen.normal[slot] == 0) continue;
        int16_t text = screen.disabled[slot];
        if (slot == Selection) text = screen.highlighted[slot];
        else if (screen.selectable[slot] || screen.isShopList) text = screen.normal[slot];
        const int32_t y = 70 + 40 * slot;
        BackBuffer.MaskDraw(Texts[text], Texts[screen.highlighted[slot]], 80, y, 80, y, mask, false, 0);
    }
    // 10.
    if (screen.isShopList) DrawShopPanel();
    // 11. Credits, bottom-right corner at (770, 570).
    if (screen.showCredits) {
        const int32_t x = 770 - CreditsText.Width(), y = 570 - CreditsText.Height();
        BackBuffer.MaskDraw(CreditsText, CreditsText, x, y, x, y, mask, false, 0);
    }
}

void DrawHud() {
    DrawBar(HudBars[1], 700, EnergyFraction);
    DrawBar(HudBars[2], 740, ShieldFraction);
    DrawBar(HudBars[0], 760, HullFraction);
}
