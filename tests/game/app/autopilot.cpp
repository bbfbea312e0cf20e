#include "autopilot.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

#include "game/app/frame_loop.h"
#include "game/core/frame_clock.h"
#include "game/core/input.h"
#include "game/progression/catalogue.h"
#include "game/progression/progress.h"
#include "game/progression/ship.h"
#include "game/render/back_buffer.h"
#include "game/render/camera.h"
#include "game/render/vexel_binding.h"
#include "game/ui/game_state.h"
#include "game/ui/menus.h"
#include "game/world/level_map.h"
#include "platform/platform.h"

using namespace starvane;

namespace autopilot {

namespace {

constexpr int kEnter = 13, kUp = 38, kDown = 40;
// A gate leaves a 60 px stub when open; within 40 px of it the way is free.
constexpr int kGateOpenWidth = 100;

bool InBlock(const Block &b, Vec p) { return p.x > b.x1 && p.x < b.x2 && p.y > b.y1 && p.y < b.y2; }

bool InScrollMode() { return World.ScrollMode; }

}  // namespace

float Length(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y); }

// ------------------------------------------------------ what the screen shows

bool Solid(Vec p) {
    const int col = static_cast<int>(std::floor(p.x / kCell)), row = static_cast<int>(std::floor(p.y / kCell));
    if (col < 0 || row < 0 || col >= World.Map.W || row >= World.Map.H) return true;
    return !TilePassable(World.Map.TileMap[World.Map.Index(col, row)]);
}

const Block *Gate(int n) {
    // Gates are the only crushing blocks; they are numbered in file order.
    for (int i = 0; i <= World.LastBlock; ++i)
        if (World.Blocks[i].Active && World.Blocks[i].Crush && n-- == 0) return &World.Blocks[i];
    return nullptr;
}

bool GateOpen(int n) {
    const Block *gate = Gate(n);
    return gate && gate->w < kGateOpenWidth;
}

bool ClearLine(Vec a, Vec b) {
    const float d = Length(b - a);
    const int n = static_cast<int>(d / 10) + 1;
    for (int k = 1; k < n; ++k) {
        const Vec p = a + (b - a) * (float(k) / float(n));
        if (Solid(p)) return false;
        for (int i = 0; i <= World.LastBlock; ++i)
            if (World.Blocks[i].Active && World.Blocks[i].Crush && InBlock(World.Blocks[i], p)) return false;
    }
    return true;
}

bool IsEnemy(const Body &b) { return b.Kind == BodyKind::InUse && b.ClassName.rfind("enemy_", 0) == 0; }

bool OnScreen(const Body &b) {
    const float x = b.X + float(CameraX), y = b.Y + float(CameraY);
    return x >= 0 && x < kScreenW && y >= 0 && y < kScreenH;
}

bool EnemyOnScreen() {
    for (const Body &b : World.Bodies)
        if (IsEnemy(b) && OnScreen(b)) return true;
    return false;
}

// ---------------------------------------------------------------- the pilot

Pilot::Pilot(PilotSettings settings) : s_(std::move(settings)) {}

