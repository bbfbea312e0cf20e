/*
 * Seeds the random generator from the clock before Form_Load runs the game.
 */
#include "game/shell/frm_main.h"

int main() {
    platform::SeedRandom(static_cast<uint64_t>(platform::ClockTicks()));
    Form_Load();
    return 0;
}
