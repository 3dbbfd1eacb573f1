#pragma once
// Locks a key (password or second-factor attempts of an account, sign-in
// attempts of an address) after too many failures within a window. The lock
// ends by itself when its time is over. A key is "kind:value"; each kind is
// counted by one policy.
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
    // Takes one attempt before it is evaluated, so that parallel attempts
    // cannot all pass the check before any failure is counted: refused while
    // the key is locked; the attempt that reaches the limit locks the key at
    // once (a success then clears it with reset).
    struct Attempt {
        bool granted = false;
        std::chrono::seconds lock{0};  // refused: the lock left; granted: the lock this attempt set, or zero
    };
    Attempt reserve(storage::Connection& c, const std::string& key) const;
    // Counts one failure; returns the lock time when this failure locks the key.
    std::optional<std::chrono::seconds> record_failure(storage::Connection& c, const std::string& key) const;
    void reset(storage::Connection& c, const std::string& key) const;

private:
    // Adds one to the key's count in its window; the lock time when that locks it.
    std::optional<std::chrono::seconds> count(storage::Connection& c, const std::string& key) const;

    const core::Clock& clock_;
    ThrottlePolicy policy_;
};

// Lock time as the client reads it: "15m" below an hour, else whole hours
// rounded up ("2h").
std::string format_lock(std::chrono::seconds remaining);

}  // namespace veltra::accounts
