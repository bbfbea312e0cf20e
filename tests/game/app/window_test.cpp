// The SDL backend: its pure parts, and the real window under Xvfb.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "platform/input_script.h"
#include "platform/pad.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_fit.h"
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

TEST(WindowFit, TheFrameKeepsItsAspectCrispWhereAWholeScaleFillsNearlyAsMuch) {
    const struct {
        int w, h;
        sdl_backend::FitRect fit;
    } cases[] = {
        {800, 600, {0, 0, 800, 600, 1}},
        {1600, 1200, {0, 0, 1600, 1200, 2}},
        {2400, 1800, {0, 0, 2400, 1800, 3}},
        {850, 650, {25, 25, 800, 600, 1}},        // a little room: 1:1 with bars, no filter
        {1700, 1300, {50, 50, 1600, 1200, 2}},
        {801, 601, {0, 0, 800, 600, 1}},          // an odd pixel left over goes right and below
        {1000, 600, {100, 0, 800, 600, 1}},       // wide: bars left and right
        {800, 900, {0, 150, 800, 600, 1}},        // tall: bars above and below
        {1920, 1080, {240, 0, 1440, 1080, 0}},    // 1x would leave most of the screen black
        {1920, 1200, {160, 0, 1600, 1200, 2}},
        {1366, 768, {171, 0, 1024, 768, 0}},
        {1024, 768, {0, 0, 1024, 768, 0}},
        {3840, 2160, {480, 0, 2880, 2160, 0}},
        {1002, 1000, {0, 124, 1002, 752, 0}},     // 751.5 rounds to even
        {1006, 1000, {0, 123, 1006, 754, 0}},     // 754.5 too
        {400, 300, {0, 0, 400, 300, 0}},          // smaller than the frame
        {100, 50, {16, 0, 67, 50, 0}},
        {1, 1, {0, 0, 1, 1, 0}},
        {0, 600, {0, 0, 0, 0, 0}},
        {800, -1, {0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        const sdl_backend::FitRect f = sdl_backend::FitFrame(800, 600, c.w, c.h);
        EXPECT_EQ((std::vector<int>{f.x, f.y, f.w, f.h, f.scale}),
                  (std::vector<int>{c.fit.x, c.fit.y, c.fit.w, c.fit.h, c.fit.scale}))
            << c.w << "x" << c.h;
    }
}

TEST(WindowFit, ThePointerMapsToTheFramePixelUnderItAndClampsOnTheBars) {
    const struct {
        int winW, winH, areaW, areaH, mx, my, fx, fy;
    } cases[] = {
        {800, 600, 800, 600, 0, 0, 0, 0},
        {800, 600, 800, 600, 400, 300, 400, 300},
        {800, 600, 800, 600, 799, 599, 799, 599},
        {800, 600, 800, 600, -5, 700, 0, 599},      // outside the window, while a button is held
        {800, 600, 800, 600, 900, -1, 799, 0},
        {1600, 1200, 1600, 1200, 800, 600, 400, 300},
        {1600, 1200, 1600, 1200, 1, 1, 0, 0},
        {1600, 1200, 1600, 1200, 2, 3, 1, 1},
        {1600, 1200, 1600, 1200, 1599, 1199, 799, 599},
        {1000, 600, 1000, 600, 500, 300, 400, 300},
        {1000, 600, 1000, 600, 100, 0, 0, 0},
        {1000, 600, 1000, 600, 10, 300, 0, 300},    // on the left bar
        {1000, 600, 1000, 600, 950, 10, 799, 10},   // on the right bar
        {1000, 600, 1000, 600, 899, 599, 799, 599},
        {1920, 1080, 1920, 1080, 960, 540, 400, 300},
        {1920, 1080, 1920, 1080, 240, 0, 0, 0},
        {1920, 1080, 1920, 1080, 1679, 1079, 799, 599},
        {1366, 768, 1366, 768, 683, 384, 400, 300},
        {400, 300, 400, 300, 200, 150, 401, 301},  // a pixel covers two: its centre
        {400, 300, 400, 300, 399, 299, 799, 599},
        // High-DPI: window coordinates at half the pixels drawn into.
        {800, 600, 1600, 1200, 400, 300, 400, 300},
        {800, 600, 1600, 1200, 799, 599, 799, 599},
        {500, 300, 1000, 600, 250, 150, 401, 301},
        {500, 300, 1000, 600, 10, 150, 0, 301},
    };
    for (const auto &c : cases) {
        const sdl_backend::FitRect fit = sdl_backend::FitFrame(800, 600, c.areaW, c.areaH);
        const sdl_backend::FramePoint p =
            sdl_backend::MapToFrame(fit, 800, 600, c.winW, c.winH, c.areaW, c.areaH, c.mx, c.my);
        EXPECT_EQ(p.x, c.fx) << c.winW << "x" << c.winH << " at " << c.mx << "," << c.my;
        EXPECT_EQ(p.y, c.fy) << c.winW << "x" << c.winH << " at " << c.mx << "," << c.my;
    }
    // No room for the frame: no division by zero, the corner.
    const sdl_backend::FramePoint none = sdl_backend::MapToFrame({}, 800, 600, 0, 0, 0, 0, 5, 5);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

TEST(WindowCap, OnePresentPerPeriodAndALateFrameStartsANewSchedule) {
    sdl_backend::Pacer pacer;
    const struct { int64_t now, wait; } steps[] = {
        {1000, 0},   // the first present sets the schedule: next at 1100
        {1030, 70},  // early: waits for 1100
        {1200, 0},   // on time for 1200
        {1350, 0},   // late for 1300 by less than a period: no wait, next at 1400
        {1390, 10},
        {2000, 0},   // far behind: no burst of presents to catch up
        {2010, 90},  // the new schedule: 2100
    };
    for (const auto &s : steps) EXPECT_EQ(pacer.WaitBefore(s.now, 100), s.wait) << "at " << s.now;
    EXPECT_EQ(sdl_backend::Pacer().WaitBefore(5, 0), 0);
}

TEST(WindowCap, TheDisplayPeriodInClockTicks) {
    const struct { int hz; int64_t ticks; } cases[] = {
        {60, 167}, {50, 200}, {75, 133}, {120, 83}, {144, 69}, {30, 333},
        {0, 167}, {-1, 167}, {5000, 167},  // unknown or absurd: 60 Hz
    };
    for (const auto &c : cases) EXPECT_EQ(sdl_backend::DisplayPeriodTicks(c.hz, 10000), c.ticks) << c.hz;
}

// The real clock, read once a frame: it stands still until a message step
// ends, then moves on by the time that passed, less what was left out.
TEST(WindowClock, TheClockMovesOnWhenAMessageStepEnds) {
    platform::Event e;
    while (platform::PollEvent(e)) {
    }
    const int64_t a = platform::ClockTicks();
    SDL_Delay(5);
    EXPECT_EQ(platform::ClockTicks(), a);
    while (platform::PollEvent(e)) {
    }
    const int64_t b = platform::ClockTicks();
    EXPECT_GE(b - a, 40);
    EXPECT_LT(b - a, 10 * platform::kTicksPerSecond);
    EXPECT_GE(a, 0);
    SDL_Delay(20);
    platform::LeaveTimeOutOfClock();  // as a level load does
    SDL_Delay(5);
    while (platform::PollEvent(e)) {
    }
    const int64_t c = platform::ClockTicks();
    EXPECT_GE(c - b, 40);
    EXPECT_LT(c - b, 150);  // not the 20 ms left out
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

// Shell functions for the scripts below, which run under their own Xvfb:
//   probe NAME ARGS...   starts window_probe, output in $DIR/NAME.out, window in $win
//   game NAME ARGS...    starts the game with the settings in $DIR/config, window in $win
//   settle SIZE          waits until the probe has presented at SIZE (WxH)
//   finish NAME          closes $win as a window manager would, status in $DIR/NAME.status
const char kXvfbHelpers[] = R"sh(
set -u
# A script that gives up early must not leave a program running on after
# its X server has gone.
trap 'for p in $(jobs -p); do kill -KILL $p 2>/dev/null; done' EXIT
wait_window() { # PATTERN
  win=""
  for i in $(seq 1 300); do
    win=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
    [ -n "$win" ] && return 0
    kill -0 $pid 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
probe() {
  name=$1; shift
  "$PROBE" "$@" >"$DIR/$name.out" 2>"$DIR/$name.err" &
  pid=$!
  # Not before "ready": the backend may start its window anew while it opens.
  for i in $(seq 1 300); do grep -q '^ready$' "$DIR/$name.out" && break; sleep 0.1; done
  wait_window '^probe$' && xdotool windowmove "$win" 0 0
}
game() {
  name=$1; shift
  XDG_CONFIG_HOME="$DIR/config" "$GAME" "$@" >"$DIR/$name.out" 2>"$DIR/$name.err" &
  pid=$!
  # A loaded machine can show a count of 0 for a second; wait for frames.
  wait_window '^[1-9][0-9]*$'
}
settle() {
  for i in $(seq 1 100); do
    [ "$(grep -c "^tick [0-9]* $1 " "$DIR/$name.out")" -ge 2 ] && return 0
    sleep 0.1
  done
}
finish() {
  [ -n "$win" ] && "$CLOSE" "$win"
  for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -KILL $pid 2>/dev/null
  wait $pid
  echo $? >"$DIR/$1.status"
}
)sh";

bool HaveXvfb() { return HaveTool("xvfb-run") && HaveTool("xdotool"); }

// Runs the script under a fresh Xvfb, or with `ownServers` under the ones it
// starts itself; its log is in xvfb.log.
int RunUnderXvfb(const TempDir &dir, const std::string &script, bool ownServers = false) {
    WriteText(dir / "run.sh", std::string(kXvfbHelpers) + script);
    const std::string command = "DIR=" + Quote(dir.path.string()) + " GAME=" + Quote(STARVANE_GAME) +
                                " PROBE=" + Quote(WINDOW_PROBE) + " CLOSE=" + Quote(X11_CLOSE) +
                                " PIXELS=" + Quote(X11_PIXELS) + " ASAN_OPTIONS=detect_leaks=0 " +
                                (ownServers ? "" : "xvfb-run -a -s '-screen 0 1920x1200x24' ") + "sh " +
                                Quote(dir / "run.sh") + " >" + Quote(dir / "xvfb.log") + " 2>&1";
    return shell_test::Run(command);
}

std::vector<std::string> LinesStartingWith(const std::string &text, const std::string &prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    return lines;
}

// The probe's frame has four coloured quadrants (red, green / blue, yellow)
// and white corner pixels. On every present path, at whole, 1:1-with-bars and
// smooth scales, the pixels on screen and the pointer mapped back must agree.
TEST(WindowXvfb, AResizedWindowShowsTheWholeFrameAndTheCentreAimsAtItsCentre) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run or xdotool missing";
    TempDir dir;
    const std::string script = R"sh(
for path in surface renderer xshm; do
  export STARVANE_PRESENT=$path
  probe $path || exit 3
  at() { # W H X Y: resize, click at X,Y, read the given pixels
    w=$1 h=$2 x=$3 y=$4; shift 4
    xdotool windowsize "$win" $w $h
    settle ${w}x$h
    clicks=$(grep -c '^click ' "$DIR/$path.out")
    xdotool mousemove --window "$win" $x $y click 1
    # A loaded machine may take a while to hand the probe its click.
    for i in $(seq 1 50); do [ "$(grep -c '^click ' "$DIR/$path.out")" -gt "$clicks" ] && break; sleep 0.1; done
    echo "${w}x$h $("$PIXELS" "$win" "$@" | tr '
' ' ')" >>"$DIR/$path.pixels"
    "$PIXELS" "$win" --save "$DIR/$path-${w}x$h.png"
  }
  at 1600 1200 800 600 0,0 1,1 2,2 1597,2 1598,1 2,1197 1597,1197 1599,1199 799,599 800,600
  at 1000 600 500 300 99,300 100,0 101,1 899,599 900,300 500,300
  at 1000 600 20 590
  at 1920 1080 960 540 239,540 1680,540 1320,270 600,810
  at 1366 768 683 384 170,384 1195,384 400,200 1000,600
  at 1600 1200 1599 1199
  at 800 600 400 300 0,0 399,299 400,300 799,599
  finish $path
done
)sh";
    ASSERT_EQ(RunUnderXvfb(dir, script), 0) << ReadText(dir / "xvfb.log");
    for (const std::string path : {"surface", "renderer", "xshm"}) {
        SCOPED_TRACE(path);
        const std::string out = ReadText(dir / (path + ".out"));
        EXPECT_EQ(ReadText(dir / (path + ".status")), "0\n") << ReadText(dir / (path + ".err"));
        EXPECT_EQ(LinesStartingWith(out, "present "), std::vector<std::string>{path}) << ReadText(dir / (path + ".err"));
        EXPECT_EQ(LinesStartingWith(out, "click "),
                  (std::vector<std::string>{"400 300", "400 300", "0 590", "400 300", "400 300", "799 599", "400 300"}))
            << out;
        EXPECT_EQ(ReadText(dir / (path + ".pixels")),
                  // 2x: each frame pixel a 2x2 block.
                  "1600x1200 0,0 FFFFFF 1,1 FFFFFF 2,2 FF0000 1597,2 00FF00 1598,1 FFFFFF 2,1197 0000FF "
                  "1597,1197 FFFF00 1599,1199 FFFFFF 799,599 FF0000 800,600 FFFF00 \n"
                  // 1:1 between black bars.
                  "1000x600 99,300 000000 100,0 FFFFFF 101,1 FF0000 899,599 FFFFFF 900,300 000000 "
                  "500,300 FFFF00 \n"
                  "1000x600 \n"
                  // Smooth, 1440x1080 and 1024x768 in the middle.
                  "1920x1080 239,540 000000 1680,540 000000 1320,270 00FF00 600,810 0000FF \n"
                  "1366x768 170,384 000000 1195,384 000000 400,200 FF0000 1000,600 FFFF00 \n"
                  "1600x1200 \n"
                  "800x600 0,0 FFFFFF 399,299 FF0000 400,300 FFFF00 799,599 FFFFFF \n");
        // Only the shared images take the frame drawn straight into them, at 1:1.
        EXPECT_EQ(LinesStartingWith(out, "lent").size(), path == "xshm" ? 1u : 0u) << out;
    }
    // The shared images and the surface scale alike, to the last filtered pixel.
    for (const std::string size : {"1600x1200", "1000x600", "1920x1080", "1366x768", "800x600"}) {
        const std::string surface = ReadText(dir / ("surface-" + size + ".png"));
        EXPECT_FALSE(surface.empty()) << size;
        EXPECT_TRUE(surface == ReadText(dir / ("xshm-" + size + ".png"))) << size;
    }
}

// Where the server cannot take shared images (no MIT-SHM, or reached over TCP
// as a remote one is) the window's surface shows the same frame, quietly
// unless the images were asked for; STARVANE_PRESENT=surface turns them off.
TEST(WindowXvfb, WithoutSharedImagesTheSurfaceShowsTheSameFrame) {
    if (!HaveTool("Xvfb") || !HaveTool("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
    TempDir dir;
    const std::string script = R"sh(
run() { # NAME PRESENT|- HOST XVFB_ARGS...: the probe at 1:1 on a server of its own
  server_name=$1 present=$2 host=$3; shift 3
  Xvfb -displayfd 3 -screen 0 1024x768x24 "$@" 3>"$DIR/$server_name.display" 2>/dev/null &
  server=$!
  for i in $(seq 1 100); do [ -s "$DIR/$server_name.display" ] && break; sleep 0.1; done
  export DISPLAY="$host:$(cat "$DIR/$server_name.display")"
  if [ "$present" = - ]; then unset STARVANE_PRESENT; else export STARVANE_PRESENT=$present; fi
  probe $server_name || { kill -KILL $server; return; }
  settle 800x600
  "$PIXELS" "$win" 0,0 2,2 399,299 400,299 399,300 400,300 799,599 | tr '
' ' ' >"$DIR/$server_name.pixels"
  finish $server_name
  kill $server
  wait $server
}
run default - ""
run off surface ""
run noshm - "" -extension MIT-SHM
run asked xshm "" -extension MIT-SHM
run tcp - localhost -listen tcp
)sh";
    ASSERT_EQ(RunUnderXvfb(dir, script, true), 0) << ReadText(dir / "xvfb.log");
    const struct { const char *run, *path, *err; } cases[] = {
        {"default", "xshm", ""},
        {"off", "surface", ""},
        {"noshm", "surface", ""},
        {"asked", "surface", "starvane: warning: presenting through the window's surface: the X server has no MIT-SHM\n"},
        {"tcp", "surface", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.run);
        const std::string run = c.run;
        EXPECT_EQ(ReadText(dir / (run + ".status")), "0\n") << ReadText(dir / (run + ".err"));
        EXPECT_EQ(LinesStartingWith(ReadText(dir / (run + ".out")), "present "), std::vector<std::string>{c.path});
        EXPECT_EQ(ReadText(dir / (run + ".err")), c.err);
        EXPECT_EQ(LinesStartingWith(ReadText(dir / (run + ".out")), "lent").size(), run == "default" ? 1u : 0u);
        EXPECT_EQ(ReadText(dir / (run + ".pixels")),
                  "0,0 FFFFFF 2,2 FF0000 399,299 FF0000 400,299 00FF00 399,300 0000FF 400,300 FFFF00 799,599 FFFFFF ");
    }
}

// The shared images' memory is marked for removal as soon as the server has
// attached it: it goes with the probe however that ends, closed or killed,
// and a resize leaves only the new images.
TEST(WindowXvfb, TheSharedImagesLeaveNoSharedMemoryBehind) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run or xdotool missing";
    if (shell_test::Run("test -r /proc/sysvipc/shm") != 0) GTEST_SKIP() << "no /proc/sysvipc/shm";
    TempDir dir;
    const std::string script = R"sh(
export STARVANE_PRESENT=xshm
segments() { # PID: the modes of the segments it made, octal (1000: marked for removal)
  awk -v pid=$1 'NR > 1 && $5 == pid { print $3 }' /proc/sysvipc/shm | sort | tr '
' ' '
}
for end in close kill; do
  probe $end || exit 3
  settle 800x600
  echo "running $(segments $pid)" >"$DIR/$end.segments"
  xdotool windowsize "$win" 1000 700
  settle 1000x700
  sleep 0.5
  echo "resized $(segments $pid)" >>"$DIR/$end.segments"
  was=$pid
  if [ $end = kill ]; then kill -KILL $pid; wait $pid; else finish $end; fi
  for i in $(seq 1 50); do [ -z "$(segments $was)" ] && break; sleep 0.1; done
  echo "ended $(segments $was)" >>"$DIR/$end.segments"
done
)sh";
    ASSERT_EQ(RunUnderXvfb(dir, script), 0) << ReadText(dir / "xvfb.log");
    EXPECT_EQ(ReadText(dir / "close.status"), "0\n") << ReadText(dir / "close.err");
    for (const std::string end : {"close", "kill"}) {
        SCOPED_TRACE(end);
        EXPECT_EQ(ReadText(dir / (end + ".segments")), "running 1600 1600 \nresized 1600 1600 \nended \n")
            << ReadText(dir / (end + ".err"));
    }
}

TEST(WindowXvfb, F11TogglesFullscreenAndLeavingItGivesTheWindowItsSizeBack) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run or xdotool missing";
    TempDir dir;
    const std::string script = R"sh(
probe windowed --size 1000x600 || exit 3
settle 1000x600
xdotool key --window "$win" F11
sleep 1.5
xdotool key --window "$win" F11
sleep 1.5
finish windowed
probe full --size 900x700 --fullscreen || exit 3
sleep 1.5
xdotool key --window "$win" F11
sleep 1.5
xdotool getwindowgeometry "$win" | grep Geometry >"$DIR/geometry"
finish full
probe big --size 3000x2000 || exit 3
settle 1920x1200
finish big
)sh";
    ASSERT_EQ(RunUnderXvfb(dir, script), 0) << ReadText(dir / "xvfb.log");
    const std::string windowed = ReadText(dir / "windowed.out"), full = ReadText(dir / "full.out");
    EXPECT_EQ(ReadText(dir / "windowed.status"), "0\n") << ReadText(dir / "windowed.err");
    EXPECT_EQ(ReadText(dir / "full.status"), "0\n") << ReadText(dir / "full.err");
    // The window manager-less Xvfb does not resize a fullscreen window; the
    // state and the size kept for later are what is checked.
    EXPECT_NE(windowed.find(" 1000x600 fullscreen\n"), std::string::npos) << windowed;
    EXPECT_EQ(LinesStartingWith(windowed, "mode "), std::vector<std::string>{"1000x600 windowed uncapped"})
        << windowed;
    EXPECT_EQ(LinesStartingWith(windowed, "tick ").back().substr(
                  LinesStartingWith(windowed, "tick ").back().find(' ') + 1),
              "1000x600 windowed");
    EXPECT_NE(full.find(" 900x700 fullscreen\n"), std::string::npos) << full;
    EXPECT_EQ(LinesStartingWith(full, "mode "), std::vector<std::string>{"900x700 windowed uncapped"}) << full;
    EXPECT_EQ(ReadText(dir / "geometry"), "  Geometry: 900x700\n");
    // A size kept from a larger display shrinks to this one.
    EXPECT_EQ(LinesStartingWith(ReadText(dir / "big.out"), "mode "),
              std::vector<std::string>{"1920x1200 windowed uncapped"});
}

