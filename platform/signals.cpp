#include <csignal>

#include "platform/detail.h"

namespace platform::detail {

namespace {

volatile std::sig_atomic_t g_closeSignal = 0;

extern "C" void OnCloseSignal(int) { g_closeSignal = 1; }

}  // namespace

// SDL would turn SIGINT into SDL_QUIT itself; ours covers SIGTERM and SIGHUP
// (a closed terminal) as well and works the same in both backends, so that
// each of them ends the game with its progress saved.
void InstallSignals() {
    struct sigaction sa = {};
    sa.sa_handler = OnCloseSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &sa, nullptr);
    // Past the file-size limit a write then fails with EFBIG, which the
    // settings store reports, keeping the old file.
    std::signal(SIGXFSZ, SIG_IGN);
}

bool TakeCloseSignal() {
    if (!g_closeSignal) return false;
    g_closeSignal = 0;
    return true;
}

}  // namespace platform::detail
