#pragma once
// Runs the after-commit work of transactions in the order they committed.
// An engine with a single writer takes a ticket while the transaction still
// holds the write lock, so tickets follow commit order; once COMMIT returns,
// each holder waits for its turn, runs its callbacks and passes the turn on.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/log.hpp"

namespace veltra::storage {

// The callbacks one connection's write transaction registers through
// after_commit(): collected between begin() and end(), refused outside.
class AfterCommitList {
public:
    void add(std::function<void()> fn)
    {
        if (!collecting_) throw std::logic_error("after_commit outside a write transaction");
        list_.push_back(std::move(fn));
    }
    void begin()
    {
        list_.clear();
        collecting_ = true;
    }
    std::vector<std::function<void()>> end()
    {
        collecting_ = false;
        return std::exchange(list_, {});
    }

private:
    bool collecting_ = false;
    std::vector<std::function<void()>> list_;
};

class CommitOrder {
public:
    // Call only while holding the engine's write lock.
    std::uint64_t take()
    {
        std::lock_guard lock(mutex_);
        return next_ticket_++;
    }

    // Waits for the ticket's turn, runs the callbacks (none when the commit
    // failed) and passes the turn on. A callback that throws is logged: the
    // transaction is committed, and the other callbacks still run.
    void run_in_turn(std::uint64_t ticket, std::vector<std::function<void()>> callbacks)
    {
        std::unique_lock lock(mutex_);
        turn_changed_.wait(lock, [&] { return serving_ == ticket; });
        lock.unlock();
        for (auto& callback : callbacks) {
            try {
                callback();
            } catch (const std::exception& e) {
                core::log::error(std::string("after-commit callback failed: ") + e.what());
            } catch (...) {
                core::log::error("after-commit callback failed");
            }
        }
        lock.lock();
        ++serving_;
        turn_changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable turn_changed_;
    std::uint64_t next_ticket_ = 0;
    std::uint64_t serving_ = 0;
};

}  // namespace veltra::storage
