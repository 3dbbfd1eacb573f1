#pragma once
#include <cstdint>
#include <string>

namespace veltra::core {

// "2026-12-14T05:07:28Z" for a count of seconds since the epoch (UTC).
std::string iso8601_utc(std::int64_t unix_seconds);

}  // namespace veltra::core
