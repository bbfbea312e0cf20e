// The handlers, the frame loop and the dispatch, driven in-process through
// the headless backend.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>

#include "game/core/frame_clock.h"
#include "game/core/input.h"
#include "game/app/state_machine.h"
#include "game/render/images.h"
#include "game/render/back_buffer.h"
#include "game/progression/progress.h"
#include "platform/headless/headless.h"
#include "test_support.h"
#include "game/app/frame_loop.h"
#include "game/app/startup.h"
#include "game/app/state_machine.h"
#include "game/render/camera.h"
#include "game/render/text_sprite.h"
#include "game/ui/game_state.h"
#include "game/ui/menus.h"

using namespace starvane;

namespace {

using shell_test::TempDir;
// The tests below write ticks as plain numbers that fit 10000 to the second: 3000 for 0.3 s, 1000
// for the tenth of a second that caps the world's step.
constexpr int64_t kTick = platform::kTicksPerSecond;

// The game keeps its input, progress and frame state in globals, which outlive a test. Each test
// therefore starts from cleared input, Level 1, Money 350 and a settings folder of its own, and
// then either calls the handlers directly or plays a scripted game through RunGame.
class FrameLoop : public testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        // A game run makes its own folder the current directory, so the old one is kept here for
        // TearDown.
        oldDir = buf;
        ResetInput();
        Level = 1, Money = 350;
    }
    // Runs before the fixture's members are destroyed, so the process has left `dir` by the time
    // it goes.
    void TearDown() override { ASSERT_EQ(chdir(oldDir.c_str()), 0); }

    // Runs the whole game for `frames` frames; `observe` sees the state after
    // each frame's DoFrame.
    void RunGame(int frames, const std::string &script, int64_t startTicks, int64_t dtTicks,
                 std::function<void(int)> observe) {
        std::vector<headless::ScriptedInput> inputs;
        std::string error;
        // A failed ASSERT returns from this helper only; the calling test goes on with no game
        // played.
        ASSERT_TRUE(headless::ParseScript(script, inputs, error)) << error;
        // Comes before the clock, script, frame limit and hook, so that what is set below belongs
        // to this run alone.
        headless::Reset();
        headless::SetClock(startTicks, dtTicks);
        headless::SetScript(inputs);
        headless::SetFrameLimit(frames);
        headless::SetFrameHook(std::move(observe));
        SetProgramFolder(dir.path.string());
        ResetFrameState();  // as a fresh process starts
        testing::internal::CaptureStderr();  // the missing pictures
        // The qualifier is needed: a bare RunGame would find this member function, not the game's.
        starvane::RunGame();
        // The text is dropped, but the call must stay: googletest allows one stderr capture at a
        // time, and the next run starts another.
        testing::internal::GetCapturedStderr();
    }
    TempDir dir;
    std::string oldDir;
};

// Found by the soak, which runs game after game in one process: a key still
// down when one game closed moved the next game's menu selection.
TEST_F(FrameLoop, AKeyHeldWhenAGameClosesIsNotHeldInTheNext) {
    RunGame(5, "2 key down 40\n2 button left down\n", 43200 * kTick, kTick / 100, [](int) {});
    // Proves the case is set up: the key's mark outlives the first game, so the second really
    // starts with something to clear.
    ASSERT_TRUE(Keys[40]);
    // No menu selection the test expects, so it fails if frame 29 is never observed.
    int16_t selectionBeforeEnter = -1;
    RunGame(40, "30 key down 13\n31 key up 13\n", 43200 * kTick, kTick / 100, [&](int frame) {
        // Frame 29 is the last before Enter goes down in frame 30, so a selection moved by the
        // stale key would show here.
        if (frame == 29) selectionBeforeEnter = Selection;
    });
    EXPECT_EQ(selectionBeforeEnter, 1) << "the main menu opens on \"Играть\" and stays there";
    EXPECT_EQ(CurrentState, GameState::Shop);
    EXPECT_FALSE(MouseLeft);
}

