#include "game/core/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace starvane {

namespace {

// Workers wait for a numbered job and report back; they live until the
// program ends. A frame hands out several passes in quick succession, so a
// worker spins a little for the next one before it sleeps, and the caller
// spins for the workers' parts: waking a sleeping thread can cost more than
// a pass.
class Workers {
public:
    explicit Workers(int count) {
        for (int i = 0; i < count; ++i) threads_.emplace_back([this, i] { Loop(i + 1); });
    }
    ~Workers() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_.store(true);
        }
        wake_.notify_all();
        for (std::thread &t : threads_) t.join();
    }
    int Count() const { return int(threads_.size()); }

    void Run(int32_t n, const std::function<void(int, int32_t, int32_t)> &part) {
        part_ = &part;
        n_ = n;
        pending_.store(Count(), std::memory_order_relaxed);
        job_.fetch_add(1, std::memory_order_release);
        {
            // A worker about to sleep checks for the job under the lock, so
            // it either sees it or is waiting when this wakes it.
            std::lock_guard<std::mutex> lock(mutex_);
            if (sleeping_ > 0) wake_.notify_all();
        }
        Slice(0, part, n);
        for (int spins = 0; pending_.load(std::memory_order_acquire) != 0; ++spins)
            if (spins > kSpins) std::this_thread::yield();
        part_ = nullptr;
    }

private:
    static constexpr int kSpins = 20000;  // some tens of microseconds

    void Slice(int index, const std::function<void(int, int32_t, int32_t)> &part, int32_t n) const {
        const int parts = Count() + 1;
        const int32_t begin = int32_t(int64_t(n) * index / parts), end = int32_t(int64_t(n) * (index + 1) / parts);
        if (begin < end) part(index, begin, end);
    }

    void Loop(int index) {
        uint64_t seen = 0;
        for (;;) {
            bool ready = false;
            for (int spins = 0; spins < kSpins && !ready; ++spins)
                ready = job_.load(std::memory_order_acquire) != seen || stop_.load(std::memory_order_relaxed);
            if (!ready) {
                std::unique_lock<std::mutex> lock(mutex_);
                ++sleeping_;
                wake_.wait(lock, [&] { return stop_.load() || job_.load(std::memory_order_acquire) != seen; });
                --sleeping_;
            }
            if (stop_.load()) return;
            seen = job_.load(std::memory_order_acquire);
            Slice(index, *part_, n_);
            pending_.fetch_sub(1, std::memory_order_acq_rel);
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    int sleeping_ = 0;  // under mutex_
    // Written before job_ is raised and read after it is seen.
    const std::function<void(int, int32_t, int32_t)> *part_ = nullptr;
    int32_t n_ = 0;
    std::atomic<int> pending_{0};
    std::atomic<uint64_t> job_{0};
    std::atomic<bool> stop_{false};
};

// Two: the full-screen passes are bound by memory beyond that.
int g_threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 2);
std::unique_ptr<Workers> g_workers;

}  // namespace

void SetPassThreads(int threads) {
    g_threads = std::max(1, threads);
    g_workers.reset();
}

int PassThreads() { return g_threads; }

void ParallelParts(int32_t n, const std::function<void(int, int32_t, int32_t)> &part) {
    if (g_threads <= 1 || n < 2) {
        if (n > 0) part(0, 0, n);
        return;
    }
    if (!g_workers || g_workers->Count() != g_threads - 1) g_workers = std::make_unique<Workers>(g_threads - 1);
    g_workers->Run(n, part);
}

void ParallelRows(int32_t n, const std::function<void(int32_t, int32_t)> &part) {
    ParallelParts(n, [&part](int, int32_t begin, int32_t end) { part(begin, end); });
}

}  // namespace starvane
