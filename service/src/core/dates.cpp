/*
 * Converts ISO 8601 text to Unix seconds and counts calendar months between two instants, both by
 * converting between proleptic Gregorian dates and days since 1970-01-01. Parsing checks the text
 * position by position and rejects anything left over. Fractional seconds are read past and
 * dropped.
 */
#include "core/dates.hpp"

#include <cctype>

namespace veltra::core {

namespace {
// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March so the leap day falls at a year's end. Worked: 1970-01-01 gives
    // y 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of days_from_civil: z 0 gives 1970, 1, 1. The month is first found counted from March
// (mp) and then mapped back, and y is bumped for January and February.
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// Reads exactly n decimal digits from pos into out; false when the text is too short or any of
// them is not a digit.
bool digits(std::string_view s, std::size_t pos, std::size_t n, int& out)
{
    if (pos + n > s.size()) return false;
    out = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}
}  // namespace

std::optional<std::int64_t> parse_iso8601(std::string_view s)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    // digits fails on texts shorter than four characters, and the size check runs before s[4] and
    // s[7] are read.
    if (!digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' || !digits(s, 8, 2, d))
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1) return std::nullopt;
    static const int month_days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The table allows 29 for February; the leap test then refuses it in common years, so
    // 2026-02-29 is nullopt while 2024-02-29 parses.
    if (d > month_days[mo - 1] || (mo == 2 && d == 29 && !leap)) return std::nullopt;
    std::size_t pos = 10;
    std::int64_t offset = 0;
    if (pos < s.size()) {
        if (s[pos] != 'T' && s[pos] != ' ') return std::nullopt;
        if (!digits(s, pos + 1, 2, h) || pos + 3 >= s.size() || s[pos + 3] != ':' || !digits(s, pos + 4, 2, mi))
            return std::nullopt;
        pos += 6;
        if (pos < s.size() && s[pos] == ':') {
            if (!digits(s, pos + 1, 2, sec)) return std::nullopt;
            pos += 3;
            if (pos < s.size() && s[pos] == '.') {
                ++pos;
                const auto start = pos;
                while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) ++pos;
                if (pos == start) return std::nullopt;
            }
        }
        if (h > 23 || mi > 59 || sec > 59) return std::nullopt;
        if (pos < s.size()) {
            if (s[pos] == 'Z' && pos + 1 == s.size()) {
                pos += 1;
            } else if ((s[pos] == '+' || s[pos] == '-') && pos + 6 == s.size() && s[pos + 3] == ':') {
                int oh = 0, om = 0;
                if (!digits(s, pos + 1, 2, oh) || !digits(s, pos + 4, 2, om) || oh > 23 || om > 59) return std::nullopt;
                // "2026-03-01T10:00:00+02:00" gives offset 7200, and subtracting it yields 08:00
                // UTC; with no zone, or with a date alone at midnight, the time is taken as UTC.
                offset = (oh * 3600 + om * 60) * (s[pos] == '+' ? 1 : -1);
                pos = s.size();
            } else {
                return std::nullopt;
            }
        }
    }
    return days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + h * 3600 + mi * 60 + sec - offset;
}

std::int64_t whole_months_between(std::int64_t from_unix, std::int64_t to_unix)
{
    if (to_unix <= from_unix) return 0;
    auto floor_div = [](std::int64_t a, std::int64_t b) { return a / b - ((a % b) != 0 && ((a < 0) != (b < 0))); };
    std::int64_t y1 = 0, y2 = 0;
    unsigned m1 = 0, d1 = 0, m2 = 0, d2 = 0;
    civil_from_days(floor_div(from_unix, 86400), y1, m1, d1);
    civil_from_days(floor_div(to_unix, 86400), y2, m2, d2);
    std::int64_t months = (y2 - y1) * 12 + (static_cast<std::int64_t>(m2) - static_cast<std::int64_t>(m1));
    // Only dates count, not times of day: 2026-01-31 to 2026-02-28 starts at one month, and
    // because 28 < 31 it drops to 0.
    if (d2 < d1) --months;
    return months < 0 ? 0 : months;
}

}  // namespace veltra::core
