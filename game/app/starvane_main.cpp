#include "game/app/frame_loop.h"
#include "platform/platform.h"

int main() {
    platform::SeedRandom(static_cast<uint64_t>(platform::ClockTicks()));
    starvane::RunGame();
    return 0;
}
