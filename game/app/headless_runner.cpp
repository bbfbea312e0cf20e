/*
 * Turns a command line into RunnerOptions, plays one run of the game with them and turns the
 * outcome into pictures, timings, a JSON report and an exit status. ParseRunnerOptions reads
 * scripts and replays itself, so RunHeadless starts with them in memory. RunHeadless sets the
 * backend, the drawing options and the seed before RunGame, which returns when the run is over; in
 * between, the frame hook takes the shots and records the work per frame. The report is made
 * afterwards from the game's final state, and verification compares it with the one the replay
 * stored.
 */
#include "game/app/headless_runner.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "game/app/frame_loop.h"
#include "game/app/report.h"
#include "game/core/parallel.h"
#include "game/core/screen.h"
#include "game/sim/actor_list.h"
#include "game/progression/catalogue.h"
#include "game/progression/progress.h"
#include "game/progression/ship.h"
#include "game/render/back_buffer.h"
#include "game/render/camera.h"
#include "game/render/lights.h"
#include "game/sim/level_state.h"
#include "game/ui/game_state.h"
#include "game/ui/menus.h"
#include "game/ui/shop.h"
#include "game/world/map_renderer.h"

namespace starvane {

namespace {

// Millions of events; beyond that a file is not a script.
constexpr size_t kMaxScriptBytes = size_t{64} << 20;
// A replay adds a clock line per frame: hours of uncapped play.
constexpr size_t kMaxReplayBytes = size_t{512} << 20;

// The whole text must be the number: "12x", " 12" and "+12" fail, as from_chars skips no blanks
// and takes no plus sign. A number outside lo..hi is still written to out, so callers use out only
// after true.
bool ParseWhole(const std::string &text, int64_t lo, int64_t hi, int64_t &out) {
    const char *first = text.data(), *last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, out);
    return first != last && ec == std::errc() && end == last && out >= lo && out <= hi;
}

// Seconds as a decimal text, to ticks of 0.1 ms (nearest, halves to even).
bool ParseSeconds(const std::string &text, double lo, double hi, int64_t &ticks) {
    double s = 0;
    const char *first = text.data(), *last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, s, std::chars_format::fixed);
    // The fixed format stops at an exponent, so "1e3" fails on end != last. from_chars does read
    // "inf" and "nan"; NaN would pass both range tests, hence isfinite.
    if (first == last || ec != std::errc() || end != last || !std::isfinite(s) || s < lo || s > hi)
        return false;
    // With ticks of 0.1 ms, "0.01" becomes 100 ticks.
    ticks = static_cast<int64_t>(std::nearbyint(s * platform::kTicksPerSecond));
    return true;
}

// Goes through the whole list, so one frame can be written to several files and the shots may be
// given in any order. A missing back buffer costs only a warning, while a file that can't be
// written ends the program.
void TakeShots(const RunnerOptions &options, int frame) {
    for (const auto &[shotFrame, file] : options.shots) {
        if (shotFrame != frame) continue;
        if (BackBuffer.Width() <= 0 || BackBuffer.Height() <= 0) {
            std::fprintf(stderr, "starvane-headless: warning: no back buffer to shoot after frame %d\n", frame);
            continue;
        }
        // The window ignores alpha, so the shot shows the frame opaque, as the player sees it.
        const uint32_t *pixels = BackBuffer.PixelAddress(0, 0);
        // Alpha is set in a copy, because the back buffer belongs to the running game and a shot
        // must not change what later frames start from.
        std::vector<uint32_t> opaque(pixels, pixels + size_t(BackBuffer.Width()) * size_t(BackBuffer.Height()));
        for (uint32_t &p : opaque) p |= 0xFF000000u;
        std::string error;
        if (!platform::SavePng(file, opaque.data(), BackBuffer.Width(), BackBuffer.Height(), &error))
            platform::Fatal("cannot write the shot '" + file + "': " + error);
    }
}

// Takes its list by value, so sorting leaves the caller's order alone. An even count averages the
// middle two: 1, 2, 3, 10 gives 2.5; an empty list gives 0.
double Median(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    const size_t n = t.size();
    return n == 0 ? 0 : (n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2);
}

