// The picture families. Each function draws one output picture (and its
// normal map where the game lights it); catalogue.cpp names the files.
#pragma once

#include "content/art/draw.h"

namespace art {

// basics.cpp
Art MissingTexture();
Art NullPicture();
Art WhitePicture();

// tiles.cpp: set 0 open space, 1 rock, 2 deck, 3 walls.
Art TileSheet(int set);
Art PatchSheet(int set);
Art Sky();
Art SkyParallax();

// ships.cpp
Art Talon();
// The game's icon, size x size: the Talon, turned and lit.
Image Icon(int size);
Art Drone();
Art Hunter();
Art TurretHead();
Art TurretBase();
Art Mine();
Art MineGlow();
Art Spy();
Art Boss();
Art Asteroid(int shape);  // 1..7
int AsteroidRadius(int shape);

// bullets.cpp
Art RedShot();
Art WhiteShot();
Art Rocket();
Art Bomb();
Art Blast();

// effects.cpp
Art Spark(int size);        // sp1..sp3
Art ExplosionGlow();        // spm
Art Smoke();
Art ShieldSpark(int size);  // sh1..sh3
Art BulletGlow();           // Bback

// ui.cpp
enum class Bar { Hull, Energy, Shield };
Art HudBar(Bar bar);
Art GateBar();
Art GateCap(bool leftAnchored);

// scenery.cpp
enum class GatePiece { Mid, Left, LeftDown, Right, RightDown };
Art GateFrame(GatePiece piece);
enum class Decal { Plate, Vent, Lamp, Hazard, PipeH, PipeV, Antenna, Pad, Grate, Arrow, Crater };
Art Scenery(Decal decal);

}  // namespace art
