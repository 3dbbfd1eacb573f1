/*
 * Runs password-hashing jobs on a fixed set of worker threads and limits how many callers may wait
 * on them. A caller first takes a Slot through admit, which counts it in admitted_ or refuses with
 * 503. Slot::run queues the job, wakes one worker and blocks until it finishes. Destroying the
 * Slot frees the place. mutex_ guards the queue, the count, stop_ and the observer.
 */
#include "accounts/hash_pool.hpp"

#include <algorithm>
#include <future>

#include "core/errors.hpp"

namespace veltra::accounts {

HashPool::HashPool(HashPoolLimits limits) : limits_(limits)
{
    // At least one worker, so queued jobs always have a thread to run them.
    limits_.threads = std::max(limits_.threads, 1);
    for (int i = 0; i < limits_.threads; ++i) threads_.emplace_back([this] { work(); });
}

HashPool::~HashPool()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

HashPool::Slot HashPool::admit()
{
    std::lock_guard lock(mutex_);
    // With the defaults (2 threads, queue 32, 3 callers) capacity is min(3, 34) = 3.
    const int capacity = std::min(limits_.callers, limits_.threads + std::max(limits_.queue, 0));
    if (admitted_ >= std::max(capacity, 1)) {
        core::ApiError busy(503, "error.unavailable");
        busy.headers.emplace_back("Retry-After", "1");
        throw busy;
    }
    ++admitted_;
    return Slot(this);
}

HashPool::Slot::~Slot()
{
    if (!pool_) return;
    std::lock_guard lock(pool_->mutex_);
    --pool_->admitted_;
}

void HashPool::Slot::run(const std::function<void()>& job)
{
    // The queued lambda holds task by reference; this is sound only because run blocks on
    // done.get() until a worker has run it.
    std::packaged_task<void()> task(job);
    auto done = task.get_future();
    {
        std::lock_guard lock(pool_->mutex_);
        pool_->jobs_.emplace_back([&task] { task(); });
    }
    pool_->wake_.notify_one();
    // get rethrows whatever the job threw, in the caller's thread.
    done.get();
}

void HashPool::set_observer(std::function<void()> before_each)
{
    std::lock_guard lock(mutex_);
    observer_ = std::move(before_each);
}

int HashPool::admitted() const
{
    std::lock_guard lock(mutex_);
    return admitted_;
}

void HashPool::work()
{
    for (;;) {
        std::function<void()> job, observer;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            // When stopping, workers first drain the jobs still queued, so no caller waiting in
            // run is left blocked.
            if (jobs_.empty()) return;  // stopping, nothing left
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Copied under the lock and called outside it, so a slow observer never holds mutex_.
            observer = observer_;
        }
        if (observer) observer();
        job();
    }
}

}  // namespace veltra::accounts
