/*
 * Keeps one set of handlers and calls the matching one directly from each report, dropping the
 * report when that handler is null.
 */
#include "game/sim/mission_events.h"

namespace starvane {

namespace {

MissionEvents g_events;

}  // namespace

// Replaces both handlers at once; a field left null silences its report.
void SetMissionEvents(const MissionEvents &events) { g_events = events; }

void ReportExitReached() {
    if (g_events.exitReached) g_events.exitReached();
}

void ReportShipDestroyed() {
    if (g_events.shipDestroyed) g_events.shipDestroyed();
}

}  // namespace starvane
