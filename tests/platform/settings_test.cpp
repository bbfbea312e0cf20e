#include "platform/platform.h"
#include "temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::Settings;

// The names in a folder, sorted.
std::vector<std::string> Entries(const std::string &dir) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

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
    // A relative folder would follow the current one, which the game changes
    // to its own: ignored, as the XDG rules say.
    for (const char *relative : {"config", ".", "./x", "~/.config"}) {
        setenv("XDG_CONFIG_HOME", relative, 1);
        EXPECT_EQ(platform::SettingsPath(), "/home/pilot/.config/Starvane!/settings.ini") << relative;
    }
    // Nor is a relative or missing HOME trusted: the user's entry says where home is.
    const passwd *user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    const std::string fromEntry = std::string(user->pw_dir) + "/.config/Starvane!/settings.ini";
    setenv("HOME", "pilot", 1);
    EXPECT_EQ(platform::SettingsPath(), fromEntry);
    unsetenv("HOME");
    EXPECT_EQ(platform::SettingsPath(), fromEntry);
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

    // A value that would not read back as written.
    Settings badValue = changed;
    badValue["Progress"]["Money"] = "1\n[Hack]\nx=1";
    EXPECT_FALSE(platform::SaveSettings(path_, badValue, &error));
    EXPECT_EQ(ReadAll(path_), old);

    // The settings folder is a file, so nothing can be created in it.
    std::string blocked = dir_.Write("blocked", "file");
    EXPECT_FALSE(platform::SaveSettings(blocked + "/settings.ini", changed, &error));
    EXPECT_EQ(ReadAll(blocked), "file");

    // A folder in the file's place, said as such.
    std::string occupied = dir_ / "occupied/settings.ini";
    dir_.Write("occupied/settings.ini/keep", "kept");
    EXPECT_FALSE(platform::SaveSettings(occupied, changed, &error));
    EXPECT_EQ(error, "'" + occupied + "': a folder, not a file");
    EXPECT_EQ(ReadAll(occupied + "/keep"), "kept");
    EXPECT_EQ(Entries(dir_ / "occupied"), std::vector<std::string>{"settings.ini"});

    // A read-only folder (root ignores permissions, so only as a user).
    if (geteuid() != 0) {
        chmod((dir_ / "Starvane!").c_str(), 0555);
        EXPECT_FALSE(platform::SaveSettings(path_, changed, &error));
        chmod((dir_ / "Starvane!").c_str(), 0755);
        EXPECT_EQ(ReadAll(path_), old);
    }
    EXPECT_EQ(Entries(dir_ / "Starvane!"), std::vector<std::string>{"settings.ini"});

    ASSERT_TRUE(platform::SaveSettings(path_, changed, &error)) << error;
    Settings loaded;
    ASSERT_TRUE(platform::LoadSettings(path_, loaded, &error));
    EXPECT_EQ(loaded, changed);
}

// The old store used one fixed temporary name, so that a second game saving
// at the same moment failed its rename; a stale temporary blocked every save.
TEST_F(PlatformSettings, RacingWritersEachLeaveOneWholeFile) {
    std::filesystem::create_directories(dir_ / "Starvane!/settings.ini.tmp");
    Settings mine[2] = {progress_, progress_};
    mine[0]["Notes"]["Writer"] = std::string(20000, 'a');
    mine[1]["Notes"]["Writer"] = std::string(30000, 'b');
    std::string wholes[2];
    for (int i = 0; i < 2; ++i) {
        std::string error;
        ASSERT_TRUE(platform::SaveSettings(path_, mine[i], &error)) << error;
        wholes[i] = ReadAll(path_);
    }
    pid_t writers[2];
    for (int i = 0; i < 2; ++i) {
        writers[i] = fork();
        ASSERT_GE(writers[i], 0);
        if (writers[i] == 0) {
            int failures = 0;
            for (int round = 0; round < 200; ++round)
                failures += !platform::SaveSettings(path_, mine[i], nullptr);
            _exit(std::min(failures, 100));
        }
    }
    // Read while they write: never a torn or empty file.
    int torn = 0, reads = 0, status[2] = {-1, -1};
    bool done[2] = {false, false};
    while (!done[0] || !done[1]) {
        const std::string now = ReadAll(path_);
        torn += now != wholes[0] && now != wholes[1];
        ++reads;
        for (int i = 0; i < 2; ++i)
            done[i] = done[i] || waitpid(writers[i], &status[i], WNOHANG) == writers[i];
    }
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(WIFEXITED(status[i]) && WEXITSTATUS(status[i]) == 0) << "writer " << i << ": " << status[i];
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    const std::string last = ReadAll(path_);
    EXPECT_TRUE(last == wholes[0] || last == wholes[1]);
    EXPECT_EQ(Entries(dir_ / "Starvane!"), (std::vector<std::string>{"settings.ini", "settings.ini.tmp"}));
}

