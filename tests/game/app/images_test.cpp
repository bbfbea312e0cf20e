/*
 * Checks the table that pairs each picture path with a numbered slot, against small PNG files
 * written into a fresh folder. Images, ImageNames, ImageCount and PicturePixels are globals shared
 * by the whole program, so the fixture resets them around each test. ImageCount holds the highest
 * slot in use, not a total: one picture gives 0. The first tests cover lookup and empty slots, the
 * next the pixel budget, and the last ones which slots survive a level load and which slots
 * InitGame takes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "game/actors/asteroid.h"
#include "game/app/state_machine.h"
#include "game/level/level_loader.h"
#include "game/render/images.h"
#include "game/sim/level_state.h"
#include "game/render/back_buffer.h"
#include "platform/platform.h"
#include "test_support.h"
#include "game/app/frame_loop.h"
#include "game/app/startup.h"
#include "game/app/state_machine.h"
#include "game/render/camera.h"
#include "game/render/text_sprite.h"
#include "game/ui/game_state.h"

using namespace starvane;

namespace {

using shell_test::TempDir;

// Game paths are relative to the current folder: each test runs in its own.
class ImageTable : public testing::Test {
protected:
    void SetUp() override {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        // Saved before the chdir, because TearDown needs it to get back out of the temporary
        // folder.
        oldDir = buf;
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        ResetImages();
    }
    void TearDown() override {
        // The budget is a global that one test lowers to 100; left that way it would make later
        // tests refuse their pictures.
        PicturePixelBudget = kPicturePixelBudget;
        ResetImages();
        // Runs before the dir member is destroyed, so the process is no longer inside that folder
        // when its destructor runs.
        ASSERT_EQ(chdir(oldDir.c_str()), 0);
    }
    void Picture(const std::string &name, int w, int h, uint32_t colour) {
        // A name such as "Bullets/rocket.png" needs its subfolder first; for a plain "a.png" the
        // parent already exists and this does nothing.
        std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
        std::vector<uint32_t> px(static_cast<size_t>(w * h), colour);
        // A failed ASSERT here leaves only this helper, so the calling test carries on without the
        // file.
        ASSERT_TRUE(platform::SavePng(dir / name, px.data(), w, h, nullptr));
    }
    TempDir dir;
    std::string oldDir;
};

TEST_F(ImageTable, APathIsReadOnceAndKeepsItsSlot) {
    Picture("a.png", 4, 3, 0xFF112233);
    const int16_t first = LoadImage("a.png");
    Picture("a.png", 8, 8, 0xFF445566);  // a second read would see this
    EXPECT_EQ(LoadImage("a.png"), first);
    EXPECT_EQ(ImageCount, first);
    EXPECT_EQ(Images[first].Width(), 4);
    EXPECT_EQ(Images[first].GetPixel(1, 1), 0xFF112233u);
}

TEST_F(ImageTable, EverySpellingOfAPathIsItsOwnSlot) {
    Picture("Bullets/rocket.png", 2, 5, 0x80FF0000);
    const std::vector<std::string> spellings = {"Bullets\\rocket.png", "Bullets/rocket.png",
                                                "bullets/ROCKET.png"};
    std::vector<int16_t> slots;
    // Just one file is on disk, so the backslash and the different case must still find it, while
    // the name lookup compares the exact text and gives slots 0, 1 and 2.
    for (const std::string &p : spellings) slots.push_back(LoadImage(p));
    for (size_t i = 0; i < slots.size(); ++i) {
        EXPECT_EQ(slots[i], static_cast<int16_t>(i)) << spellings[i];
        EXPECT_EQ(ImageNames[slots[i]], spellings[i]);
        EXPECT_EQ(Images[slots[i]].Height(), 5) << spellings[i];
        EXPECT_EQ(Images[slots[i]].GetPixel(1, 4), 0x80FF0000u) << spellings[i];
    }
    for (size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(LoadImage(spellings[i]), slots[i]);
}

TEST_F(ImageTable, AMissingFileIsAnEmptySlotThatStays) {
    testing::internal::CaptureStderr();
    const int16_t missing = LoadImage("Ships\\Nothing.png");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(Images[missing].Width(), 0);
    EXPECT_EQ(Images[missing].Height(), 0);
    Picture("Ships/Nothing.png", 3, 3, 0xFFFFFFFF);  // appears later: still the empty slot
    EXPECT_EQ(LoadImage("Ships\\Nothing.png"), missing);
    EXPECT_EQ(Images[missing].Width(), 0);
    EXPECT_EQ(ImageCount, 0);
}

TEST_F(ImageTable, AddedSlotsAreNamelessAndNeverMatch) {
    Picture("a.png", 1, 1, 0xFF000000);
    EXPECT_EQ(AddImage(), 0);
    EXPECT_EQ(AddImage(), 1);
    EXPECT_EQ(LoadImage("a.png"), 2);
    EXPECT_EQ(ImageCount, 2);
    ASSERT_EQ(Images.size(), 3u);
    ASSERT_EQ(ImageNames.size(), 3u);
    EXPECT_EQ(ImageNames[0], "");
    EXPECT_EQ(Images[0].Width(), 0);
    // Slots stay where they are while the table grows.
    const Sprite *slot2 = &Images[2];
    for (int i = 0; i < 1000; ++i) AddImage();
    // Comparing addresses catches a container that moves its elements as it grows, which would
    // leave earlier Sprite pointers dangling.
    EXPECT_EQ(&Images[2], slot2);
    EXPECT_EQ(Images[2].Width(), 1);
}

TEST_F(ImageTable, PicturesPastThePixelBudgetAreRefusedLikeMissingOnes) {
    PicturePixelBudget = 100;
    Picture("a.png", 8, 8, 0xFF000001);  // 64: fits
    Picture("b.png", 8, 8, 0xFF000002);  // 64 more: only 36 left
    Picture("c.png", 6, 6, 0xFF000003);  // exactly the 36 left
    Picture("d.png", 1, 1, 0xFF000004);  // nothing left
    testing::internal::CaptureStderr();
    // Each initialiser finishes before the next starts, so the order is a, b, c, d. The budget
    // depends on it: a uses 64, b would reach 128 and is refused without being charged, and c then
    // brings the total to exactly 100, which is allowed.
    const int16_t a = LoadImage("a.png"), b = LoadImage("b.png"), c = LoadImage("c.png"), d = LoadImage("d.png");
    EXPECT_EQ(LoadImage("b.png"), b);  // the empty slot stays: no second read, no second warning
    Sprite sheet;  // the tile sheets count too
    // Loads straight into a Sprite, past the slot table, so c.png is charged again although a slot
    // already holds it, and is refused with 0 left.
    LoadPicture(sheet, "c.png");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Images[a].Width(), 8);
    EXPECT_EQ(Images[b].Width(), 0);
    EXPECT_EQ(Images[c].Width(), 6);
    EXPECT_EQ(Images[d].Width(), 0);
    EXPECT_EQ(PicturePixels, 100);
    EXPECT_EQ(log,
              "starvane: warning: cannot load picture 'b.png': 8 x 8 pixels, more than the 36 the game has room for\n"
              "starvane: warning: cannot load picture 'd.png': 1 x 1 pixels, more than the 0 the game has room for\n"
              "starvane: warning: cannot load picture 'c.png': 6 x 6 pixels, more than the 0 the game has room for\n");
    EXPECT_EQ(sheet.Width(), 0);
}

TEST_F(ImageTable, ALevelsPicturesGoWithTheNextLevelLoad) {
    Picture("shared.png", 2, 2, 0xFF000001);
    Picture("level.png", 3, 3, 0xFF000002);
    const int16_t shared = LoadImage("shared.png");
    DropLevelImages();  // nothing kept yet: nothing goes
    EXPECT_EQ(ImageCount, shared);
    // Everything loaded up to here outlives later drops; slots added afterwards belong to the
    // level.
    KeepLoadedImages();
    for (int round = 0; round < 3; ++round) {
        const int16_t level = LoadImage("level.png");
        AddImage();
        EXPECT_EQ(level, shared + 1) << "the slot after the kept ones, every time";
        EXPECT_EQ(Images[level].Width(), 3);
        EXPECT_EQ(PicturePixels, 4 + 9);
        // The level reset itself must drop the pictures: the named slot and the nameless one both
        // go, and the pixel total falls from 13 back to 4.
        ResetLevelState();
        EXPECT_EQ(ImageCount, shared);
        EXPECT_EQ(Images.size(), size_t(shared + 1));
        EXPECT_EQ(ImageNames.size(), size_t(shared + 1));
        EXPECT_EQ(PicturePixels, 4);
        EXPECT_EQ(LoadImage("shared.png"), shared);
        EXPECT_EQ(Images[shared].Width(), 2);
    }
}

// Every class that loads pictures, and decals naming as many different
// pictures as a level may (the gate frame's ten and 8187 pairs), each name
// starting with `prefix`.
std::string LevelAtThePictureLimit(const std::string &prefix) {
    std::string records = "info_start|75|75\r\nmg|125|125|2\r\ngate|425|425|200 L door\r\n"
                          "trigger|0|0|100 100 door enemy_drone<1\r\nenemy_mine|300|1500\r\n";
    // Raised before each use, so the five enemies stand at x 400, 600, 800, 1000 and 1200.
    int x = 200;
    for (const char *cls : {"enemy_drone", "enemy_hunter", "enemy_spy", "enemy_boss", "enemy_turret"})
        records += std::string(cls) + "|" + std::to_string(x += 200) + "|1000|0\r\n";
    for (int s = 1; s <= kAsteroidShapes; ++s)
        records += "enemy_ast|" + std::to_string(100 * s) + "|1800|" + std::to_string(s) + "\r\n";
    // The remainder keeps x between 25 and 1924 however many decals there are, and the number
    // after the prefix makes each name different.
    for (int i = 0; i < (kMaxLevelPictures - 10) / 2; ++i)
        records += "patch3|" + std::to_string(25 + i % 1900) + "|25|" + prefix + std::to_string(i) + "\r\n";
    // The file opens with its record count. Each record ends in one newline, so counting them
    // gives it, as long as the grid rows are not yet added.
    std::string text = std::to_string(std::count(records.begin(), records.end(), '\n')) + "\r\n" + records;
    for (int r = 0; r < 40; ++r) text += (r ? "\r\n" : "") + std::string(40, '0');
    return text;
}

TEST_F(ImageTable, LevelAfterLevelAtThePictureLimitNeverFillsTheTable) {
    testing::internal::CaptureStderr();  // no picture exists here: a warning each
    InitGame();
    const int32_t own = ImageCount;
    std::vector<int32_t> after;
    // A new prefix per level means no decal name matches one from the level before, so slots that
    // were not dropped would show as a growing count.
    for (const char *prefix : {"a", "b", "c"}) {
        shell_test::WriteText(dir / "1.smf", LevelAtThePictureLimit(prefix));
        std::string error;
        ASSERT_TRUE(LoadLevel("1.smf", error)) << error;
        after.push_back(ImageCount);
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(after, std::vector<int32_t>(3, after[0])) << "each level starts from the game's own pictures";
    // The game's own and every enemy's pictures fit in the half a level leaves.
    EXPECT_LT(after[0] - own, kMaxLevelPictures + 100) << "own " << own;
    // Together with the check above this bounds the table: after[0] is below own + 100 +
    // kMaxLevelPictures, which is below kMaxImages.
    EXPECT_LT(own + 100, kMaxImages - kMaxLevelPictures) << "own " << own;
    ResetLevelState();
}

TEST_F(ImageTable, InitGameTakesSlotsZeroAndOne) {
    Picture("null.png", 1, 1, 0);
    AddImage();  // whatever came before is forgotten
    testing::internal::CaptureStderr();
    InitGame();
    testing::internal::GetCapturedStderr();
    // The highest slot must be at least 1 before slots 0 and 1 are read below, hence an ASSERT.
    ASSERT_GE(ImageCount, 1);  // the other modules load theirs after these two
    EXPECT_EQ(ImageNames[0], "notex.bmp");
    EXPECT_EQ(ImageNames[1], "null.png");
    EXPECT_EQ(NullImage, 1);
    EXPECT_EQ(Images[1].Width(), 1);
    EXPECT_EQ(LoadImage("null.png"), 1);
    // No notex.bmp was written, yet it holds slot 0 under its name, as a missing picture still
    // takes a slot.
    EXPECT_EQ(LoadImage("notex.bmp"), 0);
    EXPECT_EQ(BackBuffer.Width(), 800);
    EXPECT_EQ(BackBuffer.Height(), 600);
    EXPECT_EQ(BackBuffer.Op(), BlendMode::Paint);
    EXPECT_EQ(CurrentState, GameState::MainMenu);
}

}  // namespace
