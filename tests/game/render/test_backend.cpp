/*
 * Answers the platform calls with fixed results and keeps what a test may want to look at. Present
 * and SetCaption write to file-level variables that LastPresent and Caption read back, while
 * LendFrame returns the pointer last given to LendFrames. That state lasts as long as the program,
 * so a count left by one test stays until ResetPresent.
 */
#include "test_backend.h"

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

namespace test_backend {
namespace {
PresentCall gPresent;
std::string gCaption;
uint32_t *gLent = nullptr;
}  // namespace

const PresentCall &LastPresent() { return gPresent; }
void ResetPresent() { gPresent = PresentCall{}; }
void LendFrames(uint32_t *memory) { gLent = memory; }

}  // namespace test_backend

namespace platform {

bool OpenWindow(int, int, const std::string &, std::string *error) {
    if (error) *error = "no window in tests";
    return false;
}
bool WindowExists() { return false; }
void CloseWindow() {}
void SetCaption(const std::string &utf8) { test_backend::gCaption = utf8; }
std::string Caption() { return test_backend::gCaption; }

// Keeps the pointer, not a copy of the pixels, so the buffer must still exist when a test reads
// through it.
void Present(const uint32_t *pixels, int w, int h) {
    auto &p = test_backend::gPresent;
    p.pixels = pixels;
    p.w = w;
    p.h = h;
    ++p.count;
}

uint32_t *LendFrame(int, int) { return test_backend::gLent; }

bool PollEvent(Event &) { return false; }
void SampleMouseButtons(bool &left, bool &right) { left = right = false; }
void ShowMessage(const std::string &) {}

void Fatal(const std::string &utf8) {
    std::fprintf(stderr, "starvane: %s\n", utf8.c_str());
    std::fflush(stderr);
    std::exit(1);
}

int64_t ClockTicks() { return 0; }

}  // namespace platform