TEST_F(FrameLoop, DeveloperKeysActOnlyWithAltAlone) {
    const int alt = platform::ModAlt, ctrl = platform::ModCtrl, shift = platform::ModShift;
    // Each row is a key and its modifiers, then the money, level and message expected from Money
    // 350 and Level 1. Alt+K (75) gives level 0 and Alt+L (76) level 2, while Alt with Ctrl or
    // Shift changes nothing.
    const struct { int key, mods; int16_t money, level; bool message; } cases[] = {
        {79, alt, 10000, 1, false},     {79, alt | ctrl, 350, 1, false}, {79, alt | shift, 350, 1, false},
        {79, 0, 350, 1, false},         {75, alt, 350, 0, false},        {76, alt, 350, 2, false},
        {76, ctrl, 350, 1, false},      {75, alt | ctrl | shift, 350, 1, false},
        {80, alt, 350, 1, true},        {80, alt | shift, 350, 1, false}, {65, alt, 350, 1, false},
    };
    for (const auto &c : cases) {
        ResetInput();
        Money = 350, Level = 1;
        testing::internal::CaptureStdout();
        OnKeyDown(c.key, c.mods);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(Money, c.money) << c.key << " mods " << c.mods;
        EXPECT_EQ(Level, c.level) << c.key << " mods " << c.mods;
        EXPECT_EQ(out == "message: Game made by Korvant\n", c.message) << out;
        EXPECT_TRUE(Keys[c.key]) << "the key is recorded in every case";
    }
    // Alt+O sets, it does not add; Alt+K and Alt+L have no bounds.
    Money = 20000;
    OnKeyDown(79, alt);
    EXPECT_EQ(Money, 10000);
    Level = 0;
    OnKeyDown(75, alt);
    EXPECT_EQ(Level, -1);
    Level = 3;
    OnKeyDown(76, alt);
    EXPECT_EQ(Level, 4);
}

TEST_F(FrameLoop, KeysStayDownUntilTheirKeyUp) {
    OnKeyDown(87, 0);
    OnKeyDown(65, 0);
    OnKeyUp(65, 0);
    EXPECT_TRUE(Keys[87]);
    EXPECT_FALSE(Keys[65]);
    // Codes on both sides of the table are tried, 300 above it and -1 below.
    OnKeyDown(300, 0);  // outside the table: ignored
    OnKeyUp(-1, 0);
    OnMouseMove(0, 0, 12.5f, 600);
    EXPECT_EQ(MouseX, 12.5f);
    EXPECT_EQ(MouseY, 600.0f);
}

