// The SDL_mixer backend: its pure parts, and the real game's sound through
// SDL's disk driver and with no device at all, under Xvfb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/sdl/sdl_audio.h"
#include "test_support.h"

namespace {

using shell_test::Quote;
using shell_test::ReadText;
using shell_test::TempDir;
using shell_test::WriteText;

TEST(SoundMixer, PanIsEqualPowerAndNeverSilencesAnEar) {
    const struct { float pan; int left, right; } cases[] = {
        {0, 255, 255}, {-1, 255, 56}, {1, 56, 255}, {-5, 255, 56}, {NAN, 255, 255},
    };
    for (const auto &c : cases) {
        uint8_t l = 0, r = 0;
        sdl_backend::PanBytes(c.pan, l, r);
        EXPECT_NEAR(l, c.left, 1) << c.pan;
        EXPECT_NEAR(r, c.right, 1) << c.pan;
    }
    // Moving left never makes the left ear quieter.
    uint8_t lastLeft = 0, l = 0, r = 0;
    for (float pan = 1; pan >= -1; pan -= 0.125f) {
        sdl_backend::PanBytes(pan, l, r);
        EXPECT_GE(l, lastLeft) << pan;
        lastLeft = l;
    }
    const struct { float level; int volume; } levels[] = {{0, 0}, {0.5f, 64}, {1, 128}, {2, 128}, {-1, 0}, {NAN, 0}};
    for (const auto &c : levels) EXPECT_EQ(sdl_backend::MixVolume(c.level), c.volume) << c.level;
}

bool HaveTool(const char *name) { return shell_test::Run(std::string("command -v ") + name + " >/dev/null 2>&1") == 0; }

// The game in its main menu under Xvfb: two Down presses are heard through
// the disk driver; with a driver that does not exist it runs silent and
// says so once.
TEST(SoundXvfb, MenuStepsReachTheDeviceAndNoDeviceIsOneLine) {
    if (!HaveTool("xvfb-run") || !HaveTool("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool missing";
    TempDir dir;
    const std::string script = R"(
set -u
run() { # driver
  SDL_AUDIODRIVER=$1 SDL_DISKAUDIOFILE="$DIR/out.raw" XDG_CONFIG_HOME="$DIR/config-$1" "$GAME" >"$DIR/out-$1" 2>"$DIR/err-$1" &
  pid=$!
  win=""
  for i in $(seq 1 300); do
    win=$(xdotool search --name '^[1-9][0-9]*$' 2>/dev/null | head -n 1)
    [ -n "$win" ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  if [ -n "$win" ]; then
    xdotool key --window "$win" Down; sleep 0.4; xdotool key --window "$win" Down; sleep 0.8
  fi
  kill -TERM $pid
  for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -KILL $pid 2>/dev/null
  wait $pid
  echo $? >"$DIR/status-$1"
}
run disk
run nosuchdriver
)";
    WriteText(dir / "run.sh", script);
    const std::string command = "DIR=" + Quote(dir.path.string()) + " GAME=" + Quote(STARVANE_GAME) +
                                " ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1024x768x24' sh " +
                                Quote(dir / "run.sh") + " >" + Quote(dir / "xvfb.log") + " 2>&1";
    ASSERT_EQ(shell_test::Run(command), 0) << ReadText(dir / "xvfb.log");

    EXPECT_EQ(ReadText(dir / "status-disk"), "0\n") << ReadText(dir / "err-disk");
    const std::string raw = ReadText(dir / "out.raw");
    ASSERT_GT(raw.size(), 44100u) << ReadText(dir / "err-disk");  // more than a quarter second of stereo
    int loudest = 0;
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
        const int v = int16_t(uint16_t(uint8_t(raw[i]) | (uint8_t(raw[i + 1]) << 8)));
        loudest = std::max(loudest, std::abs(v));
    }
    EXPECT_GT(loudest, 500) << "the menu steps were not heard";
    EXPECT_LT(loudest, 32767) << "clipped";

    EXPECT_EQ(ReadText(dir / "status-nosuchdriver"), "0\n");
    const std::string err = ReadText(dir / "err-nosuchdriver");
    EXPECT_EQ(err.rfind("starvane: no sound: ", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
