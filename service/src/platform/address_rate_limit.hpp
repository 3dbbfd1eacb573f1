#pragma once
// At most N requests per client address per minute, counted in memory (each
// instance counts its own). A window opens with an address's first request
// and lasts a minute. IPv6 addresses count by their /64 network.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "core/clock.hpp"

namespace veltra::platform {

class AddressRateLimit {
public:
    AddressRateLimit(const core::Clock& clock, int per_minute) : clock_(clock), per_minute_(per_minute) {}

    // Counts one request from `address` and returns nothing when it is
    // allowed, else the seconds until the address may send again (at least 1).
    std::optional<std::int64_t> take(const std::string& address);

private:
    struct Window {
        core::TimePoint start;
        int count = 0;
    };
    static constexpr std::chrono::minutes kWindow{1};

    void forget_closed_windows(core::TimePoint now);

    const core::Clock& clock_;
    const int per_minute_;
    std::mutex mutex_;
    std::unordered_map<std::string, Window> windows_;
    // Closed windows are swept once the map reaches this size, so that many
    // addresses cannot grow it without bound.
    std::size_t sweep_at_ = 4096;
};

}  // namespace veltra::platform