// Gives the frame times in milliseconds and also in screen copies, a unit measured on the same
// machine during the same run. A median frame of 2 ms with a copy of 0.5 ms prints as 4.00 copies.
void PrintTimedemo() {
    std::vector<double> t = headless::FrameSeconds();
    double total = 0;
    for (double s : t) total += s;
    std::sort(t.begin(), t.end());
    const size_t n = t.size();
    const double median = Median(t);
    // Nearest rank in the sorted times: 150 frames give ceil(148.5) = 149, so index 148. For n of
    // 1 or more the rank lies in 1..n; n = 0 is handled apart, as the index would wrap.
    const double p99 = n == 0 ? 0 : t[static_cast<size_t>(std::ceil(0.99 * static_cast<double>(n))) - 1];
    std::printf("timedemo: %zu frames in %.3f s, %.1f fps, median %.3f ms, p99 %.3f ms\n", n, total,
                total > 0 ? static_cast<double>(n) / total : 0.0, median * 1000, p99 * 1000);
    // The unit: the median of the copies sampled through the run, so that a
    // busy spell weighs on it as on the frames.
    const std::vector<double> &copies = headless::ScreenCopySeconds();
    const double copy = Median(copies);
    const double best = copies.empty() ? 0.0 : *std::min_element(copies.begin(), copies.end());
    const uint64_t peak = platform::PeakMemoryBytes();
    // The buffers of the screen copy are the measurement's own and are taken off the game's peak.
    // The min keeps the unsigned difference from wrapping when the peak is reported smaller than
    // they are.
    const uint64_t gamePeak = peak - std::min(peak, headless::ScreenCopyBufferBytes());
    std::printf("timedemo: screen copy %.4f ms (median of %zu samples, best %.4f ms), median %.2f copies, "
                "p99 %.2f copies, peak memory %.1f MiB\n",
                copy * 1000, copies.size(), best * 1000, copy > 0 ? median / copy : 0.0, copy > 0 ? p99 / copy : 0.0,
                double(gamePeak) / (1024.0 * 1024.0));
}

// Per frame: its time, the map chunks it finished (of them, late: built for
// the frame that showed them), the chunk rows it built (a chunk is 400) and
// the sky layers it had to build, to find what makes the slow ones.
struct FrameWork {
    // RunHeadless fills these by position from the global counters, so the order of the fields
    // must match its brace lists.
    int64_t chunks = 0, late = 0, rows = 0, sky = 0;
};

// Pairs the frame times with the hook's records by index and numbers the frames from 1, as --shot
// does. A time without a record gets zeros.
bool WriteFrameTimes(const std::string &file, const std::vector<FrameWork> &work) {
    const std::vector<double> &t = headless::FrameSeconds();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "# frame ms chunks late rows sky\n";
    char line[96];
    for (size_t i = 0; i < t.size(); ++i) {
        const FrameWork w = i < work.size() ? work[i] : FrameWork();
        std::snprintf(line, sizeof line, "%zu %.4f %lld %lld %lld %lld\n", i + 1, t[i] * 1000,
                      static_cast<long long>(w.chunks), static_cast<long long>(w.late), static_cast<long long>(w.rows),
                      static_cast<long long>(w.sky));
        out << line;
    }
    // Flushing first brings out errors still hidden in the stream's buffer, such as a full disk;
    // an open that failed shows here too.
    return static_cast<bool>(out.flush());
}

// Against the folder the user stands in; the game changes folder later.
std::string Absolute(const std::string &path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    // The path is tidied as text alone, so the file need not exist yet. If the current folder
    // can't be had, the path goes back as it was given.
    return ec ? path : full.lexically_normal().string();
}

}  // namespace

// Written by hand beside the parser: the defaults in brackets repeat those of RunnerOptions, and
// the limits those in ParseRunnerOptions, so a change there needs one here.
const char *RunnerUsage() {
    return "usage: starvane-headless [OPTION]...\n"
           "  --frames N        frames to run, then close (1)\n"
           "  --dt S            seconds the clock moves on each frame (0.01)\n"
           "  --clock S         the clock at start-up, seconds since midnight (43200)\n"
           "  --seed N          the random numbers' seed (1)\n"
           "  --input FILE      scripted input, one event a line:\n"
           "                      F key down|up CODE [shift] [ctrl] [alt] | F mouse X Y |\n"
           "                      F button left|right down|up | F click left|right |\n"
           "                      F pad button NAME down|up | F pad axis NAME VALUE | F clock S\n"
           "  --replay FILE     play a replay (starvane --record FILE): its own seed, clock,\n"
           "                    frames and settings; --frames may end it sooner; not with --dt,\n"
           "                    --clock, --seed or --input\n"
           "  --verify          with --replay: exit 1 unless the report is the one it stored\n"
           "  --shot F:FILE     write frame F as a PNG (repeatable)\n"
           "  --report FILE     write the game's state as JSON at the end\n"
           "  --timedemo        print frame times and peak memory\n"
           "  --frame-times FILE  with --timedemo: each frame's time in ms and the map\n"
           "                    chunks, chunk rows and sky layers it built, one a line\n"
           "  --threads N       threads a full-screen pass is split between (1-64)\n"
           "  --reference       draw everything, no shortcut\n"
           "  --data DIR        the game folder (the program's own by default)\n"
           "  --help            show this and exit\n"
           "Relative file names are taken from the current folder.\n";
}

