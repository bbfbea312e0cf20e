// What the running world tells the game's flow: the ship reached the exit,
// the ship was destroyed. The layer that runs the states registers the
// handlers; until then the reports go nowhere.
#pragma once

namespace starvane {

struct MissionEvents {
    void (*exitReached)() = nullptr;
    void (*shipDestroyed)() = nullptr;
};

void SetMissionEvents(const MissionEvents &events);
void ReportExitReached();
void ReportShipDestroyed();

}  // namespace starvane
