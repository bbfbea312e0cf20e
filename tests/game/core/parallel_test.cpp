// Splitting a pass between threads: every index exactly once, in contiguous
// pieces, each run by a thread numbered below the thread count that runs one
// piece at a time; a thread held up leaves its share to the others.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "game/core/parallel.h"

using namespace starvane;

namespace {

TEST(ParallelParts, EveryIndexOnceInContiguousPiecesAndOnePieceAThreadAtATime) {
    for (int threads : {1, 2, 3, 4}) {
        SetPassThreads(threads);
        for (int32_t n : {0, 1, 2, 3, 7, 9, 600}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << n << " rows");
            std::vector<std::atomic<int>> seen(size_t(n) + 1);
            std::vector<std::atomic<int>> busy(static_cast<size_t>(threads));
            for (int round = 0; round < 20; ++round) {
                ParallelParts(n, [&](int part, int32_t begin, int32_t end) {
                    ASSERT_GE(part, 0);
                    ASSERT_LT(part, threads);
                    ASSERT_LT(begin, end);
                    // A thread's scratch space is its own only if it runs one piece at a time.
                    ASSERT_EQ(busy[size_t(part)].exchange(1), 0);
                    for (int32_t i = begin; i < end; ++i) ++seen[size_t(i)];
                    busy[size_t(part)] = 0;
                });
            }
            for (int32_t i = 0; i < n; ++i) EXPECT_EQ(seen[size_t(i)], 20) << i;
        }
    }
    SetPassThreads(2);
}

// A worker stuck in its first piece: the caller goes on with the pieces no
// one has begun, well past its own half, so the pass waits only for that one.
TEST(ParallelParts, TheCallerTakesOverWhatAHeldUpWorkerHasNotBegun) {
    SetPassThreads(2);
    constexpr int32_t n = 600;
    for (int round = 0; round < 20; ++round) {
        std::atomic<int32_t> done{0};
        std::atomic<bool> held{false}, timedOut{false};
        ParallelParts(n, [&](int part, int32_t begin, int32_t end) {
            if (part != 0 && !held.exchange(true)) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (done.load() <= n / 2)
                    if (std::chrono::steady_clock::now() > until) {
                        timedOut = true;
                        break;
                    }
            }
            done += end - begin;
        });
        ASSERT_FALSE(timedOut) << "the caller waited for the worker's share instead of doing it";
        EXPECT_EQ(done.load(), n);
    }
}

}  // namespace
