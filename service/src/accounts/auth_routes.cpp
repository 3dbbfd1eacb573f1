// Sign-in, token refresh and sign-out.
#include <boost/json/object.hpp>

#include "accounts/service.hpp"
#include "accounts/users.hpp"
#include "core/body_reader.hpp"
#include "core/time.hpp"
#include "records/academy.hpp"

namespace veltra::accounts {

using core::Access;
using core::ApiError;
using core::Method;
using core::Request;
using core::Response;

AccountsService::AccountsService(storage::Database& db, const core::Clock& clock, const core::Settings& settings, crypto::Key key)
    : db_(db), clock_(clock), settings_(settings),
      sessions_(clock, SessionPolicy{settings.access_token_ttl, settings.refresh_token_ttl, settings.refresh_grace}, key),
      throttle_(clock, ThrottlePolicy{settings.login_max_attempts, settings.login_window, settings.login_lock}),
      address_throttle_(clock,
                        ThrottlePolicy{settings.login_address_max_attempts, std::chrono::minutes(1), std::chrono::minutes(1)}),
      hash_pool_(HashPoolLimits{settings.hash_threads, settings.hash_queue, std::max(settings.workers - 1, 1)}),
      mfa_(clock, key, settings.mfa_challenge_ttl), dummy_hash_(crypto::hash_password(crypto::random_token()))
{
}

void AccountsService::register_routes(core::Router& r)
{
    auto bind = [this](Response (AccountsService::*fn)(Request&)) { return [this, fn](Request& q) { return (this->*fn)(q); }; };
    r.add(Method::post, "/api/auth/login", Access::open(), bind(&AccountsService::login));
    r.add(Method::post, "/api/auth/login/verify-mfa", Access::open(), bind(&AccountsService::verify_mfa_login));
    r.add(Method::post, "/api/auth/refresh", Access::open(), bind(&AccountsService::refresh));
    r.add(Method::post, "/api/auth/logout", Access::signed_in(), bind(&AccountsService::logout));
    r.add(Method::get, "/api/auth/mfa/status", Access::signed_in(), bind(&AccountsService::mfa_status));
    r.add(Method::post, "/api/auth/mfa/setup", Access::signed_in(), bind(&AccountsService::mfa_setup));
    r.add(Method::post, "/api/auth/mfa/verify-setup", Access::signed_in(), bind(&AccountsService::mfa_verify_setup));
    r.add(Method::post, "/api/auth/mfa/disable", Access::signed_in(), bind(&AccountsService::mfa_disable));
    r.add(Method::get, "/api/users/me", Access::signed_in(), bind(&AccountsService::me));
}

void AccountsService::throw_locked(std::chrono::seconds remaining)
{
    throw ApiError(429, "auth.locked", {{"lock", format_lock(remaining)}});
}

std::string AccountsService::refresh_cookie(const TokenPair* pair) const
{
    // Browsers keep no refresh token in script reach; this cookie carries it
    // to /api/auth/refresh and nowhere else.
    std::string c = std::string(kRefreshCookie) + "=" + (pair ? pair->refresh_token : "") +
                    "; Path=/api/auth/; HttpOnly; SameSite=Strict; Max-Age=";
    if (pair) {
        const auto left = pair->refresh_expires_at - core::unix_seconds(clock_.now());
        c += std::to_string(std::max<std::int64_t>(left, 0));
    } else {
        c += "0";
    }
    if (cookie_secure()) c += "; Secure";
    return c;
}

bool AccountsService::cookie_secure() const
{
    switch (settings_.cookie_secure) {
    case core::Settings::CookieSecure::always: return true;
    case core::Settings::CookieSecure::never: return false;
    case core::Settings::CookieSecure::automatic: break;
    }
    // Browsers send a Secure cookie over plain http to loopback only; a
    // service on loopback is a developer's or the desktop app's, reached
    // without TLS.
    return !is_loopback(settings_.listen_host);
}

bool AccountsService::is_loopback(std::string_view host)
{
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return host == "localhost" || host == "::1" || host.starts_with("127.");
}

bool AccountsService::browser_request(const Request& r)
{
    // A page's request carries its http(s) origin, and the cookie once it
    // has one; the desktop app (veltra://localhost) and native clients keep
    // the refresh token themselves.
    return r.cookie(kRefreshCookie).has_value() || r.origin.starts_with("http://") || r.origin.starts_with("https://");
}

Response AccountsService::token_answer(const TokenPair& pair, std::int64_t user_id, bool wrap_in_data, const Request& r)
{
    boost::json::object body{
        {"access_token", pair.access_token},
        {"expires_at", core::iso8601_utc(pair.access_expires_at)},
        {"token_type", "Bearer"},
    };
    // A browser gets the refresh token in the HttpOnly cookie only, out of
    // reach of the page's scripts.
    if (!browser_request(r)) body["refresh_token"] = pair.refresh_token;
    const auto lang = records::reference_lang(r);
    Response res;
    if (wrap_in_data) {
        db_.read([&](storage::Connection& c) { body["user"] = current_user(c, user_id, lang); });
        res = Response::data(std::move(body));
    } else {
        res = Response::json(std::move(body));
    }
    res.header("Set-Cookie", refresh_cookie(&pair));
    return res;
}

Response AccountsService::login(Request& r)
{
    core::BodyReader in(r);
    const auto email = normalize_email(in.required_string("login"));
    const auto password = in.required_string("password");
    in.finish();

    // A place for the hash first: a request refused for a full pool counts
    // against nobody.
    auto slot = hash_pool_.admit();

    // The attempt is counted before the password is checked, so parallel
    // attempts cannot all be evaluated before the first failure is counted.
    const std::string key = "login:" + email;
    Throttle::Attempt attempt;
    std::optional<std::chrono::seconds> address_refused;
    std::optional<UserRecord> user;
    db_.transaction([&](storage::Connection& c) {
        if (!r.client_address.empty()) {
            auto from = address_throttle_.reserve(c, "login-address:" + r.client_address);
            if (!from.granted) {
                address_refused = from.lock;
                return;
            }
        }
        attempt = throttle_.reserve(c, key);
        if (attempt.granted) user = find_user_by_email(c, email);
    });
    if (address_refused) {
        ApiError e(429, "auth.too_many_attempts", {{"lock", format_lock(*address_refused)}});
        e.headers.emplace_back("Retry-After", std::to_string(std::max<std::int64_t>(address_refused->count(), 1)));
        throw e;
    }
    if (!attempt.granted) throw_locked(attempt.lock);

    // The hash runs outside any transaction, on the hash pool: it is slow on
    // purpose and must hold neither the write lock nor a handler thread's
    // worth of CPU.
    bool ok = false;
    slot.run([&] {
        ok = user && user->password_hash ? crypto::verify_password(*user->password_hash, password)
                                         : (crypto::verify_password(dummy_hash_, password), false);
    });
    if (!ok) {
        if (attempt.lock.count() > 0) throw_locked(attempt.lock);
        throw ApiError(401, "auth.invalid_credentials");
    }

    std::optional<TokenPair> pair;
    std::string challenge;
    db_.transaction([&](storage::Connection& c) {
        throttle_.reset(c, key);
        if (user->mfa_enabled) challenge = mfa_.create_challenge(c, user->id);
        else pair = sessions_.start(c, user->id);
    });
    if (!challenge.empty()) return Response::data(boost::json::object{{"mfa_required", true}, {"challenge_token", challenge}});
    return token_answer(*pair, user->id, true, r);
}

Response AccountsService::refresh(Request& r)
{
    std::string token;
    if (r.bearer && !r.bearer->empty()) token = *r.bearer;
    else if (auto cookie = r.cookie(kRefreshCookie)) token = *cookie;
    if (token.empty()) throw ApiError(401, "auth.refresh_invalid");

    TokenPair pair;
    RefreshResult result = RefreshResult::unknown;
    db_.transaction([&](storage::Connection& c) { result = sessions_.refresh(c, token, pair); });
    if (result != RefreshResult::rotated) {
        ApiError e(401, "auth.refresh_invalid");
        e.headers.emplace_back("Set-Cookie", refresh_cookie(nullptr));
        throw e;
    }
    // Tokens at the top level of the body: refresh answers are read there.
    return token_answer(pair, 0, false, r);
}

Response AccountsService::logout(Request& r)
{
    const auto& user = r.signed_in();
    db_.transaction([&](storage::Connection& c) { sessions_.end(c, user.session_id); });
    Response res = Response::data(boost::json::object{{"logged_out", true}});
    res.header("Set-Cookie", refresh_cookie(nullptr));
    return res;
}

Response AccountsService::me(Request& r)
{
    boost::json::object user;
    db_.read([&](storage::Connection& c) { user = current_user(c, r.signed_in().id, records::reference_lang(r)); });
    if (user.empty()) throw ApiError(401, "error.unauthenticated");
    return Response::data(std::move(user));
}

}  // namespace veltra::accounts
