// Internal: the resampling driver that the SSE2 and AVX2 levels share. It
// lives in geom_sse2.cpp, which may allocate the weight tables; the AVX2 file
// only supplies its two passes. No std headers here (see raster/CMakeLists.txt).
#pragma once

#include <cstdint>

namespace vx {

// Resampling in two passes per destination row, both exact in 32-bit
// integers: `columns` sums the row's source rows with their weights into
// four int32 per source column; `row` sums taps of those columns into
// destination pixels and divides by Mx * My.
using ResizeColumns = void (*)(const uint32_t *src, int32_t srcW, const int32_t *rows,
                               const int32_t *weights, int32_t count, int32_t *columns);
using ResizeRow = void (*)(const int32_t *columns, uint32_t *dst, int32_t dstW,
                           const int32_t *start, const int32_t *weights, int32_t taps,
                           double reciprocal);
void ResizeWith(const uint32_t *src, uint32_t *dst, int32_t srcW, int32_t srcH, int32_t dstW,
                int32_t dstH, ResizeColumns columns, ResizeRow row);

}  // namespace vx
