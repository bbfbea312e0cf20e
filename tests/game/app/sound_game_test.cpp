// The game heard through the headless recorder: menus and shop, every weapon,
// hits and deaths on their side of the ship, a blast, a gate, the engine, the
// low-hull warning and the volume option. In-process, on fixture levels.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/app/frame_loop.h"
#include "game/core/input.h"
#include "game/progression/catalogue.h"
#include "game/progression/progress.h"
#include "game/progression/ship.h"
#include "game/render/camera.h"
#include "game/render/sound.h"
#include "game/render/vexel_binding.h"
#include "game/sim/actor_list.h"
#include "game/sim/level_state.h"
#include "game/ui/game_state.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "world_fixture.h"

using namespace starvane;

namespace {

// Numeric key codes that Tap writes as decimal text into the input script; 68 is the character
// code of 'D', the key the engine test holds down for thrust.
constexpr int kEnter = 13, kUp = 38, kDown = 40, kEscape = 27, kD = 68;
constexpr int64_t kNoon = 43200 * platform::kTicksPerSecond;

// Builds a level as text: the record count, the records, then rows lines of cols zeros. Each part
// after the count brings its own CRLF in front, so there is no trailing line break. The count
// comes from the vector, so it cannot disagree with the records listed.
std::string LevelFile(const std::vector<std::string> &records, int cols = 40, int rows = 16) {
    std::string text = std::to_string(records.size());
    for (const std::string &r : records) text += "\r\n" + r;
    for (int i = 0; i < rows; ++i) text += "\r\n" + std::string(size_t(cols), '0');
    return text;
}

// Presses on the given frame and releases on the next, so Tap(21, kUp) gives "21 key down 38" and
// "22 key up 38". Both lines end in a newline, which lets taps and other script lines be joined
// with +.
std::string Tap(int frame, int key) {
    return std::to_string(frame) + " key down " + std::to_string(key) + "\n" + std::to_string(frame + 1) +
           " key up " + std::to_string(key) + "\n";
}

// Main menu "Играть", up onto "Вперед!", Enter: the mission runs from frame 42.
const std::string kStart = Tap(1, kEnter) + Tap(21, kUp) + Tap(41, kEnter);
// A few frames after the mission starts at 42; the tests count their input and observation frames
// from here.
constexpr int kFlying = 45;

// Runs the whole game in a temporary folder and keeps what it played. A test writes its level and
// settings first, calls Play, then reads the result through Plays and LoopRecords. A second Play
// replaces log, flew and stderrText, so each run has to be checked before the next one starts.
class GameSounds : public testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "starvane-sound-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place, hence the writable tmpl.data() and the copy into
        // dir afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        // Points the settings lookup into the temporary folder, so a run starts from what Store
        // wrote there and not from the user's own configuration.
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        oldDir = buf;
        vexel::SetLibraryDir(STARVANE_TEST_VEXEL_DIR);
        Write("1.smf", LevelFile({"info_start|600|300"}));
    }
    void TearDown() override {
        // Goes back to the original folder before dir is deleted, so the process is not left
        // standing in a removed directory. The error_code form of remove_all reports a failed
        // deletion without throwing.
        ASSERT_EQ(chdir(oldDir.c_str()), 0);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Creates the parent folders first, as the config path does not exist in a fresh dir. Binary
    // mode keeps LevelFile's CRLFs as they are, and truncation drops the earlier content, so a
    // Store with one section leaves no others behind.
    void Write(const std::string &name, const std::string &text) {
        std::filesystem::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << text;
    }
    void Store(const std::string &ini) { Write("config/Starvane!/settings.ini", ini); }
    std::string StoredVolume() {
        platform::Settings s;
        EXPECT_TRUE(platform::LoadSettings((dir / "config/Starvane!/settings.ini").string(), s, nullptr));
        return s["Options"]["Volume"];
    }

    // `observe` runs after each frame with its number.
    void Play(const std::string &script, int frames, std::function<void(int)> observe = nullptr) {
        // A script that fails to parse ends Play here, but a fatal assertion leaves just this
        // function: the calling test carries on with the log it had.
        std::vector<headless::ScriptedInput> inputs;
        std::string error;
        ASSERT_TRUE(headless::ParseScript(script, inputs, error)) << error;
        headless::Reset();
        // Each run starts at the same noon and steps 10 ms a frame, so 200 frames are two seconds
        // of play and frame numbers can be compared exactly.
        headless::SetClock(kNoon, platform::kTicksPerSecond / 100);
        headless::SetScript(inputs);
        headless::SetFrameLimit(frames);
        flew = false;
        headless::SetFrameHook([&](int frame) {
            // Latched, because a run may well end in another state, paused or destroyed for
            // instance, after having flown.
            flew = flew || CurrentState == GameState::Playing;
            if (observe) observe(frame);
        });
        SetProgramFolder(dir.string());
        // The seed, input, bullets, particles and world offsets are process-wide and would
        // otherwise carry over from the previous run, which matters to tests that call Play in a
        // loop.
        platform::SeedRandom(5);
        ResetInput();
        test::ClearBullets();
        test::ClearParticles();
        World.StartX = World.StartY = World.ScrollX = World.ScrollY = 0;
        World.ExitX = World.ExitY = World.ExitW = World.ExitH = 0;
        testing::internal::CaptureStderr();  // the fixture has no pictures
        RunGame();
        stderrText = testing::internal::GetCapturedStderr();
        log = headless::SoundLog();
        // Runs shorter than 42 frames end before the mission can start, so they are exempt.
        EXPECT_TRUE(flew || frames < 42) << "the fixture level was refused";
    }

    // Single plays of one file (loops left out).
    std::vector<headless::SoundRecord> Plays(const std::string &file) const {
        std::vector<headless::SoundRecord> out;
        // A negative voice marks a single play; loops carry their Loop value as the voice. Log
        // order is kept, so the first element is the earliest play.
        for (const auto &r : log)
            if (r.voice < 0 && r.name == "Sounds/" + file + ".wav") out.push_back(r);
        return out;
    }
    // A loop leaves a series of records as its level changes; the tests read a final record of
    // level 0 as the loop having stopped.
    std::vector<headless::SoundRecord> LoopRecords(Loop loop) const {
        std::vector<headless::SoundRecord> out;
        for (const auto &r : log)
            if (r.voice == int(loop)) out.push_back(r);
        return out;
    }

    // Points the ship at a world point by the mouse, as the player would.
    static void Aim(float x, float y) {
        // The mouse is in screen coordinates, so the camera offset is added to the world point.
        // Tests call this from the frame hook to keep the aim on that point while the camera
        // moves.
        MouseX = x + CameraX;
        MouseY = y + CameraY;
    }

    std::filesystem::path dir;
    std::string oldDir, stderrText;
    bool flew = false;  // the level loaded and the mission ran
    std::vector<headless::SoundRecord> log;
};

