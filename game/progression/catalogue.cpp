/*
 * Builds the five equipment tables, works out hull prices from their stats and copies the fitted
 * items into the current records. BuildCatalogue expects the stored indices and the image table to
 * be ready: it checks the former and keeps slot numbers from the latter, which a later InitImages
 * would make stale. FitShip reads only the current records, so a changed fitted index has no
 * effect on the ship until CopyCurrentRecords runs.
 */
#include "game/progression/catalogue.h"
#include "game/progression/ship.h"

#include <cmath>
#include <cstdio>

#include "game/core/numbers.h"
#include "game/progression/progress.h"
#include "game/render/images.h"

namespace starvane {

HullRecord Hulls[kCatalogueSize];
WeaponRecord Weapons[kCatalogueSize];
EngineRecord Engines[kCatalogueSize];
ShieldRecord Shields[kCatalogueSize];
GeneratorRecord Generators[kCatalogueSize];

HullRecord CurHull;
WeaponRecord CurWeapon;
EngineRecord CurEngine;
ShieldRecord CurShield;
GeneratorRecord CurGenerator;

namespace {

// The price starts from the base; the formula adds the rest.
void SetHull(int i, const char *name, float strength, float mass, float maxSpeed, int16_t base) {
    Hulls[i] = {name, base, strength, 0, 0, 0, mass, maxSpeed};
}

// Overwrites the whole record, so the flags and blast values of rockets, bombs and lasers, and the
// sounds, must be set after the call.
void SetWeapon(WeaponRecord &w, PictureLoader load, const char *name, int16_t price, const char *image,
               float speed, float damage, float energy, float interval) {
    w = {name, price, load(image), false, 0, speed, damage, energy, 0, interval, false, 0, 0};
}

// A stored index that names no item would divide by zero in FitShip or read
// past a catalogue: it falls back to the first item.
template <class Record>
void CheckFitted(const char *key, int16_t &index, const Record (&catalogue)[kCatalogueSize]) {
    // The range test comes first, so the name is read only at an index from 0 to 9.
    if (index >= 0 && index < kCatalogueSize && !catalogue[index].name.empty()) return;
    std::fprintf(stderr, "starvane: warning: fitted %s %d names no item; using 0\n", key, index);
    index = 0;
}

}  // namespace

void FillWeapons(WeaponRecord (&list)[kCatalogueSize], PictureLoader load) {
    for (auto &r : list) r = WeaponRecord();
    SetWeapon(list[0], load, "Пулемёт", 225, "Bullets/Red.png", 1200, 3, 4, 0.1f);
    SetWeapon(list[1], load, "Миниган", 500, "Bullets/Red.png", 1200, 3, 6, 0.05f);
    SetWeapon(list[2], load, "Ракеты", 600, "Bullets/rocket.png", 600, 40, 12, 0.5f);
    list[2].oriented = true;
    list[2].bulletKind = 1;
    SetWeapon(list[3], load, "Бомбы", 800, "Bullets/bomb.png", 300, 500, 30, 1.5f);
    list[3].isBomb = true;
    list[3].blastPush = 4000;
    list[3].blastRadius = 150;
    SetWeapon(list[4], load, "Лазер", 1200, "Bullets/blast.png", 600, 12, 6, 0.2f);
    list[4].oriented = true;
    list[4].bulletKind = 2;
    // Matched to the weapons by position, so the sounds must stay in the order of the list above.
    const Sound kShotSounds[] = {Sound::MachineGun, Sound::Minigun, Sound::Rocket, Sound::BombDrop, Sound::Laser};
    for (int i = 0; i < 5; ++i) list[i].sound = kShotSounds[i];
}

void BuildCatalogue() {
    for (auto &r : Hulls) r = HullRecord();
    for (auto &r : Weapons) r = WeaponRecord();
    for (auto &r : Engines) r = EngineRecord();
    for (auto &r : Shields) r = ShieldRecord();
    for (auto &r : Generators) r = GeneratorRecord();

    SetHull(0, "1", 30, 10, 200, 0);
    SetHull(1, "2", 40, 15, 230, 0);
    SetHull(2, "3", 60, 25, 250, -300);
    SetHull(3, "4", 80, 35, 300, -600);
    for (int i = 0; i <= 8; ++i) {
        HullRecord &h = Hulls[i];
        // Unused slots have mass 0, which the price formula divides by.
        if (h.name.empty()) continue;
        h.image = LoadImage("Ships/Talon.png");
        h.normalMap = LoadImage("Ships/TalonNorm.png");
        h.radius = 30;
        // Strength counts squared and mass lowers the price. Hull "2" gives 1600 * 1.15 * 10 / 15,
        // about 1226.7; this rounds to 1227 and then to the nearest 25, so it costs 1225. Hull "4"
        // gives about 2742.9 - 600, rounded to 2143, and costs 2150.
        const float raw = h.price + h.strength * h.strength * (h.maxSpeed / 200) * 10 / h.mass;
        const int16_t price = RoundInt16(raw);
        h.price = RoundInt16(std::nearbyint(price / 25.0) * 25);
    }

    FillWeapons(Weapons, LoadImage);

    Engines[0] = {"Реактивный", 150, 3000, 3};
    Engines[1] = {"Импульсный", 600, 6000, 15};
    Engines[2] = {"Ионный", 1000, 12000, 20};

    // Strength 1, not 0: the shield fraction never divides by zero.
    Shields[0] = {"Нет щита", 0, 0, 0, 1};
    Shields[1] = {"Стандартный щит", 200, 2, 3, 20};
    Shields[2] = {"Плазменный щит", 500, 6, 5, 35};
    Shields[3] = {"Ионный щит", 1200, 15, 10, 60};

    Generators[0] = {"Стандартный генератор", 100, 30, 40};
    Generators[1] = {"Реактор синтеза", 500, 60, 80};
    Generators[2] = {"Термоядерный реактор", 1000, 90, 120};
    Generators[3] = {"Квантовый реактор", 1400, 120, 160};

    // Must come before the copy below, which uses the indices as subscripts without a check.
    CheckFitted("Weapon", Weapon, Weapons);
    CheckFitted("Hull", Hull, Hulls);
    CheckFitted("Shield", Shield, Shields);
    CheckFitted("Engine", Engine, Engines);
    CheckFitted("Generator", Generator, Generators);
    CopyCurrentRecords();
}

// These are copies, so writing to a current record leaves the catalogue as it was.
void CopyCurrentRecords() {
    CurWeapon = Weapons[Weapon];
    CurWeapon.nextShot = 0;
    CurHull = Hulls[Hull];
    CurShield = Shields[Shield];
    CurEngine = Engines[Engine];
    CurGenerator = Generators[Generator];
}

}  // namespace starvane