Controls Pilot::Decide() {
    const Body &ship = World.Bodies[World.PlayerBody];
    const Vec p{ship.X, ship.Y}, v{ship.VX, ship.VY};
    const Vec camera{float(CameraX), float(CameraY)};
    const bool scrolling = InScrollMode();
    Controls in;

    const Body *target = Target(p);
    Vec desired;
    while (next_ < s_.route.size()) {
        const Waypoint &w = s_.route[next_];
        const bool gateHeld = w.waitForGate >= 0 && !GateOpen(w.waitForGate);
        const bool near = Length(w.at - p) < s_.reach;
        // The window does not go back: a waypoint it has carried the ship
        // past is given up, one that waits for a gate once the gate is open.
        const bool left = scrolling && w.at.y > float(World.ScrollY) + s_.scrollBottom + s_.reach;
        if (!((near || left) && !gateHeld)) break;
        ++next_;
        if (!left) break;
    }
    Vec goal = next_ < s_.route.size() ? s_.route[next_].at : p;
    if (s_.retrace && !scrolling && next_ < s_.route.size()) {
        if (closingOn_ != next_) closingOn_ = next_, closest_ = 1e9f, stalled_ = 0, backTo_ = SIZE_MAX;
        const float d = Length(goal - p);
        if (target) {
            // A fight moves the ship as it must: judge the way on afresh after it.
            closest_ = 1e9f;
            stalled_ = 0;
        } else if (d < closest_ - 20) {
            closest_ = d;
            stalled_ = 0;
        } else if (d > 2 * s_.reach && backTo_ == SIZE_MAX &&
                   ++stalled_ > static_cast<int>(std::lround(2 / starvane::FrameSeconds()))) {
            for (size_t k = next_; k-- > 0 && k + 4 > next_;)
                if (ClearLine(p, s_.route[k].at)) {
                    backTo_ = k;
                    break;
                }
            stalled_ = 0;
        }
        if (backTo_ != SIZE_MAX) {
            goal = s_.route[backTo_].at;
            if (Length(goal - p) < s_.reach) backTo_ = SIZE_MAX, closest_ = 1e9f;
        }
    }
    if (scrolling) {
        // Only so far ahead of the window, and never waiting at its bottom.
        // The exit is the one goal worth riding the top edge for.
        const float top = next_ + 1 >= s_.route.size() ? 40 : s_.scrollTop;
        goal.y = std::clamp(goal.y, float(World.ScrollY) + top, float(World.ScrollY) + s_.scrollBottom);
    }
    const Vec toGoal = goal - p;
    const float goalDist = Length(toGoal);
    if (goalDist > 1) {
        const float speed = std::fmin(s_.cruise, 40 + 1.5f * goalDist);
        desired = toGoal * (speed / goalDist);
    }

    Vec aim = p + (goalDist > 1 ? toGoal * (150 / goalDist) : Vec{150, 0});
    if (target) {
        const Vec e{target->X, target->Y}, ev{target->VX, target->VY};
        const float dist = Length(e - p);
        // Lead the target; the bullet carries the ship's own velocity.
        const float t = dist / s_.bulletSpeed;
        aim = e + (ev - v) * t;
        const bool boss = target->ClassName == "enemy_boss";
        const float range = boss ? s_.sight : s_.fireRange;
        in.fire = dist < range && ShipEnergy > s_.energyReserve && (!boss || ClearLine(p, e));
        if (boss) {
            const Vec out = (p - e) * (1 / dist);
            const Vec side{-out.y, out.x};
            // Round the boss one way; at a wall the other way, and not again
            // at once, so that a corner does not hold the ship still.
            if (--turnBackLeft_ <= 0 && Blocked(p, side * float(strafeSign_))) {
                strafeSign_ = -strafeSign_;
                turnBackLeft_ = static_cast<int>(std::lround(0.5 / starvane::FrameSeconds()));
            }
            // Backing off, never into a wall or a dead end: cornered, the ship
            // could only take the boss's fire.
            const bool backed = Blocked(p, out);
            const float radial = dist < s_.bossRange - 60 ? (backed ? 0.0f : 150.0f)
                                 : dist > s_.bossRange + 60 ? -100.0f : 0.0f;
            desired = out * radial + side * (s_.bossStrafe * float(strafeSign_));
            // Charging at the ship: out of its path at full speed, the way the
            // ship already goes; backing away would keep it in line.
            const float speed = Length(ev), closing = ev.x * out.x + ev.y * out.y;
            if (closing > 200 && dist < s_.bossRange + 60) {
                Vec across{-ev.y / speed, ev.x / speed};
                if ((across.x * side.x + across.y * side.y) * float(strafeSign_) < 0) across = across * -1;
                if (Blocked(p, across)) across = across * -1;
                if (!Blocked(p, across)) desired = across * (s_.bossStrafe * 1.5f);
            }
        } else if (dist < s_.fireRange) {
            // Hold the distance and slide sideways: enemy shots fly at
            // where the ship was, not where it will be.
            const Vec out = (p - e) * (1 / dist);
            const Vec side{-out.y, out.x};
            const bool ahead = Blocked(p, side * float(strafeSign_));
            const bool behind = Blocked(p, side * float(-strafeSign_));
            if ((--strafeLeft_ <= 0 || ahead) && !behind) {
                strafeSign_ = -strafeSign_;
                strafeLeft_ = static_cast<int>(std::lround(s_.strafeSeconds / starvane::FrameSeconds()));
            }
            // In a corridor there is no room to dodge: push on into the open.
            if (!(ahead && behind)) {
                const float radial = dist < s_.backOffRange ? 120.0f : dist > s_.fireRange - 60 ? -60.0f : 0.0f;
                desired = out * radial + side * (s_.strafe * float(strafeSign_));
            }
        }
    }
    desired = desired + Repulsion(p);
    if (scrolling) {
        // The window's edges close in like walls: the bottom one crushes.
        const float top = float(World.ScrollY) + 60, bottom = float(World.ScrollY + kScreenH) - 140;
        if (p.y > bottom) desired.y -= (p.y - bottom) * 4;
        if (p.y < top) desired.y += (top - p.y) * 4;
        // Low in the window under something solid: out sideways, whatever
        // the route says, before the bottom edge presses the ship into it.
        if (p.y > float(World.ScrollY + kScreenH) - 200 && !ClearAbove(p)) {
            for (float step : {60.0f, 110.0f, 160.0f, 210.0f, 260.0f}) {
                const bool left = ClearAbove({p.x - step, p.y}) && ClearLine(p, {p.x - step, p.y});
                const bool right = ClearAbove({p.x + step, p.y}) && ClearLine(p, {p.x + step, p.y});
                if (!left && !right) continue;
                const float side = right && (!left || goal.x >= p.x) ? 1.0f : -1.0f;
                desired = {side * s_.cruise, -60};
                break;
            }
        }
    }

    fired_ = fired_ || in.fire;
    // The pointer cannot leave the window.
    in.mouse = aim + camera;
    in.mouse.x = std::fmin(std::fmax(in.mouse.x, 0.0f), kScreenW - 1.0f);
    in.mouse.y = std::fmin(std::fmax(in.mouse.y, 0.0f), kScreenH - 1.0f);
    const float slack = 15;
    const Vec err = desired - v;
    in.d = err.x > slack;
    in.a = err.x < -slack;
    in.s = err.y > slack;
    in.w = err.y < -slack;
    return in;
}