TEST_F(FrameLoop, AClickShorterThanAFrameIsSeenForOneFrame) {
    std::map<int, std::pair<bool, bool>> seen;
    // A press and release inside one frame still shows in that frame and is gone in the next. The
    // left button held from frame 5 shows in 5 and 6 and is up in 7 at once, since its press has
    // been seen by then.
    RunGame(8,
            "2 click left\n"
            "3 button right down\n3 button right up   # within one frame\n"
            "5 button left down\n7 button left up\n",
            0, 100, [&](int f) { seen[f] = {MouseLeft, MouseRight}; });
    const std::map<int, std::pair<bool, bool>> expected = {
        {1, {false, false}}, {2, {true, false}}, {3, {false, true}},  {4, {false, false}},
        {5, {true, false}},  {6, {true, false}}, {7, {false, false}}, {8, {false, false}},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(FrameLoop, FrameDeltaIsTheClockStepEvenPastMidnight) {
    std::vector<int64_t> deltas;
    std::vector<int64_t> clocks;
    // Starts 0.2 s before midnight with steps of 0.0625 s, so the fourth frame crosses it; a clock
    // that wrapped there would give a huge negative delta.
    RunGame(6, "", 86399 * kTick + 8000, 625, [&](int) {
        deltas.push_back(FrameDelta);
        clocks.push_back(PreviousFrameTicks);
    });
    EXPECT_EQ(deltas, std::vector<int64_t>(6, 625));
    EXPECT_EQ(clocks.back(), 86399 * kTick + 8000 + 6 * 625);  // beyond 86400 s
}

TEST_F(FrameLoop, AFrameLongerThanATenthOfASecondMovesTheWorldATenth) {
    // The clock itself moves on in full: only the world's step is capped.
    using Deltas = std::vector<int64_t>;
    // The stall is added after frame 2, so frame 3 sees 100 + 20000 ticks and is capped to 1000.
    // Frame 4 is back at 100: the time cut off is not carried over.
    const struct { int64_t dt, stall; Deltas deltas; } cases[] = {
        {999, 0, Deltas(4, 999)},
        {1000, 0, Deltas(4, 1000)},
        {1001, 0, Deltas(4, 1000)},
        {1000000 * kTick, 0, Deltas(4, 1000)},
        {100, 2 * kTick, {100, 100, 1000, 100}},       // a window dragged
        {100, 86400 * kTick, {100, 100, 1000, 100}},   // a day in suspend
    };
    for (const auto &c : cases) {
        Deltas deltas;
        int64_t lastClock = 0;
        RunGame(4, "", 0, c.dt, [&](int f) {
            deltas.push_back(FrameDelta);
            lastClock = PreviousFrameTicks;
            if (f == 2) headless::AdvanceClock(c.stall);  // before frame 3
        });
        EXPECT_EQ(deltas, c.deltas) << "dt " << c.dt << ", stall " << c.stall;
        // With the 2 s stall the clock ends at 20400 although the deltas add up to only 1300.
        EXPECT_EQ(lastClock, 4 * c.dt + c.stall) << "dt " << c.dt << ", stall " << c.stall;
    }
}

TEST_F(FrameLoop, TheTimerWritesFramesPerSecondIntoTheCaption) {
    // 0.3 s a frame: ticks after frames 4 (1.2 s), 7 (2.1 s) and 10 (3.0 s).
    std::map<int, std::string> caption;
    // The caption is the count of frames since the last tick: 1 to 4 give "4", 5 to 7 give "3".
    // The hook runs before the tick of its frame, so a new caption is first seen one frame later.
    // Ticks fall due on whole seconds, not a second after the last one, which would put the second
    // after frame 8.
    RunGame(11, "", 0, 3000, [&](int f) { caption[f] = platform::Caption(); });
    EXPECT_EQ(caption[1], "Form1");
    EXPECT_EQ(caption[4], "Form1");
    EXPECT_EQ(caption[5], "4");  // the first tick counts from the window's creation
    EXPECT_EQ(caption[8], "3");
    EXPECT_EQ(caption[11], "3");
}

TEST_F(FrameLoop, ClosingEndsTheLoopAndWritesTheSettings) {
    int last = 0;
    // Alt+L comes in the very last frame, so the stored Level 2 shows that input up to the close
    // is saved.
    RunGame(3, "2 key down 79 alt\n3 key down 76 alt\n", 0, 100, [&](int f) { last = f; });
    EXPECT_EQ(last, 3);
    EXPECT_FALSE(Running);
    EXPECT_EQ(std::filesystem::current_path(), dir.path) << "the game folder is the current directory";
    EXPECT_EQ(BackBuffer.Width(), 0) << "the close handler releases the back buffer";
    platform::Settings s;
    ASSERT_TRUE(platform::LoadSettings(platform::SettingsPath(), s, nullptr));
    EXPECT_EQ(s["Progress"]["Money"], "10000");
    EXPECT_EQ(s["Progress"]["Level"], "2");
}

TEST_F(FrameLoop, ClearedStatesFillTheBackBufferWithDimBlack) {
    // No game is started here, and the close handler of an earlier one leaves the buffer with no
    // size, so the test makes its own.
    BackBuffer = Sprite();
    BackBuffer.Init(800, 600, BlendMode::Default);
    for (int32_t state : {1, 2, 3, 4, 5, 7, 8, 13, 14, 18}) {
        // A marker colour: a pixel DoFrame did not overwrite would keep it and fail the check.
        BackBuffer.ClearBuffer(0x12345678);
        CurrentState = GameState(state);
        Running = true;
        DoFrame();
        EXPECT_TRUE(Running);
        for (auto [x, y] : {std::pair{0, 0}, {799, 0}, {400, 300}, {799, 599}})
            EXPECT_EQ(BackBuffer.GetPixel(x, y), 0x80000000u) << "state " << state;
    }
    // Exit: the loop ends and the frame is not drawn.
    BackBuffer.ClearBuffer(0x12345678);
    CurrentState = GameState::Exit;
    DoFrame();
    EXPECT_FALSE(Running);
    EXPECT_EQ(BackBuffer.GetPixel(400, 300), 0x12345678u);
}

TEST_F(FrameLoop, SpriteFromTextIsTheTextInItsColourOnBlack) {
    // The colour goes in with red in the low byte, but pixels hold it in bits 16 to 23, below
    // alpha; the checks below read it there.
    const Sprite text = SpriteFromText("Играть", 0x000000FF, 12);  // red, as 0x00BBGGRR
    ASSERT_GT(text.Width(), 0);
    ASSERT_GT(text.Height(), 0);
    EXPECT_EQ(text.Op(), BlendMode::Paint);
    uint32_t brightest = 0;
    for (int y = 0; y < text.Height(); ++y)
        for (int x = 0; x < text.Width(); ++x) {
            const uint32_t p = text.GetPixel(x, y);
            EXPECT_EQ(p & 0x0000FFFFu, 0u) << "only red";
            EXPECT_EQ(p == 0, (p >> 24) == 0) << "coverage in the alpha byte";
            brightest = std::max(brightest, (p >> 16) & 0xFF);
        }
    // Edge pixels are only partly covered, so the brightest one is tested: some pixel must be
    // close to full red.
    EXPECT_GT(brightest, 200u);
    // The size follows the text and the point size.
    EXPECT_GT(SpriteFromText("Играть!", 0x000000FF, 12).Width(), text.Width());
    EXPECT_GT(SpriteFromText("Играть", 0x000000FF, 24).Height(), text.Height());
}

}  // namespace
