#include "platform/platform.h"
#include "temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::Settings;

// Points the settings store at a private folder and restores the environment.
class PlatformSettings : public ::testing::Test {
protected:
    void SetUp() override {
        Save("XDG_CONFIG_HOME", savedXdg_, hadXdg_);
        Save("HOME", savedHome_, hadHome_);
        setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
        path_ = dir_ / "Starvane!/settings.ini";
    }
    void TearDown() override {
        Restore("XDG_CONFIG_HOME", savedXdg_, hadXdg_);
        Restore("HOME", savedHome_, hadHome_);
    }
    static void Save(const char *name, std::string &value, bool &had) {
        const char *v = getenv(name);
        had = v != nullptr;
        value = v ? v : "";
    }
    static void Restore(const char *name, const std::string &value, bool had) {
        if (had)
            setenv(name, value.c_str(), 1);
        else
            unsetenv(name);
    }

    const Settings progress_ = {
        {"Options", {{"Volume", "3"}}},
        {"Progress", {{"Level", "2"}, {"Money", "1250"}}},
        {"Inventory", {{"Weapon", "1"}, {"Hull", "0"}, {"Shield", "3"}, {"Engine", "2"}, {"Generator", "0"}}},
    };
    TempDir dir_;
    std::string path_;
    std::string savedXdg_, savedHome_;
    bool hadXdg_ = false, hadHome_ = false;
};

TEST_F(PlatformSettings, PathFollowsXdgConfigHomeThenHome) {
    EXPECT_EQ(platform::SettingsPath(), path_);
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/pilot", 1);
    EXPECT_EQ(platform::SettingsPath(), "/home/pilot/.config/Starvane!/settings.ini");
    setenv("XDG_CONFIG_HOME", "", 1);  // empty counts as unset
    EXPECT_EQ(platform::SettingsPath(), "/home/pilot/.config/Starvane!/settings.ini");
}

TEST_F(PlatformSettings, MissingFileIsAnEmptyStore) {
    Settings loaded = {{"stale", {{"k", "v"}}}};
    std::string error;
    EXPECT_TRUE(platform::LoadSettings(path_, loaded, &error)) << error;
    EXPECT_TRUE(loaded.empty());
}

TEST_F(PlatformSettings, RoundTripsInStableOrder) {
    std::string error;
    ASSERT_TRUE(platform::SaveSettings(platform::SettingsPath(), progress_, &error)) << error;
    EXPECT_EQ(ReadAll(path_),
              "[Inventory]\nEngine=2\nGenerator=0\nHull=0\nShield=3\nWeapon=1\n\n"
              "[Options]\nVolume=3\n\n"
              "[Progress]\nLevel=2\nMoney=1250\n\n");
    Settings loaded;
    ASSERT_TRUE(platform::LoadSettings(path_, loaded, &error)) << error;
    EXPECT_EQ(loaded, progress_);

    // Saving again replaces the file and leaves no temporary behind.
    Settings changed = progress_;
    changed["Progress"]["Money"] = "-7";
    ASSERT_TRUE(platform::SaveSettings(path_, changed, &error)) << error;
    ASSERT_TRUE(platform::LoadSettings(path_, loaded, &error)) << error;
    EXPECT_EQ(loaded, changed);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "Starvane!"),
                            std::filesystem::directory_iterator()),
              1);
}

// A hand-edited file may hold any header the reader takes; a store it
// produced must save, or every later save of the game would fail.
TEST_F(PlatformSettings, WhatLoadsSavesAndReadsBack) {
    dir_.Write("Starvane!/settings.ini", "[a]=b=]\nk=v\n[x]]\n[[y]\nz = 1\n");
    Settings loaded;
    std::string error;
    ASSERT_TRUE(platform::LoadSettings(path_, loaded, &error)) << error;
    const Settings expected = {{"a]=b=", {{"k", "v"}}}, {"x]", {}}, {"[y", {{"z", "1"}}}};
    EXPECT_EQ(loaded, expected);
    ASSERT_TRUE(platform::SaveSettings(path_, loaded, &error)) << error;
    Settings again;
    ASSERT_TRUE(platform::LoadSettings(path_, again, &error)) << error;
    EXPECT_EQ(again, expected);
}