// Collects into a local and moves it to out at the end, so a failure leaves the caller's options
// untouched. Rules between options are checked after the loop, which lets them come in any order
// on the line.
bool ParseRunnerOptions(int argc, const char *const *argv, RunnerOptions &out, std::string &error) {
    RunnerOptions o;
    std::set<std::string> given;
    // -1 tells a missing --frames from --frames 0, which is a valid run length.
    int framesGiven = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        if (opt == "--timedemo") {
            o.timedemo = true;
            continue;
        }
        if (opt == "--reference") {
            o.reference = true;
            continue;
        }
        if (opt == "--verify") {
            o.verify = true;
            continue;
        }
        if (opt == "--help") {  // whatever else the line holds
            out = RunnerOptions();
            out.help = true;
            return true;
        }
        static const char *const kWithValue[] = {"--data",  "--frames", "--clock",  "--dt",     "--seed",
                                                 "--input", "--shot",   "--report", "--threads", "--replay",
                                                 "--frame-times"};
        // Looked up before a value is taken, so a misspelt option is reported by its name and not
        // as lacking a value. A new option with a value needs an entry in the table and a branch
        // below; with the entry alone its value would be swallowed without a word.
        if (std::none_of(std::begin(kWithValue), std::end(kWithValue), [&](const char *k) { return opt == k; })) {
            error = (opt.rfind("-", 0) == 0 ? "unknown option '" : "unexpected argument '") + opt + "'";
            return false;
        }
        if (i + 1 >= argc) {
            error = opt + ": a value is missing";
            return false;
        }
        // The next argument is the value whatever it looks like: after --report, "--verify" would
        // be a file name.
        const std::string value = argv[++i];
        given.insert(opt);
        int64_t n = 0;
        if (opt == "--data") {
            std::error_code ec;
            std::filesystem::path dir = std::filesystem::absolute(value, ec);
            if (ec || !std::filesystem::is_directory(dir, ec)) {
                error = "--data: '" + value + "' is not a folder";
                return false;
            }
            o.dataDir = dir.lexically_normal().string();
        } else if (opt == "--frames") {
            if (!ParseWhole(value, 0, 1000000000, n)) {
                error = "--frames: '" + value + "' is not a whole number from 0 to 1000000000";
                return false;
            }
            o.frames = static_cast<int>(n);
            framesGiven = o.frames;
        } else if (opt == "--clock") {
            if (!ParseSeconds(value, 0, 1e9, o.clockTicks)) {
                error = "--clock: '" + value + "' is not a number of seconds from 0 to 1e9";
                return false;
            }
        } else if (opt == "--dt") {
            if (!ParseSeconds(value, 0, 1e6, o.dtTicks)) {
                error = "--dt: '" + value + "' is not a number of seconds from 0 to 1e6";
                return false;
            }
        } else if (opt == "--seed") {
            uint64_t seed = 0;
            // Parsed apart from ParseWhole because a seed may use all 64 unsigned bits, beyond
            // int64_t. A minus sign is refused for an unsigned type, so "-1" is an error and does
            // not wrap.
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
            if (value.empty() || ec != std::errc() || end != value.data() + value.size()) {
                error = "--seed: '" + value + "' is not a whole number";
                return false;
            }
            o.seed = seed;
        } else if (opt == "--input") {
            std::string text, why;
            if (!platform::ReadFile(value, text, kMaxScriptBytes, &why)) {
                error = "--input: cannot read " + why;
                return false;
            }
            if (!headless::ParseScript(text, o.script, why)) {
                // Cuts the message after its first blank and puts the file name in front. Without
                // a blank, npos + 1 is 0 and the whole message stays.
                error = value + ":" + why.substr(why.find(' ') + 1);  // FILE:N: why
                return false;
            }
        } else if (opt == "--replay") {
            std::string text, why;
            headless::Replay r;
            if (!platform::ReadFile(value, text, kMaxReplayBytes, &why)) {
                error = "--replay: cannot read " + why;
                return false;
            }
            if (!headless::ParseReplay(text, r, why)) {
                error = value + ":" + why.substr(why.find(' ') + 1);  // FILE:N: why
                return false;
            }
            o.replay = true;
            o.replayFile = value;
            o.seed = r.seed;
            o.clockTicks = r.clockTicks;
            o.dtTicks = r.dtTicks;
            // This overwrites an earlier --frames. With --frames 100 before a replay of 500
            // frames, o.frames goes from 100 to 500 here, and framesGiven brings back 100 after
            // the loop.
            o.frames = r.frames;
            o.script = std::move(r.script);
            o.replaySettings = r.hasSettings;
            o.settings = r.settings;
            o.storedReport = r.report;
        } else if (opt == "--shot") {
            // The first colon splits, so the file name may hold more of them: "12:a:b.png" is
            // frame 12 and file "a:b.png". ":b.png" fails in ParseWhole on the empty frame.
            const size_t colon = value.find(':');
            if (colon == std::string::npos || colon + 1 == value.size() ||
                !ParseWhole(value.substr(0, colon), 1, 1000000000, n)) {
                error = "--shot: '" + value + "' is not FRAME:FILE with a frame of at least 1";
                return false;
            }
            o.shots.emplace_back(static_cast<int>(n), Absolute(value.substr(colon + 1)));
        } else if (opt == "--report") {
            o.reportFile = Absolute(value);
        } else if (opt == "--frame-times") {
            o.frameTimesFile = Absolute(value);
        } else if (opt == "--threads") {
            if (!ParseWhole(value, 1, 64, n)) {
                error = "--threads: '" + value + "' is not a whole number from 1 to 64";
                return false;
            }
            o.threads = static_cast<int>(n);
        }
    }
    if (o.replay) {
        // The replay's own values are the ones it was recorded with; --frames
        // may stop it sooner (or later: it goes on with no input).
        if (framesGiven >= 0) o.frames = framesGiven;
        // Refused even when the value equals the replay's. The names come from given, as the
        // values in o no longer show who set them.
        for (const char *k : {"--clock", "--dt", "--seed", "--input"})
            if (given.count(k)) {
                error = std::string(k) + ": a replay brings its own; not with --replay";
                return false;
            }
    }
    if (!o.frameTimesFile.empty() && !o.timedemo) {
        error = "--frame-times: only with --timedemo";
        return false;
    }
    if (o.verify && !o.replay) {
        error = "--verify: only with --replay";
        return false;
    }
    if (o.verify && o.storedReport.empty()) {
        error = "--verify: '" + o.replayFile + "' holds no report (its session did not end normally)";
        return false;
    }
    out = std::move(o);
    return true;
}

