/*
 * Counts failures per key in the throttles table and locks a key for policy_.lock once the
 * failures within one window reach policy_.max_failures. reserve refuses while locked_for reports
 * a lock, and otherwise counts the attempt through count before it is judged. record_failure
 * counts one more failure, and reset deletes the row so the count starts over.
 */
#include "accounts/throttle.hpp"

namespace veltra::accounts {

std::optional<std::chrono::seconds> Throttle::locked_for(storage::Connection& c, const std::string& key) const
{
    const auto now = core::unix_seconds(clock_.now());
    auto row = c.query_one("SELECT locked_until FROM throttles WHERE key = ?", {key});
    if (!row || row->is_null(0)) return std::nullopt;
    const auto until = row->integer(0);
    if (until <= now) return std::nullopt;
    return std::chrono::seconds(until - now);
}

std::optional<std::chrono::seconds> Throttle::count(storage::Connection& c, const std::string& key) const
{
    const auto now = core::unix_seconds(clock_.now());
    auto row = c.query_one("SELECT failures, window_start, locked_until FROM throttles WHERE key = ?", {key});
    std::int64_t failures = 1;
    std::int64_t window_start = now;
    if (row) {
        // Once the lock or the window has run out, the count restarts at 1 with a new window.
        // Example with the defaults (5 failures, 15-minute window): failures at 0, 60, 120 and 180
        // leave the count at 4, and the fifth at 240 reaches 5 and locks until 1140.
        const bool lock_over = !row->is_null(2) && row->integer(2) <= now;
        const bool window_over = row->integer(1) + policy_.window.count() <= now;
        if (!lock_over && !window_over) {
            failures = row->integer(0) + 1;
            window_start = row->integer(1);
        }
    }
    std::optional<std::int64_t> locked_until;
    if (failures >= policy_.max_failures) locked_until = now + policy_.lock.count();
    // Forget keys whose window and lock are both over, so guessed addresses do
    // not pile up; only keys of this key's kind ("login:", "mfa:"…), whose
    // window is this policy's.
    const auto kind = key.substr(0, key.find(':') + 1);
    c.execute("DELETE FROM throttles WHERE key LIKE ? AND window_start <= ? AND (locked_until IS NULL OR locked_until <= ?)",
              {kind + "%", now - policy_.window.count(), now});
    c.execute("INSERT INTO throttles (key, failures, window_start, locked_until) VALUES (?, ?, ?, ?) "
              "ON CONFLICT (key) DO UPDATE SET failures = excluded.failures, window_start = excluded.window_start, "
              "locked_until = excluded.locked_until",
              {key, failures, window_start, locked_until ? storage::Value(*locked_until) : storage::Value(nullptr)});
    if (locked_until) return policy_.lock;
    return std::nullopt;
}

std::optional<std::chrono::seconds> Throttle::record_failure(storage::Connection& c, const std::string& key) const
{
    return count(c, key);
}

Throttle::Attempt Throttle::reserve(storage::Connection& c, const std::string& key) const
{
    if (auto left = locked_for(c, key)) return {false, *left};
    // A granted attempt reports zero unless counting it is what locked the key.
    return {true, count(c, key).value_or(std::chrono::seconds(0))};
}

void Throttle::reset(storage::Connection& c, const std::string& key) const
{
    c.execute("DELETE FROM throttles WHERE key = ?", {key});
}

std::string format_lock(std::chrono::seconds remaining)
{
    // Example: 61 seconds gives "2m", 3600 gives "1h" and 3601 gives "2h". Zero or less is treated
    // as one second and gives "1m".
    const auto s = std::max<std::int64_t>(remaining.count(), 1);
    if (s < 3600) return std::to_string((s + 59) / 60) + "m";
    return std::to_string((s + 3599) / 3600) + "h";
}

}  // namespace veltra::accounts
