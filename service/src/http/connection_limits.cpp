/*
 * Counts open connections under one mutex. admit checks the overall cap and then, for untrusted
 * addresses, the per-group cap; release undoes the same counts, so both must receive the same
 * address text. Groups come from address_group, so one IPv6 /64 shares a counter. ThrottledWarning
 * limits how often a log line is written and reports how many it dropped.
 */
#include "http/connection_limits.hpp"

#include "core/log.hpp"

namespace veltra::http {

ConnectionLimits::ConnectionLimits(std::size_t max_total, std::size_t max_per_address, TrustedProxies trusted)
    : max_total_(max_total), max_per_address_(max_per_address), trusted_(std::move(trusted))
{
}

Admission ConnectionLimits::admit(const std::string& address)
{
    // Trust and grouping are worked out before locking, since neither reads shared state.
    const bool capped = !trusted_.contains(address);
    const auto group = address_group(address);
    std::lock_guard lock(mutex_);
    // The total is checked first, so a full server refuses without touching any group counter.
    if (total_ >= max_total_) return Admission::server_full;
    if (capped) {
        auto& n = per_address_[group];
        if (n >= max_per_address_) return Admission::address_full;
        ++n;
    }
    ++total_;
    return Admission::admitted;
}

void ConnectionLimits::release(const std::string& address)
{
    // Trusted proxies were never counted per address (and may share a group
    // with addresses that were).
    const bool capped = !trusted_.contains(address);
    const auto group = address_group(address);
    std::lock_guard lock(mutex_);
    if (total_ > 0) --total_;
    if (!capped) return;
    // A group is erased at zero, so the map holds only addresses with open connections.
    if (auto it = per_address_.find(group); it != per_address_.end() && --it->second == 0) per_address_.erase(it);
}

std::size_t ConnectionLimits::total() const
{
    std::lock_guard lock(mutex_);
    return total_;
}

std::size_t ConnectionLimits::from(const std::string& address) const
{
    const auto group = address_group(address);
    std::lock_guard lock(mutex_);
    auto it = per_address_.find(group);
    return it == per_address_.end() ? 0 : it->second;
}

std::string ThrottledWarning::next_line(const std::string& text, std::chrono::steady_clock::time_point now)
{
    std::lock_guard lock(mutex_);
    // The first call always writes. Later calls within interval_ of the last written line are only
    // counted.
    if (written_ && now - last_ < interval_) {
        ++held_back_;
        return {};
    }
    std::string line = text;
    if (held_back_ > 0) line += " (" + std::to_string(held_back_) + " more like it since the last)";
    written_ = true;
    last_ = now;
    held_back_ = 0;
    return line;
}

void ThrottledWarning::warn(const std::string& text, std::chrono::steady_clock::time_point now)
{
    if (auto line = next_line(text, now); !line.empty()) core::log::warn(line);
}

}  // namespace veltra::http