// The game itself: the window's section is read and written beside the game's
// own, which come back exactly as they were; garbled values take defaults.
TEST(WindowXvfb, TheGameRemembersItsWindowAndLeavesTheGamesSettingsAsTheyWere) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run or xdotool missing";
    TempDir dir;
    const platform::Settings game = {
        {"Options", {{"Volume", "2.5"}}},
        {"Progress", {{"Level", "2"}, {"Money", "1234"}, {"Note", "kept"}}},
        {"Inventory", {{"Weapon", "1"}, {"Hull", "2"}, {"Shield", "0"}, {"Engine", "1"}, {"Generator", "3"}}},
    };
    platform::Settings stored = game;
    stored["Window"] = {{"Width", "wide"}, {"Height", "700"}, {"Fullscreen", "2"}, {"Cap", "1"}};
    const std::string file = dir / "config/Starvane!/settings.ini";
    ASSERT_TRUE(platform::SaveSettings(file, stored, nullptr));
    const std::string script = R"sh(
game first || exit 3
xdotool getwindowgeometry "$win" | grep Geometry >"$DIR/geometry"
xdotool windowsize "$win" 1000 750
sleep 1
xdotool key --window "$win" F11
sleep 1
xdotool key --window "$win" F11
sleep 1
finish first
cp "$DIR/config/Starvane!/settings.ini" "$DIR/after-first.ini"
game second || exit 3
xdotool getwindowgeometry "$win" | grep Geometry >>"$DIR/geometry"
xdotool key --window "$win" F11
sleep 1
finish second
)sh";
    ASSERT_EQ(RunUnderXvfb(dir, script), 0) << ReadText(dir / "xvfb.log");
    EXPECT_EQ(ReadText(dir / "first.status"), "0\n") << ReadText(dir / "first.err");
    EXPECT_EQ(ReadText(dir / "second.status"), "0\n") << ReadText(dir / "second.err");
    const std::string warnings = ReadText(dir / "first.err");
    EXPECT_NE(warnings.find("Window/Width = 'wide'"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("Window/Fullscreen = '2'"), std::string::npos) << warnings;
    // Width garbled: the frame's; the height as stored.
    EXPECT_EQ(ReadText(dir / "geometry"), "  Geometry: 800x700\n  Geometry: 1000x750\n");

    platform::Settings first, second;
    ASSERT_TRUE(platform::LoadSettings(dir / "after-first.ini", first, nullptr));
    ASSERT_TRUE(platform::LoadSettings(file, second, nullptr));
    const platform::SettingsSection window = {{"Width", "1000"}, {"Height", "750"}, {"Fullscreen", "0"}, {"Cap", "1"}};
    EXPECT_EQ(first["Window"], window);
    platform::SettingsSection full = window;
    full["Fullscreen"] = "1";
    EXPECT_EQ(second["Window"], full);
    for (platform::Settings *after : {&first, &second}) {
        after->erase("Window");
        EXPECT_EQ(*after, game);
    }
}

