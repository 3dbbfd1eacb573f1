/*
 * Converts between UTC timestamps of the form YYYY-MM-DDTHH:MM:SS[.fraction]Z and milliseconds
 * since the Unix epoch, and reads the current system time in that unit. Parsing reads digit fields
 * at fixed positions and turns the date into a day count. Formatting splits milliseconds into days
 * and time of day, then runs the inverse day-count conversion to get the date back.
 */
#include "iso_time.hpp"

#include <chrono>
#include <cstdio>

namespace bench {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d)
{
    // Counts the year from March, so January and February belong to the previous year and a leap
    // day falls at the year's end; the era division rounds down for negative years.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Reads exactly n decimal digits starting at index at, or returns -1 if the text is too short or
// any of those characters is not a digit.
int digits(std::string_view s, std::size_t at, std::size_t n)
{
    if (at + n > s.size()) return -1;
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

}  // namespace

std::int64_t now_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<std::int64_t> parse_iso_ms(std::string_view s)
{
    const int y = digits(s, 0, 4), mo = digits(s, 5, 2), d = digits(s, 8, 2);
    const int h = digits(s, 11, 2), mi = digits(s, 14, 2), se = digits(s, 17, 2);
    // A field that failed to read is -1, and month and day must also be at least 1, so a zero
    // month or day is refused.
    if (y < 0 || mo < 1 || d < 1 || h < 0 || mi < 0 || se < 0) return std::nullopt;
    int ms = 0;
    if (s.size() > 19 && s[19] == '.') {
        // Any number of fraction digits; milliseconds are the first three.
        int scale = 100;
        for (std::size_t i = 20; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10)
            if (scale > 0) ms += (s[i] - '0') * scale;
    }
    const std::int64_t days = days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    // Example: 1970-01-02T00:00:01.5Z gives days 1, so 1*86400000 + 1*1000 + 500 = 86401500.
    return ((days * 24 + h) * 60 + mi) * 60000 + se * 1000 + ms;
}

std::string format_iso_ms(std::int64_t ms)
{
    // Integer division truncates toward zero, so a negative remainder is moved into the previous
    // day: -1 becomes day -1 with rest 86399999, printed as 1969-12-31T23:59:59.999Z.
    std::int64_t days = ms / 86400000, rest = ms % 86400000;
    if (rest < 0) rest += 86400000, --days;
    // Civil date from days (inverse of days_from_civil).
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
    char out[64];
    std::snprintf(out, sizeof out, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ", static_cast<long long>(y), m, d,
                  static_cast<long long>(rest / 3600000), static_cast<long long>(rest / 60000 % 60),
                  static_cast<long long>(rest / 1000 % 60), static_cast<long long>(rest % 1000));
    return out;
}

}  // namespace bench
