/*
 * Each job passes from queue_ through one worker to finished_, where collect() or the destructor
 * lets go of it. mutex_ guards both lists, the thread list and stopping_, and is released while a
 * job runs.
 */
#include "engine/core/Work.h"

#include "engine/core/Frame.h"
#include "engine/core/internal/WorkPool.h"

namespace eng::detail {

WorkPool::~WorkPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
    // Destroyed here, on the thread that ends the pool.
    queue_.clear();
    finished_.clear();
}

void WorkPool::submit(std::shared_ptr<WorkJob> job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
        // One thread is added per submit up to kThreads: the first two jobs start a thread each,
        // later ones none.
        if (threads_.size() < static_cast<size_t>(kThreads)) threads_.emplace_back([this] { work(); });
    }
    wake_.notify_one();
}

void WorkPool::collect() {
    std::vector<std::shared_ptr<WorkJob>> done;
    {
        std::lock_guard lock(mutex_);
        // The swapped-out jobs are released after the lock, so their destructors never hold up a
        // worker.
        done.swap(finished_);
    }
}

void WorkPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        std::shared_ptr<WorkJob> job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        // An abandoned job skips run() but still goes through finished_, so a worker never frees
        // it.
        if (!job->abandoned.load(std::memory_order_acquire)) job->run();
        job->done.store(true, std::memory_order_release);
        lock.lock();
        finished_.push_back(std::move(job));
        lock.unlock();
        Frame::wake();  // a window loop asleep sees the result at once
        lock.lock();
    }
}

}  // namespace eng::detail
