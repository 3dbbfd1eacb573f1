#include "core/router.hpp"

#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>

#include <algorithm>
#include <stdexcept>

#include "core/i18n.hpp"
#include "core/log.hpp"

namespace veltra::core {

std::vector<std::string> Router::split_path(std::string_view path)
{
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < path.size()) {
        if (path[i] == '/') {
            ++i;
            continue;
        }
        auto end = path.find('/', i);
        if (end == std::string_view::npos) end = path.size();
        parts.emplace_back(path.substr(i, end - i));
        i = end;
    }
    return parts;
}

std::vector<Router::Segment> Router::compile(std::string_view pattern)
{
    if (pattern.rfind("/api/", 0) != 0 && pattern.rfind("/objects/", 0) != 0)
        throw std::logic_error("route outside /api/ and /objects/: " + std::string(pattern));
    std::vector<Segment> out;
    for (auto& part : split_path(pattern)) {
        if (part.size() > 2 && part.front() == '{' && part.back() == '}') out.push_back({part.substr(1, part.size() - 2), true});
        else if (part.find_first_of("{}") != std::string::npos)
            throw std::logic_error("malformed route pattern: " + std::string(pattern));
        else out.push_back({part, false});
    }
    return out;
}

namespace {
// Nobody is signed in: the authenticator of a router nobody has wired yet.
class NoAuthenticator final : public Authenticator {
public:
    std::optional<AuthUser> authenticate(std::string_view) override { return std::nullopt; }
    bool has_academy_role(const AuthUser&, std::int64_t, const std::vector<std::string>&) override { return false; }
};

NoAuthenticator& nobody()
{
    static NoAuthenticator a;
    return a;
}
}  // namespace

Router::Router() : auth_(&nobody()) {}
Router::~Router() = default;

void Router::insert(Node& root, const std::vector<Segment>& segments, std::size_t route, const std::string& what)
{
    Node* node = &root;
    for (const auto& seg : segments) {
        auto& next = seg.is_param ? node->param : node->literals[seg.text];
        if (!next) next = std::make_unique<Node>();
        node = next.get();
    }
    if (node->route) throw std::logic_error(what);
    node->route = route;
}

void Router::check_parameters(const Route& r)
{
    for (const auto& name : r.access.parameters()) {
        bool found = false;
        for (const auto& s : r.segments) found |= s.is_param && s.text == name;
        if (!found) throw std::logic_error("access rule names a missing parameter: " + r.pattern);
    }
}

void Router::add(Method method, std::string_view pattern, Access access, Handler handler, RouteOptions options)
{
    Route r{method, std::string(pattern), compile(pattern), std::move(access), std::move(handler), {}, options};
    check_parameters(r);
    insert(by_method_[method], r.segments, routes_.size(), "route declared twice: " + r.pattern);
    routes_.push_back(std::move(r));
}

void Router::add_live(std::string_view pattern, Access access, LiveHandler handler)
{
    Route r{Method::get, std::string(pattern), compile(pattern), std::move(access), {}, std::move(handler), {}};
    check_parameters(r);
    insert(live_index_, r.segments, live_routes_.size(), "live route declared twice: " + r.pattern);
    live_routes_.push_back(std::move(r));
}

void Router::add_lookup(std::string name, AcademyLookup lookup)
{
    if (lookups_.contains(name)) throw std::logic_error("lookup added twice: " + name);
    lookups_.emplace(std::move(name), std::move(lookup));
}

void Router::verify() const
{
    for (const auto* table : {&routes_, &live_routes_})
        for (const auto& r : *table)
            for (const auto& name : r.access.lookups())
                if (!lookups_.contains(name)) throw std::logic_error("no lookup " + name + " for " + r.pattern);
}

// Depth first, literal before parameter: the first route found is the one
// whose first differing segment is literal.
std::optional<std::size_t> Router::find(const Node& node, const std::vector<std::string>& parts, std::size_t depth)
{
    if (depth == parts.size()) return node.route;
    if (auto it = node.literals.find(parts[depth]); it != node.literals.end())
        if (auto found = find(*it->second, parts, depth + 1)) return found;
    if (node.param) return find(*node.param, parts, depth + 1);
    return std::nullopt;
}

std::map<std::string, std::string> Router::bind(const Route& route, const std::vector<std::string>& parts)
{
    std::map<std::string, std::string> params;
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (route.segments[i].is_param) params[route.segments[i].text] = parts[i];
    return params;
}

