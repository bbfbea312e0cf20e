// Bullets: light-weight projectiles in one shared table, outside the actor
// list and the body table. A shooter claims a record with AllocBullet and
// fills it; the update moves it, stops it at the first block it enters and
// hands its damage to the bodies of the other team it touches.
#pragma once

#include <cstdint>

#include "game/gfx/vexel_sprite.h"

struct Bullet {
    float X = 0, Y = 0;    // world pixels
    float VX = 0, VY = 0;  // pixels per second
    float Angle = 0;       // picture rotation when Rotate is set; trail direction
    int16_t Team = 0;      // the shooter's body team; never hits its own
    int16_t Trail = 0;     // 0 none, 1 smoke, 2 spark trail
    int16_t Image = 0;
    float Damage = 0;
    int64_t Expiry = 0;    // clock reading after which it is dropped
    bool Active = false;
    bool Rotate = false;   // drawn turned and centred; else top-left at the position
    int16_t Source = 0;    // the shooter's body, passed on to Damage
    float NextTrail = 0;   // seconds since midnight of the next trail particle
};

constexpr int kMaxBullets = 301;
extern Bullet Bullets[kMaxBullets];
extern int16_t BulletCursor;
extern int16_t BulletGlow;        // "Misc/Bback.png"
extern Vexel_Sprite BulletWork;   // 20 x 20, for turning a picture

// A free record, searching on from the cursor; 0 when the search gives up
// (the caller then overwrites record 0).
int16_t AllocBullet();
void UpdateBullets();
void DrawBullets();
void InitBulletGraphics();
// Drops every bullet and resets the cursor.
void ResetBullets();
