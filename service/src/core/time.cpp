/*
 * Formats a Unix time as ISO 8601 UTC text using the C++20 calendar types, so no time-zone
 * database or locale is involved.
 */
#include "core/time.hpp"

#include <chrono>
#include <cstdio>

namespace veltra::core {

std::string iso8601_utc(std::int64_t unix_seconds)
{
    using namespace std::chrono;
    const sys_seconds tp{seconds{unix_seconds}};
    const auto day = floor<days>(tp);
    const year_month_day ymd{day};
    // The time since midnight is never negative because floor rounds times before the epoch down:
    // -1 gives 1969-12-31T23:59:59Z.
    const hh_mm_ss hms{tp - day};
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(hms.hours().count()),
                  static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()));
    return out;
}

}  // namespace veltra::core