// The nearest enemy in sight, but the one already under fire while it stays
// in sight and in range: switching spreads the hits.
const Body *Pilot::Target(Vec p) {
    if (lastTarget_ >= 0) {
        const Body &b = World.Bodies[lastTarget_];
        // The boss is followed round its hall, behind a pillar too: it is
        // what the hall is for, and it fires from anywhere.
        const bool boss = b.ClassName == "enemy_boss";
        const float keep = boss ? 2 * s_.sight : s_.fireRange;
        if (IsEnemy(b) && !(s_.bombs && b.BlastProof) && Length(Vec{b.X, b.Y} - p) < keep &&
            (boss || ClearLine(p, {b.X, b.Y})))
            return &b;
    }
    const Body *best = Nearest(p);
    lastTarget_ = best ? int(best - World.Bodies) : -1;
    return best;
}

const Body *Pilot::Nearest(Vec p) const {
    const Body *best = nullptr;
    float bestDist = 1e9f;
    for (const Body &b : World.Bodies) {
        if (!IsEnemy(b)) continue;
        // A bomber learns soon enough what its blasts leave standing.
        if (s_.bombs && b.BlastProof) continue;
        // A scrolling window shows only itself: nothing beyond it is seen.
        if (InScrollMode() && !OnScreen(b)) continue;
        const Vec e{b.X, b.Y};
        const float dist = Length(e - p);
        if (dist > s_.sight) continue;
        if (dist < bestDist && ClearLine(p, e)) {
            best = &b;
            bestDist = dist;
        }
    }
    return best;
}

