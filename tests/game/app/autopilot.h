// An autopilot for mission tests: it flies a level from the main menu to the
// exit the way a player at the window would, by pressing keys, moving the
// mouse and holding the button through the headless script, and measures the
// flight. It looks at the world only for what the screen shows: the map, the
// gates, the bodies in view.
//
//   autopilot::MissionPlan plan;
//   plan.gameDir = GAME_DIR;
//   plan.loadout.shield = 1;                      // bought in the shop first
//   plan.pilot.route = {{{725, 1950}}, {{2725, 1700}, 0}, ...};
//   const autopilot::MissionRecord r = autopilot::FlyMission(plan);
//   EXPECT_TRUE(r.completed);
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/sim/bodies.h"
#include "game/sim/level_state.h"
#include "platform/headless/headless.h"

namespace autopilot {

struct Vec {
    float x = 0, y = 0;
};
inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, float k) { return {a.x * k, a.y * k}; }
float Length(Vec a);

// ------------------------------------------------------ what the screen shows

constexpr int kScreenW = 800, kScreenH = 600;

// A map cell that does not let the ship through, or outside the map.
bool Solid(Vec p);
// Gate n in the order of the level file's gate records; nullptr if none.
const starvane::Block *Gate(int n);
// The gate has slid (nearly) all the way open.
bool GateOpen(int n);
// Nothing solid on the straight line, no closed gate: what a player judges by eye.
bool ClearLine(Vec a, Vec b);
bool IsEnemy(const starvane::Body &b);  // an "enemy_" body in use
// The body's centre lies within the 800 x 600 view.
bool OnScreen(const starvane::Body &b);
bool EnemyOnScreen();

// ---------------------------------------------------------------- the pilot

struct Waypoint {
    Vec at;
    int waitForGate = -1;  // hold here until gate n has slid open
};

struct PilotSettings {
    std::vector<Waypoint> route;
    float bulletSpeed = 1200;  // the fitted weapon's (the machine gun's by default)
    bool bombs = false;        // the fitted weapon's shots are bombs: what blasts cannot hurt is left alone
    float sight = 550;         // about what the screen shows around the ship
    float fireRange = 420;     // an enemy this near is fought: the advance stops
    float backOffRange = 280;  // and this near makes the ship back away
    float energyReserve = 10;  // keeps enough in the battery to steer
    float cruise = 170;
    float strafe = 150;
    float strafeSeconds = 0.9f;  // then the other way
    // The boss aims where the ship is and turns slowly: circling it at a
    // steady speed and distance, turning back only at a wall, keeps its
    // shots behind the ship, where reversing every strafeSeconds would
    // stop the ship in its line of fire.
    float bossRange = 380;
    float bossStrafe = 190;
    // A fight may carry the ship off the route, through a door it came by,
    // to a place from which the next waypoint lies behind a wall: with this,
    // a ship that gains nothing on it for 2 s goes back to the latest
    // waypoint in sight and on from there.
    bool retrace = false;
    float shipRadius = 30;
    float reach = 40;  // a waypoint this near is passed
    // Keeps this far from asteroids and, when avoidMines, from mines (they go
    // off within 80 px of the ship).
    float rockGap = 70;
    bool avoidMines = false;
    float mineGap = 110;
    // Scrolling levels: the goal is held between these screen rows, so that
    // the ship neither rides the top edge blind nor waits at the bottom one
    // for a wall to crush it; a waypoint the window has left below is passed.
    float scrollTop = 200, scrollBottom = 420;
};

struct Controls {  // one frame's input
    bool w = false, a = false, s = false, d = false, fire = false;
    Vec mouse;
};

class Pilot {
public:
    explicit Pilot(PilotSettings settings);
    // The input for the next frame, from the world as it stands.
    Controls Decide();

    size_t Reached() const { return next_; }  // waypoints passed
    size_t RouteSize() const { return s_.route.size(); }
    bool Fired() const { return fired_; }
    const PilotSettings &Settings() const { return s_; }

private:
    const starvane::Body *Target(Vec p);
    const starvane::Body *Nearest(Vec p) const;
    Vec Repulsion(Vec p) const;
    bool Blocked(Vec p, Vec dir) const;
    bool ClearAbove(Vec p) const;

    PilotSettings s_;
    size_t next_ = 0;
    int strafeSign_ = 1, strafeLeft_ = 0, turnBackLeft_ = 0;
    int lastTarget_ = -1;
    size_t closingOn_ = SIZE_MAX, backTo_ = SIZE_MAX;  // the waypoint watched; the one gone back to
    float closest_ = 0;
    int stalled_ = 0;
    bool fired_ = false;
};

// ------------------------------------------------------------ input delivery

headless::ScriptedInput Key(int frame, int code, bool down);
headless::ScriptedInput Mouse(int frame, Vec at);
headless::ScriptedInput Button(int frame, bool down);

// Hands input to the headless window one frame ahead, as the window would
// deliver it: only the keys and the button that change, and the pointer.
// Everything queued is kept until its frame, so several callers can queue.
class InputDelivery {
public:
    // Called in the frame hook of frame `frame`: what frame + 1 gets.
    void Fly(int frame, const Controls &in);
    // A key tap: down in frame + 1, up in frame + 2.
    void Tap(int frame, int code);
    // Puts the queue into the headless script; frames before `frame` + 1 are dropped.
    void Flush(int frame);

private:
    Controls held_;
    std::vector<headless::ScriptedInput> queue_;
};

