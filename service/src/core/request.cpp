#include "core/request.hpp"

#include <charconv>
#include <stdexcept>

#include "core/dates.hpp"
#include "core/errors.hpp"
#include "core/numbers.hpp"
#include "core/response.hpp"

namespace veltra::core {

std::string_view method_name(Method m)
{
    switch (m) {
    case Method::get: return "GET";
    case Method::head: return "HEAD";
    case Method::post: return "POST";
    case Method::put: return "PUT";
    case Method::patch: return "PATCH";
    case Method::del: return "DELETE";
    case Method::options: return "OPTIONS";
    case Method::other: return "OTHER";
    }
    return "OTHER";
}

std::optional<std::string> Request::query_value(std::string_view name) const
{
    for (const auto& [k, v] : query)
        if (k == name) return v;
    return std::nullopt;
}

namespace {
// The query value of name when present and not empty, and a reader of it that
// answers 422 with message_key when it gives nothing.
template <class T, class Parse>
std::optional<T> typed_query(const Request& r, std::string_view name, const char* message_key, Parse parse)
{
    auto v = r.query_value(name);
    if (!v || v->empty()) return std::nullopt;
    std::optional<T> out = parse(*v);
    if (!out) throw validation_error({{std::string(name), message_key}});
    return out;
}
}  // namespace

std::optional<std::int64_t> Request::query_integer(std::string_view name) const
{
    return typed_query<std::int64_t>(*this, name, "validation.integer", parse_whole_number);
}

std::optional<double> Request::query_number(std::string_view name) const
{
    return typed_query<double>(*this, name, "validation.number", parse_decimal);
}

std::optional<bool> Request::query_boolean(std::string_view name) const
{
    return typed_query<bool>(*this, name, "validation.boolean", [](const std::string& v) -> std::optional<bool> {
        if (v == "true" || v == "1") return true;
        if (v == "false" || v == "0") return false;
        return std::nullopt;
    });
}

std::optional<std::int64_t> Request::query_date(std::string_view name) const
{
    return typed_query<std::int64_t>(*this, name, "validation.date", parse_iso8601);
}

std::optional<std::string> Request::cookie(std::string_view name) const
{
    auto it = cookies.find(std::string(name));
    if (it == cookies.end()) return std::nullopt;
    return it->second;
}

const std::string& Request::param(const std::string& name) const
{
    auto it = params.find(name);
    if (it == params.end()) throw std::logic_error("route has no parameter " + name);
    return it->second;
}

std::int64_t Request::param_int(const std::string& name) const
{
    const std::string& text = param(name);
    std::int64_t out = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec != std::errc{} || p != text.data() + text.size()) throw ApiError(404, "error.not_found");
    return out;
}

const AuthUser& Request::signed_in() const
{
    if (!user) throw ApiError(401, "error.unauthenticated");
    return *user;
}

Response Response::data(boost::json::value payload, int status)
{
    Response r;
    r.status = status;
    r.body = boost::json::object{{"data", std::move(payload)}};
    return r;
}

Response Response::json(boost::json::value body, int status)
{
    Response r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

Response Response::empty(int status)
{
    Response r;
    r.status = status;
    return r;
}

Response Response::raw(std::string bytes, std::string content_type, int status)
{
    Response r;
    r.status = status;
    r.bytes = std::move(bytes);
    r.content_type = std::move(content_type);
    return r;
}

Response& Response::header(std::string name, std::string value)
{
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

}  // namespace veltra::core