// Keeps clear of asteroids (they blow up on contact), of mines if asked, and
// of walls.
Vec Pilot::Repulsion(Vec p) const {
    Vec push;
    for (const Body &b : World.Bodies) {
        if (b.Kind != BodyKind::InUse) continue;
        float keep = 0;
        if (b.ClassName == "asteroid") keep = s_.rockGap;
        else if (s_.avoidMines && b.ClassName == "enemy_mine") keep = s_.mineGap;
        else continue;
        const Vec away = p - Vec{b.X, b.Y};
        const float dist = Length(away);
        const float gap = dist - b.Radius - s_.shipRadius;
        if (gap < keep && dist > 1) push = push + away * ((keep - gap) * 4 / dist);
    }
    for (int k = 0; k < 8; ++k) {
        const float a = float(k) * 0.7853982f;
        const Vec dir{std::cos(a), std::sin(a)};
        for (float reach : {35.0f, 50.0f}) {
            const Vec q = p + dir * reach;
            if (Solid(q)) push = push - dir * ((60 - reach) * 4);
        }
    }
    return push;
}

// Room to rise: no block in the ship's width for 120 px above it.
bool Pilot::ClearAbove(Vec p) const {
    const float x1 = p.x - s_.shipRadius, x2 = p.x + s_.shipRadius, y1 = p.y - 120, y2 = p.y - 30;
    for (int i = 0; i <= World.LastBlock; ++i) {
        const Block &b = World.Blocks[i];
        if (b.Active && b.x1 < x2 && b.x2 > x1 && b.y1 < y2 && b.y2 > y1) return false;
    }
    return true;
}

bool Pilot::Blocked(Vec p, Vec dir) const {
    for (float reach : {40.0f, 70.0f, 100.0f})
        if (Solid(p + dir * reach)) return true;
    return false;
}

// ------------------------------------------------------------ input delivery

headless::ScriptedInput Key(int frame, int code, bool down) {
    headless::ScriptedInput in;
    in.frame = frame;
    in.event.type = down ? platform::EventType::KeyDown : platform::EventType::KeyUp;
    in.event.key = code;
    return in;
}

headless::ScriptedInput Mouse(int frame, Vec at) {
    headless::ScriptedInput in;
    in.frame = frame;
    in.event.type = platform::EventType::MouseMove;
    in.event.x = at.x;
    in.event.y = at.y;
    return in;
}

headless::ScriptedInput Button(int frame, bool down) {
    headless::ScriptedInput in;
    in.frame = frame;
    in.kind = down ? headless::ScriptedInput::Kind::ButtonDown : headless::ScriptedInput::Kind::ButtonUp;
    in.button = headless::Button::Left;
    return in;
}

void InputDelivery::Fly(int frame, const Controls &in) {
    const int n = frame + 1;
    const std::pair<bool Controls::*, int> keys[] = {
        {&Controls::w, 'W'}, {&Controls::a, 'A'}, {&Controls::s, 'S'}, {&Controls::d, 'D'}};
    for (const auto &[member, code] : keys)
        if (in.*member != held_.*member) queue_.push_back(Key(n, code, in.*member));
    if (in.fire != held_.fire) queue_.push_back(Button(n, in.fire));
    queue_.push_back(Mouse(n, in.mouse));
    held_ = in;
}

void InputDelivery::Tap(int frame, int code) {
    queue_.push_back(Key(frame + 1, code, true));
    queue_.push_back(Key(frame + 2, code, false));
}

void InputDelivery::Flush(int frame) {
    std::erase_if(queue_, [frame](const headless::ScriptedInput &in) { return in.frame <= frame; });
    headless::SetScript(queue_);
}

// ----------------------------------------------------------------- the shop

