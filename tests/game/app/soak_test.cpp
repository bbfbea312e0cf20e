// The soak: the shipped game run in-process through the headless runner for
// many frames of seeded random input (soak_input.h), one run after another,
// each from stored progress in one of the three levels with some money to
// spend. After every frame the world is checked: positions and speeds finite,
// the ship's hull, shield and energy within their bounds, every cursor within
// its table, a ship without hull destroyed; after every run the report has
// only finite numbers. At the end the resident memory (under AddressSanitizer
// the heap in use) must not have grown since the first level was loaded, and
// the runs must have passed through the states the input is meant to reach.
//
// STARVANE_SOAK_FRAMES=N runs N frames in all (the long soak: 200000, see the
// README), STARVANE_SOAK_SEED=N another seed. A failed check ends the soak and
// prints a starvane-headless command line that replays the run it failed in.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/app/headless_runner.h"
#include "game/app/report.h"
#include "game/progression/progress.h"
#include "game/progression/ship.h"
#include "game/render/vexel_binding.h"
#include "game/sim/actor_list.h"
#include "game/sim/level_state.h"
#include "game/ui/game_state.h"
#include "platform/platform.h"
#include "soak_input.h"
#include "test_support.h"

using namespace starvane;

// gcc says so with a macro, clang with a feature.
#if defined(__SANITIZE_ADDRESS__)
#define SOAK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

constexpr double kFrameSeconds = 0.02;

#ifdef SOAK_ADDRESS_SANITIZER
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The regular suite's soak: a few runs, every level once; a sanitized frame
// costs several times as much.
constexpr int kShortFrames = kSanitized ? 3000 : 12000;
// Memory may grow this much after the first level load: the other levels'
// first loads take a few MiB.
constexpr double kGrowthMiB = 16;

}  // namespace

#ifdef SOAK_ADDRESS_SANITIZER
// AddressSanitizer holds freed memory back up to its quarantine, 256 MiB by
// default, which the resident size would show as growth. Read before
// ASAN_OPTIONS, which can still change it.
extern "C" const char *__asan_default_options() { return "quarantine_size_mb=16"; }
// Even so its allocator keeps what it frees apart by size, and the resident
// size wanders by tens of MiB; what the game holds is the heap in use.
// Declared here: gcc does not ship the sanitizers' headers.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
uint64_t HeapInUse() { return __sanitizer_get_current_allocated_bytes(); }
#else
uint64_t HeapInUse() { return 0; }
#endif