// ----------------------------------------------------------------- the shop

// Catalogue indices, as the progress store keeps them.
struct Loadout {
    int16_t hull = 0, weapon = 0, shield = 0, engine = 0, generator = 0;
};

// From the main menu, buys the loadout item by item through the shop lists and
// starts the mission with "Вперед!", by Up, Down and Enter alone, taps spaced
// beyond the menus' key repeat. It reads the highlight off the screen state.
class ShopPilot {
public:
    explicit ShopPilot(Loadout want, double tapSeconds = 0.4);
    // Called before the game starts (frame 0) and in every frame hook until
    // the mission runs: the key to tap in frame + 1, or 0 for none yet.
    int Next(int frame, double frameSeconds);
    bool Done() const { return done_; }
    bool Failed() const { return !error_.empty(); }
    const std::string &Error() const { return error_; }

private:
    int KeyFor();

    Loadout want_;
    double tapSeconds_;
    int lastTap_ = -1000000;
    int listEnteredOn_ = -1;  // the list Enter was pressed on, to see a refused purchase
    bool done_ = false;
    std::string error_;
};

// ------------------------------------------------------------- the recorder

struct MissionRecord {
    bool started = false, completed = false, destroyed = false;
    int startFrame = 0, endFrame = 0;  // first frame of play; the exit or the destruction
    int frames = 0;                    // of play, until the exit or the destruction
    double seconds = 0;
    int enemyFrames = 0;               // with an enemy body on screen
    double enemyShare = 0;             // enemyFrames / frames
    double longestEmptySeconds = 0;    // the longest stretch without one
    struct Stretch {
        double start = 0, seconds = 0;  // from the start of play
        float shipX = 0, shipY = 0;     // the ship's world position as it began
    };
    std::vector<Stretch> emptyStretches;  // without an enemy on screen, 2 s or longer
    int credits = 0;                   // LevelCredits at the end
    float hull = 0, maxHull = 0;
    int16_t moneyAtStart = 0, moneyAtEnd = 0;
    // Enemies gone during play (destroyed, or blown up by their own fuse).
    struct Loss {
        double at = 0;  // seconds from the start of play
        std::string className;
        float x = 0, y = 0;  // where it was last seen
    };
    std::vector<Loss> losses;
    // Every enemy of the level: when it first came on screen and when one
    // of its shots first came within 80 px of the ship (-1: never).
    struct Contact {
        std::string className;
        float x = 0, y = 0;  // where the level put it
        double seen = -1, shotNear = -1;
    };
    std::vector<Contact> contacts;
    Loadout fitted;                    // what flew
    size_t waypoints = 0, routeSize = 0;
    std::string shopError;
};

// Watches the frames of play: call once per frame hook.
class MissionRecorder {
public:
    void Observe(int frame, double frameSeconds);
    const MissionRecord &Record() const { return r_; }
    MissionRecord &Record() { return r_; }

private:
    void CountLosses(double frameSeconds);
    void WatchContacts(double now);

    MissionRecord r_;
    int emptyRun_ = 0, longestEmpty_ = 0;
    float emptyFromX_ = 0, emptyFromY_ = 0;
    std::vector<starvane::Body> enemies_;  // by body index: the enemy seen there last frame (an empty class: none)
    std::vector<int> contactOf_;           // by body index: its entry in contacts, -1 for none
};

// ------------------------------------------------------------- the whole run

struct MissionPlan {
    std::string gameDir;  // the game folder: pictures, levels, libvexel.so
    Loadout loadout;      // bought in the shop before the mission
    PilotSettings pilot;
    int frameBudget = 6000;
    int64_t stepTicks = platform::kTicksPerSecond / 50;  // 50 frames a second
    int64_t clockTicks = 43200 * platform::kTicksPerSecond;
    uint64_t seed = 1;
    // Every frame of play, after the recorder and before the pilot decides:
    // the place for pictures of the screen.
    std::function<void(int frame, const Pilot &, const MissionRecord &)> onPlay;
    // Once, when the mission has ended (exit or destruction).
    std::function<void(int frame, const MissionRecord &)> onEnd;
};

// Runs the game in-process on the headless backend from the main menu: the
// shop, then the mission, until the exit, the destruction (2 s later) or the
// frame budget. The progress store is whatever XDG_CONFIG_HOME holds.
MissionRecord FlyMission(const MissionPlan &plan);

// A temporary XDG_CONFIG_HOME for the run, holding the stored progress given
// (an .ini text; empty for a new player). Removed when it goes.
class TempConfig {
public:
    explicit TempConfig(const std::string &ini = "");
    ~TempConfig();
    TempConfig(const TempConfig &) = delete;
    TempConfig &operator=(const TempConfig &) = delete;
    const std::string &Dir() const { return dir_; }

private:
    std::string dir_;
};

// The flight's figures on one line, "TITLE: ..."; with details (after a
// failure, say, or whenever STARVANE_FLIGHT_DETAILS is set) also the enemies
// lost, the empty stretches and when each enemy was first seen and first shot
// near the ship.
void PrintRecord(const std::string &title, const MissionRecord &r, bool details);

// With STARVANE_SHOT_DIR=<folder>, writes the screen as it stands to
// <folder>/<name>.png; returns false only when writing fails.
bool SaveScreen(const std::string &name);

}  // namespace autopilot
