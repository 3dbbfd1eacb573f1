#pragma once
// Reads fields of a JSON request body, collecting every problem so that one
// 422 answer lists them all:
//
//   BodyReader in(request);
//   auto name = in.text("name", true, 100);
//   auto size = in.integer("size", false, 1);
//   in.finish();  // throws the 422 when anything was missing or mistyped
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.hpp"
#include "core/request.hpp"

namespace veltra::core {

class BodyReader {
public:
    // A missing body reads as an empty object; any other non-object is a 400.
    explicit BodyReader(const Request& request);
    // A nested object (an item of a list), read with the same rules.
    explicit BodyReader(const boost::json::object& object) : object_(&object) {}

    // Present and not null.
    bool has(std::string_view field) const;
    // The field as sent (null included); nullptr when absent.
    const boost::json::value* raw(std::string_view field) const;

    // A text as sent, untrimmed (passwords, e-mails at sign-in).
    std::string required_string(const std::string& field);
    std::optional<std::string> optional_string(const std::string& field);
    // A string of digits of one of the given lengths (the message key names the rule).
    std::string required_code(const std::string& field, std::vector<std::size_t> lengths, const std::string& message_key);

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

    void add_error(const std::string& field, const std::string& message_key);
    bool has_error(const std::string& field) const;
    bool ok() const { return errors_.empty(); }
    void finish() const;

private:
    const boost::json::object* object_ = nullptr;
    std::vector<FieldError> errors_;
};

}  // namespace veltra::core
