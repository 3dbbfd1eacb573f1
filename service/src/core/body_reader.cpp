/*
 * Reads typed fields out of a JSON object, either a request body or a nested item, and records a
 * FieldError for each field that is missing, mistyped or out of range instead of throwing; the
 * getter then returns nullopt or an empty value, and finish throws one 422 listing all errors in
 * the order they were added. Every getter goes through raw, so absent and null are told apart in
 * one place, and ok and has_error show the errors gathered so far before finish.
 */
#include "core/body_reader.hpp"

#include <algorithm>

#include "core/numbers.hpp"
#include "core/text.hpp"

namespace veltra::core {

namespace {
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

bool BodyReader::has(std::string_view field) const
{
    auto v = raw(field);
    return v && !v->is_null();
}

// The key is looked up once; the returned pointer refers into the object and is valid only as long
// as that object is.
const boost::json::value* BodyReader::raw(std::string_view field) const
{
    auto it = object_->find(field);
    return it == object_->end() ? nullptr : &it->value();
}

std::optional<std::string> BodyReader::optional_string(const std::string& field)
{
    auto v = raw(field);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) {
        add_error(field, "validation.string");
        return std::nullopt;
    }
    return std::string(v->get_string());
}

// Absent or null is caught first and reported as validation.required; optional_string then adds
// validation.string only for a non-string, and an empty string also counts as missing. Whitespace
// is kept, so " " passes.
std::string BodyReader::required_string(const std::string& field)
{
    if (!has(field)) {
        add_error(field, "validation.required");
        return {};
    }
    auto v = optional_string(field);
    if (v && v->empty()) add_error(field, "validation.required");
    return v.value_or("");
}

std::string BodyReader::required_code(const std::string& field, std::vector<std::size_t> lengths, const std::string& message_key)
{
    auto v = raw(field);
    if (!v || v->is_null()) {
        add_error(field, "validation.required");
        return {};
    }
    // Authenticator codes are digits; accept them typed as a number too.
    std::string code;
    if (v->is_string()) code = std::string(v->get_string());
    else if (v->is_int64() && v->get_int64() >= 0) code = std::to_string(v->get_int64());
    else {
        add_error(field, "validation.string");
        return {};
    }
    // Spaces are stripped before checking, so "123 456" with lengths {6} gives "123456"; a JSON
    // number 123456 gives the same, while -5, 1.5 or true fail as validation.string.
    code.erase(std::remove(code.begin(), code.end(), ' '), code.end());
    const bool digits = !code.empty() && code.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || std::find(lengths.begin(), lengths.end(), code.size()) == lengths.end()) {
        add_error(field, message_key);
        return {};
    }
    return code;
}

std::optional<std::string> BodyReader::text(const std::string& field, bool required, std::size_t max_chars,
                                            const std::string& too_long_key)
{
    auto v = raw(field);
    if (!v || v->is_null()) {
        if (required) add_error(field, "validation.required");
        return std::nullopt;
    }
    if (!v->is_string()) {
        add_error(field, "validation.string");
        return std::nullopt;
    }
    // Checks run on the trimmed text: when required, "  " is blank and reported missing; when not
    // required, it comes back as an empty string rather than nullopt.
    auto s = trim(v->get_string());
    if (s.empty() && required) {
        add_error(field, "validation.required");
        return std::nullopt;
    }
    // The limit is checked against utf8_length of the trimmed text, not its byte size.
    if (utf8_length(s) > max_chars) {
        add_error(field, too_long_key);
        return std::nullopt;
    }
    return s;
}

std::optional<std::int64_t> BodyReader::integer(const std::string& field, bool required, std::int64_t min,
                                                const std::string& below_min_key)
{
    auto v = raw(field);
    if (!v || v->is_null()) {
        if (required) add_error(field, "validation.required");
        return std::nullopt;
    }
    // integer_of decides what counts as a whole number; anything it refuses is validation.integer,
    // and the min check runs only on an accepted value.
    auto n = integer_of(*v);
    if (!n) {
        add_error(field, "validation.integer");
        return std::nullopt;
    }
    if (*n < min) {
        add_error(field, below_min_key);
        return std::nullopt;
    }
    return n;
}

std::optional<bool> BodyReader::boolean(const std::string& field)
{
    auto v = raw(field);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_bool()) {
        add_error(field, "validation.boolean");
        return std::nullopt;
    }
    return v->get_bool();
}

std::optional<std::vector<std::int64_t>> BodyReader::integer_list(const std::string& field)
{
    auto v = raw(field);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_array()) {
        add_error(field, "validation.list");
        return std::nullopt;
    }
    std::vector<std::int64_t> out;
    // One bad item rejects the whole list with a single validation.list error and drops the items
    // read so far; an empty array gives an empty vector.
    for (const auto& item : v->get_array()) {
        auto n = integer_of(item);
        if (!n) {
            add_error(field, "validation.list");
            return std::nullopt;
        }
        out.push_back(*n);
    }
    return out;
}

void BodyReader::add_error(const std::string& field, const std::string& message_key) { errors_.push_back({field, message_key}); }

// Linear scan over the errors so far; true when any of them names field, whatever its message key.
bool BodyReader::has_error(const std::string& field) const
{
    for (const auto& e : errors_)
        if (e.field == field) return true;
    return false;
}

void BodyReader::finish() const
{
    if (!errors_.empty()) throw validation_error(errors_);
}

}  // namespace veltra::core
