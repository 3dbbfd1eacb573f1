#pragma once
// Locks an account key (password or second-factor attempts) after too many
// failures within a window. The lock ends by itself when its time is over.
#include <chrono>
#include <optional>
#include <string>

#include "core/clock.hpp"
#include "storage/database.hpp"

namespace veltra::accounts {

struct ThrottlePolicy {
    int max_failures = 5;
    std::chrono::seconds window{15 * 60};
    std::chrono::seconds lock{15 * 60};
};

class Throttle {
public:
    Throttle(const core::Clock& clock, ThrottlePolicy policy) : clock_(clock), policy_(policy) {}

    // Remaining lock time, when the key is locked now.
    std::optional<std::chrono::seconds> locked_for(storage::Connection& c, const std::string& key) const;
    // Counts one failure; returns the lock time when this failure locks the key.
    std::optional<std::chrono::seconds> record_failure(storage::Connection& c, const std::string& key) const;
    void reset(storage::Connection& c, const std::string& key) const;

private:
    const core::Clock& clock_;
    ThrottlePolicy policy_;
};

// Lock time as the client reads it: "15m" below an hour, else whole hours
// rounded up ("2h").
std::string format_lock(std::chrono::seconds remaining);

}  // namespace veltra::accounts
