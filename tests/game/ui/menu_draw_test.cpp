// What the menu step and the HUD leave in the back buffer, before the window
// makes it opaque: glyphs without their black boxes, bars of the right size.
#include <gtest/gtest.h>

#include "game/core/frame_clock.h"
#include "game/core/input.h"
#include "game/app/startup.h"
#include "game/ui/game_state.h"
#include "game/render/images.h"
#include "game/render/back_buffer.h"
#include "game/progression/progress.h"
#include "game/progression/catalogue.h"
#include "game/progression/ship.h"
#include "game/ui/menus.h"
#include "game/ui/hud.h"
#include "game/app/startup.h"
#include "game/ui/game_state.h"

using namespace starvane;

namespace {

// Black at half alpha, so an untouched pixel differs both from a copied black box, whose alpha is
// 0, and from a glyph pixel.
constexpr uint32_t kDim = 0x80000000u;

class MenuDraw : public testing::Test {
protected:
    void SetUp() override {
        ResetInput();
        Level = 1, Money = 350, Hull = Weapon = Shield = Engine = Generator = 0;
        testing::internal::CaptureStderr();  // the missing pictures
        InitGame();
        testing::internal::GetCapturedStderr();
    }
    // Wipes the buffer first, so a pixel that no longer equals kDim was written by this one
    // ProcessMenu call.
    void Frame() {
        BackBuffer.ClearBuffer(kDim);
        ProcessMenu();
    }
};

TEST_F(MenuDraw, ItemsAreCopiedThroughTheirGlyphShapeOnly) {
    ASSERT_EQ(CurrentState, GameState::MainMenu);
    Frame();
    ASSERT_EQ(Selection, 1);
    for (int slot : {1, 2, 3, 10}) {
        // Only the size of the highlighted picture is used, to set the area scanned. Its top is 70
        // + 40 * slot, so slot 10 starts at row 470.
        const Sprite &text = Texts[Screens[1].highlighted[slot]];
        ASSERT_GT(text.Width(), 0);
        int glyph = 0, dim = 0, box = 0;
        for (int y = 0; y < text.Height(); ++y)
            for (int x = 0; x < text.Width(); ++x) {
                // Sorts each pixel into one of three groups: untouched background, a transparent
                // leftover of the text's box, or glyph. The box count must be exactly 0, while the
                // background has to outnumber the glyph pixels, which a filled rectangle would
                // fail.
                const uint32_t p = BackBuffer.GetPixel(80 + x, 70 + 40 * slot + y);
                if (p == kDim) ++dim;
                else if (p >> 24 == 0) ++box;  // a black-box pixel: colour and alpha 0
                else ++glyph;
            }
        EXPECT_EQ(box, 0) << slot;
        EXPECT_GT(glyph, 50) << slot;
        EXPECT_GT(dim, glyph) << slot;
    }
    EXPECT_EQ(BackBuffer.GetPixel(79, 80), kDim);
}

TEST_F(MenuDraw, CreditsSitAtTheBottomRight) {
    CurrentState = GameState::Shop;
    Frame();
    const int w = CreditsText.Width(), h = CreditsText.Height();
    ASSERT_GT(w, 0);
    int green = 0;
    // The text ends just before column 770 and row 570, so its last pixel is at (769, 569). Inside
    // that area a pixel is either untouched or has some green in bits 8 to 15.
    for (int y = 570 - h; y < 570; ++y)
        for (int x = 770 - w; x < 770; ++x) {
            const uint32_t p = BackBuffer.GetPixel(x, y);
            EXPECT_TRUE(p == kDim || ((p >> 8) & 0xFF) > 0) << x << "," << y;
            green += p != kDim;
        }
    EXPECT_GT(green, 100);
    // The first column and row beyond the text are checked across the full 800 x 600 buffer, which
    // catches an image placed one pixel too far.
    for (int y = 0; y < 600; ++y) EXPECT_EQ(BackBuffer.GetPixel(770, y), kDim) << y;
    for (int x = 0; x < 800; ++x) EXPECT_EQ(BackBuffer.GetPixel(x, 570), kDim) << x;
}

TEST_F(MenuDraw, HudBarsGrowUpwardsFrom400) {
    for (int16_t bar : HudBars) {
        // Opaque white pictures make a drawn bar differ from kDim. They are 4 x 4 while the bars
        // are 10 wide, so the sizes measured below come from DrawHud and not from the picture.
        Images[static_cast<size_t>(bar)].Init(4, 4, BlendMode::Paint);
        Images[static_cast<size_t>(bar)].ClearBuffer(0xFFFFFFFFu);
    }
    // Energy at x 700, shield at 740, hull at 760: top row and height.
    const struct { float energy, shield, hull; int energyTop, shieldTop, hullTop; } cases[] = {
        {1, 0.5f, 0.25f, 100, 250, 325},
        {0, -0.5f, 1.2f, 400, 400, 40},  // 0 or below: nothing; above 1: taller than 300
        // Heights 0.75 -> 1 and 0.3 -> 0; 300 * 0.995f is 298.5 in float, so
        // height and top both round to even: 298 rows from 102.
        {0.0025f, 0.001f, 0.995f, 399, 400, 102},
    };
    for (const auto &c : cases) {
        EnergyFraction = c.energy, ShieldFraction = c.shield, HullFraction = c.hull;
        BackBuffer.ClearBuffer(kDim);
        DrawHud();
        const struct { int x, top; } bars[] = {{700, c.energyTop}, {740, c.shieldTop}, {760, c.hullTop}};
        for (const auto &b : bars) {
            // Stays 400 if the column has no drawn pixel, which is the expected top for a bar of
            // no height.
            int top = 400;
            for (int y = 0; y < 600; ++y)
                if (BackBuffer.GetPixel(b.x, y) != kDim) {
                    top = y;
                    break;
                }
            EXPECT_EQ(top, b.top) << "bar at " << b.x;
            EXPECT_EQ(BackBuffer.GetPixel(b.x, 400), kDim) << b.x;
            // An empty bar has no bottom row, so its width is only checked when something was
            // drawn.
            if (top < 400) {
                EXPECT_NE(BackBuffer.GetPixel(b.x + 9, 399), kDim) << b.x;  // 10 wide
                EXPECT_EQ(BackBuffer.GetPixel(b.x + 10, 399), kDim) << b.x;
            }
        }
    }
    // The fractions are globals, so they are cleared to keep these bars out of later tests.
    EnergyFraction = ShieldFraction = HullFraction = 0;
}

}  // namespace
