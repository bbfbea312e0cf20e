// Splitting a pass between threads: every index exactly once, in contiguous
// parts numbered below the thread count, whatever the count and the size.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "game/core/parallel.h"

using namespace starvane;

namespace {

TEST(ParallelParts, EveryIndexOnceInNumberedContiguousParts) {
    for (int threads : {1, 2, 3, 4}) {
        SetPassThreads(threads);
        for (int32_t n : {0, 1, 2, 3, 7, 600}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << n << " rows");
            std::vector<std::atomic<int>> seen(size_t(n) + 1);
            std::vector<std::atomic<int>> byPart(static_cast<size_t>(threads));
            ParallelParts(n, [&](int part, int32_t begin, int32_t end) {
                ASSERT_GE(part, 0);
                ASSERT_LT(part, threads);
                ASSERT_LT(begin, end);
                ++byPart[size_t(part)];
                for (int32_t i = begin; i < end; ++i) ++seen[size_t(i)];
            });
            for (int32_t i = 0; i < n; ++i) EXPECT_EQ(seen[size_t(i)], 1) << i;
            for (const auto &p : byPart) EXPECT_LE(p, 1) << "a part runs once";
        }
    }
    SetPassThreads(2);
}

}  // namespace
