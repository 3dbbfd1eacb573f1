#pragma once
// Helpers shared by the academy and training endpoints: typed body fields
// that collect every problem into one 422, and dates.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.hpp"
#include "core/request.hpp"
#include "records/academy.hpp"
#include "storage/database.hpp"

namespace veltra::academies {

class Fields {
public:
    // A missing body reads as an empty object; any other non-object is a 400.
    explicit Fields(const core::Request& request);
    explicit Fields(const boost::json::object& object) : object_(&object) {}

    bool has(std::string_view field) const;
    const boost::json::value* raw(std::string_view field) const;

    // Trimmed text; null and absent give nullopt (an error when required, as
    // is a blank text). Longer than max_chars (UTF-8 characters) is an error.
    std::optional<std::string> text(const std::string& field, bool required, std::size_t max_chars,
                                    const std::string& too_long_key = "validation.too_long");
    // A whole number (a JSON number, or a string of digits) of at least min.
    std::optional<std::int64_t> integer(const std::string& field, bool required, std::int64_t min,
                                        const std::string& below_min_key = "validation.integer");
    std::optional<bool> boolean(const std::string& field);
    // A list of whole numbers; nullopt when absent.
    std::optional<std::vector<std::int64_t>> integer_list(const std::string& field);

    void error(const std::string& field, const std::string& message_key);
    bool has_error(const std::string& field) const;
    bool ok() const { return errors_.empty(); }
    void finish() const;

private:
    const boost::json::object* object_ = nullptr;
    std::vector<core::FieldError> errors_;
};

// Reads a JSON number or digit string as a whole number.
std::optional<std::int64_t> as_integer(const boost::json::value& v);

// "2026-03-01", "2026-03-01T10:00:00Z", "…T10:00:00.000+02:00", "…T10:00" (UTC):
// seconds since the epoch, or nullopt when malformed.
std::optional<std::int64_t> parse_iso(std::string_view text);
// Whole months from one instant to a later one, by calendar date.
std::int64_t whole_months_between(std::int64_t from_unix, std::int64_t to_unix);

// Shared with the records every subsystem answers.
using records::int_or_null;
using records::reference_lang;
using records::text_or_null;

// A figure rounded to one decimal.
double one_decimal(double v);

}  // namespace veltra::academies
