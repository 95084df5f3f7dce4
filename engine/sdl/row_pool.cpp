#include "engine/sdl/row_pool.h"

#include <algorithm>

namespace engine::sdl {

RowPool::RowPool(int threads) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

RowPool::~RowPool() {
    {
        std::lock_guard<std::mutex> lock(m_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void RowPool::bands() {
    for (;;) {
        const int first = next_.fetch_add(band_);
        if (first >= rows_) return;
        (*fn_)(first, std::min(rows_, first + band_));
    }
}

void RowPool::run(int rows, const std::function<void(int, int)>& fn) {
    if (rows <= 0) return;
    if (threads_.empty()) {
        fn(0, rows);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_);
        fn_ = &fn;
        rows_ = rows;
        // A few bands a thread, so that one slow band does not hold the rest up.
        band_ = std::max(8, rows / (4 * (threads() + 1)));
        next_ = 0;
        ++job_;
    }
    wake_.notify_all();
    bands();
    std::unique_lock<std::mutex> lock(m_);
    // Workers that have not woken yet find no rows left and do not join in.
    done_.wait(lock, [&] { return busy_ == 0 && next_ >= rows_; });
    fn_ = nullptr;
}

void RowPool::work() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(m_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || job_ != seen; });
        if (stop_) return;
        seen = job_;
        if (!fn_ || next_ >= rows_) continue;
        ++busy_;
        lock.unlock();
        bands();
        lock.lock();
        if (--busy_ == 0) done_.notify_all();
    }
}

}  // namespace engine::sdl
