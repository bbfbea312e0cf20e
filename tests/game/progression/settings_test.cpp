/*
 * Checks how volume, progress and equipment travel between the game's globals and settings.ini. A
 * test writes an ini text or sets the globals, calls LoadSettings or a save function, then
 * compares the globals, the file or the warnings on stderr. The globals outlive each test, so a
 * test sets or loads what it relies on. Saves that must fail run in a child process, because they
 * change process limits and may end the program.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

#include "game/progression/progress.h"
#include "platform/platform.h"
#include "test_support.h"

using namespace starvane;

namespace {

using shell_test::ReadText;
using shell_test::TempDir;
using shell_test::WriteText;

// A file-size limit makes the write fail part-way, even for root.
void SaveWithTinyFileLimit(void (*save)()) {
    // Writing past the limit raises SIGXFSZ, which by default kills the process. When it is
    // ignored, the write fails with "File too large" and the save's own error handling runs.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = {};
    limit.rlim_cur = limit.rlim_max = 1000;  // room for the report on stderr
    setrlimit(RLIMIT_FSIZE, &limit);
    save();
    // Reached only when the save returns, so exit code 0 means that the program would have gone
    // on. It also ends the child, and the lowered limit with it.
    std::exit(0);
}

// Gives each test an empty settings folder of its own, found through the environment as in the
// real program.
class ProgressStore : public testing::Test {
protected:
    void SetUp() override {
        // Has to be set before SettingsPath is asked, since the path is built from it.
        setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
        std::filesystem::create_directories(config.path / "Starvane!");
        file = platform::SettingsPath();
        // Stops the test before it can write to any other settings file, such as the player's own.
        ASSERT_EQ(file, config / "Starvane!/settings.ini");
    }
    void Store(const std::string &ini) { WriteText(file, ini); }
    int LoadCountingWarnings() {
        testing::internal::CaptureStderr();
        LoadSettings();
        std::string err = testing::internal::GetCapturedStderr();
        int lines = 0;
        // Counts occurrences of the word, not lines. The step by one moves past the match just
        // found; without it find would return the same place forever.
        for (size_t at = 0; (at = err.find("warning", at)) != std::string::npos; ++at) ++lines;
        return lines;
    }
    TempDir config;
    std::string file;
};

TEST_F(ProgressStore, EmptyStoreStartsAFreshGame) {
    Volume = 9;
    // Odd values first, so that the defaults checked below can only come from LoadSettings. A
    // missing file is a normal first start and gives no warning.
    Level = Money = Weapon = Hull = Shield = Engine = Generator = 77;
    EXPECT_EQ(LoadCountingWarnings(), 0);
    EXPECT_EQ(Volume, 3.0f);
    EXPECT_EQ(Level, 1);
    EXPECT_EQ(Money, 350);
    for (int16_t v : {Weapon, Hull, Shield, Engine, Generator}) EXPECT_EQ(v, 0);
}

TEST_F(ProgressStore, OnlyAStoredLevelOfFourBecomesOne) {
    // The number is rounded before the comparison: 4.4 becomes 4 and then 1. Zero, negative and
    // higher levels pass unchanged.
    const struct { const char *stored; int16_t loaded; } cases[] = {
        {"4", 1}, {"0", 0}, {"5", 5}, {"3", 3}, {"-4", -4}, {"4.4", 1},
    };
    for (const auto &c : cases) {
        Store(std::string("[Progress]\nLevel=") + c.stored + "\n");
        LoadSettings();
        EXPECT_EQ(Level, c.loaded) << c.stored;
    }
}

TEST_F(ProgressStore, BadNumbersTakeTheDefaultWithOneWarning) {
    // Ties round to even (12.5 to 12, 13.5 to 14). The range is that of int16_t, and 32768 takes
    // the default 350 instead of wrapping round. An empty value counts as bad, unlike a missing
    // key, which is silent.
    const struct { const char *text; int16_t money; bool warned; } cases[] = {
        {"1234", 1234, false},  {" 42 ", 42, false},   {"32767", 32767, false}, {"-32768", -32768, false},
        {"12.5", 12, false},    {"13.5", 14, false},   {"1e3", 1000, false},    {"+7", 7, false},
        {"32768", 350, true},   {"-32769", 350, true}, {"abc", 350, true},      {"", 350, true},
        {"0x10", 350, true},    {"12abc", 350, true},  {"inf", 350, true},      {"nan", 350, true},
        {"1e999", 350, true},   {"--1", 350, true},
    };
    for (const auto &c : cases) {
        Store(std::string("[Progress]\nMoney=") + c.text + "\n[Inventory]\nHull=2\n");
        EXPECT_EQ(LoadCountingWarnings(), c.warned ? 1 : 0) << c.text;
        EXPECT_EQ(Money, c.money) << c.text;
        EXPECT_EQ(Hull, 2) << c.text;  // one bad key spoils nothing else
    }
    // 1e39 is a valid double but exceeds the largest float, about 3.4e38, so it takes the default.
    const struct { const char *text; float volume; bool warned; } volumes[] = {
        {"0.5", 0.5f, false}, {"7", 7.0f, false}, {"abc", 3.0f, true}, {"1e39", 3.0f, true},
    };
    for (const auto &c : volumes) {
        Store(std::string("[Options]\nVolume=") + c.text + "\n");
        EXPECT_EQ(LoadCountingWarnings(), c.warned ? 1 : 0) << c.text;
        EXPECT_EQ(Volume, c.volume) << c.text;
    }
}

TEST_F(ProgressStore, VolumeTextIsShortestWithSevenDigitsAtMost) {
    // Seven significant digits: 1234567 just fits, while 12345678 is rounded to 1.234568e+07.
    const struct { float value; const char *text; } cases[] = {
        {3.0f, "3"}, {0.5f, "0.5"}, {0.1f, "0.1"}, {2.25f, "2.25"}, {1.0f / 3, "0.3333333"},
        {-1.5f, "-1.5"}, {1234567.0f, "1234567"}, {12345678.0f, "1.234568e+07"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SettingFloatText(c.value), c.text);
        float back = 0;
        ASSERT_TRUE(ParseSettingFloat(SettingFloatText(c.value), back)) << c.text;
        // Reading back may differ by the digits cut off: 12345680 is 2 away from 12345678, within
        // the tolerance of about 12.
        EXPECT_NEAR(back, c.value, std::abs(c.value) * 1e-6f) << c.text;
    }
}

TEST_F(ProgressStore, SaveWritesAllEightKeysAndKeepsUnknownOnes) {
    Store("[Options]\nMusic=on\n");
    LoadSettings();
    Volume = 2.5f;
    Level = 4;
    Money = -12;
    // All different, so that two swapped keys would show.
    Weapon = 1, Hull = 2, Shield = 3, Engine = 4, Generator = 5;
    SaveSettings();

    // Reads the raw texts, because LoadSettings would hide that level 4 is stored as 4 and becomes
    // 1 only on loading.
    platform::Settings s;
    ASSERT_TRUE(platform::LoadSettings(file, s, nullptr));
    EXPECT_EQ(s["Options"]["Volume"], "2.5");
    EXPECT_EQ(s["Options"]["Music"], "on");
    EXPECT_EQ(s["Progress"]["Level"], "4");
    EXPECT_EQ(s["Progress"]["Money"], "-12");
    EXPECT_EQ(s["Inventory"]["Weapon"], "1");
    EXPECT_EQ(s["Inventory"]["Hull"], "2");
    EXPECT_EQ(s["Inventory"]["Shield"], "3");
    EXPECT_EQ(s["Inventory"]["Engine"], "4");
    EXPECT_EQ(s["Inventory"]["Generator"], "5");

    // The next start flies mission 1 with the same credits and equipment.
    LoadSettings();
    EXPECT_EQ(Level, 1);
    EXPECT_EQ(Money, -12);
    // The index comes back as stored, with no catalogue built: loading does not check that it
    // names an item.
    EXPECT_EQ(Generator, 5);
    EXPECT_EQ(Volume, 2.5f);
}

TEST_F(ProgressStore, FailedSaveLeavesTheOldFileAndEndsTheProgramOnlyAtExit) {
    // A long unknown key that the save keeps makes the new file outgrow the limit.
    const std::string old = "[Options]\nNotes=" + std::string(3000, 'x') + "\n[Progress]\nLevel=2\nMoney=999\n";
    Store(old);
    LoadSettings();
    Money = 31000;
    // EXPECT_EXIT runs the save in a child that has Money = 31000. Code 1 must come from
    // SaveSettings itself, as the helper would end with 0.
    EXPECT_EXIT(SaveWithTinyFileLimit(SaveSettings), testing::ExitedWithCode(1), "cannot write the settings: '");
    // Byte for byte the same, so the new text must not be written straight over the old file.
    EXPECT_EQ(ReadText(file), old);
    // During the game the same failure is a warning, and the game goes on.
    EXPECT_EXIT(SaveWithTinyFileLimit(SaveProgress), testing::ExitedWithCode(0),
                "warning: cannot save the progress now: '.*': File too large; trying again at exit");
    EXPECT_EQ(ReadText(file), old);
    int entries = 0;
    for (const auto &e : std::filesystem::directory_iterator(config.path / "Starvane!")) {
        (void)e;
        // Only settings.ini may remain after both failed saves.
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "the temporary file was left behind";
}

}  // namespace