// The caption shows frames per second. Xvfb has no vsync, so the cap is the
// wait on the clock (on the renderer too, whose vsync does not wait there).
// Bounds are generous: a loaded machine runs slower, never faster.
TEST(WindowXvfb, TheCapHoldsTheRateNearTheDisplaysAndIsRemembered) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run or xdotool missing";
    TempDir dir;
    const std::string script = R"sh(
rate() { # NAME ARGS...: the caption after some seconds of frames
  game "$@" || exit 3
  sleep 3
  xdotool getwindowname "$win" >"$DIR/$1.fps"
  finish $1
  cp "$DIR/config/Starvane!/settings.ini" "$DIR/$1.ini"
}
rate uncapped --no-cap
rate capped --cap
STARVANE_PRESENT=renderer rate renderer
rate uncapped-again --no-cap
)sh";
    ASSERT_EQ(RunUnderXvfb(dir, script), 0) << ReadText(dir / "xvfb.log");
    std::map<std::string, int> fps;
    for (const std::string run : {"uncapped", "capped", "renderer", "uncapped-again"}) {
        SCOPED_TRACE(run);
        EXPECT_EQ(ReadText(dir / (run + ".status")), "0\n") << ReadText(dir / (run + ".err"));
        const std::string caption = ReadText(dir / (run + ".fps"));
        ASSERT_FALSE(caption.empty()) << ReadText(dir / (run + ".err"));
        fps[run] = std::stoi(caption);
        platform::Settings s;
        ASSERT_TRUE(platform::LoadSettings(dir / (run + ".ini"), s, nullptr));
        EXPECT_EQ(s["Window"]["Cap"], run == "capped" || run == "renderer" ? "1" : "0");
    }
    std::printf("[ window ] fps uncapped %d, capped %d, capped on the renderer %d, uncapped again %d\n",
                fps["uncapped"], fps["capped"], fps["renderer"], fps["uncapped-again"]);
    for (const std::string run : {"capped", "renderer"}) {
        EXPECT_GE(fps[run], 20) << run;
        EXPECT_LE(fps[run], 80) << run;
        // Where the machine can go well past the display, the cap must show.
        if (fps["uncapped"] > 150) {
            EXPECT_LT(fps[run], fps["uncapped"] / 2) << run;
        }
    }
}

