#pragma once
// Worker threads that share the rows of one big pixel job with the thread that asks: each
// takes bands of rows until none are left. The rows must not depend on one another, so
// the pixels come out the same however they were shared.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::sdl {

class RowPool {
public:
    explicit RowPool(int threads);
    ~RowPool();
    RowPool(const RowPool&) = delete;
    RowPool& operator=(const RowPool&) = delete;

    // Runs fn(first, end) over bands that cover the rows [0, rows) once each; returns when
    // every band is done.
    void run(int rows, const std::function<void(int, int)>& fn);
    int threads() const { return static_cast<int>(threads_.size()); }

private:
    void work();
    void bands();

    std::mutex m_;
    std::condition_variable wake_, done_;
    const std::function<void(int, int)>* fn_ = nullptr;
    int rows_ = 0, band_ = 1;
    std::atomic<int> next_{0};
    int busy_ = 0;      // workers inside the current job
    uint64_t job_ = 0;  // counts the jobs, so that a worker takes each once
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace engine::sdl