// A link is written through, so that its target gets the new values and the
// link stays a link; each one's final target, even one not there yet.
TEST_F(PlatformSettings, SymbolicLinksAreWrittenThrough) {
    namespace fs = std::filesystem;
    fs::create_directories(dir_ / "Starvane!");
    fs::create_directories(dir_ / "dotfiles/starvane");
    dir_.Write("dotfiles/starvane/settings.ini", "[Progress]\nLevel=1\n");
    const struct {
        const char *name, *link, *target;  // the link as written, the file it must reach
    } cases[] = {
        {"absolute", nullptr, "dotfiles/starvane/settings.ini"},
        {"relative", "../dotfiles/starvane/settings.ini", "dotfiles/starvane/settings.ini"},
        {"chain", "hop.ini", "dotfiles/starvane/settings.ini"},
        {"dangling", "../dotfiles/new/settings.ini", "dotfiles/new/settings.ini"},
    };
    fs::create_symlink("../dotfiles/starvane/settings.ini", dir_ / "Starvane!/hop.ini");
    for (const auto &c : cases) {
        fs::remove(path_);
        fs::create_symlink(c.link ? std::string(c.link) : dir_ / c.target, path_);
        Settings changed = progress_;
        changed["Notes"]["Case"] = c.name;
        std::string error;
        ASSERT_TRUE(platform::SaveSettings(path_, changed, &error)) << c.name << ": " << error;
        EXPECT_TRUE(fs::is_symlink(path_)) << c.name;
        Settings loaded;
        ASSERT_TRUE(platform::LoadSettings(dir_ / c.target, loaded, &error)) << error;
        EXPECT_EQ(loaded, changed) << c.name;
        EXPECT_EQ(Entries(fs::path(dir_ / c.target).parent_path().string()).size(), 1u) << c.name;
    }
    EXPECT_TRUE(fs::is_symlink(dir_ / "Starvane!/hop.ini"));

    // A loop of links is an error, and nothing is written.
    fs::remove(path_);
    fs::create_symlink("settings.ini", path_);
    std::string error;
    EXPECT_FALSE(platform::SaveSettings(path_, progress_, &error));
    EXPECT_NE(error.find("Too many levels of symbolic links"), std::string::npos) << error;
}

// What stands in the file's place is named in the error, and a pipe never
// stops the game waiting for a writer.
TEST_F(PlatformSettings, AFolderPipeOrDeviceInTheFilesPlaceIsRefusedWithTheReason) {
    std::filesystem::create_directories(dir_ / "Starvane!");
    ASSERT_EQ(mkfifo((dir_ / "pipe.ini").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/null", dir_ / "null.ini");
    std::filesystem::create_directories(dir_ / "folder.ini");
    const struct {
        const char *name, *reason;
    } cases[] = {
        {"pipe.ini", "a pipe, not a file"},
        {"null.ini", "a device, not a file"},
        {"folder.ini", "a folder, not a file"},
    };
    alarm(20);
    for (const auto &c : cases) {
        const std::string path = dir_ / c.name;
        Settings loaded;
        std::string error;
        EXPECT_FALSE(platform::LoadSettings(path, loaded, &error)) << c.name;
        EXPECT_EQ(error, "'" + path + "': " + c.reason);
        error.clear();
        EXPECT_FALSE(platform::SaveSettings(path, progress_, &error)) << c.name;
        const std::string target = std::string(c.name) == "null.ini" ? "/dev/null" : path;
        EXPECT_EQ(error, "'" + target + "': " + c.reason);
    }
    alarm(0);
    EXPECT_EQ(Entries(dir_.path()), (std::vector<std::string>{"Starvane!", "folder.ini", "null.ini", "pipe.ini"}));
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
