// The game's sounds. Events ask for a sound by kind, at a place in the world;
// the frame's requests are placed on screen relative to the ship (pan and
// level), thinned to a few of each kind and handed to the platform's mixer at
// the end of the frame. Nothing here touches the game's random numbers, clock
// or state: a game with sound plays exactly as one without.
#pragma once

#include <cstdint>

namespace starvane {

enum class Sound : uint8_t {
    None,
    MachineGun, Minigun, Rocket, Laser, BombDrop,
    EnemyShot, EnemyRocket,
    HitWall, HitShield, HitHull, HitMetal, HitRock,
    Blast, BigBlast, DroneDeath, EnemyDeath, BossDeath, ShipDeath, AsteroidBreak,
    Gate,
    MenuMove, MenuChoose, Purchase, Refused, MissionComplete, Destroyed,
    Count
};

// Sounds that run as long as something holds them, frame by frame.
enum class Loop : uint8_t { Engine, GateMotor, LowHull, Count };

// The file of each sound, a game path ("Sounds/Laser.wav"); null for None.
const char *SoundFile(Sound sound);
const char *LoopFile(Loop loop);

// Opens the audio device and loads every sound; where no device opens the
// game runs silent, with one line on stderr. volume: the stored option.
void InitSound(float volume);
void ShutSound();
// 0 silent to 10 full; values outside are clamped, 3 is a comfortable level.
void SetSoundVolume(float volume);
float SoundMaster();  // the gain the volume gives, 0 to 1

// Heard the same everywhere: menus, screens.
void PlaySound(Sound sound, float level = 1);
// At a place in world pixels.
void PlaySoundAt(Sound sound, float x, float y, float level = 1);
// Keeps a loop going this frame (the loudest holder wins); a loop nobody
// holds fades out.
void HoldLoop(Loop loop, float level, float x, float y);
// Where the ship is, in world pixels; kept until the next call.
void SetListener(float x, float y);
// End of the frame: places, thins and plays what the frame asked for.
void FlushSounds();

// Pan (-1 left .. 1 right) and level (0..1) of a sound at screen point
// (sx, sy) heard from screen point (lx, ly).
struct Placement {
    float pan = 0, level = 1;
};
Placement PlaceSound(float sx, float sy, float lx, float ly);

}  // namespace starvane