namespace {

struct Kind {
    GameState list;
    int32_t shopSlot;  // the category's item on the shop screen
    int16_t Loadout::*wanted;
    int16_t *fitted;
};

// In the order the shop screen lists them.
const Kind kKinds[] = {
    {GameState::HullList, 3, &Loadout::hull, &Hull},
    {GameState::WeaponList, 4, &Loadout::weapon, &Weapon},
    {GameState::ShieldList, 6, &Loadout::shield, &Shield},
    {GameState::EngineList, 7, &Loadout::engine, &Engine},
    {GameState::GeneratorList, 8, &Loadout::generator, &Generator},
};
constexpr int32_t kShopStart = 10;  // "Вперед!"
constexpr int32_t kListBack = 10;   // "Назад" in a list
constexpr int32_t kMenuPlay = 1;    // "Играть"

// Up or Down, whichever reaches the slot in fewer steps over the selectable slots.
int Toward(const MenuScreen &screen, int32_t from, int32_t to) {
    auto steps = [&](int step) {
        int32_t at = from;
        for (int n = 1; n <= kMenuSlots; ++n) {
            at = (at + step + kMenuSlots) % kMenuSlots;
            if (!screen.selectable[at]) continue;
            if (at == to) return n;
        }
        return kMenuSlots + 1;
    };
    return steps(1) <= steps(-1) ? kDown : kUp;
}

}  // namespace

ShopPilot::ShopPilot(Loadout want, double tapSeconds) : want_(want), tapSeconds_(tapSeconds) {}

int ShopPilot::Next(int frame, double frameSeconds) {
    if (frame > 0 && (CurrentState == GameState::StartMission || CurrentState == GameState::Playing)) done_ = true;
    if (done_ || Failed()) return 0;
    if (double(frame - lastTap_) * frameSeconds < tapSeconds_ - 1e-9) return 0;
    // Before the first frame the menus are not built yet; the game opens on
    // the main menu with "Играть" selected.
    const int key = frame == 0 ? kEnter : KeyFor();
    if (key) lastTap_ = frame;
    return key;
}

int ShopPilot::KeyFor() {
    const GameState state = CurrentState;
    const MenuScreen &screen = ScreenOf(state);
    auto go = [&](int32_t slot) { return Selection == slot ? kEnter : Toward(screen, Selection, slot); };
    if (state == GameState::MainMenu) return go(kMenuPlay);
    if (state == GameState::Shop) {
        listEnteredOn_ = -1;
        for (const Kind &k : kKinds)
            if (want_.*k.wanted != *k.fitted) return go(k.shopSlot);
        return go(kShopStart);
    }
    for (const Kind &k : kKinds) {
        if (state != k.list) continue;
        const int32_t slot = want_.*k.wanted;
        if (slot < 0 || slot >= kListBack || !screen.selectable[slot]) {
            error_ = "the shop has no item " + std::to_string(slot) + " in list " + std::to_string(int(state));
            return 0;
        }
        if (listEnteredOn_ == int(state) && Selection == slot) {
            // Enter was pressed on it and the list stayed open.
            error_ = "the shop refused item " + std::to_string(slot) + " of list " + std::to_string(int(state)) +
                     " with " + std::to_string(Money) + " credits";
            return 0;
        }
        if (Selection == slot) listEnteredOn_ = int(state);
        return go(slot);
    }
    return 0;  // a screen the shop does not lead to: wait
}

// ------------------------------------------------------------- the recorder