TEST_F(GameSounds, MenusAndTheShopAreHeardAtEachStep) {
    // Into the shop, down to the weapons, rockets refused (600 > 350 + 225),
    // the minigun bought, up onto "Вперед!" and off.
    std::string script;
    // Frame and key of each tap. The eleven taps line up one to one with the eleven sounds in
    // expected, each heard on the frame its key goes down.
    const int taps[][2] = {{1, kEnter}, {21, kDown}, {41, kDown}, {61, kEnter}, {81, kDown}, {101, kDown},
                           {121, kEnter}, {141, kUp}, {161, kEnter}, {181, kUp}, {201, kEnter}};
    for (const auto &t : taps) script += Tap(t[0], t[1]);
    Play(script, 260);
    ASSERT_EQ(Weapon, 1);
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "MenuChoose"}, {21, "MenuMove"}, {41, "MenuMove"},  {61, "MenuChoose"},  {81, "MenuMove"}, {101, "MenuMove"},
        {121, "Refused"},  {141, "MenuMove"}, {161, "Purchase"}, {181, "MenuMove"}, {201, "MenuChoose"}};
    std::vector<std::pair<int, std::string>> heard;
    for (const auto &r : log) {
        if (r.voice >= 0) continue;
        // Strips "Sounds/" (7 characters) and ".wav" (4): "Sounds/MenuMove.wav" has 19, so 8 are
        // kept from position 7, "MenuMove".
        heard.emplace_back(r.frame, r.name.substr(7, r.name.size() - 11));
        EXPECT_EQ(r.pan, 0) << r.name;
        EXPECT_GT(r.level, 0) << r.name;
    }
    EXPECT_EQ(heard, expected);
    // The engine starts with the mission.
    const auto engine = LoopRecords(Loop::Engine);
    ASSERT_FALSE(engine.empty());
    EXPECT_GT(engine.front().frame, 201);
    EXPECT_EQ(engine.front().name, "Sounds/Engine.wav");
}

