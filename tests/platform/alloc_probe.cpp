// Replaces the global operator new/delete of the test program. Kept in its own
// file so the compiler never sees malloc and delete meet in one function.
#include "alloc_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> armed{false};
std::atomic<size_t> largest{0};
}  // namespace

AllocProbe::AllocProbe() {
    largest = 0;
    armed = true;
}
AllocProbe::~AllocProbe() { armed = false; }
size_t AllocProbe::Largest() const { return largest; }

void *operator new(size_t size) {
    if (armed && size > largest)
        largest = size;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }
