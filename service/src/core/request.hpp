#pragma once
// What a handler sees of an HTTP request: no network types, only values.
#include <boost/json/value.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltra::core {

enum class Method { get, head, post, put, patch, del, options, other };

std::string_view method_name(Method m);

// The signed-in caller, set by the router before a handler runs.
struct AuthUser {
    std::int64_t id = 0;
    std::int64_t session_id = 0;
    bool is_admin = false;
};

struct Request {
    Method method = Method::get;
    std::string path;                                        // decoded, e.g. /api/users/me
    std::vector<std::pair<std::string, std::string>> query;  // decoded, in order
    std::map<std::string, std::string> params;               // from the route pattern
    std::string lang = "fr";
    std::optional<std::string> bearer;  // Authorization: Bearer ...
    std::map<std::string, std::string> cookies;
    std::string origin;        // Origin header, may be empty
    std::string content_type;  // Content-Type header, may be empty
    // The client's address: the peer's, or, when the peer is a trusted proxy,
    // the one its X-Forwarded-For names. Empty in tests that build requests.
    std::string client_address;
    std::string raw_body;
    boost::json::value body;  // null when there was no body
    std::optional<AuthUser> user;

    std::optional<std::string> query_value(std::string_view name) const;
    // Typed query parameters: nullopt when absent or empty; a malformed value
    // throws the 422 naming the parameter.
    std::optional<std::int64_t> query_integer(std::string_view name) const;  // digits, at most 15
    std::optional<double> query_number(std::string_view name) const;         // a finite decimal
    std::optional<bool> query_boolean(std::string_view name) const;          // true, false, 1 or 0
    std::optional<std::int64_t> query_date(std::string_view name) const;     // ISO 8601, as seconds since the epoch
    std::optional<std::string> cookie(std::string_view name) const;
    const std::string& param(const std::string& name) const;  // throws when the route has no such parameter
    std::int64_t param_int(const std::string& name) const;    // 404 when not a number
    const AuthUser& signed_in() const;                        // the router guarantees it on signed-in routes
};

}  // namespace veltra::core
