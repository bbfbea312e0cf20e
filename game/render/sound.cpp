/*
 * Turns the sound requests of one frame into mixer calls. PlaySound and PlaySoundAt queue a
 * request in the shared state g, HoldLoop records the strongest holder of a loop, and FlushSounds
 * places all of it against the camera and listener as they stand at that moment. One-shot sounds
 * are ranked within their kind and the top few are played; loops move one step along their fade.
 * InitSound has to open a device first, because queueing, holding and flushing do nothing without
 * one. FlushSounds belongs at the end of a frame, as it empties the queue and clears the loop
 * holds.
 */
#include "game/render/sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/core/frame_clock.h"
#include "game/core/screen.h"
#include "game/render/camera.h"
#include "platform/platform.h"

namespace starvane {

namespace {

struct SoundRow {
    Sound sound;
    const char *file;
    float gain;        // its level in the mix
    uint8_t perFrame;  // the most of its kind one frame plays: the loudest win
};

// One row per sound; the generator makes each file.
constexpr SoundRow kSounds[] = {
    {Sound::None, nullptr, 0, 0},
    {Sound::MachineGun, "Sounds/MachineGun.wav", 0.70f, 1},
    {Sound::Minigun, "Sounds/Minigun.wav", 0.60f, 1},
    {Sound::Rocket, "Sounds/Rocket.wav", 0.80f, 1},
    {Sound::Laser, "Sounds/Laser.wav", 0.70f, 1},
    {Sound::BombDrop, "Sounds/BombDrop.wav", 0.80f, 2},
    {Sound::EnemyShot, "Sounds/EnemyShot.wav", 0.55f, 2},
    {Sound::EnemyRocket, "Sounds/EnemyRocket.wav", 0.70f, 2},
    {Sound::HitWall, "Sounds/HitWall.wav", 0.45f, 2},
    {Sound::HitShield, "Sounds/HitShield.wav", 0.75f, 1},
    {Sound::HitHull, "Sounds/HitHull.wav", 0.85f, 1},
    {Sound::HitMetal, "Sounds/HitMetal.wav", 0.55f, 2},
    {Sound::HitRock, "Sounds/HitRock.wav", 0.55f, 2},
    {Sound::Blast, "Sounds/Blast.wav", 0.95f, 2},
    {Sound::BigBlast, "Sounds/BigBlast.wav", 1.00f, 2},
    {Sound::DroneDeath, "Sounds/DroneDeath.wav", 0.85f, 2},
    {Sound::EnemyDeath, "Sounds/EnemyDeath.wav", 0.90f, 2},
    {Sound::BossDeath, "Sounds/BossDeath.wav", 1.00f, 1},
    {Sound::ShipDeath, "Sounds/ShipDeath.wav", 1.00f, 1},
    {Sound::AsteroidBreak, "Sounds/AsteroidBreak.wav", 0.85f, 2},
    {Sound::Gate, "Sounds/Gate.wav", 0.80f, 2},
    {Sound::MenuMove, "Sounds/MenuMove.wav", 0.60f, 1},
    {Sound::MenuChoose, "Sounds/MenuChoose.wav", 0.70f, 1},
    {Sound::Purchase, "Sounds/Purchase.wav", 0.80f, 1},
    {Sound::Refused, "Sounds/Refused.wav", 0.75f, 1},
    {Sound::MissionComplete, "Sounds/MissionComplete.wav", 0.80f, 1},
    {Sound::Destroyed, "Sounds/Destroyed.wav", 0.80f, 1},
};
static_assert(std::size(kSounds) == size_t(Sound::Count));
// Compares each row's position with its enum value at compile time. SoundFile, InitSound and
// FlushSounds index kSounds directly, so a row out of place would give a sound another one's file
// and gain.
constexpr bool RowsInOrder() {
    for (size_t i = 0; i < std::size(kSounds); ++i)
        if (size_t(kSounds[i].sound) != i) return false;
    return true;
}
static_assert(RowsInOrder(), "the rows are looked up by the sound's number");

struct LoopRow {
    Loop loop;
    const char *file;
    float gain;
    float fade;  // seconds the level takes to follow its holder
};
// Indexed by the loop's number like kSounds, so the rows follow the order of the enum.
constexpr LoopRow kLoops[] = {
    {Loop::Engine, "Sounds/Engine.wav", 0.40f, 0.15f},
    {Loop::GateMotor, "Sounds/GateMotor.wav", 0.55f, 0.10f},
    {Loop::LowHull, "Sounds/LowHull.wav", 0.45f, 0.05f},
};
static_assert(std::size(kLoops) == size_t(Loop::Count) && size_t(kLoops[2].loop) == 2);
// A loop's number doubles as its voice number in LoopAudio, so there must be a voice for each.
static_assert(size_t(Loop::Count) <= size_t(platform::kLoopVoices));

constexpr float kDefaultVolume = 3;
constexpr float kQuietest = 0.01f;  // below this a request is not played
constexpr int kMaxRequests = 256;

// x and y stay in world pixels until the flush. With placed false they are ignored and the sound
// gets the default Placement, centred and at full level.
struct Request {
    Sound sound = Sound::None;
    bool placed = false;
    float x = 0, y = 0, level = 0;
};

// held and want are cleared by each flush and must be set anew through HoldLoop; level, pan and
// playing carry over, which is what lets a released loop fade.
struct LoopState {
    bool held = false;
    float want = 0, x = 0, y = 0;  // this frame's loudest holder
    float level = 0;               // where the fade has got to
    float pan = 0;                 // kept while it fades out unheld
    bool playing = false;
};

struct State {
    bool open = false;
    float master = 0.5477226f;  // the default volume's
    int ids[size_t(Sound::Count)] = {};
    int loopIds[size_t(Loop::Count)] = {};
    Request requests[kMaxRequests];
    int count = 0;
    LoopState loops[size_t(Loop::Count)];
    bool haveListener = false;
    float listenerX = 0, listenerY = 0;
};

State g;

// The ship's place on screen, or the screen's centre before there is one.
void ListenerOnScreen(float &lx, float &ly) {
    if (!g.haveListener) {
        lx = kScreenW / 2.0f;
        ly = kScreenH / 2.0f;
        return;
    }
    lx = g.listenerX + float(CameraX);
    ly = g.listenerY + float(CameraY);
}

Placement Place(bool placed, float x, float y) {
    if (!placed) return {};
    float lx, ly;
    ListenerOnScreen(lx, ly);
    return PlaceSound(x + float(CameraX), y + float(CameraY), lx, ly);
}

void FlushLoops() {
    const double dt = FrameSeconds();
    for (size_t i = 0; i < size_t(Loop::Count); ++i) {
        LoopState &l = g.loops[i];
        const Placement p = l.held ? Place(true, l.x, l.y) : Placement{};
        const float target = l.held ? l.want * p.level : 0;
        if (l.held) l.pan = p.pan;
        // The share of the remaining gap closed this frame. With dt 0.015 and fade 0.15 it is 0.1,
        // so a level of 0 heading for 1 goes to 0.1, then 0.19. The cap at 1 keeps a long frame
        // from overshooting the target.
        const double k = kLoops[i].fade > 0 ? std::min(1.0, dt / kLoops[i].fade) : 1.0;
        l.level = static_cast<float>(l.level + (target - l.level) * k);
        const float out = l.level * kLoops[i].gain * g.master;
        if (out >= kQuietest) {
            platform::LoopAudio(int(i), g.loopIds[i], l.pan, out);
            l.playing = true;
        } else if (l.playing) {
            // Sent once, on the frame the loop drops below the threshold; playing then stays false
            // until it is audible again.
            platform::LoopAudio(int(i), g.loopIds[i], 0, 0);
            l.playing = false;
        }
        // The fade only approaches 0, so its tail is cut here. Written as a negation, the test
        // also clears a NaN.
        if (!(l.level >= kQuietest) && !l.held) l.level = 0;
        l.held = false;
        l.want = 0;
    }
}

void Request_(Sound sound, bool placed, float x, float y, float level) {
    // The negated test turns away a NaN level along with zero and negative ones.
    if (!g.open || sound == Sound::None || sound >= Sound::Count || !(level > 0)) return;
    if (g.count >= kMaxRequests) return;  // a frame this busy has enough to play
    g.requests[g.count++] = {sound, placed, x, y, std::min(level, 1.0f)};
}

}  // namespace

const char *SoundFile(Sound sound) { return sound < Sound::Count ? kSounds[size_t(sound)].file : nullptr; }
const char *LoopFile(Loop loop) { return loop < Loop::Count ? kLoops[size_t(loop)].file : nullptr; }

Placement PlaceSound(float sx, float sy, float lx, float ly) {
    Placement p;
    const double dx = double(sx) - lx, dy = double(sy) - ly;
    // Level 0 is below kQuietest, so a sound at a position that is not finite is dropped by the
    // flush.
    if (!std::isfinite(dx) || !std::isfinite(dy)) return {0, 0};
    // Half a screen to the side is all the way over.
    p.pan = static_cast<float>(std::clamp(dx / (kScreenW / 2.0), -1.0, 1.0));
    // On screen a little quieter with distance; off screen much quieter, and
    // silent 600 px beyond the edge.
    const double d = std::sqrt(dx * dx + dy * dy);
    // 350 px from the listener gives 1 - 0.35 * 0.5 = 0.825; from 700 px on the factor stays at
    // 0.65.
    double level = 1 - 0.35 * std::min(d / 700, 1.0);
    const double ox = std::max({0.0, -double(sx), double(sx) - kScreenW});
    const double oy = std::max({0.0, -double(sy), double(sy) - kScreenH});
    const double outside = std::sqrt(ox * ox + oy * oy);
    // Crossing the edge halves the level at once; 300 px outside leaves 0.5 * 0.5, a quarter of
    // the value from distance alone.
    if (outside > 0) level *= 0.5 * std::max(0.0, 1 - outside / 600);
    p.level = static_cast<float>(level);
    return p;
}

void SetSoundVolume(float volume) {
    // Anything that is not a number between 0 and 10 is brought inside.
    const float v = std::isnan(volume) ? kDefaultVolume : std::clamp(volume, 0.0f, 10.0f);
    // The square root evens out how loud the steps sound; 3 gives 0.55.
    g.master = std::sqrt(v / 10);
}

float SoundMaster() { return g.master; }

void InitSound(float volume) {
    // An open device is closed first, since the fresh State would forget that it was open. The
    // volume is set after that reset, which would otherwise put the default back, and before the
    // device is opened, so SoundMaster follows the option in a silent game too.
    ShutSound();
    g = State();
    SetSoundVolume(volume);
    std::string error;
    if (!platform::OpenAudio(&error)) {
        std::fprintf(stderr, "starvane: no sound: %s\n", error.c_str());
        return;
    }
    g.open = true;
    for (size_t i = 0; i < size_t(Sound::Count); ++i)
        g.ids[i] = kSounds[i].file ? platform::LoadAudio(kSounds[i].file) : -1;
    for (size_t i = 0; i < size_t(Loop::Count); ++i) g.loopIds[i] = platform::LoadAudio(kLoops[i].file);
}

void ShutSound() {
    if (!g.open) return;
    platform::CloseAudio();
    g.open = false;
    g.count = 0;
}

void PlaySound(Sound sound, float level) { Request_(sound, false, 0, 0, level); }

void PlaySoundAt(Sound sound, float x, float y, float level) { Request_(sound, true, x, y, level); }

void HoldLoop(Loop loop, float level, float x, float y) {
    if (!g.open || loop >= Loop::Count || !(level > 0)) return;
    LoopState &l = g.loops[size_t(loop)];
    // The loudest holder, judged by where it is.
    if (l.held && Place(true, x, y).level * level <= Place(true, l.x, l.y).level * l.want) return;
    // Reached by the frame's first holder or by a louder one; a tie keeps the earlier holder.
    l.held = true;
    l.want = std::min(level, 1.0f);
    l.x = x;
    l.y = y;
}

void SetListener(float x, float y) {
    // A position that is not finite is ignored and the last good one stays.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    g.haveListener = true;
    g.listenerX = x;
    g.listenerY = y;
}

void FlushSounds() {
    if (!g.open) return;
    // Per kind, the loudest few requests of the frame; the order they came in
    // breaks ties.
    Placement placed[kMaxRequests];
    for (int i = 0; i < g.count; ++i) {
        const Request &r = g.requests[i];
        placed[i] = Place(r.placed, r.x, r.y);
        // Neither factor can be NaN, since Request_ refuses such a level and PlaceSound answers 0
        // for such a place, so the sort below has a consistent order.
        placed[i].level *= r.level;
    }
    for (size_t kind = 1; kind < size_t(Sound::Count); ++kind) {
        int order[kMaxRequests], n = 0;
        for (int i = 0; i < g.count; ++i)
            if (size_t(g.requests[i].sound) == kind) order[n++] = i;
        if (n == 0) continue;
        std::stable_sort(order, order + n, [&](int a, int b) { return placed[a].level > placed[b].level; });
        const SoundRow &row = kSounds[kind];
        for (int k = 0; k < n && k < row.perFrame; ++k) {
            const float level = placed[order[k]].level * row.gain * g.master;
            // A request that is too quiet still uses up its turn, but those after it are no
            // louder.
            if (level >= kQuietest) platform::PlayAudio(g.ids[kind], placed[order[k]].pan, level);
        }
    }
    g.count = 0;
    // Loops are stepped even when no request came in, so that fades go on.
    FlushLoops();
}

}  // namespace starvane
