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
#include <sstream>

#include "game/app/frame_loop.h"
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

namespace starvane {

namespace {

std::string JsonString(const std::string &s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string JsonInt(int64_t v) { return std::to_string(v); }

// Shortest text that reads back as the same float.
std::string JsonFloat(float v) {
    if (!std::isfinite(v)) return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}

std::string JsonActors() {
    std::string out = "[";
    for (int slot = 0; slot < kMaxActors; ++slot) {
        if (!World.Actors[slot]) continue;
        if (out.size() > 1) out += ", ";
        out += "{\"slot\": " + JsonInt(slot) + ", \"class\": " +
               JsonInt(static_cast<int16_t>(World.Actors[slot]->ClassId())) + "}";
    }
    return out + "]";
}

std::string JsonBodies() {
    std::string out = "[";
    for (int i = 0; i < kMaxBodies; ++i) {
        const Body &b = World.Bodies[i];
        if (!b.InUse()) continue;
        if (out.size() > 1) out += ", ";
        out += "{\"index\": " + JsonInt(i) + ", \"ClassName\": " + JsonString(b.ClassName) +
               ", \"X\": " + JsonFloat(b.X) + ", \"Y\": " + JsonFloat(b.Y) + "}";
    }
    return out + "]";
}

bool PlayerPresent() {
    return ActorAt(World.PlayerSlot) && ValidBodyIndex(World.PlayerBody) && World.Bodies[World.PlayerBody].InUse();
}

struct ReportField {
    const char *name;
    std::function<std::string()> value;
};

// One line per field, in the order of the report.
const std::vector<ReportField> &ReportFields() {
    static const std::vector<ReportField> fields = {
        {"frames", [] { return JsonInt(headless::FramesRun()); }},
        {"GameState", [] { return JsonInt(static_cast<int32_t>(CurrentState)); }},
        {"caption", [] { return JsonString(platform::Caption()); }},
        {"Level", [] { return JsonInt(Level); }},
        {"Money", [] { return JsonInt(Money); }},
        {"Hull", [] { return JsonInt(Hull); }},
        {"Weapon", [] { return JsonInt(Weapon); }},
        {"Shield", [] { return JsonInt(Shield); }},
        {"Engine", [] { return JsonInt(Engine); }},
        {"Generator", [] { return JsonInt(Generator); }},
        {"Selection", [] { return JsonInt(Selection); }},
        {"ShopMoney", [] { return JsonInt(ShopMoney); }},
        {"LevelCredits", [] { return JsonInt(LevelCredits); }},
        {"ShipHull", [] { return JsonFloat(ShipHull); }},
        {"ShipShield", [] { return JsonFloat(ShipShield); }},
        {"ShipEnergy", [] { return JsonFloat(ShipEnergy); }},
        {"HullFraction", [] { return JsonFloat(HullFraction); }},
        {"ShieldFraction", [] { return JsonFloat(ShieldFraction); }},
        {"EnergyFraction", [] { return JsonFloat(EnergyFraction); }},
        {"CameraX", [] { return JsonInt(CameraX); }},
        {"CameraY", [] { return JsonInt(CameraY); }},
        {"PlayerX", [] { return PlayerPresent() ? JsonFloat(World.Bodies[World.PlayerBody].X) : "null"; }},
        {"PlayerY", [] { return PlayerPresent() ? JsonFloat(World.Bodies[World.PlayerBody].Y) : "null"; }},
        {"actors", [] { return JsonActors(); }},
        {"bodies", [] { return JsonBodies(); }},
        {"settingsFile", [] { return JsonString(platform::SettingsPath()); }},
    };
    return fields;
}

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
    if (first == last || ec != std::errc() || end != last || !std::isfinite(s) || s < lo || s > hi)
        return false;
    ticks = static_cast<int64_t>(std::nearbyint(s * platform::kTicksPerSecond));
    return true;
}

bool ReadFile(const std::string &path, std::string &out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

void TakeShots(const RunnerOptions &options, int frame) {
    for (const auto &[shotFrame, file] : options.shots) {
        if (shotFrame != frame) continue;
        if (BackBuffer.Width() <= 0 || BackBuffer.Height() <= 0) {
            std::fprintf(stderr, "starvane-headless: warning: no back buffer to shoot after frame %d\n", frame);
            continue;
        }
        // The window ignores alpha, so the shot shows the frame opaque, as the player sees it.
        const uint32_t *pixels = BackBuffer.PixelAddress(0, 0);
        std::vector<uint32_t> opaque(pixels, pixels + size_t(BackBuffer.Width()) * size_t(BackBuffer.Height()));
        for (uint32_t &p : opaque) p |= 0xFF000000u;
        std::string error;
        if (!platform::SavePng(file, opaque.data(), BackBuffer.Width(), BackBuffer.Height(), &error))
            platform::Fatal("cannot write the shot '" + file + "': " + error);
    }
}

// The cost of one plain copy of the screen, the unit frame times are read in:
// the best of several rounds, so that a busy moment does not inflate it.
double ScreenCopySeconds() {
    std::vector<uint32_t> from(size_t(kScreenW) * kScreenH, 0x12345678u), to(from.size());
    double best = 1e9;
    for (int round = 0; round < 50; ++round) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Keep the copy from being optimised away.
        from[size_t(round)] = to[size_t(round) + 1];
        best = std::min(best, s);
    }
    return best;
}

void PrintTimedemo() {
    std::vector<double> t = headless::FrameSeconds();
    double total = 0;
    for (double s : t) total += s;
    std::sort(t.begin(), t.end());
    const size_t n = t.size();
    const double median = n == 0 ? 0 : (n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2);
    const double p99 = n == 0 ? 0 : t[static_cast<size_t>(std::ceil(0.99 * static_cast<double>(n))) - 1];
    std::printf("timedemo: %zu frames in %.3f s, %.1f fps, median %.3f ms, p99 %.3f ms\n", n, total,
                total > 0 ? static_cast<double>(n) / total : 0.0, median * 1000, p99 * 1000);
    const double copy = ScreenCopySeconds();
    std::printf("timedemo: screen copy %.4f ms, median %.2f copies, p99 %.2f copies, peak memory %.1f MiB\n",
                copy * 1000, copy > 0 ? median / copy : 0.0, copy > 0 ? p99 / copy : 0.0,
                double(platform::PeakMemoryBytes()) / (1024.0 * 1024.0));
}

// Against the folder the user stands in; the game changes folder later.
std::string Absolute(const std::string &path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? path : full.lexically_normal().string();
}

}  // namespace

const char *RunnerUsage() {
    return "usage: starvane-headless [OPTION]...\n"
           "  --frames N        frames to run, then close (1)\n"
           "  --dt S            seconds the clock moves on each frame (0.01)\n"
           "  --clock S         the clock at start-up, seconds since midnight (43200)\n"
           "  --seed N          the random numbers' seed (1)\n"
           "  --input FILE      scripted input, one event a line:\n"
           "                      F key down|up CODE [shift] [ctrl] [alt] | F mouse X Y |\n"
           "                      F button left|right down|up | F click left|right\n"
           "  --shot F:FILE     write frame F as a PNG (repeatable)\n"
           "  --report FILE     write the game's state as JSON at the end\n"
           "  --timedemo        print frame times and peak memory\n"
           "  --threads N       threads a full-screen pass is split between (1-64)\n"
           "  --reference       draw everything, no shortcut\n"
           "  --data DIR        the game folder (the program's own by default)\n"
           "  --help            show this and exit\n"
           "Relative file names are taken from the current folder.\n";
}

bool ParseRunnerOptions(int argc, const char *const *argv, RunnerOptions &out, std::string &error) {
    RunnerOptions o;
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
        if (opt == "--help") {  // whatever else the line holds
            out = RunnerOptions();
            out.help = true;
            return true;
        }
        static const char *const kWithValue[] = {"--data",  "--frames", "--clock",  "--dt",     "--seed",
                                                 "--input", "--shot",   "--report", "--threads"};
        if (std::none_of(std::begin(kWithValue), std::end(kWithValue), [&](const char *k) { return opt == k; })) {
            error = (opt.rfind("-", 0) == 0 ? "unknown option '" : "unexpected argument '") + opt + "'";
            return false;
        }
        if (i + 1 >= argc) {
            error = opt + ": a value is missing";
            return false;
        }
        const std::string value = argv[++i];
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
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
            if (value.empty() || ec != std::errc() || end != value.data() + value.size()) {
                error = "--seed: '" + value + "' is not a whole number";
                return false;
            }
            o.seed = seed;
        } else if (opt == "--input") {
            std::string text, why;
            if (!ReadFile(value, text)) {
                error = "--input: cannot read '" + value + "'";
                return false;
            }
            if (!headless::ParseScript(text, o.script, why)) {
                error = value + ":" + why.substr(why.find(' ') + 1);  // FILE:N: why
                return false;
            }
        } else if (opt == "--shot") {
            const size_t colon = value.find(':');
            if (colon == std::string::npos || colon + 1 == value.size() ||
                !ParseWhole(value.substr(0, colon), 1, 1000000000, n)) {
                error = "--shot: '" + value + "' is not FRAME:FILE with a frame of at least 1";
                return false;
            }
            o.shots.emplace_back(static_cast<int>(n), Absolute(value.substr(colon + 1)));
        } else if (opt == "--report") {
            o.reportFile = Absolute(value);
        } else if (opt == "--threads") {
            if (!ParseWhole(value, 1, 64, n)) {
                error = "--threads: '" + value + "' is not a whole number from 1 to 64";
                return false;
            }
            o.threads = static_cast<int>(n);
        }
    }
    out = std::move(o);
    return true;
}