TEST_F(GameSounds, EachWeaponIsHeardAtTheShipOncePerShot) {
    // The order matters: the index is the Weapon number stored in the settings.
    const char *const kFiles[] = {"MachineGun", "Minigun", "Rocket", "BombDrop", "Laser"};
    for (int weapon = 0; weapon < 5; ++weapon) {
        SCOPED_TRACE(kFiles[weapon]);
        Store("[Inventory]\nWeapon=" + std::to_string(weapon) + "\n");
        Play(kStart + std::to_string(kFlying) + " button left down\n", kFlying + 200,
             [](int) { Aim(600, 100); });  // up, into open space
        const auto shots = Plays(kFiles[weapon]);
        ASSERT_GE(shots.size(), 1u);
        if (weapon < 2) {
            EXPECT_GE(shots.size(), 8u);
        }
        std::map<int, int> perFrame;
        for (const auto &s : shots) {
            EXPECT_NEAR(s.pan, 0, 1e-6);
            EXPECT_GT(s.level, 0.2f);
            // Counts the plays on each frame; a shot sounding twice in one frame would bring the
            // count to 2 and fail.
            EXPECT_EQ(++perFrame[s.frame], 1) << "frame " << s.frame;
        }
        // No other weapon's sound.
        for (int other = 0; other < 5; ++other)
            if (other != weapon) {
                EXPECT_TRUE(Plays(kFiles[other]).empty()) << kFiles[other];
            }
    }
}

