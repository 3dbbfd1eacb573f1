// Wall-clock milliseconds, and the service's UTC timestamps read and written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bench {

// Milliseconds since the Unix epoch by the system clock: the service stamps
// its commits with the same clock, so receipt minus stamp is the delay.
std::int64_t now_ms();

// "2027-01-15T08:00:05.123Z" (fraction optional) to Unix milliseconds.
std::optional<std::int64_t> parse_iso_ms(std::string_view text);

// Unix milliseconds to "2027-01-15T08:00:05.123Z".
std::string format_iso_ms(std::int64_t ms);

}  // namespace bench
