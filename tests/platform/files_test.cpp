/*
 * Checks game-path resolution, file reading, install folders and memory readings against the real
 * file system and the running process. The path tests share a fixture that fills a temporary
 * folder and makes it the current directory, so the short relative names they use resolve there.
 * Results are compared with what the written files dictate: a path, a text or an exact error. The
 * current directory belongs to the whole process, so the fixture saves it first and puts it back
 * after each test.
 */
#include "platform/platform.h"
#include "temp_dir.h"

#include <algorithm>
#include <sys/mman.h>

#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs each test inside its own folder, as the game runs inside its own.
class PlatformPaths : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        dir_.Write("Ships/Drone.png", "drone");
        dir_.Write("Ships/Sub/Deep.txt", "deep");
        // Two names that differ only in case need a case-sensitive file system. Their contents
        // differ too, so a read shows which of the two was opened.
        dir_.Write("Both/x.png", "lower");
        dir_.Write("Both/X.png", "upper");
        dir_.Write("notex.bmp", "notex");
        ASSERT_TRUE(platform::SetCurrentDir(dir_.path()));
    }
    // Runs before the members are destroyed, so the process has left the folder by the time dir_
    // goes away.
    void TearDown() override { std::filesystem::current_path(previous_); }

    TempDir dir_;
    std::filesystem::path previous_;
};

