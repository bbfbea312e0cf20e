#include "game/ui/menus.h"

#include "game/core/input.h"
#include "game/progression/progress.h"
#include "game/render/back_buffer.h"
#include "game/render/sound.h"
#include "game/render/text_sprite.h"
#include "game/render/vexel_binding.h"
#include "game/ui/hud.h"
#include "game/ui/shop.h"
#include "platform/platform.h"

namespace starvane {

Sprite Texts[kMaxTexts];
int16_t TextCount = 0;
Sprite CreditsText;
MenuScreen Screens[kScreenCount];
int16_t Selection = -1;
GameState LastScreen = GameState::None;
int64_t KeyRepeatAt = 0;

namespace {

using S = GameState;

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
    return slot >= 0 && slot < kMenuSlots && s.selectable[slot];
}

bool AnySelectable(const MenuScreen &s) {
    for (int slot = 0; slot < kMenuSlots; ++slot)
        if (s.selectable[slot]) return true;
    return false;
}

// An item that leads to target; GameState::None leaves it unselectable.
void Item(GameState screen, int32_t slot, const char *text, GameState target) {
    AddItem(screen, slot, text);
    if (target != S::None) {
        ScreenOf(screen).selectable[slot] = true;
        ScreenOf(screen).target[slot] = target;
    }
}

void HandleEscape() {
    if (!Keys[key::Escape] || !AcceptKey()) return;
    switch (CurrentState) {
    case S::MainMenu: CurrentState = S::Exit; break;
    case S::Playing: CurrentState = S::Paused; break;
    case S::Paused: CurrentState = S::Playing; break;
    default: return;  // the deadline is renewed all the same
    }
    PlaySound(Sound::MenuChoose);
}

// A selection left over from another screen (a state that changed without a
// menu step, or a frame slower than the key repeat) must not pick that
// screen's slot number here.
void HandleEnter() {
    if (!(Keys[key::Enter] && Selection != -1 && IsSelectable(ScreenOf(CurrentState), Selection) && AcceptKey())) return;
    const MenuScreen &screen = ScreenOf(CurrentState);
    // An item the player cannot afford leads back to its own list; one that
    // can be bought is heard when the purchase is settled.
    const GameState to = screen.target[Selection];
    if (to == CurrentState) PlaySound(Sound::Refused);
    else if (!(screen.isShopList && Selection < kShopItems)) PlaySound(Sound::MenuChoose);
    CurrentState = to;
}

// Leaving a shop list settles the purchase.
void SettleLeftShopList() {
    if (CurrentState == LastScreen || !ScreenOf(LastScreen).isShopList) return;
    ScreenOf(LastScreen).entered = false;
    LeaveShopList(LastScreen);
}

// A new screen starts on its first selectable slot.
void SelectFirstOnNewScreen(const MenuScreen &screen) {
    if (CurrentState == LastScreen && Selection != -1) return;
    Selection = 0;
    while (!IsSelectable(screen, Selection)) Selection = static_cast<int16_t>((Selection + 1) % kMenuSlots);
}

// Up and Down wrap around and skip what cannot be selected.
void MoveSelection(const MenuScreen &screen) {
    if (!(Keys[key::Up] || Keys[key::Down]) || !AcceptKey()) return;
    const int step = Keys[key::Down] ? 1 : -1;
    do {
        int next = (Selection + step) % kMenuSlots;
        if (next == -1) next = kMenuSlots - 1;
        Selection = static_cast<int16_t>(next);
    } while (!IsSelectable(screen, Selection));
    PlaySound(Sound::MenuMove);
}

// The items, shaped by their highlighted glyphs, without black boxes.
void DrawItems(const MenuScreen &screen, uint32_t mask) {
    for (int slot = 0; slot < kMenuSlots; ++slot) {
        if (screen.normal[slot] == 0) continue;
        int16_t text = screen.disabled[slot];
        if (slot == Selection) text = screen.highlighted[slot];
        else if (screen.selectable[slot] || screen.isShopList) text = screen.normal[slot];
        const int32_t y = 70 + 40 * slot;
        BackBuffer.MaskDraw(Texts[text], Texts[screen.highlighted[slot]], 80, y, 80, y, mask, false,
                            BlendMode::Default);
    }
}

// The credits, bottom-right corner at (770, 570).
void DrawCredits(uint32_t mask) {
    const int32_t x = 770 - CreditsText.Width(), y = 570 - CreditsText.Height();
    BackBuffer.MaskDraw(CreditsText, CreditsText, x, y, x, y, mask, false, BlendMode::Default);
}

}  // namespace

