#pragma once
// The route table. Every route names its method, path pattern, access rule and
// handler together, so a new endpoint cannot forget its access check:
//
//   router.add(Method::get, "/api/users/me", Access::signed_in(), handler);
//   router.add(Method::post, "/api/academies/{academyId}/x",
//              Access::in_academy("academyId", roles::owner), handler);
//
// Routes are found through an index of path segments per method: a literal
// segment wins over a parameter, from left to right, so /api/users/me is
// chosen before /api/users/{userId}.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/access.hpp"
#include "core/errors.hpp"
#include "core/live.hpp"
#include "core/request.hpp"
#include "core/response.hpp"
#include "core/roles.hpp"

namespace veltra::core {

// Resolves bearer tokens and memberships for the access rules.
class Authenticator {
public:
    virtual ~Authenticator() = default;
    virtual std::optional<AuthUser> authenticate(std::string_view access_token) = 0;
    // A validated entry with one of the roles in the academy.
    virtual bool has_academy_role(const AuthUser& user, std::int64_t academy_id, const std::vector<std::string>& roles) = 0;
    // An entry of any status with one of the roles; by default validated entries only.
    virtual bool has_academy_entry(const AuthUser& user, std::int64_t academy_id, const std::vector<std::string>& roles)
    {
        return has_academy_role(user, academy_id, roles);
    }
};

using Handler = std::function<Response(Request&)>;

struct RouteOptions {
    // The handler reads request.raw_body itself (uploads); no JSON parsing.
    bool raw_body = false;
};

class Router {
public:
    // Until an authenticator is set, nobody is signed in.
    Router();
    explicit Router(Authenticator& auth) : auth_(&auth) {}
    Router(const Router&) = delete;
    Router& operator=(const Router&) = delete;
    ~Router();

    void set_authenticator(Authenticator& auth) { auth_ = &auth; }

    // Throws std::logic_error for a malformed pattern, a route already declared
    // or an access rule naming a parameter the pattern lacks.
    // Patterns live under /api/ or, for object uploads and downloads, /objects/.
    void add(Method method, std::string_view pattern, Access access, Handler handler, RouteOptions options = {});
    void add_live(std::string_view pattern, Access access, LiveHandler handler);
    // How access rules find the academies of a record kind ("member", "class").
    // Throws std::logic_error when the name is taken.
    void add_lookup(std::string name, AcademyLookup lookup);
    // Throws std::logic_error when a route names a lookup nobody added; run
    // once every module has declared its routes.
    void verify() const;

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
    // One level of the index: the next segment, literal or parameter.
    struct Node {
        std::map<std::string, std::unique_ptr<Node>, std::less<>> literals;
        std::unique_ptr<Node> param;
        std::optional<std::size_t> route;  // the route ending here
    };

    static std::vector<Segment> compile(std::string_view pattern);
    static std::vector<std::string> split_path(std::string_view path);
    static void insert(Node& root, const std::vector<Segment>& segments, std::size_t route, const std::string& what);
    static std::optional<std::size_t> find(const Node& node, const std::vector<std::string>& parts, std::size_t depth);
    static void check_parameters(const Route& route);
    static std::map<std::string, std::string> bind(const Route& route, const std::vector<std::string>& parts);
    void check_access(const Route& route, Request& request) const;
    bool passes(const Access& access, Request& request) const;

    Authenticator* auth_;
    std::vector<Route> routes_;
    std::map<Method, Node> by_method_;
    std::vector<Route> live_routes_;
    Node live_index_;
    std::map<std::string, AcademyLookup, std::less<>> lookups_;
};

// The JSON error body in the request's language.
Response error_response(const ApiError& error, std::string_view lang);

}  // namespace veltra::core
