// The menus end to end: selection, key repeat, Escape, the screens.
#include "ui_headless.h"

namespace {

using namespace ui_test;
using Menu = HeadlessGame;

// Main menu slots: 1 "Играть", 2 "Настройки" (grey), 3 "Об игре", 10 "Выход".
int SlotTop(int slot) { return 70 + 40 * slot; }

TEST_F(Menu, MainMenuOpensOnPlayAndUpWrapsToExitPastTheGreyItem) {
    ASSERT_EQ(Play(Script(), 2, "--shot 1:" + Quote(Path("main.png"))), 0) << err;
    EXPECT_EQ(Field("GameState"), 1);
    EXPECT_EQ(Field("Selection"), 1);

    const platform::Image shot = Shot("main.png");
    ASSERT_EQ(shot.width, 800);
    // Highlighted blue, disabled grey, normal white; glyphs without boxes.
    const ColourCount play = CountColours(shot, 80, SlotTop(1), 400, SlotTop(1) + 30);
    const ColourCount settings = CountColours(shot, 80, SlotTop(2), 400, SlotTop(2) + 30);
    const ColourCount about = CountColours(shot, 80, SlotTop(3), 400, SlotTop(3) + 30);
    const ColourCount exit = CountColours(shot, 80, SlotTop(10), 400, SlotTop(10) + 30);
    EXPECT_GT(play.blue, 50);
    EXPECT_EQ(play.neutral, 0);
    EXPECT_GT(settings.neutral, 50);
    EXPECT_EQ(settings.brightestNeutral, 128u);
    EXPECT_EQ(settings.blue, 0);
    EXPECT_EQ(about.brightestNeutral, 255u);
    EXPECT_EQ(exit.brightestNeutral, 255u);
    for (const ColourCount *c : {&play, &settings, &about, &exit}) EXPECT_GT(c->background, 2000);
    // Nothing left of the text column, nothing in the empty slots.
    EXPECT_EQ(CountColours(shot, 0, 0, 80, 600).background, 80 * 600);
    EXPECT_EQ(CountColours(shot, 0, SlotTop(4), 800, SlotTop(10)).background, 800 * 240);

    ASSERT_EQ(Play(Script().Tap(kUp), 5), 0) << err;
    EXPECT_EQ(Field("Selection"), 10);
    ASSERT_EQ(Play(Script().Tap(kUp, 2), 25), 0) << err;
    EXPECT_EQ(Field("Selection"), 3);  // back up past the grey item
    ASSERT_EQ(Play(Script().Tap(kDown, 3), 45), 0) << err;
    EXPECT_EQ(Field("Selection"), 1);  // 3, 10, then round to 1
}

TEST_F(Menu, HeldDownMovesOncePerKeyRepeat) {
    // Accepted only once the clock is strictly past the last acceptance plus
    // 0.15 s: at 0.01 s a frame, in frames 1, 17, 33, ...
    const struct { int frames; int64_t selection; } cases[] = {
        {1, 3}, {16, 3}, {17, 10}, {32, 10}, {33, 1}, {49, 3},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(Play(Script().Line("1 key down 40"), c.frames), 0) << err;
        EXPECT_EQ(Field("Selection"), c.selection) << c.frames << " frames";
    }
}

TEST_F(Menu, AnyMenuKeyWithinTheRepeatOfAnAcceptedOneIsIgnored) {
    // Down accepted in frame 1; a second key pressed for one frame at `frame`.
    const struct { int key, frame; int64_t selection, state; } cases[] = {
        {kUp, 10, 3, 1},   {kUp, 16, 3, 1},    {kUp, 17, 1, 1},
        {kEnter, 12, 3, 1}, {kEnter, 17, 10, 18},
        {kEscape, 5, 3, 1}, {kEscape, 17, 3, 21},
    };
    for (const auto &c : cases) {
        Script s;
        s.Line("1 key down 40").Line("2 key up 40");
        s.Line(std::to_string(c.frame) + " key down " + std::to_string(c.key));
        s.Line(std::to_string(c.frame + 1) + " key up " + std::to_string(c.key));
        ASSERT_EQ(Play(s, 30), 0) << err;
        EXPECT_EQ(Field("GameState"), c.state) << c.key << " at " << c.frame;
        if (c.state != 21) {
            EXPECT_EQ(Field("Selection"), c.selection) << c.key << " at " << c.frame;
        }
    }
}

TEST_F(Menu, EscapeOnTheMainMenuExitsAndWritesTheSettings) {
    ASSERT_EQ(Play(Script().Tap(kEscape), 100), 0) << err;
    EXPECT_EQ(Field("frames"), 2);  // state 21 ends the loop in the next frame
    EXPECT_EQ(Field("GameState"), 21);
    EXPECT_EQ(StoredSettings()["Progress"]["Money"], "350");
}

TEST_F(Menu, EscapeDoesNothingOnOtherScreens) {
    // Shop, about: Escape stays; "Выход" exits like Escape on the main menu.
    const struct { Script script; int64_t state; } cases[] = {
        {Script().Tap(kEnter).Tap(kEscape), 2},
        {Script().Tap(kDown).Tap(kEnter).Tap(kEscape), 18},
        {Script().Tap(kUp).Tap(kEnter), 21},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(Play(c.script, c.script.frame + 5), 0) << err;
        EXPECT_EQ(Field("GameState"), c.state) << c.script.text;
    }
}

TEST_F(Menu, AboutScreenAndBack) {
    Script s = Script().Tap(kDown).Tap(kEnter);
    ASSERT_EQ(Play(s, s.frame, "--shot " + std::to_string(s.frame) + ":" + Quote(Path("about.png"))), 0) << err;
    EXPECT_EQ(Field("GameState"), 18);
    EXPECT_EQ(Field("Selection"), 10);  // "Назад", the only selectable item
    const platform::Image shot = Shot("about.png");
    EXPECT_EQ(CountColours(shot, 80, SlotTop(1), 600, SlotTop(1) + 30).brightestNeutral, 128u);
    EXPECT_GT(CountColours(shot, 80, SlotTop(10), 600, SlotTop(10) + 30).blue, 50);
    // Arrows cannot leave "Назад".
    s.Tap(kDown).Tap(kUp);
    ASSERT_EQ(Play(s, s.frame), 0) << err;
    EXPECT_EQ(Field("Selection"), 10);
    s.Tap(kEnter);
    ASSERT_EQ(Play(s, s.frame), 0) << err;
    EXPECT_EQ(Field("GameState"), 1);
    EXPECT_EQ(Field("Selection"), 1);  // a screen entered anew starts on its first item
}

TEST_F(Menu, ForwardWithoutALevelFileReturnsToTheShopUnchanged) {
    // Shop: 1 "Назад" ... 10 "Вперед!": up from "Назад" wraps onto it.
    Script s = Script().Tap(kEnter).Tap(kUp).Tap(kEnter);
    ASSERT_EQ(Play(s, s.frame), 0) << err;
    EXPECT_EQ(Field("GameState"), 2);
    EXPECT_EQ(Field("Selection"), 1);
    EXPECT_EQ(Field("Level"), 1);
    EXPECT_EQ(Field("Money"), 350);
    EXPECT_NE(out.find("message: "), std::string::npos) << out;
    EXPECT_NE(out.find("1.smf"), std::string::npos) << out;

    // Alt+L past the last level names 4.smf; nothing else changes.
    Script past = Script().Line("1 key down 76 alt").Line("2 key up 76");
    past.frame = 3;
    past.Tap(kEnter).Tap(kUp).Tap(kEnter);
    ASSERT_EQ(Play(past, past.frame), 0) << err;
    EXPECT_EQ(Field("GameState"), 2);
    EXPECT_EQ(Field("Level"), 2);
    EXPECT_NE(out.find("2.smf"), std::string::npos) << out;
}

TEST_F(Menu, ALevelTooBigForTheGameIsRefusedWithAMessageAndTheShop) {
    // 16,500 decals each naming its own picture would fill the image table;
    // a file over 16 MiB is not read at all. Either way: a message, the shop,
    // and the progress saved as it was.
    std::string decals = "16501\r\ninfo_start|75|75";
    for (int i = 0; i < 16500; ++i) decals += "\r\npatch3|75|75|p" + std::to_string(i);
    decals += "\r\n000\r\n000";
    const struct { const char *what; std::string level, says; } cases[] = {
        {"decal pictures", decals, "строка 8195: слишком много разных картинок декалей"},
        {"file size", "1\r\nzzz|0|0|" + std::string(16 << 20, 'x') + "\r\n000", "файл больше 16777216 байт"},
    };
    for (const auto &c : cases) {
        WriteText(Path("data/1.smf"), c.level);
        Script s = Script().Tap(kEnter).Tap(kUp).Tap(kEnter);
        ASSERT_EQ(Play(s, s.frame), 0) << c.what << ": " << err;
        EXPECT_EQ(Field("GameState"), 2) << c.what;
        EXPECT_EQ(Field("Level"), 1) << c.what;
        EXPECT_EQ(out.rfind("message: Не удалось загрузить уровень «1.smf»", 0), 0u) << c.what << ": " << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.what << ": " << out;
        EXPECT_EQ(StoredSettings()["Progress"]["Money"], "350") << c.what;
    }
}

// The smallest level: a start position and a 3 x 2 map of open floor.
void WriteLevel(const std::string &path) { WriteText(path, "1\r\ninfo_start|75|75\r\n000\r\n000"); }

TEST_F(Menu, ForwardShowsTwoDimFramesWithoutItems) {
    WriteLevel(Path("data/1.smf"));
    Script s = Script().Tap(kEnter).Tap(kUp).Tap(kEnter);
    const int chosen = s.frame - 20;
    ASSERT_EQ(Play(s, chosen + 1,
                   "--shot " + std::to_string(chosen) + ":" + Quote(Path("a.png")) + " --shot " +
                       std::to_string(chosen + 1) + ":" + Quote(Path("b.png"))),
              0)
        << err;
    for (const char *name : {"a.png", "b.png"})
        EXPECT_EQ(CountColours(Shot(name), 0, 0, 800, 600).background, 800 * 600) << name;
    EXPECT_EQ(Field("GameState"), 10);
    EXPECT_EQ(Field("Selection"), -1);
}

TEST_F(Menu, PauseMenuLeadsBackToPlayOrToTheShop) {
    WriteLevel(Path("data/1.smf"));
    const Script start = Script().Tap(kEnter).Tap(kUp).Tap(kEnter);  // "Вперед!"
    // Pause: 1 "Продолжить" -> 10, 2 "Главное меню" -> 13 -> 2, 3 "Рестарт миссии" -> 14 -> 10.
    const struct { Script script; int64_t state, selection; } cases[] = {
        {Script(start).Tap(kEscape), 11, 1},
        {Script(start).Tap(kEscape).Tap(kEscape), 10, -1},
        {Script(start).Tap(kEscape).Tap(kEnter), 10, -1},
        {Script(start).Tap(kEscape).Tap(kDown).Tap(kEnter), 2, 1},  // the shop, not the main menu
        {Script(start).Tap(kEscape).Tap(kDown, 2).Tap(kEnter), 10, -1},
        {Script(start).Tap(kEscape).Tap(kDown, 2).Tap(kEnter).Tap(kEscape), 11, 1},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(Play(c.script, c.script.frame), 0) << err;
        EXPECT_EQ(Field("GameState"), c.state) << c.script.text;
        EXPECT_EQ(Field("Selection"), c.selection) << c.script.text;
        EXPECT_EQ(out.find("message: "), std::string::npos) << out;
    }
}

}  // namespace
