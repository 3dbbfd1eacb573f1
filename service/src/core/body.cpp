/*
 * Reads typed fields out of a request's JSON body without stopping at the first bad one: a getter
 * that fails returns an empty value or nullopt and appends a FieldError, and finish, called after
 * all reads, throws one 422 carrying every error in the order they were added. The reader keeps a
 * pointer into the request body, so the request must outlive it.
 */
#include "core/body.hpp"

#include <boost/json/object.hpp>

#include <algorithm>

namespace veltra::core {

namespace {
// Function-local static, so a null body has an object to point at, and the pointer stays valid for
// the whole program.
const boost::json::object& empty_object()
{
    static const boost::json::object o;
    return o;
}
}  // namespace

BodyReader::BodyReader(const Request& request)
{
    if (request.body.is_null()) object_ = &empty_object();
    else if (request.body.is_object()) object_ = &request.body.get_object();
    else throw ApiError(400, "error.body_not_object");
}

// Absent and null give nullopt with no error; only a present value of another type records
// validation.string. The string is returned as sent, untrimmed.
std::optional<std::string> BodyReader::optional_string(const std::string& field)
{
    auto it = object_->find(field);
    if (it == object_->end() || it->value().is_null()) return std::nullopt;
    if (!it->value().is_string()) {
        add_error(field, "validation.string");
        return std::nullopt;
    }
    return std::string(it->value().get_string());
}

std::string BodyReader::required_string(const std::string& field)
{
    auto it = object_->find(field);
    if (it == object_->end() || it->value().is_null()) {
        add_error(field, "validation.required");
        return {};
    }
    // The field is known to be present here, so optional_string only adds validation.string for a
    // non-string; an empty string then also counts as missing, while " " passes.
    auto v = optional_string(field);
    if (v && v->empty()) add_error(field, "validation.required");
    return v.value_or("");
}

std::string BodyReader::required_code(const std::string& field, std::vector<std::size_t> lengths,
                                      const std::string& message_key)
{
    auto it = object_->find(field);
    if (it == object_->end() || it->value().is_null()) {
        add_error(field, "validation.required");
        return {};
    }
    // Authenticator codes are digits; accept them typed as a number too.
    std::string code;
    if (it->value().is_string()) code = std::string(it->value().get_string());
    else if (it->value().is_int64() && it->value().get_int64() >= 0) code = std::to_string(it->value().get_int64());
    else {
        add_error(field, "validation.string");
        return {};
    }
    // Spaces are stripped before checking, so " 123 456" with lengths {6} yields "123456"; the
    // JSON number 123456 gives the same, while -5, 1.5 or true fail as validation.string.
    code.erase(std::remove(code.begin(), code.end(), ' '), code.end());
    const bool digits = !code.empty() && code.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || std::find(lengths.begin(), lengths.end(), code.size()) == lengths.end()) {
        add_error(field, message_key);
        return {};
    }
    return code;
}

void BodyReader::add_error(const std::string& field, const std::string& message_key)
{
    errors_.push_back({field, message_key});
}

void BodyReader::finish() const
{
    if (!errors_.empty()) throw validation_error(errors_);
}

}  // namespace veltra::core