// The X server killed under a running game, on every present path: the game
// ends within a few seconds, says why, exits with status 1 and has saved the
// settings. Its own server, as xvfb-run's cannot be killed from inside.
TEST(WindowXvfb, TheGameEndsAndSavesWhenItsXServerDies) {
    if (!HaveTool("Xvfb") || !HaveTool("xdotool")) GTEST_SKIP() << "Xvfb or xdotool missing";
    TempDir dir;
    const std::string script = R"sh(
set -u
lose() { # NAME: starts a server and the game, kills the server
  Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$DIR/$1.display" 2>/dev/null &
  server=$!
  for i in $(seq 1 100); do [ -s "$DIR/$1.display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$DIR/$1.display")"
  XDG_CONFIG_HOME="$DIR/config-$1" "$GAME" >"$DIR/$1.out" 2>"$DIR/$1.err" &
  pid=$!
  for i in $(seq 1 300); do
    xdotool search --name '^[1-9][0-9]*$' >/dev/null 2>&1 && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL $server
  wait $server 2>/dev/null
  for i in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $pid 2>/dev/null; then echo running >"$DIR/$1.status"; kill -KILL $pid; wait $pid; return; fi
  wait $pid
  echo $? >"$DIR/$1.status"
}
STARVANE_PRESENT=xshm lose xshm
STARVANE_PRESENT=surface lose surface
STARVANE_PRESENT=renderer lose renderer
)sh";
    WriteText(dir / "run.sh", script);
    const std::string command = "DIR=" + Quote(dir.path.string()) + " GAME=" + Quote(STARVANE_GAME) +
                                " ASAN_OPTIONS=detect_leaks=0 sh " + Quote(dir / "run.sh") + " >" +
                                Quote(dir / "run.log") + " 2>&1";
    ASSERT_EQ(shell_test::Run(command), 0) << ReadText(dir / "run.log");
    for (const std::string run : {"xshm", "surface", "renderer"}) {
        SCOPED_TRACE(run);
        const std::string err = ReadText(dir / (run + ".err"));
        EXPECT_EQ(ReadText(dir / (run + ".status")), "1\n") << "still running 5 s after its server died?\n" << err;
        EXPECT_EQ(err.find("presenting through"), std::string::npos) << err;
        EXPECT_NE(err.find("starvane: error: the connection to the display was lost\n"), std::string::npos) << err;
        platform::Settings s;
        ASSERT_TRUE(platform::LoadSettings(dir / ("config-" + run + "/Starvane!/settings.ini"), s, nullptr)) << err;
        EXPECT_EQ(s["Progress"]["Money"], "350");
        EXPECT_EQ(s["Window"].size(), 4u);
    }
}

