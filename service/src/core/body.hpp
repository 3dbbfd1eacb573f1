#pragma once
// Reads fields of a JSON request body, collecting every problem so that one
// 422 answer lists them all:
//
//   BodyReader in(request);
//   auto email = in.required_string("login");
//   in.finish();  // throws the 422 when anything was missing or mistyped
#include <optional>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/request.hpp"

namespace veltra::core {

class BodyReader {
public:
    // A missing body reads as an empty object; any other non-object is a 400.
    explicit BodyReader(const Request& request);

    std::string required_string(const std::string& field);
    std::optional<std::string> optional_string(const std::string& field);
    // A string of digits of one of the given lengths (the message key names the rule).
    std::string required_code(const std::string& field, std::vector<std::size_t> lengths, const std::string& message_key);

    void add_error(const std::string& field, const std::string& message_key);
    void finish() const;

private:
    const boost::json::object* object_ = nullptr;
    std::vector<FieldError> errors_;
};

}  // namespace veltra::core
