// Splitting a pass over screen rows between threads. Each part gets its own
// rows, so a pass whose every pixel depends only on itself gives the same
// bytes on one thread and on many.
#pragma once

#include <cstdint>
#include <functional>

namespace starvane {

// The threads a pass is split between, the caller included; at least 1.
void SetPassThreads(int threads);
int PassThreads();

// Runs part(begin, end) over contiguous pieces that together cover [0, n)
// once, which the threads (the calling one among them) take in turn until
// none is left; returns when every piece is done.
void ParallelRows(int32_t n, const std::function<void(int32_t begin, int32_t end)> &part);
// The same with the number of the thread running the piece, 0 (the caller)
// to PassThreads() - 1, for pieces that need scratch space of their own.
void ParallelParts(int32_t n, const std::function<void(int part, int32_t begin, int32_t end)> &part);

}  // namespace starvane