TEST_F(GameSounds, HitsAndDeathsAreHeardOnTheirSideOfTheShip) {
    // A mine 300 px to the left of the ship and a turret 300 px to the right,
    // shot with the laser behind the standard shield.
    Write("1.smf", LevelFile({"info_start|600|300", "enemy_mine|300|300", "enemy_turret|900|300|180"}));
    Store("[Inventory]\nWeapon=4\nShield=1\n");
    int leftGoneAt = 0, rightGoneAt = 0;
    std::map<int, float> shieldAfter;
    Play(kStart + std::to_string(kFlying) + " button left down\n", kFlying + 400, [&](int frame) {
        shieldAfter[frame] = ShipShield;
        int mines = 0, turrets = 0;
        for (const auto &a : World.Actors) {
            mines += a && a->ClassId() == ActorClass::Mine;
            turrets += a && a->ClassId() == ActorClass::Turret;
        }
        // The frame check is needed because the actor list holds no mine during the menus either,
        // which would count as the mine being gone. The first frame without it is kept.
        if (frame > kFlying && !mines && !leftGoneAt) leftGoneAt = frame;
        if (frame > kFlying && !turrets && !rightGoneAt) rightGoneAt = frame;
        // The mine is shot first and the turret after it, so the frame of the puff divides the
        // left-hand hits from the right-hand ones below.
        if (leftGoneAt) Aim(900, 300);
        else Aim(300, 300);
    });
    ASSERT_GT(leftGoneAt, 0) << "the mine was never shot apart";
    ASSERT_GT(rightGoneAt, 0) << "the turret was never destroyed";
    // The mine shot apart is a small puff, the turret a bigger death.
    const auto puff = Plays("DroneDeath"), death = Plays("EnemyDeath");
    ASSERT_EQ(puff.size(), 1u);
    ASSERT_EQ(death.size(), 1u);
    EXPECT_NEAR(puff[0].pan, -0.75f, 0.05f);
    EXPECT_NEAR(death[0].pan, 0.75f, 0.05f);
    int left = 0, right = 0;
    for (const auto &h : Plays("HitMetal")) {
        if (h.frame <= puff[0].frame) {
            EXPECT_LT(h.pan, -0.6f);
            ++left;
        } else {
            EXPECT_GT(h.pan, 0.6f);
            ++right;
        }
    }
    // Two shots make 24, enough for 15 points; for the turret's 80, six make 72 and the seventh
    // 84.
    EXPECT_GE(left, 2);   // 15 hit points at 12 a shot
    EXPECT_GE(right, 7);  // 80
    // The turret fired back from the right: the shield took the first
    // rockets, the bare hull the ones after the shield was gone.
    const auto rockets = Plays("EnemyRocket"), shield = Plays("HitShield"), hull = Plays("HitHull");
    ASSERT_FALSE(rockets.empty());
    for (const auto &r : rockets) EXPECT_NEAR(r.pan, 0.75f, 0.05f);
    ASSERT_FALSE(shield.empty());
    ASSERT_FALSE(hull.empty());
    EXPECT_LT(shield.front().frame, hull.front().frame);
    // The shield gains 0.03 in the frame after a hit (3 a second).
    for (const auto &h : shield) EXPECT_GT(shieldAfter[h.frame], 0.031f) << "frame " << h.frame;
    // A hit that reaches the hull finds the shield empty, so at the end of that frame it holds at
    // most the 0.03 regained; 0.031 leaves a little room for rounding.
    for (const auto &h : hull) EXPECT_LE(shieldAfter[h.frame], 0.031f) << "frame " << h.frame;
}

TEST_F(GameSounds, ABombBlastIsHeardWhereItGoesOff) {
    Write("1.smf", LevelFile({"info_start|600|300", "enemy_mine|900|300"}));
    Store("[Inventory]\nWeapon=3\n");
    Play(kStart + std::to_string(kFlying) + " click left\n", kFlying + 200, [](int) { Aim(900, 300); });
    const auto drops = Plays("BombDrop"), blasts = Plays("Blast");
    ASSERT_EQ(drops.size(), 1u);
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_GT(blasts[0].frame, drops[0].frame);
    // A looser bound than for the mine and turret above, since the blast sounds at the bomb's own
    // position, not at the mine's centre.
    EXPECT_GT(blasts[0].pan, 0.5f);
    EXPECT_EQ(Plays("DroneDeath").size(), 1u);  // the mine, caught in it
}

TEST_F(GameSounds, AGateIsHeardOnlyWhenATriggerMovesIt) {
    for (const bool gate : {true, false}) {
        SCOPED_TRACE(gate ? "a trigger that opens a gate" : "a trigger with nothing to open");
        std::vector<std::string> records = {"info_start|600|300", "trigger|0|0|100 100 door1 player=0"};
        // The shared name door1 ties the gate to the trigger. Without this record the trigger has
        // nothing to move, and the run must have neither the gate sound nor its motor loop.
        if (gate) records.push_back("gate|325|625|200 L door1");
        Write("1.smf", LevelFile(records));
        Play(kStart, kFlying + 150);
        EXPECT_EQ(Plays("Gate").size(), gate ? 1u : 0u);
        EXPECT_EQ(LoopRecords(Loop::GateMotor).empty(), !gate);
        size_t others = 0;
        // Counts single plays other than the gate's; the Menu sounds are left out because kStart
        // itself produces them.
        for (const auto &r : log) others += r.voice < 0 && r.name != "Sounds/Gate.wav" && r.name.find("Menu") == std::string::npos;
        EXPECT_EQ(others, 0u);
    }
}

TEST_F(GameSounds, TheEngineFollowsThrustAndStopsWithThePause) {
    const int pauseAt = kFlying + 150;
    // D goes down at frame 95 and is not released, so records before 95 give the idle level and
    // those from 95 up to the pause at 195 the thrust level.
    Play(kStart + std::to_string(kFlying + 50) + " key down " + std::to_string(kD) + "\n" + Tap(pauseAt, kEscape),
         pauseAt + 80);
    const auto engine = LoopRecords(Loop::Engine);
    ASSERT_GE(engine.size(), 2u);
    float idle = 0, thrust = 0;
    for (const auto &r : engine) {
        if (r.frame < kFlying + 50) idle = std::max(idle, r.level);
        else if (r.frame < pauseAt) thrust = std::max(thrust, r.level);
    }
    EXPECT_GT(idle, 0);
    EXPECT_GT(thrust, 2 * idle);
    EXPECT_EQ(engine.back().level, 0);
    EXPECT_GT(engine.back().frame, pauseAt);
    EXPECT_EQ(Plays("MenuChoose").back().frame, pauseAt);
}

TEST_F(GameSounds, LowHullWarnsAndTheShipsEndIsHeard) {
    int warnedFrom = kFlying + 50, destroyedAt = kFlying + 120;
    // The run ends about 1.3 s after the ship is lost, within the two seconds PlayerDestroyed
    // allows, so the state is still Destroyed when it is checked.
    Play(kStart, kFlying + 250, [&](int frame) {
        // The hook runs after the frame, so the game first sees the new hull on the next one;
        // hence the + 1 in the frames expected below.
        if (frame == warnedFrom) ShipHull = ShipMaxHull * 0.2f;
        if (frame == destroyedAt) ShipHull = -1;
    });
    ASSERT_EQ(CurrentState, GameState::Destroyed);
    const auto warning = LoopRecords(Loop::LowHull);
    ASSERT_GE(warning.size(), 2u);
    EXPECT_EQ(warning.front().frame, warnedFrom + 1);
    EXPECT_EQ(warning.back().level, 0);  // gone with the ship
    ASSERT_EQ(Plays("ShipDeath").size(), 1u);
    ASSERT_EQ(Plays("Destroyed").size(), 1u);
    EXPECT_EQ(Plays("ShipDeath")[0].frame, destroyedAt + 1);
    EXPECT_EQ(Plays("Destroyed")[0].frame, destroyedAt + 1);
    EXPECT_EQ(LoopRecords(Loop::Engine).back().level, 0);
}

TEST_F(GameSounds, TheStoredVolumeSetsTheLevelAndIsWrittenBackAsItWas) {
    // The level used is clamped but the stored text is kept: "15" plays like "10" and is saved as
    // "15", and "-4" is silent yet stays "-4". Text that is no number is replaced by the default
    // 3, whose master level is the square root of 0.3, about 0.548.
    const struct {
        const char *stored;
        float master;
        const char *saved;
    } cases[] = {
        {"0", 0, "0"},
        {"10", 1, "10"},
        {"15", 1, "15"},
        {"-4", 0, "-4"},
        {"loud", std::sqrt(0.3f), "3"},  // not a number: the default, as ever
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        Store(std::string("[Options]\nVolume=") + c.stored + "\n[Inventory]\nWeapon=1\n");
        Play(kStart + std::to_string(kFlying) + " button left down\n", kFlying + 60, [](int) { Aim(600, 100); });
        EXPECT_NEAR(SoundMaster(), c.master, 1e-6);
        EXPECT_EQ(StoredVolume(), c.saved);
        if (c.master == 0) {
            // At zero volume nothing may be logged at all, the engine loop included.
            EXPECT_TRUE(log.empty());
        } else {
            ASSERT_FALSE(Plays("Minigun").empty());
            // The minigun's own level is 0.6, scaled by the master: about 0.329 at the default
            // volume.
            EXPECT_NEAR(Plays("Minigun")[0].level, 0.6f * c.master, 1e-4);
        }
    }
}

}  // namespace
