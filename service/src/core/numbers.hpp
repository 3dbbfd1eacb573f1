#pragma once
// Whole numbers and decimals as clients send them, in bodies and query strings.
#include <boost/json/value.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace veltra::core {

// Digits only, spaces around allowed, at most 15 of them (so sums and
// products of two stay far from overflowing); nullopt otherwise.
std::optional<std::int64_t> parse_whole_number(std::string_view text);
// A JSON number without a fractional part, or a string parse_whole_number accepts.
std::optional<std::int64_t> integer_of(const boost::json::value& v);
// A finite decimal written in full ("12", "-3.5", "1e2"); nullopt otherwise.
std::optional<double> parse_decimal(std::string_view text);
// A figure rounded to one decimal.
double round_one_decimal(double v);

}  // namespace veltra::core