bool Router::passes(const Access& access, Request& request) const
{
    const auto& user = *request.user;
    switch (access.kind) {
    case Access::Kind::open:
    case Access::Kind::signed_in: return true;
    case Access::Kind::admin: return user.is_admin;
    case Access::Kind::self: return request.param_int(access.user_param) == user.id || user.is_admin;
    case Access::Kind::academy_role: {
        const auto id = request.param_int(access.academy_param);  // 404 when not a number, admins included
        if (user.is_admin) return true;
        std::vector<std::int64_t> academies{id};
        if (!access.lookup.empty()) {
            auto found = lookups_.at(access.lookup)(id);
            if (!found) throw ApiError(404, "error.not_found");
            academies = std::move(*found);
        }
        for (auto academy : academies)
            if (access.any_status ? auth_->has_academy_entry(user, academy, access.roles)
                                  : auth_->has_academy_role(user, academy, access.roles))
                return true;
        return false;
    }
    case Access::Kind::predicate: return access.check(request);
    case Access::Kind::any_of:
        for (const auto& rule : access.rules)
            if (passes(rule, request)) return true;
        return false;
    case Access::Kind::all_of:
        for (const auto& rule : access.rules)
            if (!passes(rule, request)) return false;
        return true;
    }
    return false;
}

void Router::check_access(const Route& route, Request& request) const
{
    if (route.access.kind == Access::Kind::open) return;
    if (request.bearer && !request.bearer->empty()) request.user = auth_->authenticate(*request.bearer);
    if (!request.user) {
        ApiError e(401, "error.unauthenticated");
        e.headers.emplace_back("WWW-Authenticate", "Bearer");
        throw e;
    }
    if (!passes(route.access, request)) throw ApiError(403, "error.forbidden");
}

namespace {
void parse_body(Request& request)
{
    const auto& raw = request.raw_body;
    if (raw.find_first_not_of(" \t\r\n") == std::string::npos) {
        request.body = nullptr;
        return;
    }
    boost::system::error_code ec;
    request.body = boost::json::parse(raw, ec);
    if (ec) throw ApiError(400, "error.malformed_json");
}
}  // namespace

Response Router::dispatch(Request& request) const
{
    request.lang = normalize_lang(request.query_value("lang").value_or("fr"));
    try {
        const auto parts = split_path(request.path);
        std::optional<std::size_t> found;
        if (auto root = by_method_.find(request.method); root != by_method_.end()) found = find(root->second, parts, 0);
        if (!found) {
            // The methods the path has, in the order their routes were declared.
            std::vector<std::size_t> matching;
            for (const auto& [method, root] : by_method_)
                if (auto other = find(root, parts, 0)) matching.push_back(*other);
            if (matching.empty()) throw ApiError(404, "error.not_found");
            std::sort(matching.begin(), matching.end());
            std::string allow;
            for (auto i : matching) allow += (allow.empty() ? "" : ", ") + std::string(method_name(routes_[i].method));
            ApiError e(405, "error.method_not_allowed");
            e.headers.emplace_back("Allow", allow);
            throw e;
        }
        const Route* route = &routes_[*found];
        request.params = bind(*route, parts);
        check_access(*route, request);
        if (!route->options.raw_body) parse_body(request);
        return route->handler(request);
    } catch (const ApiError& e) {
        return error_response(e, request.lang);
    } catch (const TemporarilyUnavailable& e) {
        log::warn(std::string("busy on ") + std::string(method_name(request.method)) + " " + request.path + ": " + e.what());
        return error_response(ApiError(503, "error.unavailable"), request.lang);
    } catch (const std::exception& e) {
        log::error(std::string("handler failed on ") + std::string(method_name(request.method)) + " " + request.path + ": " +
                   e.what());
        return error_response(ApiError(500, "error.internal"), request.lang);
    } catch (...) {
        log::error("handler failed on " + request.path + " with an unknown exception");
        return error_response(ApiError(500, "error.internal"), request.lang);
    }
}

const LiveHandler& Router::resolve_live(Request& request) const
{
    request.lang = normalize_lang(request.query_value("lang").value_or("fr"));
    const auto parts = split_path(request.path);
    auto found = find(live_index_, parts, 0);
    if (!found) throw ApiError(404, "error.not_found");
    const Route* route = &live_routes_[*found];
    request.params = bind(*route, parts);
    check_access(*route, request);
    return route->live;
}

Response error_response(const ApiError& error, std::string_view lang)
{
    boost::json::object body;
    body["message"] = translate(error.message_key(), lang, error.args());
    if (!error.fields().empty()) {
        boost::json::object fields;
        for (const auto& f : error.fields()) {
            auto& list = fields[f.field];
            if (!list.is_array()) list = boost::json::array();
            list.as_array().emplace_back(translate(f.message_key, lang));
        }
        body["errors"] = std::move(fields);
    }
    if (!error.code.empty()) body["code"] = error.code;
    Response r = Response::json(std::move(body), error.status());
    for (const auto& h : error.headers) r.headers.push_back(h);
    return r;
}

}  // namespace veltra::core
