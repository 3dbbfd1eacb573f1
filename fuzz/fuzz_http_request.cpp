// Raw bytes from a client through the service's request path, without a
// socket: the Beast parser with the limits the server sets, the conversion to
// core::Request, and the router with routes shaped like the modules' (literal
// and parameter segments, every kind of access rule) whose handlers decode the
// query, cookies, path parameters and JSON body with the core's readers.
#include <boost/beast/websocket/rfc6455.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "check.hpp"
#include "core/body_reader.hpp"
#include "core/router.hpp"
#include "core/settings.hpp"
#include "http/state.hpp"

namespace {

using namespace veltra;
using fuzz::require;
namespace bhttp = boost::beast::http;

// The server's limits with the settings' defaults.
const core::Settings kSettings{};

// Bearer "owner" is user 1, owner of academy 1; "admin" is an administrator;
// "student" is user 3, a student of academies 1 and 2.
class FuzzAuthenticator : public core::Authenticator {
public:
    std::optional<core::AuthUser> authenticate(std::string_view token) override
    {
        if (token == "owner") return core::AuthUser{1, 10, false};
        if (token == "admin") return core::AuthUser{2, 20, true};
        if (token == "student") return core::AuthUser{3, 30, false};
        return std::nullopt;
    }
    bool has_academy_role(const core::AuthUser& user, std::int64_t academy, const std::vector<std::string>& roles) override
    {
        auto has = [&](const char* r) { return std::find(roles.begin(), roles.end(), r) != roles.end(); };
        if (user.id == 1) return academy == 1 && has("owner");
        if (user.id == 3) return (academy == 1 || academy == 2) && has("student");
        return false;
    }
};

// Every typed read the handlers use, with what each promises.
core::Response read_query(core::Request& r)
{
    if (auto n = r.query_integer("page"))
        require(*n > -1000000000000000 && *n < 1000000000000000, "query integer within 15 digits");
    if (auto x = r.query_number("lat")) require(std::isfinite(*x), "query number finite");
    r.query_boolean("archived");
    r.query_date("from");
    r.query_date("to");
    r.query_value("q");
    return core::Response::data(boost::json::object{{"ok", true}});
}

core::Response read_body(core::Request& r)
{
    core::BodyReader in(r);
    const auto name = in.text("name", true, 100);
    if (name) {
        require(name->size() <= 400, "text within 100 characters of at most 4 bytes");
        require(name->empty() || (name->front() != ' ' && name->back() != ' '), "text trimmed");
    }
    const auto size = in.integer("size", false, 1);
    if (size) require(*size >= 1, "integer at least its minimum");
    in.boolean("public");
    in.integer_list("ids");
    in.optional_string("note");
    in.finish();
    return core::Response::data(boost::json::object{{"ok", true}});
}

core::Response read_login(core::Request& r)
{
    core::BodyReader in(r);
    in.required_string("email");
    in.required_string("password");
    in.finish();
    return core::Response::empty();
}

core::Response read_code(core::Request& r)
{
    core::BodyReader in(r);
    const auto code = in.required_code("code", {6, 8}, "validation.code");
    if (!code.empty()) {
        require(code.size() == 6 || code.size() == 8, "code of an allowed length");
        require(code.find_first_not_of("0123456789") == std::string::npos, "code of digits");
    }
    in.finish();
    return core::Response::empty();
}

core::Response read_ids(core::Request& r)
{
    const auto academy = r.param_int("academyId");
    require(std::to_string(academy) == r.param("academyId") || r.param("academyId").starts_with("-") ||
                r.param("academyId").starts_with("0"),
            "path number read as written");
    r.cookie("veltra_refresh");
    if (r.params.count("userId")) r.param_int("userId");
    return read_body(r);
}

core::Response read_graduation(core::Request& r)
{
    r.param("sportSlug");
    core::BodyReader in(r);
    in.text("grade", true, 40);
    in.integer("graduationId", false, 1);
    r.query_date("on");
    in.finish();
    return core::Response::empty();
}

core::Router& router()
{
    static FuzzAuthenticator auth;
    static core::Router* r = [] {
        using core::Access;
        using core::Method;
        namespace roles = core::roles;
        auto* router = new core::Router(auth);
        router->add_lookup("member", [](std::int64_t id) -> std::optional<std::vector<std::int64_t>> {
            if (id == 3) return std::vector<std::int64_t>{1, 2};
            if (id == 1) return std::vector<std::int64_t>{1};
            return std::nullopt;
        });
        router->add(Method::post, "/api/auth/login", Access::open(), read_login);
        router->add(Method::post, "/api/auth/login/verify-mfa", Access::open(), read_code);
        router->add(Method::post, "/api/auth/refresh", Access::open(), read_body);
        router->add(Method::post, "/api/auth/mfa/verify-setup", Access::signed_in(), read_code);
        router->add(Method::get, "/api/users/me", Access::signed_in(), read_query);
        router->add(Method::get, "/api/academies", Access::signed_in(), read_query);
        router->add(Method::post, "/api/academies", Access::signed_in(), read_body);
        router->add(Method::post, "/api/academies/join", Access::signed_in(), read_body);
        router->add(Method::get, "/api/academies/{academyId}", Access::in_academy("academyId", roles::entry), read_ids);
        router->add(Method::put, "/api/academies/{academyId}", Access::in_academy("academyId", roles::owner), read_ids);
        router->add(Method::del, "/api/academies/{academyId}", Access::admin(), read_ids);
        router->add(Method::put, "/api/academies/{academyId}/users/{userId}/block", Access::in_academy("academyId", roles::staff),
                    read_ids);
        router->add(Method::get, "/api/users/{userId}/graduations/{sportSlug}",
                    Access::self("userId") || Access::in_record_academy("member", "userId", roles::staff), read_graduation);
        router->add(Method::post, "/api/users/{userId}/graduations/{sportSlug}",
                    Access::in_record_academy("member", "userId", roles::staff), read_graduation);
        router->add(Method::put, "/objects/upload/{token}", Access::open(), read_query, core::RouteOptions{.raw_body = true});
        router->add_live("/api/live/academies/{academyId}", Access::in_academy("academyId", roles::members),
                         [](const core::Request&, std::shared_ptr<core::LiveConnection>) { return core::LiveCallbacks{}; });
        router->verify();
        return router;
    }();
    return *r;
}

// What the server does with a request it has read.
void answer(const http::HttpRequest& req)
{
    if (boost::beast::websocket::is_upgrade(req)) {
        // The live endpoint converts the same way, then resolves a live route;
        // a refusal is an ApiError, anything else a fault.
        if (auto r = http::to_core_request(req)) {
            try {
                router().resolve_live(*r);
            } catch (const core::ApiError&) {
            }
        }
        return;
    }
    // Behind a trusted load balancer the client is read from X-Forwarded-For;
    // from anyone else the header counts for nothing.
    static const http::TrustedProxies trusted({"10.0.0.0/8", "fd00::/8"});
    if (auto direct = http::to_core_request(req, "203.0.113.5", trusted)) {
        require(direct->client_address == "203.0.113.5", "an untrusted peer is the client");
    }
    auto request = http::to_core_request(req, "10.0.0.7", trusted);
    if (!request) return;  // answered 400
    require(http::parse_address(request->client_address).has_value(), "the client is an address");
    request->raw_body = req.body();
    const auto response = router().dispatch(*request);
    require(response.status >= 200 && response.status <= 599, "status in range");
    // Handlers throw only ApiError; a 500 means a reader let another exception out.
    require(response.status != 500, "no internal error from decoding");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    bhttp::request_parser<bhttp::string_body> parser;
    parser.header_limit(http::kHeaderLimit);
    parser.body_limit(std::max<std::uint64_t>(kSettings.max_body_bytes, kSettings.max_upload_bytes));
    parser.eager(false);
    boost::beast::error_code ec;

    // The head: everything the client sent is in the buffer at once.
    while (!ec && !parser.is_header_done() && !rest.empty()) {
        const auto n = parser.put(boost::asio::buffer(rest.data(), rest.size()), ec);
        rest.remove_prefix(n);
        if (ec == bhttp::error::need_more) return 0;  // the server waits for more, then times out
    }
    if (ec || !parser.is_header_done()) {
        // The server answers a bad head with 400 and builds nothing from it.
        return 0;
    }
    const auto limit = http::body_limit_for(parser.get().target(), kSettings);
    parser.body_limit(limit);
    if (auto length = parser.content_length(); length && *length > limit) {
        // Answered 413: error_answer converts the request to find its language and origin.
        if (auto r = http::to_core_request(parser.get())) r->query_value("lang");
        return 0;
    }
    parser.eager(true);
    while (!ec && !parser.is_done()) {
        if (rest.empty()) {
            parser.put_eof(ec);
            break;
        }
        const auto n = parser.put(boost::asio::buffer(rest.data(), rest.size()), ec);
        rest.remove_prefix(n);
        if (ec == bhttp::error::need_more) {
            ec = {};
            if (n == 0) {
                parser.put_eof(ec);
                break;
            }
        }
    }
    if (ec == bhttp::error::body_limit) {
        if (auto r = http::to_core_request(parser.get())) r->query_value("lang");
        return 0;
    }
    if (ec || !parser.is_done()) return 0;
    require(parser.get().body().size() <= limit, "body within its limit");
    answer(parser.release());
    return 0;
}
