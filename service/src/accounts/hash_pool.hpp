#pragma once
// Password hashing (argon2id: slow and memory-hungry on purpose) runs on
// threads of its own. A request handler hands its hash over and waits for
// it; when as many handlers already wait as the pool admits, the next one is
// answered 503 at once, so a flood of sign-ins cannot take every handler
// thread from the other requests.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace veltra::accounts {

struct HashPoolLimits {
    int threads = 2;
    int queue = 32;   // hashes that may wait for a thread
    int callers = 3;  // handlers that may wait on the pool at once (running or queued)
};

class HashPool {
public:
    explicit HashPool(HashPoolLimits limits);
    ~HashPool();
    HashPool(const HashPool&) = delete;
    HashPool& operator=(const HashPool&) = delete;

    // A place in the pool, taken before anything else of a request is done so
    // that a refused request leaves no trace (no attempt counted).
    class Slot {
    public:
        Slot(Slot&& other) noexcept : pool_(other.pool_) { other.pool_ = nullptr; }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        ~Slot();
        // Runs job on a pool thread and waits for it; rethrows what it throws.
        void run(const std::function<void()>& job);

    private:
        friend class HashPool;
        explicit Slot(HashPool* pool) : pool_(pool) {}
        HashPool* pool_;
    };

    // Throws ApiError 503 with Retry-After when the pool admits nobody more.
    Slot admit();

    // Runs before each job on the pool thread (tests count or hold hashes here).
    void set_observer(std::function<void()> before_each);
    // Admitted callers now (tests wait for a state with it).
    int admitted() const;

private:
    void work();

    HashPoolLimits limits_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    int admitted_ = 0;
    bool stop_ = false;
    std::function<void()> observer_;
    std::vector<std::thread> threads_;
};

}  // namespace veltra::accounts