TEST_F(PlatformSettings, UnreadableLinesAreSkippedWithAWarning) {
    std::string text =
        "; comment\n"
        "# another\n"
        "stray=before any section\n"        // 3
        "  [ Progress ]  \r\n"
        "Level = 3 \r\n"
        "Money=12=34\n"                     // the value runs to the line's end
        "garbage\n"                         // 7
        "=no key\n"                         // 8
        "Bin\x01ary=1\n"                    // 9
        "Nul=a" + std::string(1, '\0') + "b\n"  // 10
        + std::string(300000, 'x') + "\n"   // 11: huge, no '='
        "Empty=\n"
        "[Broken\n"                         // 13
        "Lost=1\n"                          // 14: no valid section to belong to
        "[]\n"                              // 15
        "[Options]\n"
        "Volume=2.5";                       // no newline at the end
    dir_.Write("Starvane!/settings.ini", text);

    testing::internal::CaptureStderr();
    Settings loaded;
    std::string error;
    ASSERT_TRUE(platform::LoadSettings(path_, loaded, &error)) << error;
    std::string log = testing::internal::GetCapturedStderr();

    Settings expected = {
        {"Progress", {{"Level", "3"}, {"Money", "12=34"}, {"Empty", ""}}},
        {"Options", {{"Volume", "2.5"}}},
    };
    EXPECT_EQ(loaded, expected);
    for (int line : {3, 7, 8, 9, 10, 11, 13, 14, 15})
        EXPECT_NE(log.find(path_ + "' line " + std::to_string(line) + ":"), std::string::npos)
            << "line " << line << "\n" << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 9) << log;
}

TEST_F(PlatformSettings, BinaryGarbageNeverCrashesAndWarnsBoundedly) {
    std::string junk(1 << 16, '\0');
    uint32_t state = 99;
    for (char &c : junk) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 24);
    }
    dir_.Write("Starvane!/settings.ini", junk);
    testing::internal::CaptureStderr();
    Settings loaded;
    EXPECT_TRUE(platform::LoadSettings(path_, loaded, nullptr));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_LE(std::count(log.begin(), log.end(), '\n'), 21);
}

// Each way of failing part-way must leave the old file exactly as it was.
TEST_F(PlatformSettings, FailedSaveLeavesOldFileIntact) {
    std::string error;
    ASSERT_TRUE(platform::SaveSettings(path_, progress_, &error)) << error;
    const std::string old = ReadAll(path_);

    Settings changed = progress_;
    changed["Progress"]["Level"] = "3";

    // The temporary's name taken by a folder.
    std::filesystem::create_directory(path_ + ".tmp");
    error.clear();
    EXPECT_FALSE(platform::SaveSettings(path_, changed, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadAll(path_), old);
    std::filesystem::remove(path_ + ".tmp");

    // A value that would not read back as written.
    Settings badValue = changed;
    badValue["Progress"]["Money"] = "1\n[Hack]\nx=1";
    EXPECT_FALSE(platform::SaveSettings(path_, badValue, &error));
    EXPECT_EQ(ReadAll(path_), old);

    // The settings folder is a file, so nothing can be created in it.
    std::string blocked = dir_.Write("blocked", "file");
    EXPECT_FALSE(platform::SaveSettings(blocked + "/settings.ini", changed, &error));
    EXPECT_EQ(ReadAll(blocked), "file");

    // The rename fails after the temporary was written: it must not linger.
    std::string occupied = dir_ / "occupied/settings.ini";
    dir_.Write("occupied/settings.ini/keep", "kept");
    EXPECT_FALSE(platform::SaveSettings(occupied, changed, &error));
    EXPECT_EQ(ReadAll(occupied + "/keep"), "kept");
    EXPECT_FALSE(std::filesystem::exists(occupied + ".tmp"));

    // A read-only folder (root ignores permissions, so only as a user).
    if (geteuid() != 0) {
        chmod((dir_ / "Starvane!").c_str(), 0555);
        EXPECT_FALSE(platform::SaveSettings(path_, changed, &error));
        chmod((dir_ / "Starvane!").c_str(), 0755);
        EXPECT_EQ(ReadAll(path_), old);
    }
    EXPECT_FALSE(std::filesystem::exists(path_ + ".tmp"));

    ASSERT_TRUE(platform::SaveSettings(path_, changed, &error)) << error;
    Settings loaded;
    ASSERT_TRUE(platform::LoadSettings(path_, loaded, &error));
    EXPECT_EQ(loaded, changed);
}

TEST_F(PlatformSettings, SaveCreatesMissingFolders) {
    std::string deep = dir_ / "a/b/c/settings.ini";
    std::string error;
    ASSERT_TRUE(platform::SaveSettings(deep, progress_, &error)) << error;
    Settings loaded;
    ASSERT_TRUE(platform::LoadSettings(deep, loaded, &error));
    EXPECT_EQ(loaded, progress_);
}

}  // namespace
