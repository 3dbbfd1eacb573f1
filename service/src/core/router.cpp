#include "core/router.hpp"

#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>

#include <charconv>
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
        if (part.size() > 2 && part.front() == '{' && part.back() == '}')
            out.push_back({part.substr(1, part.size() - 2), true});
        else if (part.find_first_of("{}") != std::string::npos)
            throw std::logic_error("malformed route pattern: " + std::string(pattern));
        else
            out.push_back({part, false});
    }
    return out;
}

namespace {
bool same_shape(const std::vector<std::string>& a, const std::vector<std::string>& b) { return a == b; }

std::vector<std::string> shape(const auto& segments)
{
    std::vector<std::string> s;
    for (const auto& seg : segments) s.push_back(seg.is_param ? std::string("{}") : seg.text);
    return s;
}
}  // namespace

void Router::add(Method method, std::string_view pattern, Access access, Handler handler, RouteOptions options)
{
    Route r{method, std::string(pattern), compile(pattern), std::move(access), std::move(handler), {}, options};
    for (const auto& existing : routes_)
        if (existing.method == method && same_shape(shape(existing.segments), shape(r.segments)))
            throw std::logic_error("route declared twice: " + std::string(pattern));
    if (r.access.kind == Access::Kind::academy_role) {
        bool found = false;
        for (const auto& s : r.segments) found |= s.is_param && s.text == r.access.academy_param;
        if (!found) throw std::logic_error("access rule names a missing parameter: " + std::string(pattern));
    }
    routes_.push_back(std::move(r));
}

void Router::add_live(std::string_view pattern, Access access, LiveHandler handler)
{
    Route r{Method::get, std::string(pattern), compile(pattern), std::move(access), {}, std::move(handler), {}};
    for (const auto& existing : live_routes_)
        if (same_shape(shape(existing.segments), shape(r.segments)))
            throw std::logic_error("live route declared twice: " + std::string(pattern));
    live_routes_.push_back(std::move(r));
}

bool Router::matches(const Route& r, const std::vector<std::string>& parts, std::map<std::string, std::string>& params)
{
    if (r.segments.size() != parts.size()) return false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto& seg = r.segments[i];
        if (seg.is_param) {
            if (parts[i].empty()) return false;
            params[seg.text] = parts[i];
        } else if (seg.text != parts[i]) {
            return false;
        }
    }
    return true;
}

// Literal segments win over parameters, from left to right, so
// /api/users/me is chosen before /api/users/{userId}.
const Router::Route* Router::find(const std::vector<Route>& table, const std::vector<std::string>& parts,
                                  std::optional<Method> method, std::map<std::string, std::string>& params) const
{
    const Route* best = nullptr;
    std::map<std::string, std::string> best_params;
    for (const auto& r : table) {
        if (method && r.method != *method) continue;
        std::map<std::string, std::string> p;
        if (!matches(r, parts, p)) continue;
        bool better = best == nullptr;
        if (!better) {
            for (std::size_t i = 0; i < r.segments.size(); ++i) {
                if (r.segments[i].is_param != best->segments[i].is_param) {
                    better = !r.segments[i].is_param;
                    break;
                }
            }
        }
        if (better) {
            best = &r;
            best_params = std::move(p);
        }
    }
    if (best) params = std::move(best_params);
    return best;
}

void Router::check_access(const Route& route, Request& request) const
{
    if (route.access.kind == Access::Kind::open) return;
    if (request.bearer && !request.bearer->empty()) request.user = auth_.authenticate(*request.bearer);
    if (!request.user) {
        ApiError e(401, "error.unauthenticated");
        e.headers.emplace_back("WWW-Authenticate", "Bearer");
        throw e;
    }
    switch (route.access.kind) {
    case Access::Kind::open:
    case Access::Kind::signed_in: return;
    case Access::Kind::admin:
        if (!request.user->is_admin) throw ApiError(403, "error.forbidden");
        return;
    case Access::Kind::academy_role: {
        const auto academy = request.param_int(route.access.academy_param);
        if (!request.user->is_admin && !auth_.has_academy_role(*request.user, academy, route.access.roles))
            throw ApiError(403, "error.forbidden");
        return;
    }
    }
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
        std::map<std::string, std::string> params;
        const Route* route = find(routes_, parts, request.method, params);
        if (!route) {
            std::string allow;
            for (const auto& r : routes_) {
                std::map<std::string, std::string> ignored;
                if (matches(r, parts, ignored)) {
                    if (!allow.empty()) allow += ", ";
                    allow += method_name(r.method);
                }
            }
            if (allow.empty()) throw ApiError(404, "error.not_found");
            ApiError e(405, "error.method_not_allowed");
            e.headers.emplace_back("Allow", allow);
            throw e;
        }
        request.params = std::move(params);
        check_access(*route, request);
        if (!route->options.raw_body) parse_body(request);
        return route->handler(request);
    } catch (const ApiError& e) {
        return error_response(e, request.lang);
    } catch (const TemporarilyUnavailable& e) {
        log::warn(std::string("busy on ") + std::string(method_name(request.method)) + " " + request.path + ": " + e.what());
        return error_response(ApiError(503, "error.unavailable"), request.lang);
    } catch (const std::exception& e) {
        log::error(std::string("handler failed on ") + std::string(method_name(request.method)) + " " + request.path +
                   ": " + e.what());
        return error_response(ApiError(500, "error.internal"), request.lang);
    } catch (...) {
        log::error("handler failed on " + request.path + " with an unknown exception");
        return error_response(ApiError(500, "error.internal"), request.lang);
    }
}

const LiveHandler& Router::resolve_live(Request& request) const
{
    request.lang = normalize_lang(request.query_value("lang").value_or("fr"));
    std::map<std::string, std::string> params;
    const Route* route = find(live_routes_, split_path(request.path), std::nullopt, params);
    if (!route) throw ApiError(404, "error.not_found");
    request.params = std::move(params);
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
    Response r = Response::json(std::move(body), error.status());
    for (const auto& h : error.headers) r.headers.push_back(h);
    return r;
}

}  // namespace veltra::core