TEST_F(PlatformPaths, ResolvesSeparatorsAndLetterCase) {
    struct Case {
        const char *game, *expected;
    } cases[] = {
        {"Ships\\Drone.png", "Ships/Drone.png"},
        {"Ships/Drone.png", "Ships/Drone.png"},
        {"ships\\DRONE.PNG", "Ships/Drone.png"},
        {"SHIPS\\sub\\deep.TXT", "Ships/Sub/Deep.txt"},
        {"ships/Drone.png", "Ships/Drone.png"},  // only the folder differs
        {".\\Ships\\drone.png", "./Ships/Drone.png"},
        {"NOTEX.BMP", "notex.bmp"},
        // The exact name wins where both spellings exist; otherwise one of them.
        {"Both\\x.png", "Both/x.png"},
        {"Both\\X.png", "Both/X.png"},
        {"both\\X.png", "Both/X.png"},
        // Nothing matches: the converted path, unchanged beyond the separators.
        {"Ships\\Missing.png", "Ships/Missing.png"},
        {"Nowhere\\Drone.png", "Nowhere/Drone.png"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::ResolveGamePath(c.game), c.expected) << c.game;

    // An absolute path mixes both separators: the part that is already exact stays as it is, and
    // only the tail is matched without regard to case.
    EXPECT_EQ(platform::ResolveGamePath(dir_.path() + "\\SHIPS\\drone.png"), dir_ / "Ships/Drone.png");
}

TEST_F(PlatformPaths, CaseFoldingPicksOneSpellingDeterministically) {
    // Neither spelling is exact: the choice must not depend on directory order.
    std::string first = platform::ResolveGamePath("BOTH\\x.PNG");
    // 'X' is 0x58 and 'x' is 0x78, so X.png sorts before x.png.
    EXPECT_EQ(first, "Both/X.png");  // the smaller name by byte order
    EXPECT_EQ(platform::ResolveGamePath("BOTH\\x.PNG"), first);
}

TEST_F(PlatformPaths, ReadGameFileFindsFilesRegardlessOfCase) {
    std::string text = "untouched";
    ASSERT_TRUE(platform::ReadGameFile("ships\\sub\\DEEP.txt", text));
    EXPECT_EQ(text, "deep");
    // The string still holds "deep" here, so this also shows that a read replaces the old text and
    // does not append to it.
    ASSERT_TRUE(platform::ReadGameFile("Both\\X.png", text));
    EXPECT_EQ(text, "upper");

    text = "untouched";
    EXPECT_FALSE(platform::ReadGameFile("Ships\\Missing.png", text));
    EXPECT_FALSE(platform::ReadGameFile("Ships", text));  // a folder
    EXPECT_EQ(text, "untouched");

    // An empty file is a successful read that clears the string, unlike the failures above, which
    // leave it alone.
    dir_.Write("empty.smf", "");
    ASSERT_TRUE(platform::ReadGameFile("EMPTY.SMF", text));
    EXPECT_EQ(text, "");
}

// A pipe with no writer would block open() for ever and a device would be
// read as if it were data: each is refused at once, like a folder. The alarm
// turns a hang into a failure instead of a stuck run.
TEST_F(PlatformPaths, PipesDevicesAndFoldersAreRefusedAtOnce) {
    ASSERT_EQ(mkfifo("pipe.smf", 0644), 0);
    // The link is judged by what it points to, so the expected reason names a pipe and not a link.
    std::filesystem::create_symlink(dir_ / "pipe.smf", "linked-pipe.png");
    std::filesystem::create_symlink("/dev/zero", "zero.png");
    std::filesystem::create_directory("Folder.png");
    const struct {
        const char *name, *reason;
    } cases[] = {
        {"pipe.smf", "a pipe, not a file"},
        {"linked-pipe.png", "a pipe, not a file"},
        {"zero.png", "a device, not a file"},
        {"Folder.png", "a folder, not a file"},
    };
    alarm(20);
    for (const auto &c : cases) {
        std::string text = "untouched", error;
        EXPECT_FALSE(platform::ReadGameFile(c.name, text)) << c.name;
        // With SIZE_MAX as the limit, size cannot be the ground for refusal; the kind of file has
        // to be.
        EXPECT_FALSE(platform::ReadFile(c.name, text, SIZE_MAX, &error)) << c.name;
        EXPECT_EQ(error, std::string("'") + c.name + "': " + c.reason);
        EXPECT_EQ(text, "untouched");

        platform::Image image;
        // The image loader has no error parameter, so its reason is looked for inside the warning
        // it prints.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(platform::LoadImageFile(c.name, image)) << c.name;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(std::string("'") + c.name + "': " + c.reason), std::string::npos) << log;
    }
    // Cancels the pending alarm, which would otherwise kill a later test. The loop uses only
    // EXPECT checks, so a failed case still gets here.
    alarm(0);
}

TEST_F(PlatformPaths, ReadFileTakesTheNameAsWrittenAndKeepsToItsLimit) {
    // On Linux a backslash is an ordinary character in a name, so this is one file and not a file
    // in a folder "back".
    dir_.Write("back\\slash.txt", "as written");
    std::string text, error;
    // The text is exactly 10 bytes: a limit of 10 admits it and 9 refuses it.
    ASSERT_TRUE(platform::ReadFile("back\\slash.txt", text, 10, &error)) << error;
    EXPECT_EQ(text, "as written");
    EXPECT_FALSE(platform::ReadFile("back\\slash.txt", text, 9, &error));
    EXPECT_EQ(error, "'back\\slash.txt': file too large");
    EXPECT_FALSE(platform::ReadFile("ships/drone.png", text, SIZE_MAX, &error));  // no game-path rules
    EXPECT_EQ(error, "'ships/drone.png': No such file or directory");
}

TEST_F(PlatformPaths, ReadGameFileLeavesAFileOverItsLimitUnread) {
    dir_.Write("ten.smf", "0123456789");
    const struct { const char *path; size_t limit; bool read, tooLarge; } cases[] = {
        {"ten.smf", 10, true, false},
        {"ten.smf", 9, false, true},
        {"ten.smf", 0, false, true},
        {"none.smf", 0, false, false},  // missing: not "too large"
    };
    for (const auto &c : cases) {
        std::string text = "untouched";
        // Starts as the opposite of the expected value, so a call that never sets the flag fails
        // the check, also where false is expected.
        bool tooLarge = !c.tooLarge;
        EXPECT_EQ(platform::ReadGameFile(c.path, text, c.limit, &tooLarge), c.read) << c.path << " " << c.limit;
        EXPECT_EQ(tooLarge, c.tooLarge) << c.path << " " << c.limit;
        EXPECT_EQ(text, c.read ? "0123456789" : "untouched") << c.path << " " << c.limit;
    }
}

TEST(PlatformDirs, ExecutableDirHoldsTheRunningProgram) {
    std::string dir = platform::ExecutableDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_NE(dir.back(), '/');
    // equivalent() follows the /proc link and compares the files themselves, so the spelling of
    // the path does not matter. The test binary must keep the name platform_tests.
    EXPECT_TRUE(std::filesystem::equivalent(dir + "/platform_tests", "/proc/self/exe"));
}

TEST(PlatformDirs, InstalledProgramsFindShareAndLibBesideBin) {
    TempDir prefix;
    prefix.Write("usr/bin/starvane", "");
    prefix.Write("usr/share/starvane/1.smf", "");
    prefix.Write("opt/Starvane/starvane", "");  // a game folder: no share/ beside it
    prefix.Write("odd/bin/starvane", "");
    prefix.Write("odd/share/starvane", "a file, not the game's folder");
    const std::string root = prefix.path();
    struct Case {
        std::string program, data, library;
    } cases[] = {
        {root + "/usr/bin", root + "/usr/share/starvane", root + "/usr/lib/starvane"},
        {root + "/usr/bin/", root + "/usr/share/starvane", root + "/usr/lib/starvane"},
        {root + "/opt/Starvane", root + "/opt/Starvane", root + "/opt/Starvane"},
        {root + "/odd/bin", root + "/odd/bin", root + "/odd/bin"},
    };
    for (const Case &c : cases) {
        platform::GameDirs dirs = platform::FindGameDirs(c.program);
        EXPECT_EQ(dirs.data, c.data) << c.program;
        // No lib folder is created above, so the library path must follow from finding
        // share/starvane as a folder. Where that is absent or a plain file, both paths fall back
        // to the program's own folder.
        EXPECT_EQ(dirs.library, c.library) << c.program;
    }
}

TEST(PlatformDirs, SetCurrentDirFailsForMissingFolder) {
    auto before = std::filesystem::current_path();
    EXPECT_FALSE(platform::SetCurrentDir("/nonexistent/starvane/folder"));
    EXPECT_EQ(std::filesystem::current_path(), before);
}

// The resident size follows memory touched and given back; the peak only rises.
// The block is mapped by hand: an allocator may keep freed memory.
TEST(PlatformMemory, ResidentSizeFollowsMemoryTouchedAndUnmapped) {
    constexpr size_t kBlock = 64u << 20;
    const uint64_t before = platform::ResidentMemoryBytes();
    ASSERT_GT(before, 0u);
    void *block = mmap(nullptr, kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    // Fresh anonymous pages take no memory until they are written, so the block has to be touched
    // before it counts as resident.
    std::memset(block, 1, kBlock);
    const uint64_t held = platform::ResidentMemoryBytes();
    // A tenth of the 64 MiB is left as slack, since other pages of the process may come and go
    // between the two readings.
    EXPECT_GE(held, before + kBlock * 9 / 10);
    EXPECT_GE(platform::PeakMemoryBytes(), before + kBlock * 9 / 10);
    ASSERT_EQ(munmap(block, kBlock), 0);
    EXPECT_LT(platform::ResidentMemoryBytes(), held - kBlock / 2);
}

}  // namespace
