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

// Runs part(begin, end) over contiguous parts of [0, n), one per thread, the
// calling thread taking the first; returns when every part is done.
void ParallelRows(int32_t n, const std::function<void(int32_t begin, int32_t end)> &part);
// The same with the part's number, 0 to PassThreads() - 1, for parts that
// need scratch space of their own.
void ParallelParts(int32_t n, const std::function<void(int part, int32_t begin, int32_t end)> &part);

}  // namespace starvane