// A session played at the window with --record, replayed headless: the
// replay reaches the report the window stored, frame by frame on the
// window's own clock; one frame's clock changed, --verify says so.
TEST(WindowXvfb, ARecordedSessionReplaysExactlyAndVerifyCatchesAChange) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run or xdotool missing";
    TempDir dir;
    const std::string script = R"sh(
game rec --record "$DIR/session.replay" || exit 3
k() { xdotool key --window "$win" "$@"; sleep 0.4; }
k Return   # the shop
k Up       # "Вперед!"
k Return   # the mission
sleep 1.5
xdotool mousemove --window "$win" 650 200
xdotool keydown --window "$win" d
sleep 1
xdotool keyup --window "$win" d
xdotool mousedown --window "$win" 1
xdotool keydown --window "$win" w
sleep 0.7
xdotool mouseup --window "$win" 1
xdotool keyup --window "$win" w
xdotool mousemove --window "$win" 200 400 click 1
k Escape   # paused
k Escape   # on again
sleep 0.5
finish rec
)sh";
    ASSERT_EQ(RunUnderXvfb(dir, script), 0) << ReadText(dir / "xvfb.log");
    ASSERT_EQ(ReadText(dir / "rec.status"), "0\n") << ReadText(dir / "rec.err");
    const std::string replay = ReadText(dir / "session.replay");
    for (const char *line : {"starvane-replay 1\n", "\nseed ", "\nclock ", "\nsettings |", " key down 68\n",
                             " key up 87\n", " mouse 650 200\n", " button left down\n", " button left up\n",
                             " key down 27\n", "\nframes ", "\nreport |  \"PlayerX\": "})
        EXPECT_NE(replay.find(line), std::string::npos) << line << " missing from\n" << replay.substr(0, 2000);
    EXPECT_EQ(replay.find("\"PlayerX\": null"), std::string::npos) << "the mission did not start";

    const std::string headless = "cd / && " + Quote(STARVANE_HEADLESS) + " --verify --replay ";
    ASSERT_EQ(shell_test::Run(headless + Quote(dir / "session.replay") + " >" + Quote(dir / "verify.out") + " 2>&1"),
              0)
        << ReadText(dir / "verify.out");
    EXPECT_NE(ReadText(dir / "verify.out").find("replay verified"), std::string::npos);

    // A frame in flight, a tenth of a second longer.
    const size_t flying = replay.find(" key down 87\n");
    ASSERT_NE(flying, std::string::npos);
    const size_t clock = replay.find(" clock ", flying);
    ASSERT_NE(clock, std::string::npos);
    const size_t end = replay.find('\n', clock);
    const int64_t ticks = std::llround(std::stod(replay.substr(clock + 7, end - clock - 7)) * 10000) + 1000;
    const std::string changed = replay.substr(0, clock + 7) + std::to_string(ticks / 10000) + "." +
                                std::to_string(ticks % 10000 + 10000).substr(1) + replay.substr(end);
    WriteText(dir / "changed.replay", changed);
    EXPECT_EQ(shell_test::Run(headless + Quote(dir / "changed.replay") + " >" + Quote(dir / "changed.out") + " 2>&1"),
              1)
        << ReadText(dir / "changed.out");
    EXPECT_NE(ReadText(dir / "changed.out").find("the replay went another way: line "), std::string::npos)
        << ReadText(dir / "changed.out");
}