MenuScreen &ScreenOf(GameState state) {
    const int32_t i = static_cast<int32_t>(state);
    if (i >= 0 && i < kScreenCount) return Screens[i];
    g_noScreen = MenuScreen();
    return g_noScreen;
}

int16_t AddText(const std::string &text, uint32_t color, int16_t size) {
    // Every text is made at start-up; the table is sized well above their count.
    if (TextCount >= kMaxTexts) platform::Fatal("the menu text table is full");
    Texts[TextCount] = SpriteFromText(text, color, size);
    return TextCount++;
}

void AddItem(GameState screen, int32_t slot, const std::string &text) {
    MenuScreen &s = ScreenOf(screen);
    if (slot < 0 || slot >= kMenuSlots) return;
    s.normal[slot] = AddText(text, kTextWhite, kTextSize);
    s.highlighted[slot] = AddText(text, kTextBlue, kTextSize);
    s.disabled[slot] = AddText(text, kTextGrey, kTextSize);
}

std::string CreditsLine(int32_t credits) { return std::to_string(credits) + " кредитов"; }

void BuildMenus() {
    for (Sprite &t : Texts) t = Sprite();
    for (MenuScreen &s : Screens) s = MenuScreen();
    TextCount = 0;
    KeyRepeatAt = 0;

    CurrentState = S::MainMenu;
    LoadHudBars();
    AddText("Ошибка", kTextRed, kTextSize);
    CreditsText = SpriteFromText(CreditsLine(Money), kTextGreen, kTextSize);

    Item(S::MainMenu, 1, "Играть", S::Shop);
    Item(S::MainMenu, 2, "Настройки", S::None);
    Item(S::MainMenu, 3, "Об игре", S::About);
    Item(S::MainMenu, 10, "Выход", S::Exit);

    Item(S::Paused, 1, "Продолжить", S::Playing);
    Item(S::Paused, 2, "Главное меню", S::BackToShop);
    Item(S::Paused, 3, "Рестарт миссии", S::StartMission);

    Item(S::Shop, 1, "Назад", S::MainMenu);
    Item(S::Shop, 2, "Покупка", S::None);
    Item(S::Shop, 3, "   корабля", S::HullList);
    Item(S::Shop, 4, "   осн. оружия", S::WeaponList);
    Item(S::Shop, 5, "   доп. оружия", S::None);
    Item(S::Shop, 6, "   щита", S::ShieldList);
    Item(S::Shop, 7, "   двигателя", S::EngineList);
    Item(S::Shop, 8, "   генератора", S::GeneratorList);
    Item(S::Shop, 9, "   доп.", S::None);
    Item(S::Shop, 10, "Вперед!", S::StartMission);
    ScreenOf(S::Shop).showCredits = true;

    Item(S::Destroyed, 4, "               Вы проиграли!", S::None);
    Item(S::Destroyed, 5, "                   Окей", S::BackToShop);

    Item(S::About, 1, "Для конкурса Shoot'em up", S::None);
    Item(S::About, 2, "Программирование - Korvant", S::None);
    Item(S::About, 3, "Арт - Орвенд", S::None);
    Item(S::About, 10, "Назад", S::MainMenu);

    Item(S::EndOfDemo, 1, "Конец демки.", S::None);
    Item(S::EndOfDemo, 2, "Надеюсь, вам понравилось.", S::None);
    Item(S::EndOfDemo, 10, "Да, конечно!", S::Exit);

    Item(S::MissionComplete, 1, "Уровень завершен!", S::None);
    Item(S::MissionComplete, 2, "В магазин", S::Shop);

    // The main menu opens on "Играть" as if it had been entered, so that an
    // Enter already in the first frame has a selection to act on.
    Selection = 1;
    LastScreen = S::MainMenu;
}

void ProcessMenu() {
    HandleEscape();
    HandleEnter();
    MenuScreen &screen = ScreenOf(CurrentState);
    if (!AnySelectable(screen)) {
        Selection = -1;
    } else {
        SettleLeftShopList();
        SelectFirstOnNewScreen(screen);
        MoveSelection(screen);
        LastScreen = CurrentState;
    }
    const uint32_t mask = vexel::ARGB_(255, 15, 15, 15);
    DrawItems(screen, mask);
    if (screen.isShopList) DrawShopPanel();
    if (screen.showCredits) DrawCredits(mask);
}

}  // namespace starvane