namespace {

uint64_t EnvNumber(const char *name, uint64_t fallback) {
    const char *text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

double MiB(uint64_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

// A different, well-mixed seed for each run.
uint64_t RunSeed(uint64_t seed, int run) {
    uint64_t z = seed * 0x9E3779B97F4A7C15ull + uint64_t(run) + 1;
    z = (z ^ (z >> 31)) * 0xBF58476D1CE4E5B9ull;
    return z ^ (z >> 29);
}

// A game folder for short missions: the shipped one's pictures and sounds,
// with every level an open field whose exit takes up its right part, so that
// random flight finishes levels too.
void MakeArenaFolder(const std::filesystem::path &folder) {
    std::filesystem::create_directories(folder);
    for (const auto &entry : std::filesystem::directory_iterator(GAME_DIR))
        if (entry.path().extension() != ".smf")
            std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
    const char *const records[] = {"info_start|300|400", "exit|450|0|1550 800", "enemy_drone|100|150|0",
                                   "enemy_drone|250|700|90"};
    std::string level = std::to_string(std::size(records));
    for (const char *r : records) level += std::string("\r\n") + r;
    for (int row = 0; row < 16; ++row) level += "\r\n" + std::string(40, '0');
    for (const char *name : {"1.smf", "2.smf", "3.smf"}) shell_test::WriteText((folder / name).string(), level);
}

bool Within(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

bool WorldShown(GameState s) {
    return s == GameState::Playing || s == GameState::Paused || s == GameState::Destroyed ||
           s == GameState::MissionComplete || s == GameState::EndOfDemo;
}

// What the runs went through, and the largest table use seen.
struct Coverage {
    int levelFrames[4] = {};  // frames of play in the shipped levels 1-3
    int arenaFrames = 0;      // and in the short ones
    int pausedFrames = 0, destroyed = 0, completed = 0, shopListFrames = 0, purchases = 0;
    int exits = 0;  // runs the player ended from the menus before their frames were up
    int maxBodies = 0, maxActors = 0, maxBullets = 0, maxParticles = 0;
};

class Soak {
public:
    Soak(uint64_t seed, int64_t frames) : seed_(seed), frames_(frames) {}

    // Runs until the frames are used up or a check fails; false then, with the reason.
    bool Run(std::string &failure) {
        for (int run = 0; framesRun_ < frames_ && failure_.empty(); ++run) OneRun(run);
        failure = failure_;
        return failure_.empty();
    }

    const Coverage &Covered() const { return c_; }
    int64_t FramesRun() const { return framesRun_; }
    int Runs() const { return runs_; }
    uint64_t ResidentAfterFirstLoad() const { return rssAfterLoad_; }
    uint64_t PeakAfterFirstLoad() const { return peakAfterLoad_; }
    uint64_t HeapAfterFirstLoad() const { return heapAfterLoad_; }

private:
    void OneRun(int run) {
        const uint64_t seed = RunSeed(seed_, run);
        // The shipped levels in turn, the next once one has been played, and
        // every fourth run the short ones; a long soak varies the length of
        // its runs.
        arena_ = run % 4 == 3;
        const int level = arena_ ? 1 + int(seed % 3) : 1 + levelTurn_ % 3;
        const int left = int(std::min<int64_t>(frames_ - framesRun_, 1000000));
        // Up to 13 minutes in one game: growth within a game shows too.
        int frames = frames_ <= kShortFrames ? int(frames_ / 4) + 1
                                             : std::min(2000 + int(seed % 38001), int(std::max<int64_t>(2000, frames_ / 8)));
        frames = std::min(frames, left);
        static constexpr int kMoney[] = {350, 1200, 4000, 10000};
        const int money = kMoney[(seed >> 20) % 4];
        const std::string ini = "[Progress]\nLevel=" + std::to_string(level) + "\nMoney=" + std::to_string(money) + "\n";
        const std::string script = soak::MakeScript(seed, frames, kFrameSeconds);

        std::filesystem::create_directories(dir_.path / "config/Starvane!");
        shell_test::WriteText(dir_ / "config/Starvane!/settings.ini", ini);
        setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);

        RunnerOptions o;
        if (arena_ && !std::filesystem::exists(dir_.path / "arena")) MakeArenaFolder(dir_.path / "arena");
        o.dataDir = arena_ ? (dir_.path / "arena").string() : GAME_DIR;
        o.frames = frames;
        o.dtTicks = platform::kTicksPerSecond / 50;
        o.clockTicks = int64_t(1000 + seed % 79000) * platform::kTicksPerSecond;
        o.seed = seed;
        std::string error;
        if (!headless::ParseScript(script, o.script, error)) {
            failure_ = "the soak input does not parse: " + error;
            return;
        }
        std::string why;
        o.onFrame = [&](int frame) {
            if (!why.empty()) return;
            why = CheckFrame(frame);
            if (!why.empty()) headless::SetFrameLimit(frame);
        };
        vexel::SetLibraryDir(GAME_DIR);
        ResetRunWatch();
        ++runs_;
        const int played = arena_ ? c_.arenaFrames : c_.levelFrames[level];
        if (RunHeadless(o) != 0 && why.empty()) why = "the runner failed";
        framesRun_ += headless::FramesRun();
        if (!arena_ && c_.levelFrames[level] > played) ++levelTurn_;
        std::printf("soak: run %d, %s level %d, %d of %d frames, %d of them in the level; resident %.1f MiB\n",
                    run, arena_ ? "short" : "shipped", level, headless::FramesRun(), frames,
                    (arena_ ? c_.arenaFrames : c_.levelFrames[level]) - played,
                    MiB(platform::ResidentMemoryBytes()));
        std::fflush(stdout);  // a long soak shows its progress
        if (why.empty()) why = CheckReport();
        if (why.empty() && !headless::SoundLog().empty()) why = "the runner keeps a sound log, which only grows";
        if (why.empty() && headless::FramesRun() < frames) {
            // The player quits through the menus; a close before the frames
            // are up is Ctrl-C or a kill, which ends the soak too.
            if (CurrentState == GameState::Exit) ++c_.exits;
            else why = "interrupted";
        }
        if (!why.empty()) failure_ = Describe(run, level, seed, ini, script, o, why);
    }

    void ResetRunWatch() {
        hullless_ = 0;
        lastState_ = GameState::None;
        fitted_ = -1;
    }

    std::string CheckFrame(int frame) {
        const GameState state = CurrentState;
        if (!(Level >= 1 && Level <= 4)) return "Level " + std::to_string(Level);
        if (Money < 0) return "Money " + std::to_string(Money);
        const int fitted = Hull + 10 * (Weapon + 10 * (Shield + 10 * (Engine + 10 * Generator)));
        if (fitted_ >= 0 && fitted != fitted_) ++c_.purchases;
        fitted_ = fitted;
        if (state == GameState::Paused) ++c_.pausedFrames;
        if (state == GameState::HullList || state == GameState::WeaponList || state == GameState::ShieldList ||
            state == GameState::EngineList || state == GameState::GeneratorList)
            ++c_.shopListFrames;
        if (state == GameState::Destroyed && lastState_ != state) ++c_.destroyed;
        if ((state == GameState::MissionComplete || state == GameState::EndOfDemo) && lastState_ != state)
            ++c_.completed;
        lastState_ = state;
        if (!WorldShown(state)) return "";

        if (rssAfterLoad_ > 0) peakAfterLoad_ = std::max(peakAfterLoad_, platform::ResidentMemoryBytes());
        if (state == GameState::Playing) {
            if (rssAfterLoad_ == 0) {
                rssAfterLoad_ = platform::ResidentMemoryBytes();
                heapAfterLoad_ = HeapInUse();
                std::printf("soak: resident after the first level load (frame %d): %.1f MiB\n", frame,
                            MiB(rssAfterLoad_));
            }
            if (arena_) ++c_.arenaFrames;
            else if (Level >= 1 && Level <= 3) ++c_.levelFrames[Level];
        }
        if (!(World.LastBlock >= -1 && World.LastBlock < kMaxBlocks)) return "LastBlock out of its table";
        if (!(World.LastDrawRect >= -1 && World.LastDrawRect < kMaxDrawRects)) return "LastDrawRect out of its table";
        if (!(World.BulletCursor >= 0 && World.BulletCursor < kMaxBullets)) return "BulletCursor out of its table";
        // The next free particle is taken modulo the table: one past its end is fine.
        if (!(World.NextParticle >= 0 && World.NextParticle <= kParticleCount)) return "NextParticle out of its table";
        if (!(World.Lights.last >= -1 && World.Lights.last < kMaxLights)) return "the point lights out of their table";
        if (!(World.Targets.Count >= -1 && World.Targets.Count < kMaxTargets)) return "the targets out of their table";
        // A destroyed ship is gone; the end of a level keeps it.
        const bool shipAlive = state != GameState::Destroyed;
        if (shipAlive && (!ActorAt(World.PlayerSlot) || !ValidBodyIndex(World.PlayerBody) ||
                          !World.Bodies[World.PlayerBody].InUse()))
            return "no player ship in a mission";

        int bodies = 0, actors = 0, bullets = 0, particles = 0;
        for (int i = 0; i < kMaxBodies; ++i) {
            const Body &b = World.Bodies[i];
            if (!b.InUse()) continue;
            ++bodies;
            if (!(std::isfinite(b.X) && std::isfinite(b.Y) && std::isfinite(b.VX) && std::isfinite(b.VY)))
                return "body " + std::to_string(i) + " (" + b.ClassName + ") has a position or speed that is not finite";
        }
        for (const auto &a : World.Actors) actors += a != nullptr;
        for (const Bullet &b : World.Bullets) {
            if (!b.Active) continue;
            ++bullets;
            if (!(std::isfinite(b.X) && std::isfinite(b.Y) && std::isfinite(b.VX) && std::isfinite(b.VY)))
                return "a bullet has a position or speed that is not finite";
        }
        for (const Particle &p : World.Particles) {
            if (!p.alive) continue;
            ++particles;
            if (!(std::isfinite(p.x) && std::isfinite(p.y))) return "a particle has a position that is not finite";
        }
        c_.maxBodies = std::max(c_.maxBodies, bodies);
        c_.maxActors = std::max(c_.maxActors, actors);
        c_.maxBullets = std::max(c_.maxBullets, bullets);
        c_.maxParticles = std::max(c_.maxParticles, particles);

        if (!(ShipMaxHull > 0 && std::isfinite(ShipMaxHull))) return "the ship's maximum hull " + std::to_string(ShipMaxHull);
        // The blow that destroys the ship may take the hull below 0.
        if (!(std::isfinite(ShipHull) && ShipHull <= ShipMaxHull)) return "the hull " + std::to_string(ShipHull);
        if (!Within(ShipShield, 0, ShipMaxShield)) return "the shield " + std::to_string(ShipShield);
        if (!Within(ShipEnergy, 0, ShipMaxEnergy)) return "the energy " + std::to_string(ShipEnergy);
        if (!(std::isfinite(HullFraction) && std::isfinite(EnergyFraction))) return "a HUD fraction is not finite";
        // A hull below 0 destroys the ship (exactly 0 keeps it); the frame of
        // the blow may end before the ship notices.
        hullless_ = state == GameState::Playing && ShipHull < 0 ? hullless_ + 1 : 0;
        if (hullless_ > 2) return "the ship flies on without hull";
        return "";
    }

    // Every number of the report is finite; only a missing ship has no position.
    static std::string CheckReport() {
        const std::string report = ReportJson(headless::FramesRun());
        for (size_t at = report.find("null"); at != std::string::npos; at = report.find("null", at + 1)) {
            const size_t start = report.rfind('\n', at) + 1;
            const std::string line = report.substr(start, report.find('\n', at) - start);
            if (line.find("\"PlayerX\"") == std::string::npos && line.find("\"PlayerY\"") == std::string::npos)
                return "the report has a number that is not finite: " + line;
        }
        return "";
    }

    // Keeps the failed run's input and progress, and tells how to replay it.
    std::string Describe(int run, int level, uint64_t seed, const std::string &ini, const std::string &script,
                         const RunnerOptions &o, const std::string &why) {
        std::string kept = (std::filesystem::temp_directory_path() / "starvane-soak-failed-XXXXXX").string();
        std::string replay;
        if (mkdtemp(kept.data())) {
            std::filesystem::create_directories(kept + "/config/Starvane!");
            shell_test::WriteText(kept + "/config/Starvane!/settings.ini", ini);
            shell_test::WriteText(kept + "/input.txt", script);
            char clock[32];
            std::snprintf(clock, sizeof clock, "%lld", static_cast<long long>(o.clockTicks / platform::kTicksPerSecond));
            replay = "\n  replay: XDG_CONFIG_HOME=" + kept + "/config starvane-headless --data " + o.dataDir +
                     " --dt 0.02 --clock " + clock + " --seed " + std::to_string(seed) + " --frames " +
                     std::to_string(o.frames) + " --input " + kept + "/input.txt";
        }
        return "run " + std::to_string(run) + " (" + (arena_ ? "short" : "shipped") + " level " +
               std::to_string(level) + ", seed " +
               std::to_string(seed) + "), frame " + std::to_string(headless::FramesRun()) + ": " + why + replay;
    }

    uint64_t seed_;
    int64_t frames_, framesRun_ = 0;
    int runs_ = 0, levelTurn_ = 0;
    shell_test::TempDir dir_;
    Coverage c_;
    uint64_t rssAfterLoad_ = 0, peakAfterLoad_ = 0;  // resident, sampled after every frame
    uint64_t heapAfterLoad_ = 0;
    int hullless_ = 0, fitted_ = -1;
    bool arena_ = false;  // this run flies the short levels
    GameState lastState_ = GameState::None;
    std::string failure_;
};

TEST(Soak, RandomInputThroughEveryLevelTheShopAndTheMenus) {
    const uint64_t seed = EnvNumber("STARVANE_SOAK_SEED", 1);
    const int64_t frames = int64_t(EnvNumber("STARVANE_SOAK_FRAMES", kShortFrames));
    std::printf("soak: seed %llu, %lld frames\n", static_cast<unsigned long long>(seed), static_cast<long long>(frames));
    Soak soak(seed, frames);
    std::string failure;
    const bool passed = soak.Run(failure);
    const uint64_t rssEnd = platform::ResidentMemoryBytes(), peak = platform::PeakMemoryBytes();
    const Coverage &c = soak.Covered();
    std::printf("soak: %lld frames in %d runs; play in levels 1-3: %d, %d, %d frames, in the short ones %d; "
                "paused %d frames, in shop lists %d; %d destroyed, %d completed, %d purchases, %d runs ended "
                "from the menus\n",
                static_cast<long long>(soak.FramesRun()), soak.Runs(), c.levelFrames[1], c.levelFrames[2],
                c.levelFrames[3], c.arenaFrames, c.pausedFrames, c.shopListFrames, c.destroyed, c.completed, c.purchases, c.exits);
    std::printf("soak: most in use at once: %d bodies, %d actors, %d bullets, %d particles\n", c.maxBodies,
                c.maxActors, c.maxBullets, c.maxParticles);
    std::printf("soak: resident after the first level load %.1f MiB, at most %.1f MiB after it, %.1f MiB at the "
                "end; the process's peak %.1f MiB\n",
                MiB(soak.ResidentAfterFirstLoad()), MiB(soak.PeakAfterFirstLoad()), MiB(rssEnd), MiB(peak));
    const uint64_t heapEnd = HeapInUse();
    if (kSanitized)
        std::printf("soak: heap in use after the first level load %.1f MiB, at the end %.1f MiB\n",
                    MiB(soak.HeapAfterFirstLoad()), MiB(heapEnd));
    ASSERT_TRUE(passed) << failure;

    // Where random input leads depends on the seed: the default one must go
    // everywhere, another may miss a state, which is only told.
    const struct { bool reached; const char *what; } states[] = {
        {c.levelFrames[1] > 0, "level 1 played"}, {c.levelFrames[2] > 0, "level 2 played"},
        {c.levelFrames[3] > 0, "level 3 played"}, {c.pausedFrames > 0, "paused"},
        {c.shopListFrames > 0, "in a shop list"}, {c.destroyed > 0, "the ship destroyed"},
        {c.completed > 0, "a level finished"},    {c.purchases > 0, "something bought"},
    };
    for (const auto &st : states) {
        if (seed == 1) EXPECT_TRUE(st.reached) << "never " << st.what;
        else if (!st.reached) std::printf("soak: never %s with this seed\n", st.what);
    }
    ASSERT_GT(soak.ResidentAfterFirstLoad(), 0u);
    // Flat: what a level load, the chunks built ahead and the sounds take
    // is there after the first load; what comes later is only reused.
    if (kSanitized) {
        EXPECT_LE(MiB(heapEnd), MiB(soak.HeapAfterFirstLoad()) + kGrowthMiB) << "the heap grew";
    } else {
        EXPECT_LE(MiB(rssEnd), MiB(soak.ResidentAfterFirstLoad()) + kGrowthMiB) << "resident memory grew";
        EXPECT_LE(MiB(soak.PeakAfterFirstLoad()), MiB(soak.ResidentAfterFirstLoad()) + kGrowthMiB)
            << "resident memory grew for a while";
    }
}

}  // namespace
