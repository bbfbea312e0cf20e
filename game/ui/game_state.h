// The game state: one value decides what a frame does and which menu screen
// is on top. The numbers are the ones the headless report shows.
#pragma once

#include <cstdint>

namespace starvane {

enum class GameState : int32_t {
    None = 0,  // before start-up has built the menus
    MainMenu = 1,
    Shop = 2,
    HullList = 3,
    GeneratorList = 4,
    WeaponList = 5,
    ShieldList = 7,
    EngineList = 8,
    Playing = 10,
    Paused = 11,
    BackToShop = 13,    // becomes Shop at the next menu step
    StartMission = 14,  // becomes Playing at the next menu step
    Destroyed = 15,
    About = 18,
    MissionComplete = 19,
    EndOfDemo = 20,
    Exit = 21,
};

extern GameState CurrentState;

}  // namespace starvane
