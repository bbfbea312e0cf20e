// The SDL backend: its pure parts, and the real window under Xvfb.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/sdl/sdl_input.h"
#include "test_support.h"

namespace {

using shell_test::Quote;
using shell_test::ReadText;
using shell_test::TempDir;
using shell_test::WriteText;

TEST(WindowKeys, ScancodesBecomeVirtualKeys) {
    const struct { int scancode, vk; } cases[] = {
        {SDL_SCANCODE_A, 65},      {SDL_SCANCODE_W, 87},        {SDL_SCANCODE_Z, 90},
        {SDL_SCANCODE_0, 48},      {SDL_SCANCODE_1, 49},        {SDL_SCANCODE_9, 57},
        {SDL_SCANCODE_RETURN, 13}, {SDL_SCANCODE_KP_ENTER, 13}, {SDL_SCANCODE_ESCAPE, 27},
        {SDL_SCANCODE_SPACE, 32},  {SDL_SCANCODE_LEFT, 37},     {SDL_SCANCODE_UP, 38},
        {SDL_SCANCODE_RIGHT, 39},  {SDL_SCANCODE_DOWN, 40},     {SDL_SCANCODE_LSHIFT, 16},
        {SDL_SCANCODE_RSHIFT, 16}, {SDL_SCANCODE_RCTRL, 17},    {SDL_SCANCODE_LALT, 18},
        {SDL_SCANCODE_F1, 112},    {SDL_SCANCODE_F12, 123},     {SDL_SCANCODE_TAB, 9},
        {SDL_SCANCODE_BACKSPACE, 8}, {SDL_SCANCODE_KP_0, 96},   {SDL_SCANCODE_KP_9, 105},
        {SDL_SCANCODE_DELETE, 46}, {SDL_SCANCODE_UNKNOWN, 0},   {SDL_SCANCODE_F13, 0},
    };
    for (const auto &c : cases) EXPECT_EQ(sdl_backend::VirtualKey(c.scancode), c.vk) << c.scancode;
}

TEST(WindowKeys, ModifierMask) {
    const struct { unsigned mod; int mask; } cases[] = {
        {KMOD_NONE, 0},
        {KMOD_LSHIFT, platform::ModShift},
        {KMOD_RCTRL, platform::ModCtrl},
        {KMOD_LALT, platform::ModAlt},
        {KMOD_RALT | KMOD_NUM | KMOD_CAPS, platform::ModAlt},  // lock keys do not count
        {KMOD_LSHIFT | KMOD_RSHIFT | KMOD_LCTRL | KMOD_LALT,
         platform::ModShift | platform::ModCtrl | platform::ModAlt},
    };
    for (const auto &c : cases) EXPECT_EQ(sdl_backend::ModMask(c.mod), c.mask) << c.mod;
}

TEST(WindowButtons, AClickBetweenSamplesCountsOnce) {
    sdl_backend::ButtonLatch latch;
    EXPECT_FALSE(latch.Sample(false));
    latch.Press();  // down and up again before the next sample
    EXPECT_TRUE(latch.Sample(false));
    EXPECT_FALSE(latch.Sample(false));
    latch.Press();  // held
    EXPECT_TRUE(latch.Sample(true));
    EXPECT_TRUE(latch.Sample(true));
    EXPECT_FALSE(latch.Sample(false));
}

TEST(WindowClock, TimeOfDayPlusElapsedInTenthsOfAMillisecond) {
    constexpr int64_t kNs = 1000000000;
    const struct { int64_t seconds, nanos, elapsed, ticks; } cases[] = {
        {0, 0, 0, 0},
        {43200, 0, kNs, 432010000},
        {86000, 0, 100000, 860000001},  // 0.1 ms still shows late in the day
        {86399, 999950000, 100000000, 864001000},  // past midnight it goes on counting
        {0, 50000, 0, 0},            // halves to even
        {0, 150000, 0, 2},
        {0, 149999, 0, 1},
        {0, 0, 3 * 86400 * kNs, 3 * 864000000LL},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sdl_backend::ClockTicksAt(c.seconds, c.nanos, c.elapsed), c.ticks)
            << c.seconds << " s + " << c.nanos << " ns + " << c.elapsed << " ns";
}

TEST(WindowClock, TheRealClockMovesForward) {
    const int64_t a = platform::ClockTicks();
    SDL_Delay(5);
    const int64_t b = platform::ClockTicks();
    EXPECT_GE(b - a, 40);
    EXPECT_LT(b - a, 10 * platform::kTicksPerSecond);
    EXPECT_GE(a, 0);
}

bool HaveTool(const char *name) {
    return shell_test::Run(std::string("command -v ") + name + " >/dev/null 2>&1") == 0;
}

// Starts the real game under Xvfb twice: once closed through its window's
// close request, once through SIGTERM. Each time its caption must turn from
// "Form1" into a frame count first.
TEST(WindowXvfb, CaptionCountsFramesAndCloseRequestsEndCleanly) {
    if (!HaveTool("xvfb-run") || !HaveTool("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool missing";
    TempDir dir;
    const std::string script = R"(
set -u
run() { # how to close; writes caption-$1, status-$1
  XDG_CONFIG_HOME="$DIR/config-$1" "$GAME" >"$DIR/out-$1" 2>"$DIR/err-$1" &
  pid=$!
  win=""
  for i in $(seq 1 300); do
    # A loaded machine can show a count of 0 for a second; wait for frames.
    win=$(xdotool search --name '^[1-9][0-9]*$' 2>/dev/null | head -n 1)
    [ -n "$win" ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$win" ] && xdotool getwindowname "$win" >"$DIR/caption-$1"
  if [ "$1" = close ] && [ -n "$win" ]; then "$CLOSE" "$win"; else kill -TERM $pid; fi
  for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -KILL $pid 2>/dev/null
  wait $pid
  echo $? >"$DIR/status-$1"
}
run close
run term
)";
    WriteText(dir / "run.sh", script);
    // X and GL libraries keep allocations until exit; the game's own are checked elsewhere.
    const std::string command = "DIR=" + Quote(dir.path.string()) + " GAME=" + Quote(STARVANE_GAME) +
                                " CLOSE=" + Quote(X11_CLOSE) +
                                " ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1024x768x24' sh " +
                                Quote(dir / "run.sh") + " >" + Quote(dir / "xvfb.log") + " 2>&1";
    ASSERT_EQ(shell_test::Run(command), 0) << ReadText(dir / "xvfb.log");
    for (const std::string how : {"close", "term"}) {
        SCOPED_TRACE(how);
        const std::string caption = ReadText(dir / ("caption-" + how));
        ASSERT_FALSE(caption.empty()) << "no frame count in the caption; stderr: " << ReadText(dir / ("err-" + how));
        EXPECT_GT(std::stoi(caption), 0);
        std::printf("[ window ] %s: caption %s", how.c_str(), caption.c_str());
        EXPECT_EQ(ReadText(dir / ("status-" + how)), "0\n") << ReadText(dir / ("err-" + how));
        platform::Settings s;
        ASSERT_TRUE(platform::LoadSettings(dir / ("config-" + how + "/Starvane!/settings.ini"), s, nullptr));
        EXPECT_EQ(s["Options"].size(), 1u);
        EXPECT_EQ(s["Progress"].size(), 2u);
        EXPECT_EQ(s["Inventory"].size(), 5u);
        EXPECT_EQ(s["Progress"]["Money"], "350");
    }
}

}  // namespace
