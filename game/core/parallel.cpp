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

// Workers wait for a numbered job; they live until the program ends. A job's
// range is cut into pieces, and each thread (the caller is number 0) has the
// same share of them in every job, so that the rows it wrote in one pass are
// the ones it reads in the next. A thread done with its share takes pieces
// from the others' that no one has begun: a worker the system runs late, or
// not at all, holds the caller up only by the piece it is in. A frame hands
// out several passes in quick succession, so a worker spins a little for the
// next one before it sleeps, and the caller spins for the pieces still in
// progress: waking a sleeping thread can cost more than a pass.
class Workers {
public:
    explicit Workers(int count) : shares_(new std::atomic<uint64_t>[size_t(count) + 1]) {
        for (int i = 0; i <= count; ++i) shares_[size_t(i)].store(0);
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
        const int threads = Count() + 1;
        // Four pieces a thread: small enough to even out, large enough for
        // the passes' strips.
        const int32_t piece = std::max<int32_t>(1, n / (4 * threads));
        const uint32_t pieces = uint32_t((n + piece - 1) / piece);
        part_ = &part;
        n_ = n;
        piece_ = piece;
        done_.store(0, std::memory_order_relaxed);
        const uint32_t job = uint32_t(job_.load(std::memory_order_relaxed) + 1);
        for (int i = 0; i < threads; ++i)
            shares_[size_t(i)].store(Share(job, pieces * uint32_t(i) / uint32_t(threads),
                                           pieces * uint32_t(i + 1) / uint32_t(threads)),
                                     std::memory_order_release);
        job_.store(job, std::memory_order_release);
        {
            // A worker about to sleep checks for the job under the lock, so
            // it either sees it or is waiting when this wakes it.
            std::lock_guard<std::mutex> lock(mutex_);
            if (sleeping_ > 0) wake_.notify_all();
        }
        Work(0, job);
        for (int spins = 0; done_.load(std::memory_order_acquire) != pieces; ++spins)
            if (spins > kSpins) std::this_thread::yield();
        part_ = nullptr;
    }

private:
    static constexpr int kSpins = 20000;  // some tens of microseconds

    // A share: the job, the next piece to take and the end of the share, in
    // one word, so that a worker that comes late to a job can never take a
    // piece of the next.
    static uint64_t Share(uint32_t job, uint32_t next, uint32_t end) {
        return uint64_t(job) << 32 | uint64_t(next & 0xFFFFu) << 16 | (end & 0xFFFFu);
    }

    // Its own share first, then what is left of the others'.
    void Work(int index, uint32_t job) {
        const int threads = Count() + 1;
        for (int k = 0; k < threads; ++k)
            while (TakeFrom(size_t((index + k) % threads), index, job)) {
            }
    }

    bool TakeFrom(size_t share, int index, uint32_t job) {
        uint64_t word = shares_[share].load(std::memory_order_acquire);
        uint32_t piece = 0;
        do {
            piece = uint32_t(word >> 16) & 0xFFFFu;
            if (uint32_t(word >> 32) != job || piece >= (uint32_t(word) & 0xFFFFu)) return false;
        } while (!shares_[share].compare_exchange_weak(word, word + (1u << 16), std::memory_order_acq_rel,
                                                        std::memory_order_acquire));
        // The job cannot end before this piece is done: part_, n_ and piece_ hold.
        const int32_t begin = int32_t(piece) * piece_, end = std::min(n_, begin + piece_);
        (*part_)(index, begin, end);
        done_.fetch_add(1, std::memory_order_release);
        return true;
    }

    void Loop(int index) {
        uint32_t seen = 0;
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
            Work(index, seen);
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    int sleeping_ = 0;  // under mutex_
    // Written before the job is raised; read only by a thread holding a piece of it.
    const std::function<void(int, int32_t, int32_t)> *part_ = nullptr;
    int32_t n_ = 0, piece_ = 1;
    std::unique_ptr<std::atomic<uint64_t>[]> shares_;  // one a thread
    std::atomic<uint32_t> done_{0};
    std::atomic<uint32_t> job_{0};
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
