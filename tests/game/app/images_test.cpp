#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "game/app/state_machine.h"
#include "game/render/images.h"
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
        oldDir = buf;
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        ResetImages();
    }
    void TearDown() override { ASSERT_EQ(chdir(oldDir.c_str()), 0); }
    void Picture(const std::string &name, int w, int h, uint32_t colour) {
        std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
        std::vector<uint32_t> px(static_cast<size_t>(w * h), colour);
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
    EXPECT_EQ(&Images[2], slot2);
    EXPECT_EQ(Images[2].Width(), 1);
}

TEST_F(ImageTable, InitGameTakesSlotsZeroAndOne) {
    Picture("null.png", 1, 1, 0);
    AddImage();  // whatever came before is forgotten
    testing::internal::CaptureStderr();
    InitGame();
    testing::internal::GetCapturedStderr();
    ASSERT_GE(ImageCount, 1);  // the other modules load theirs after these two
    EXPECT_EQ(ImageNames[0], "notex.bmp");
    EXPECT_EQ(ImageNames[1], "null.png");
    EXPECT_EQ(NullImage, 1);
    EXPECT_EQ(Images[1].Width(), 1);
    EXPECT_EQ(LoadImage("null.png"), 1);
    EXPECT_EQ(LoadImage("notex.bmp"), 0);
    EXPECT_EQ(BackBuffer.Width(), 800);
    EXPECT_EQ(BackBuffer.Height(), 600);
    EXPECT_EQ(BackBuffer.Op(), BlendMode::Paint);
    EXPECT_EQ(CurrentState, GameState::MainMenu);
}

}  // namespace
