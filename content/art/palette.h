// Every colour of the game's pictures. Friendly things are white and cyan,
// hostile ones red and orange on gunmetal, the world steel, stone and space.
#pragma once

#include "content/art/draw.h"

namespace art::pal {

// The player's Talon.
constexpr Color kPlayerHull = Hex(0xE4EAF0);
constexpr Color kPlayerTrim = Hex(0x9AA8B8);
constexpr Color kPlayerAccent = Hex(0x22B8F0);
constexpr Color kPlayerGlass = Hex(0x6FE8FF);
constexpr Color kPlayerEngine = Hex(0x9FF4FF);

// Enemies.
constexpr Color kGunmetal = Hex(0x4A4E56);
constexpr Color kGunmetalDark = Hex(0x2E3138);
constexpr Color kEnemyRed = Hex(0xC8342A);
constexpr Color kEnemyRedDark = Hex(0x82201C);
constexpr Color kEnemyOrange = Hex(0xE8742A);
constexpr Color kEnemyYellow = Hex(0xF2C23A);
constexpr Color kEnemyEye = Hex(0xFF5A3C);
constexpr Color kEnemyGlow = Hex(0xFFB040);
constexpr Color kSpyHull = Hex(0x6A2A4E);
constexpr Color kSpyLight = Hex(0xFF4AA8);
constexpr Color kBossArmour = Hex(0x8E2420);
constexpr Color kBossPlate = Hex(0x5C5F68);
constexpr Color kBossCore = Hex(0xFF6A20);

// World.
constexpr Color kWall = Hex(0x8C97A4);
constexpr Color kWallSeam = Hex(0x3C4450);
constexpr Color kWallEdge = Hex(0x76818E);
constexpr Color kDeck = Hex(0xA8A49A);
constexpr Color kDeckSeam = Hex(0x55534E);
constexpr Color kHazardYellow = Hex(0xF0B82A);
constexpr Color kHazardBlack = Hex(0x24231F);
constexpr Color kRock = Hex(0x8A7766);
constexpr Color kRockDark = Hex(0x5A4C42);
constexpr Color kRockLight = Hex(0xB09C86);
constexpr Color kLampWarm = Hex(0xFFD890);
constexpr Color kLampGreen = Hex(0x60FF90);
constexpr Color kLampRed = Hex(0xFF4030);

// Space.
constexpr Color kSkyDeep = Hex(0x05060E);
constexpr Color kNebulaBlue = Hex(0x1C3A78);
constexpr Color kNebulaViolet = Hex(0x5A2470);
constexpr Color kNebulaTeal = Hex(0x14606A);
constexpr Color kStar = Hex(0xF4F6FF);

// Shots, effects and the interface. Every shot has a hot core, a colour no
// floor has and a near-black rim: the core carries it over dark floors, the
// rim over bright ones.
constexpr Color kShotRed = Hex(0xFF3A24);
constexpr Color kShotHot = Hex(0xFFF4D0);
constexpr Color kShotPink = Hex(0xFF2EB8);
constexpr Color kShotRim = Hex(0x120A0E);
constexpr Color kLaser = Hex(0x30EEFF);
constexpr Color kFire = Hex(0xFF8A20);
constexpr Color kFireHot = Hex(0xFFE890);
constexpr Color kShield = Hex(0x40B0FF);
constexpr Color kHull = Hex(0x40E060);
constexpr Color kEnergy = Hex(0xF8D030);

}  // namespace art::pal
