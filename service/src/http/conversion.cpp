// Between Beast messages and the handler-facing request and response.
#include <boost/json/serialize.hpp>
#include <boost/url/parse.hpp>

#include <algorithm>
#include <chrono>
#include <strings.h>

#include "core/i18n.hpp"
#include "core/log.hpp"
#include "http/state.hpp"

namespace veltra::http {

namespace {

// Verbs outside this list become Method::other instead of failing the conversion.
core::Method to_method(bhttp::verb v)
{
    switch (v) {
    case bhttp::verb::get: return core::Method::get;
    case bhttp::verb::head: return core::Method::head;
    case bhttp::verb::post: return core::Method::post;
    case bhttp::verb::put: return core::Method::put;
    case bhttp::verb::patch: return core::Method::patch;
    case bhttp::verb::delete_: return core::Method::del;
    case bhttp::verb::options: return core::Method::options;
    default: return core::Method::other;
    }
}

// Splits a Cookie header on ';' and splits each part on its first '=', so "t=x=y" gives t with the
// value "x=y". Parts without '=' and empty names are dropped. emplace keeps the first of a
// repeated name: "a=1; a=2" gives a=1.
std::map<std::string, std::string> parse_cookies(std::string_view header)
{
    std::map<std::string, std::string> out;
    while (!header.empty()) {
        auto end = header.find(';');
        auto part = header.substr(0, end);
        header = end == std::string_view::npos ? std::string_view{} : header.substr(end + 1);
        auto eq = part.find('=');
        if (eq == std::string_view::npos) continue;
        auto name = part.substr(0, eq);
        auto value = part.substr(eq + 1);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
        if (!name.empty()) out.emplace(std::string(name), std::string(value));
    }
    return out;
}

// Set on every routed response. The CORS headers depend on the request's Origin, which may be
// empty.
void apply_common_headers(ServerState& state, HttpResponse& res, std::string_view origin)
{
    res.set(bhttp::field::server, "veltra-service");
    res.set(bhttp::field::cache_control, "no-store");
    res.set("X-Content-Type-Options", "nosniff");
    for (const auto& [k, v] : state.app.cors().response_headers(origin)) res.set(k, v);
}

HttpResponse to_http(ServerState& state, const core::Response& r, unsigned version, std::string_view origin)
{
    HttpResponse res{static_cast<bhttp::status>(r.status), version};
    apply_common_headers(state, res, origin);
    // A header the handler sets replaces the common one of the same name
    // (stored objects bring their own Cache-Control); a name the handler
    // repeats (Set-Cookie) keeps every value.
    std::vector<std::string_view> replaced;
    // The first time a handler header name appears, any common header with that name is erased.
    // Every handler value is then inserted, so two Set-Cookie entries survive while a handler
    // Cache-Control replaces no-store.
    for (const auto& [k, v] : r.headers) {
        const std::string_view name = k;  // clang 14 lambdas cannot capture a structured binding
        if (std::find_if(replaced.begin(), replaced.end(), [&](std::string_view n) { return beast::iequals(n, name); }) ==
            replaced.end()) {
            res.erase(k);
            replaced.push_back(k);
        }
        res.insert(k, v);
    }
    // Raw bytes with their own content type take precedence over a JSON body. With neither, the
    // body stays empty.
    if (!r.content_type.empty()) {
        res.set(bhttp::field::content_type, r.content_type);
        res.body() = r.bytes;
    } else if (!r.body.is_null()) {
        res.set(bhttp::field::content_type, "application/json; charset=utf-8");
        res.body() = boost::json::serialize(r.body);
    }
    // Sets Content-Length from the final body.
    res.prepare_payload();
    return res;
}

void access_log(ServerState& state, const HttpRequest& req, std::string_view path, int status,
                std::chrono::steady_clock::time_point start)
{
    if (!state.app.settings().access_log) return;
    // The duration is measured in microseconds and printed as milliseconds with one decimal: 12345
    // us logs as "12.3ms".
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    // The path only: query strings may carry one-time tokens.
    core::log::info(std::string(req.method_string()) + " " + std::string(path) + " " + std::to_string(status) + " " +
                    std::to_string(us / 1000) + "." + std::to_string(us % 1000 / 100) + "ms");
}

}  // namespace

std::optional<core::Request> to_core_request(const HttpRequest& req)
{
    // A target that is not in origin form, such as an absolute URL or "*", yields nothing, and
    // handle_request answers it with 400.
    auto url = boost::urls::parse_origin_form(req.target());
    if (!url) return std::nullopt;
    core::Request r;
    r.method = to_method(req.method());
    r.path = url->path();
    // Parameters keep their order and duplicates. One without '=' gets an empty value.
    for (auto p : url->params()) r.query.emplace_back(p.key, p.has_value ? p.value : std::string());
    if (auto it = req.find(bhttp::field::authorization); it != req.end()) {
        std::string_view v = it->value();
        // The scheme is matched case-insensitively. Any other scheme leaves bearer empty.
        if (v.size() >= 7 && strncasecmp(v.data(), "Bearer ", 7) == 0) {
            v.remove_prefix(7);
            while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
            while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
            r.bearer = std::string(v);
        }
    }
    if (auto it = req.find(bhttp::field::cookie); it != req.end()) r.cookies = parse_cookies(it->value());
    if (auto it = req.find(bhttp::field::origin); it != req.end()) r.origin = std::string(it->value());
    if (auto it = req.find(bhttp::field::content_type); it != req.end()) r.content_type = std::string(it->value());
    return r;
}

// Several X-Forwarded-For lines are joined with commas in arrival order, which is the form
// client_address reads from the right.
std::string forwarded_for(const HttpRequest& req)
{
    std::string joined;
    const auto [first, last] = req.equal_range("X-Forwarded-For");
    for (auto it = first; it != last; ++it) {
        if (!joined.empty()) joined += ',';
        joined += it->value();
    }
    return joined;
}

std::optional<core::Request> to_core_request(const HttpRequest& req, std::string_view peer, const TrustedProxies& trusted)
{
    auto r = to_core_request(req);
    // With an empty peer, the client address is left unset.
    if (r && !peer.empty()) r->client_address = client_address(peer, forwarded_for(req), trusted);
    return r;
}

// Builds an error reply even when the target could not be parsed: the language then defaults to fr
// and the logged path to "?". The start time is taken now, so the logged duration is near zero.
HttpResponse error_answer(ServerState& state, const HttpRequest& req, int status, const char* message_key)
{
    std::string lang = "fr";
    std::string origin;
    std::string path = "?";
    if (auto r = to_core_request(req)) {
        // A lang query value, when present, is normalised before use.
        lang = core::normalize_lang(r->query_value("lang").value_or("fr"));
        origin = r->origin;
        path = r->path;
    }
    auto res = to_http(state, core::error_response(core::ApiError(status, message_key), lang), req.version(), origin);
    access_log(state, req, path, status, std::chrono::steady_clock::now());
    return res;
}

HttpResponse handle_request(ServerState& state, const HttpRequest& req, std::string_view peer)
{
    const auto start = std::chrono::steady_clock::now();
    auto request = to_core_request(req, peer, state.limits.trusted());
    // An unparsable target never reaches the router.
    if (!request) return error_answer(state, req, 400, "error.bad_request");

    // CORS preflight: answered here for every path, whatever the route.
    if (request->method == core::Method::options && req.find(bhttp::field::access_control_request_method) != req.end()) {
        HttpResponse res{bhttp::status::no_content, req.version()};
        res.set(bhttp::field::server, "veltra-service");
        for (const auto& [k, v] : state.app.cors().preflight_headers(request->origin)) res.set(k, v);
        res.prepare_payload();
        access_log(state, req, request->path, 204, start);
        return res;
    }

    // The body is attached only for requests that reach the router.
    request->raw_body = req.body();
    core::Response response = state.app.router().dispatch(*request);
    auto res = to_http(state, response, req.version(), request->origin);
    // The logged status is the handler's own, measured from the start of handle_request.
    access_log(state, req, request->path, response.status, start);
    return res;
}

}  // namespace veltra::http