// Two virtual pads on SDL's game controller interface: the one that moves
// first plays, the other is ignored until it leaves, and unplugging lets go of
// what it held. The recorded pad lines, fed to the mapping as the headless
// backend feeds it, give the very events the window gave.
TEST(WindowXvfb, VirtualPadsPlayThroughTheMappingTheScriptUses) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run or xdotool missing";
    TempDir dir;
    const std::string script = R"sh(
"$PROBE" --pads --record "$DIR/pads.replay" >"$DIR/pads.out" 2>"$DIR/pads.err"
echo $? >"$DIR/pads.status"
)sh";
    ASSERT_EQ(RunUnderXvfb(dir, script), 0) << ReadText(dir / "xvfb.log");
    ASSERT_EQ(ReadText(dir / "pads.status"), "0\n") << ReadText(dir / "pads.err");
    const std::string out = ReadText(dir / "pads.out");
    if (out.find("no virtual pad") != std::string::npos) GTEST_SKIP() << out;
    std::vector<std::string> seen;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("key ", 0) == 0 || line == "fire" || (line.rfind("mouse ", 0) == 0 && !seen.empty()))
            seen.push_back(line);  // the real pointer's first place is not the pads'
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "key down 13", "key up 13",                                   // A
                        "key down 87", "key down 38", "key down 68", "key down 39",  // up, then up and right
                        "mouse 520 300", "fire",                                      // the right stick, the trigger
                        "key down 40", "key up 40",                                   // the D-pad
                        "key up 68", "key up 39",                                     // back to straight up
                        "key up 87", "key up 38",                                     // unplugged
                        "key down 27", "key up 27", "key down 27", "key up 27"}))     // the other pad's B, Start
        << out;

    headless::Replay replay;
    std::string error;
    ASSERT_TRUE(headless::ParseReplay(ReadText(dir / "pads.replay"), replay, error)) << error;
    std::vector<std::string> replayed;
    platform::pad::Reset(800, 600);
    size_t next = 0;
    for (int frame = 1; frame <= replay.frames + 1; ++frame) {
        std::vector<platform::Event> events;
        for (; next < replay.script.size() && replay.script[next].frame == frame; ++next) {
            const headless::ScriptedInput &in = replay.script[next];
            if (in.kind == headless::ScriptedInput::Kind::PadButton)
                platform::pad::SetButton(in.padButton, in.down, events);
            if (in.kind == headless::ScriptedInput::Kind::PadAxis) platform::pad::SetAxis(in.padAxis, in.value, events);
        }
        platform::pad::EndStep(events);
        if (platform::pad::SampleFire() && (replayed.empty() || replayed.back() != "fire")) replayed.push_back("fire");
        for (const platform::Event &e : events) {
            char line[64];
            if (e.type == platform::EventType::MouseMove)
                std::snprintf(line, sizeof line, "mouse %g %g", double(e.x), double(e.y));
            else
                std::snprintf(line, sizeof line, "key %s %d", e.type == platform::EventType::KeyDown ? "down" : "up", e.key);
            replayed.push_back(line);
        }
    }
    EXPECT_EQ(replayed, seen) << ReadText(dir / "pads.replay");
}

}  // namespace
