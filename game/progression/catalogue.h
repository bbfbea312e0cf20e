// The equipment catalogue: the five lists of items the shop sells, and the
// current records of the fitted items, which the ship flies with.
#pragma once

#include <cstdint>
#include <string>

#include "game/render/sound.h"

namespace starvane {

constexpr int kCatalogueSize = 10;  // records 0-9; an empty name is no item

struct HullRecord {
    std::string name;
    int16_t price = 0;
    float strength = 0;
    int16_t image = 0, normalMap = 0;
    float radius = 0;
    float mass = 0;
    float maxSpeed = 0;  // pixels per second
};

struct WeaponRecord {
    std::string name;
    int16_t price = 0;
    int16_t image = 0;
    bool oriented = false;   // the projectile is drawn along its flight
    int16_t bulletKind = 0;  // 0 plain, 1 rocket, 2 laser
    float speed = 0;
    float damage = 0;
    float energy = 0;
    int64_t nextShot = 0;  // clock reading; run-time state of the fitted weapon
    float interval = 0;
    bool isBomb = false;
    float blastPush = 0;
    float blastRadius = 0;
    Sound sound = Sound::None;  // heard at each shot
};

struct EngineRecord {
    std::string name;
    int16_t price = 0;
    float force = 0;
    float power = 0;
};

struct GeneratorRecord {
    std::string name;
    int16_t price = 0;
    float power = 0;
    float capacity = 0;
};

struct ShieldRecord {
    std::string name;
    int16_t price = 0;
    float power = 0;
    float regeneration = 0;
    float strength = 0;
};

extern HullRecord Hulls[kCatalogueSize];
extern WeaponRecord Weapons[kCatalogueSize];
extern EngineRecord Engines[kCatalogueSize];
extern ShieldRecord Shields[kCatalogueSize];
extern GeneratorRecord Generators[kCatalogueSize];

extern HullRecord CurHull;
extern WeaponRecord CurWeapon;
extern EngineRecord CurEngine;
extern ShieldRecord CurShield;
extern GeneratorRecord CurGenerator;

// The weapons the shop sells, into list; load gives each picture's slot, so
// that the list can be read without loading pictures.
using PictureLoader = int16_t (*)(const std::string &path);
void FillWeapons(WeaponRecord (&list)[kCatalogueSize], PictureLoader load);

// Fills the catalogues (pictures through LoadImage), replaces a stored fitted
// index that names no item by 0 and copies the current records.
void BuildCatalogue();
// Current records = the fitted catalogue records (nextShot back to 0).
void CopyCurrentRecords();

}  // namespace starvane
