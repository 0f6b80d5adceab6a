#pragma once
// The worker threads behind wait::work (engine/core/Work.h), one pool per routine scheduler.
// Threads start with the first job. Every job's last owner is the main thread: workers put what
// they ran on a finished list that collect() (each routine phase) and the destructor empty.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Work.h"

namespace eng::detail {

class WorkPool {
public:
    static constexpr int kThreads = 2;

    WorkPool() = default;
    // Waits for the jobs that are running, drops the queued ones unrun, frees all on this thread.
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    void submit(std::shared_ptr<WorkJob> job);
    // Main thread: lets go of the jobs the workers finished (the last owner frees them).
    void collect();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<WorkJob>> queue_;
    std::vector<std::shared_ptr<WorkJob>> finished_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

}  // namespace eng::detail
