#pragma once
// How many connections the server holds at once, overall and per client
// address, so that one client cannot take every slot. Counted on accept,
// released when the connection ends. Thread-safe; no sockets here.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

#include "http/client_address.hpp"

namespace veltra::http {

enum class Admission { admitted, server_full, address_full };

class ConnectionLimits {
public:
    // Trusted proxies carry many clients on their connections: they count
    // towards the overall cap only.
    ConnectionLimits(std::size_t max_total, std::size_t max_per_address, TrustedProxies trusted);

    // Counts a new connection from `address` (by its address_group) when
    // both caps allow it; a
    // connection that was not admitted is not counted and must not be released.
    Admission admit(const std::string& address);
    void release(const std::string& address);

    std::size_t total() const;
    std::size_t from(const std::string& address) const;
    const TrustedProxies& trusted() const { return trusted_; }

private:
    const std::size_t max_total_;
    const std::size_t max_per_address_;
    const TrustedProxies trusted_;
    mutable std::mutex mutex_;
    std::size_t total_ = 0;
    std::unordered_map<std::string, std::size_t> per_address_;
};

// A warning that may repeat many times a second under attack: written at most
// once per interval, with how many were left out since the last one.
class ThrottledWarning {
public:
    explicit ThrottledWarning(std::chrono::steady_clock::duration interval) : interval_(interval) {}
    void warn(const std::string& text, std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    // What warn() writes: the text, or nothing when it is held back.
    std::string next_line(const std::string& text, std::chrono::steady_clock::time_point now);

private:
    const std::chrono::steady_clock::duration interval_;
    std::mutex mutex_;
    bool written_ = false;
    std::chrono::steady_clock::time_point last_{};
    std::size_t held_back_ = 0;
};

}  // namespace veltra::http
