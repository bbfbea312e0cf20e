// The headless backend: the same game with no display. The clock and the
// input are scripted, so a run is a pure function of its configuration.
//
// Frames and message steps: the game processes messages once right after
// start-up (step 0) and once after every frame F (step F). Step F delivers,
// in this order, a timer tick when the clock has passed another whole second
// since start-up, the scripted input of frame F + 1 (a pad's through the
// mapping of platform/pad.h), the pad's aim point, and a close request when
// F is the frame limit (or a SIGINT/SIGTERM arrived). When a step ends the
// clock moves on by dt, or to the script's clock for frame F + 1; it stands
// still everywhere else.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/input_script.h"
#include "platform/platform.h"

namespace headless {

// Forgets everything: the default configuration (clock 43200 s, dt 0.01 s, no
// script, frame limit 1, no hook), frame 0, no window, an empty sound log that
// records.
void Reset();

void SetClock(int64_t startTicks, int64_t dtTicks);
// Moves the clock on at once, as a stall would (a frame hook calls it).
void AdvanceClock(int64_t ticks);
void SetScript(std::vector<ScriptedInput> inputs);
// After frame N's message step has delivered its events, a close request follows.
// The input of frame N + 1 is left out, unless the run replays a window's
// session, whose last step delivered it before the window closed.
void SetFrameLimit(int frames, bool deliverLastStep = false);
// Called at the start of the message step after frame F (F >= 1), while the
// frame's back buffer is still intact.
void SetFrameHook(std::function<void(int frame)> hook);

// Frames whose message step has begun: the frames the game ran.
int FramesRun();
// Wall time of each frame in seconds, from the end of one message step to the
// end of the next; recorded only while switched on.
void SetTimeFrames(bool on);
const std::vector<double> &FrameSeconds();
// While frames are timed: every 200 frames, outside any frame's time, the
// best of ten back-to-back copies of an 800 x 600 screen, in seconds. Frame
// times are read in these, taken in the same conditions as the frames.
const std::vector<double> &ScreenCopySeconds();
// The memory those copies use, resident from SetTimeFrames(true) on.
uint64_t ScreenCopyBufferBytes();

// Sound: there is no device; every request is recorded instead, in order.
struct SoundRecord {
    int frame = 0;     // the frame that asked (0 before the first)
    std::string name;  // the game path the sound was loaded by
    float pan = 0, level = 0;
    int voice = -1;  // -1 for a single play; a loop voice otherwise, level 0 when it stops
};
// A loop is recorded when it starts, stops, changes sound, or its level has
// moved by 0.1 or more since its last record.
const std::vector<SoundRecord> &SoundLog();
void ClearSoundLog();
// Off, nothing is recorded (the loops are still followed): for runs nobody
// reads the log of, which over many frames would only grow. Reset turns it on.
void SetSoundLogging(bool on);

}  // namespace headless