void MissionRecorder::Observe(int frame, double frameSeconds) {
    const GameState state = CurrentState;
    if (r_.completed || r_.destroyed) return;
    if (state == GameState::Playing) {
        if (!r_.started) {
            // The level has just loaded: the world has not run and the camera
            // still stands where the menus left it.
            r_.started = true;
            r_.startFrame = frame;
            r_.moneyAtStart = Money;
            r_.fitted = {Hull, Weapon, Shield, Engine, Generator};
            r_.maxHull = ShipMaxHull;
            return;
        }
        ++r_.frames;
        CountLosses(frameSeconds);
        WatchContacts(r_.frames * frameSeconds);
        if (EnemyOnScreen()) {
            ++r_.enemyFrames;
            emptyRun_ = 0;
        } else {
            if (emptyRun_ == 0) {
                emptyFromX_ = World.Bodies[World.PlayerBody].X;
                emptyFromY_ = World.Bodies[World.PlayerBody].Y;
            }
            longestEmpty_ = std::max(longestEmpty_, ++emptyRun_);
            if (double(emptyRun_) * frameSeconds >= 2) {
                if (double(emptyRun_ - 1) * frameSeconds < 2)
                    r_.emptyStretches.push_back({double(r_.frames - emptyRun_) * frameSeconds, 0, emptyFromX_, emptyFromY_});
                r_.emptyStretches.back().seconds = double(emptyRun_) * frameSeconds;
            }
        }
        r_.credits = LevelCredits;
        r_.hull = ShipHull;
    } else if (r_.started && (state == GameState::MissionComplete || state == GameState::EndOfDemo ||
                              state == GameState::Destroyed)) {
        r_.completed = state != GameState::Destroyed;
        r_.destroyed = !r_.completed;
        r_.endFrame = frame;
        // The frame that ended the mission is one of play too.
        r_.frames = frame - r_.startFrame;
        r_.credits = LevelCredits;
        r_.hull = ShipHull;
        r_.moneyAtEnd = Money;
    }
    r_.seconds = r_.frames * frameSeconds;
    r_.enemyShare = r_.frames ? double(r_.enemyFrames) / r_.frames : 0;
    r_.longestEmptySeconds = longestEmpty_ * frameSeconds;
}

void MissionRecorder::CountLosses(double frameSeconds) {
    const bool first = enemies_.empty();
    enemies_.resize(kMaxBodies);
    for (int i = 0; i < kMaxBodies; ++i) {
        const Body &b = World.Bodies[i];
        Body &seen = enemies_[i];
        const bool enemy = IsEnemy(b);
        if (!first && !seen.ClassName.empty() && !(enemy && b.ClassName == seen.ClassName)) {
            r_.losses.push_back({r_.frames * frameSeconds, seen.ClassName, seen.X, seen.Y});
        }
        seen = enemy ? b : Body{};
    }
}

void MissionRecorder::WatchContacts(double now) {
    if (contactOf_.empty()) {
        contactOf_.assign(kMaxBodies, -1);
        for (int i = 0; i < kMaxBodies; ++i) {
            const Body &b = World.Bodies[i];
            if (!IsEnemy(b)) continue;
            contactOf_[i] = int(r_.contacts.size());
            r_.contacts.push_back({b.ClassName, b.X, b.Y});
        }
    }
    for (int i = 0; i < kMaxBodies; ++i) {
        const int c = contactOf_[i];
        if (c < 0) continue;
        const Body &b = World.Bodies[i];
        if (!IsEnemy(b) || b.ClassName != r_.contacts[c].className) {
            contactOf_[i] = -1;  // gone: its index may serve a bomb next
            continue;
        }
        if (r_.contacts[c].seen < 0 && OnScreen(b)) r_.contacts[c].seen = now;
    }
    const Body &ship = World.Bodies[World.PlayerBody];
    for (const Bullet &bullet : World.Bullets) {
        if (!bullet.Active || bullet.Team != Team::Enemy || !ValidBodyIndex(bullet.Source)) continue;
        const int c = contactOf_[bullet.Source];
        if (c < 0 || r_.contacts[c].shotNear >= 0) continue;
        if (Length(Vec{bullet.X, bullet.Y} - Vec{ship.X, ship.Y}) < 80) r_.contacts[c].shotNear = now;
    }
}

// ------------------------------------------------------------- the whole run

