#pragma once
// The route table. Every route names its method, path pattern, access rule and
// handler together, so a new endpoint cannot forget its access check:
//
//   router.add(Method::get, "/api/users/me", Access::signed_in(), handler);
//   router.add(Method::post, "/api/academies/{academyId}/x",
//              Access::academy_role("academyId", {"owner"}), handler);
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.hpp"
#include "core/live.hpp"
#include "core/request.hpp"
#include "core/response.hpp"

namespace veltra::core {

struct Access {
    enum class Kind { open, signed_in, academy_role, admin };
    Kind kind = Kind::signed_in;
    std::string academy_param;       // path parameter holding the academy id
    std::vector<std::string> roles;  // any of these roles, in a validated membership

    static Access open() { return {Kind::open, {}, {}}; }
    static Access signed_in() { return {Kind::signed_in, {}, {}}; }
    static Access admin() { return {Kind::admin, {}, {}}; }
    static Access academy_role(std::string academy_param, std::vector<std::string> roles)
    {
        return {Kind::academy_role, std::move(academy_param), std::move(roles)};
    }
};

// Resolves bearer tokens and memberships for the access rules.
class Authenticator {
public:
    virtual ~Authenticator() = default;
    virtual std::optional<AuthUser> authenticate(std::string_view access_token) = 0;
    virtual bool has_academy_role(const AuthUser& user, std::int64_t academy_id,
                                  const std::vector<std::string>& roles) = 0;
};

using Handler = std::function<Response(Request&)>;

struct RouteOptions {
    // The handler reads request.raw_body itself (uploads); no JSON parsing.
    bool raw_body = false;
};

class Router {
public:
    explicit Router(Authenticator& auth) : auth_(auth) {}

    // Throws std::logic_error for a malformed pattern or a route already declared.
    // Patterns live under /api/ or, for object uploads and downloads, /objects/.
    void add(Method method, std::string_view pattern, Access access, Handler handler, RouteOptions options = {});
    void add_live(std::string_view pattern, Access access, LiveHandler handler);

    // Parses the body, applies the access rule, runs the handler and maps every
    // failure to a JSON error answer. Never throws.
    Response dispatch(Request& request) const;

    // For a WebSocket upgrade: the handler after the access check, or an ApiError.
    const LiveHandler& resolve_live(Request& request) const;

    std::size_t size() const { return routes_.size(); }

private:
    struct Segment {
        std::string text;
        bool is_param = false;
    };
    struct Route {
        Method method;
        std::string pattern;
        std::vector<Segment> segments;
        Access access;
        Handler handler;
        LiveHandler live;
        RouteOptions options;
    };

    static std::vector<Segment> compile(std::string_view pattern);
    static std::vector<std::string> split_path(std::string_view path);
    static bool matches(const Route& r, const std::vector<std::string>& parts, std::map<std::string, std::string>& params);
    const Route* find(const std::vector<Route>& table, const std::vector<std::string>& parts, std::optional<Method> method,
                      std::map<std::string, std::string>& params) const;
    void check_access(const Route& route, Request& request) const;

    Authenticator& auth_;
    std::vector<Route> routes_;
    std::vector<Route> live_routes_;
};

// The JSON error body in the request's language.
Response error_response(const ApiError& error, std::string_view lang);

}  // namespace veltra::core
