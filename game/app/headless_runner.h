// starvane-headless: the same game on the headless backend, for tests,
// replays and benchmarks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless.h"

namespace starvane {

struct RunnerOptions {
    std::string dataDir;  // absolute; empty: the program's folder
    int frames = 1;
    int64_t clockTicks = 43200 * platform::kTicksPerSecond;
    int64_t dtTicks = platform::kTicksPerSecond / 100;
    uint64_t seed = 1;
    std::vector<headless::ScriptedInput> script;
    std::vector<std::pair<int, std::string>> shots;  // frame, PNG file
    std::string reportFile;
    bool timedemo = false;
    std::string frameTimesFile;  // --frame-times: each frame's time and chunk builds, one a line
    bool reference = false;  // no drawing skipped: what the fast paths must match
    int threads = 0;         // threads a full-screen pass is split between; 0: as many as pay
    bool help = false;       // --help: show the usage, run nothing
    // --replay: a recorded session with its clock, seed, frames and perhaps
    // the settings it starts from and the report it ended with.
    bool replay = false;
    std::string replayFile;
    bool replaySettings = false;
    std::string settings;
    std::string storedReport;  // empty: none stored
    bool verify = false;       // --verify: the report must be the stored one
    // In-process callers: called after each frame, as the shots are taken.
    std::function<void(int frame)> onFrame;
};

// What --help shows, and what follows a wrong option.
const char *RunnerUsage();

// False with a message naming the option, or FILE:LINE for the input script.
// File names are made absolute against the current folder here, before the
// game enters its own.
bool ParseRunnerOptions(int argc, const char *const *argv, RunnerOptions &out, std::string &error);

// Runs the game; returns the exit status.
int RunHeadless(const RunnerOptions &options);

// The first line where two reports differ, "" when none does; the settings
// file's path is left out, as it names the machine the report was made on.
std::string ReportDifference(const std::string &expected, const std::string &actual);

}  // namespace starvane
