#include "core/numbers.hpp"

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

#include "core/text.hpp"

namespace veltra::core {

std::optional<std::int64_t> parse_whole_number(std::string_view text)
{
    const auto s = trim(text);
    if (s.empty() || s.size() > 15 || s.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoll(s);
}

std::optional<std::int64_t> integer_of(const boost::json::value& v)
{
    if (v.is_int64()) return v.get_int64();
    if (v.is_uint64() && v.get_uint64() <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(v.get_uint64());
    if (v.is_double()) {
        double d = v.get_double();
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9e15) return static_cast<std::int64_t>(d);
        return std::nullopt;
    }
    if (v.is_string()) return parse_whole_number(v.get_string());
    return std::nullopt;
}

std::optional<double> parse_decimal(std::string_view text)
{
    double d = 0;
    const auto* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, d);
    if (text.empty() || ec != std::errc{} || p != end || !std::isfinite(d)) return std::nullopt;
    return d;
}

double round_one_decimal(double v) { return std::round(v * 10.0) / 10.0; }

}  // namespace veltra::core
