// The headless runner's input script and the replays built on it. In the
// shared layer: the headless backend plays them, the window records them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pad.h"
#include "platform/platform.h"

namespace headless {

enum class Button { Left, Right };

struct ScriptedInput {
    enum class Kind { Event, ButtonDown, ButtonUp, Click, PadButton, PadAxis, Clock };
    int frame = 1;                // delivered in the message step just before this frame
    Kind kind = Kind::Event;
    platform::Event event;        // Kind::Event: a key or mouse-move event
    Button button = Button::Left; // the mouse's kinds
    platform::pad::Button padButton = platform::pad::Button::A;
    platform::pad::Axis padAxis = platform::pad::Axis::LeftX;
    bool down = false;            // PadButton
    float value = 0;              // PadAxis
    int64_t ticks = 0;            // Clock: the clock from this frame on, in place of the step dt
};

// Parses the input script: one entry a line, '#' starts a comment.
//   F key down|up CODE [shift] [ctrl] [alt]
//   F mouse X Y
//   F button left|right down|up
//   F click left|right
//   F pad button NAME down|up       (a, b, x, y, back, guide, start, leftstick,
//                                    rightstick, leftshoulder, rightshoulder,
//                                    dpup, dpdown, dpleft, dpright)
//   F pad axis NAME VALUE           (leftx, lefty, rightx, righty: -1 to 1;
//                                    lefttrigger, righttrigger: 0 to 1)
//   F clock S                       (the clock as frame F starts, in seconds)
// On failure returns false with "line N: why" in error.
bool ParseScript(const std::string &text, std::vector<ScriptedInput> &out, std::string &error);

// A replay: an input script with lines of its own, which name no frame.
//   starvane-replay 1     its first line
//   seed N                the random numbers' seed
//   clock S               the clock at start-up, seconds (at most four decimals)
//   dt S                  the clock's step for a frame without a clock line
//   frames N              the frames it runs (by default its last clock line's)
//   settings |LINE        the stored settings it starts from, a line each
//   report |LINE          the report of the session's end, a line each
struct Replay {
    uint64_t seed = 1;
    int64_t clockTicks = 43200 * platform::kTicksPerSecond;
    int64_t dtTicks = platform::kTicksPerSecond / 100;
    int frames = 0;
    bool hasSettings = false, hasReport = false;
    std::string settings, report;  // their lines, each ending in a line break
    std::vector<ScriptedInput> script;
};
bool ParseReplay(const std::string &text, Replay &out, std::string &error);

// The script's line for an input (without a line break), as ParseScript reads
// it back exactly; values are written in the fewest digits that give them back.
std::string ScriptLine(const ScriptedInput &in);

}  // namespace headless