std::string ReportJson() {
    std::string json = "{\n";
    const auto &fields = ReportFields();
    for (size_t i = 0; i < fields.size(); ++i)
        json += "  " + JsonString(fields[i].name) + ": " + fields[i].value() + (i + 1 < fields.size() ? ",\n" : "\n");
    return json + "}\n";
}

int RunHeadless(const RunnerOptions &options) {
    headless::Reset();
    // Nothing reads the sound log here; over a long run it would only grow.
    headless::SetSoundLogging(false);
    headless::SetClock(options.clockTicks, options.dtTicks);
    headless::SetScript(options.script);
    headless::SetFrameLimit(options.frames);
    headless::SetTimeFrames(options.timedemo);
    headless::SetFrameHook([&options](int frame) {
        TakeShots(options, frame);
        if (options.onFrame) options.onFrame(frame);
    });
    SetProgramFolder(options.dataDir);
    UseFastPaths = !options.reference;
    if (options.threads > 0) SetPassThreads(options.threads);
    platform::SeedRandom(options.seed);

    RunGame();
    headless::SetFrameHook(nullptr);  // it holds on to options

    for (const auto &[frame, file] : options.shots)
        if (frame > headless::FramesRun())
            std::fprintf(stderr, "starvane-headless: warning: no shot '%s': the run ended after frame %d\n",
                         file.c_str(), headless::FramesRun());
    if (!options.reportFile.empty()) {
        std::ofstream report(options.reportFile, std::ios::binary | std::ios::trunc);
        report << ReportJson();
        if (!report.flush()) {
            std::fprintf(stderr, "starvane-headless: error: cannot write the report '%s'\n",
                         options.reportFile.c_str());
            return 1;
        }
    }
    if (options.timedemo) PrintTimedemo();
    return 0;
}

}  // namespace starvane
