#include "game/core/parallel.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace starvane {

namespace {

// Workers wait for a numbered job and report back; they live until the
// program ends.
class Workers {
public:
    explicit Workers(int count) {
        for (int i = 0; i < count; ++i) threads_.emplace_back([this, i] { Loop(i + 1); });
    }
    ~Workers() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread &t : threads_) t.join();
    }
    int Count() const { return int(threads_.size()); }

    void Run(int32_t n, const std::function<void(int, int32_t, int32_t)> &part) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            part_ = &part;
            n_ = n;
            pending_ = Count();
            ++job_;
        }
        wake_.notify_all();
        Slice(0, part, n);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return pending_ == 0; });
        part_ = nullptr;
    }

private:
    void Slice(int index, const std::function<void(int, int32_t, int32_t)> &part, int32_t n) const {
        const int parts = Count() + 1;
        const int32_t begin = int32_t(int64_t(n) * index / parts), end = int32_t(int64_t(n) * (index + 1) / parts);
        if (begin < end) part(index, begin, end);
    }

    void Loop(int index) {
        uint64_t seen = 0;
        for (;;) {
            const std::function<void(int, int32_t, int32_t)> *part;
            int32_t n;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || job_ != seen; });
                if (stop_) return;
                seen = job_;
                part = part_;
                n = n_;
            }
            Slice(index, *part, n);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (--pending_ == 0) done_.notify_one();
            }
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int, int32_t, int32_t)> *part_ = nullptr;
    int32_t n_ = 0;
    int pending_ = 0;
    uint64_t job_ = 0;
    bool stop_ = false;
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