// Walks both texts in step, one line at a time, which names the differing field because ReportJson
// writes each field on its own line. If one text is shorter, its side reads "(the end)" at the
// first line it lacks.
std::string ReportDifference(const std::string &expected, const std::string &actual) {
    std::istringstream a(expected), b(actual);
    std::string x, y;
    for (int line = 1;; ++line) {
        bool moreA = static_cast<bool>(std::getline(a, x)), moreB = static_cast<bool>(std::getline(b, y));
        if (!moreA && !moreB) return "";
        if (!moreA) x = "(the end)";
        if (!moreB) y = "(the end)";
        // Skipped only when both sides hold the path; if one side lacks that line, it counts as a
        // difference.
        if (x.find("\"settingsFile\"") != std::string::npos && y.find("\"settingsFile\"") != std::string::npos)
            continue;
        if (x != y) return "line " + std::to_string(line) + ": the replay stored " + x + ", the run gave " + y;
    }
}

// Returns 0 for a finished run and 1 for a failed folder, output file or verification. The
// settings must be in place before RunGame, and the report is taken before the Cleanup destructor
// runs, so it still sees the run's own settings path.
int RunHeadless(const RunnerOptions &options) {
    // A replay that stored its settings plays from them in a folder of its
    // own: the player's progress is neither read nor overwritten.
    std::string settingsFolder;
    if (options.replaySettings) {
        std::string error;
        if (!platform::MakeTempFolder(settingsFolder, &error)) {
            std::fprintf(stderr, "starvane-headless: error: %s\n", error.c_str());
            return 1;
        }
    }
    // Undoes the settings folder on every return from here on, including the one after a failed
    // write below. The settings path is reset before the folder it points into is removed; without
    // a folder nothing is done.
    struct Cleanup {
        std::string folder;
        ~Cleanup() {
            if (folder.empty()) return;
            platform::UseSettingsFile("");
            platform::RemoveTempFolder(folder);
        }
    } cleanup{settingsFolder};
    if (options.replaySettings) {
        const std::string file = settingsFolder + "/settings.ini";
        std::ofstream settings(file, std::ios::binary | std::ios::trunc);
        settings << options.settings;
        // The stream stays open during the run, so the flush is also what puts the whole text on
        // disk before the game reads it.
        if (!settings.flush()) {
            std::fprintf(stderr, "starvane-headless: error: cannot write the replay's settings to '%s'\n",
                         file.c_str());
            return 1;
        }
        platform::UseSettingsFile(file);
    }

    headless::Reset();
    // Nothing reads the sound log here; over a long run it would only grow.
    headless::SetSoundLogging(false);
    headless::SetClock(options.clockTicks, options.dtTicks);
    headless::SetScript(options.script);
    headless::SetFrameLimit(options.frames, options.replay);
    headless::SetTimeFrames(options.timedemo);
    // The hook runs after each frame is drawn, so a frame's work is the
    // difference from the hook before.
    std::vector<FrameWork> work;
    // The counters are running totals that may already be above zero, so the starting point is
    // taken here. Whatever start-up adds to them falls to frame 1.
    FrameWork before{ChunkRebuilds, ChunksBuiltLate, ChunkRowsBuilt, SkyRebuilds};
    headless::SetFrameHook([&options, &work, &before](int frame) {
        if (options.timedemo) {
            // If ChunkRebuilds was 10 at the last hook and is 13 now, this frame gets 3 and 13
            // becomes the next base.
            work.push_back({ChunkRebuilds - before.chunks, ChunksBuiltLate - before.late,
                            ChunkRowsBuilt - before.rows, SkyRebuilds - before.sky});
            before = {ChunkRebuilds, ChunksBuiltLate, ChunkRowsBuilt, SkyRebuilds};
        }
        // The shots come first, so onFrame is called with this frame's files already written.
        TakeShots(options, frame);
        if (options.onFrame) options.onFrame(frame);
    });
    SetProgramFolder(options.dataDir);
    UseFastPaths = !options.reference;
    // 0 leaves the pass's thread count as it stands.
    if (options.threads > 0) SetPassThreads(options.threads);
    // Seeded directly before RunGame, so that no set-up step can draw a number in between and
    // shift the sequence a replay depends on.
    platform::SeedRandom(options.seed);

    RunGame();
    headless::SetFrameHook(nullptr);  // it holds on to options

    // A shot beyond the end only warns; the exit status stays as it is.
    for (const auto &[frame, file] : options.shots)
        if (frame > headless::FramesRun())
            std::fprintf(stderr, "starvane-headless: warning: no shot '%s': the run ended after frame %d\n",
                         file.c_str(), headless::FramesRun());
    // Made even when no report file is asked for, since --verify compares the same text.
    const std::string json = ReportJson(headless::FramesRun());
    if (!options.reportFile.empty()) {
        std::ofstream report(options.reportFile, std::ios::binary | std::ios::trunc);
        report << json;
        if (!report.flush()) {
            std::fprintf(stderr, "starvane-headless: error: cannot write the report '%s'\n",
                         options.reportFile.c_str());
            return 1;
        }
    }
    if (options.timedemo) PrintTimedemo();
    if (!options.frameTimesFile.empty() && !WriteFrameTimes(options.frameTimesFile, work)) {
        std::fprintf(stderr, "starvane-headless: error: cannot write the frame times '%s'\n",
                     options.frameTimesFile.c_str());
        return 1;
    }
    // Checked last, so a replay that went another way still leaves its report and timings to look
    // into.
    if (options.verify) {
        const std::string difference = ReportDifference(options.storedReport, json);
        if (!difference.empty()) {
            std::fprintf(stderr, "starvane-headless: the replay went another way: %s\n", difference.c_str());
            return 1;
        }
        std::printf("replay verified: %d frames, the report as stored\n", headless::FramesRun());
    }
    return 0;
}

}  // namespace starvane
