/*
 * Checks how a window mode is read from the settings' "Window" section and written back to it. The
 * first test runs a table of stored strings through WindowModeFrom by way of Read and compares all
 * four fields. The second lets PutWindowMode change a populated settings map, then an empty one,
 * and reads the latter back.
 */
#include <gtest/gtest.h>

#include "game/app/window_settings.h"

using namespace starvane;

namespace {

struct Mode {
    int width, height;
    bool fullscreen, cap;
};

// The Width of 1234 under Progress is a decoy: a reader that took the key from the wrong section
// would return it instead of the expected value.
Mode Read(const platform::SettingsSection &window) {
    const platform::WindowMode m = WindowModeFrom({{"Progress", {{"Width", "1234"}}}, {"Window", window}});
    return {m.width, m.height, m.fullscreen, m.cap};
}

}  // namespace

TEST(WindowSettings, StoredValuesAndTheDefaultsOfAbsentOrGarbledOnes) {
    // Each key is judged alone, so one bad value does not spoil its neighbour: 16384 is kept as a
    // width while 16385 as a height falls back to 600. Flags are read as numbers too: "1.0" turns
    // the cap on, but 2, -1 and "0x1" leave it off.
    const struct {
        platform::SettingsSection window;
        Mode mode;
    } cases[] = {
        {{}, {800, 600, false, false}},
        {{{"Width", "1024"}, {"Height", "768"}, {"Fullscreen", "1"}, {"Cap", "1"}}, {1024, 768, true, true}},
        {{{"Width", " 1280 "}, {"Height", "720.5"}}, {1280, 720, false, false}},  // halves to even
        {{{"Width", "200"}, {"Height", "150"}}, {200, 150, false, false}},         // a quarter of the frame
        {{{"Width", "199"}, {"Height", "149"}}, {800, 600, false, false}},
        {{{"Width", "16384"}, {"Height", "16385"}}, {16384, 600, false, false}},
        {{{"Width", "wide"}, {"Height", ""}}, {800, 600, false, false}},
        {{{"Width", "-1024"}, {"Height", "1e3"}}, {800, 1000, false, false}},
        {{{"Width", "99999999999"}}, {800, 600, false, false}},
        {{{"Fullscreen", "0"}, {"Cap", "1.0"}}, {800, 600, false, true}},
        {{{"Fullscreen", "-1"}, {"Cap", "2"}}, {800, 600, false, false}},
        {{{"Fullscreen", "yes"}, {"Cap", "0x1"}}, {800, 600, false, false}},
    };
    for (const auto &c : cases) {
        const Mode m = Read(c.window);
        std::string keys;
        for (const auto &[k, v] : c.window) keys += k + "=" + v + " ";
        EXPECT_EQ(m.width, c.mode.width) << keys;
        EXPECT_EQ(m.height, c.mode.height) << keys;
        EXPECT_EQ(m.fullscreen, c.mode.fullscreen) << keys;
        EXPECT_EQ(m.cap, c.mode.cap) << keys;
    }
}

TEST(WindowSettings, WritingTouchesOnlyItsOwnKeysAndReadsBackTheSame) {
    platform::Settings s = {
        {"Options", {{"Volume", "3"}}},
        {"Progress", {{"Level", "2"}, {"Money", "1250"}}},
        {"Window", {{"Width", "junk"}, {"Scale", "later"}}},
    };
    const platform::Settings before = s;
    PutWindowMode(s, {1366, 768, true, false});
    // The junk width is replaced, the absent keys are added, and Scale, which is no part of a
    // mode, survives.
    EXPECT_EQ(s["Window"], (platform::SettingsSection{
                               {"Width", "1366"}, {"Height", "768"}, {"Fullscreen", "1"}, {"Cap", "0"}, {"Scale", "later"}}));
    // With Window taken out of both maps, equality proves that the other sections were neither
    // changed nor added to.
    s.erase("Window");
    platform::Settings rest = before;
    rest.erase("Window");
    EXPECT_EQ(s, rest);

    // A mode of a window that never opened stores the frame's size.
    platform::Settings fresh;
    PutWindowMode(fresh, {});
    const platform::WindowMode m = WindowModeFrom(fresh);
    EXPECT_EQ(m.width, 800);
    EXPECT_EQ(m.height, 600);
    EXPECT_FALSE(m.fullscreen);
    EXPECT_FALSE(m.cap);
}
