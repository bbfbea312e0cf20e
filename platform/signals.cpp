#include <csignal>

#include "platform/detail.h"

namespace platform::detail {

namespace {

volatile std::sig_atomic_t g_closeSignal = 0;

extern "C" void OnCloseSignal(int) { g_closeSignal = 1; }

}  // namespace

// SDL would turn SIGINT into SDL_QUIT itself; ours covers SIGTERM as well and
// works the same in both backends.
void InstallCloseSignals() {
    struct sigaction sa = {};
    sa.sa_handler = OnCloseSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool TakeCloseSignal() {
    if (!g_closeSignal) return false;
    g_closeSignal = 0;
    return true;
}

}  // namespace platform::detail