MissionRecord FlyMission(const MissionPlan &plan) {
    const double frameSeconds = double(plan.stepTicks) / platform::kTicksPerSecond;
    Pilot pilot(plan.pilot);
    ShopPilot shop(plan.loadout);
    MissionRecorder recorder;
    InputDelivery input;
    bool ended = false;

    headless::Reset();
    headless::SetClock(plan.clockTicks, plan.stepTicks);
    if (const int key = shop.Next(0, frameSeconds)) input.Tap(0, key);
    input.Flush(0);
    headless::SetFrameLimit(plan.frameBudget);
    headless::SetFrameHook([&](int frame) {
        recorder.Observe(frame, frameSeconds);
        const MissionRecord &r = recorder.Record();
        if (ended) return;
        if (r.completed || r.destroyed) {
            ended = true;
            if (plan.onEnd) plan.onEnd(frame, r);
            // After a destruction the world runs on for 2 s; nothing more to see either way.
            headless::SetFrameLimit(frame);
            return;
        }
        if (!shop.Done()) {
            if (const int key = shop.Next(frame, frameSeconds)) input.Tap(frame, key);
            if (shop.Failed()) headless::SetFrameLimit(frame);
        }
        if (CurrentState == GameState::Playing) {
            if (plan.onPlay) plan.onPlay(frame, pilot, r);
            input.Fly(frame, pilot.Decide());
        }
        input.Flush(frame);
    });
    SetProgramFolder(plan.gameDir);
    vexel::SetLibraryDir(plan.gameDir);
    platform::SeedRandom(plan.seed);
    ResetInput();
    RunGame();
    headless::SetFrameHook(nullptr);

    MissionRecord r = recorder.Record();
    r.waypoints = pilot.Reached();
    r.routeSize = pilot.RouteSize();
    r.shopError = shop.Error();
    return r;
}

TempConfig::TempConfig(const std::string &ini) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "starvane-autopilot-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    dir_ = tmpl;
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    if (ini.empty()) return;
    const std::filesystem::path folder = std::filesystem::path(dir_) / "Starvane!";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "settings.ini", std::ios::binary | std::ios::trunc) << ini;
}

TempConfig::~TempConfig() {
    if (dir_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

bool SaveScreen(const std::string &name) {
    const char *dir = std::getenv("STARVANE_SHOT_DIR");
    if (!dir || !*dir || BackBuffer.Width() <= 0) return true;
    const uint32_t *pixels = BackBuffer.PixelAddress(0, 0);
    std::vector<uint32_t> opaque(pixels, pixels + size_t(BackBuffer.Width()) * size_t(BackBuffer.Height()));
    for (uint32_t &px : opaque) px |= 0xFF000000u;
    std::string error;
    std::filesystem::create_directories(dir);
    const std::string file = (std::filesystem::path(dir) / (name + ".png")).string();
    return platform::SavePng(file, opaque.data(), BackBuffer.Width(), BackBuffer.Height(), &error);
}

void PrintRecord(const std::string &title, const MissionRecord &r, bool details) {
    std::printf("%s: %d frames (%.2f s of play), %d credits earned, %d in hand, hull %.1f of %.0f left; "
                "an enemy on screen %.1f%% of the time, the longest stretch without one %.1f s\n",
                title.c_str(), r.frames, r.seconds, r.credits, int(r.moneyAtEnd), double(r.hull), double(r.maxHull),
                100 * r.enemyShare, r.longestEmptySeconds);
    if (!details && !std::getenv("STARVANE_FLIGHT_DETAILS")) return;
    for (const auto &l : r.losses)
        std::printf("  %.1f s: %s at (%.0f, %.0f) gone\n", l.at, l.className.c_str(), double(l.x), double(l.y));
    for (const auto &e : r.emptyStretches)
        std::printf("  nothing on screen from %.1f s for %.1f s, the ship at (%.0f, %.0f)\n", e.start, e.seconds,
                    double(e.shipX), double(e.shipY));
    for (const auto &c : r.contacts)
        std::printf("  %s at (%.0f, %.0f): seen %.1f s, first shot near %.1f s\n", c.className.c_str(), double(c.x),
                    double(c.y), c.seen, c.shotNear);
}

}  // namespace autopilot
