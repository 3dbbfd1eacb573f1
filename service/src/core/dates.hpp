#pragma once
// Calendar dates and instants as clients send them.
#include <cstdint>
#include <optional>
#include <string_view>

namespace veltra::core {

// "2026-03-01", "2026-03-01T10:00:00Z", "…T10:00:00.000+02:00", "…T10:00" (UTC):
// seconds since the epoch, or nullopt when malformed.
std::optional<std::int64_t> parse_iso8601(std::string_view text);
// Whole months from one instant to a later one, by calendar date (0 when not later).
std::int64_t whole_months_between(std::int64_t from_unix, std::int64_t to_unix);

}  // namespace veltra::core
