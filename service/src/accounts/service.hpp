#pragma once
// Sign-in, sessions, second factor and the signed-in user's record.
#include <functional>
#include <string>

#include <boost/json/object.hpp>

#include "accounts/crypto.hpp"
#include "accounts/hash_pool.hpp"
#include "accounts/mfa.hpp"
#include "accounts/sessions.hpp"
#include "accounts/throttle.hpp"
#include "accounts/users.hpp"
#include "core/clock.hpp"
#include "core/router.hpp"
#include "core/settings.hpp"
#include "storage/database.hpp"

namespace veltra::accounts {

class AccountsService {
public:
    static constexpr const char* kRefreshCookie = "veltra_refresh";

    AccountsService(storage::Database& db, const core::Clock& clock, const core::Settings& settings, crypto::Key key);

    void register_routes(core::Router& router);

    // Handlers (public for the route table and for tests).
    core::Response login(core::Request& r);
    core::Response verify_mfa_login(core::Request& r);
    core::Response refresh(core::Request& r);
    core::Response logout(core::Request& r);
    core::Response mfa_status(core::Request& r);
    core::Response mfa_setup(core::Request& r);
    core::Response mfa_verify_setup(core::Request& r);
    core::Response mfa_disable(core::Request& r);
    core::Response me(core::Request& r);

    storage::Database& db() { return db_; }
    const Sessions& sessions() const { return sessions_; }
    HashPool& hash_pool() { return hash_pool_; }

private:
    // The tokens, with the signed-in user (academy sports named in lang) when wrapped in data.
    // The refresh token is in the body only for clients that are no browser
    // page (see browser_request); everyone gets the cookie.
    core::Response token_answer(const TokenPair& pair, std::int64_t user_id, bool wrap_in_data, const core::Request& r);
    std::string refresh_cookie(const TokenPair* pair) const;
    bool cookie_secure() const;
    static bool is_loopback(std::string_view host);
    static bool browser_request(const core::Request& r);
    [[noreturn]] static void throw_locked(std::chrono::seconds remaining);

    // What a second-factor change makes of the signed-in user's code: the
    // message key of a conflict (wrong state), or whether the code was accepted.
    struct CodeStep {
        const char* conflict = nullptr;
        bool accepted = false;
    };
    // Runs a change confirmed by a code, throttled per account like sign-in;
    // answers `success` when the code was accepted. An accepted change of the
    // second factor ends the user's other sign-ins: whoever held one got it
    // under the old rule.
    core::Response confirm_with_code(const core::AuthUser& me,
                                     const std::function<CodeStep(storage::Connection&, const UserRecord&)>& step,
                                     boost::json::object success);

    storage::Database& db_;
    const core::Clock& clock_;
    const core::Settings& settings_;
    Sessions sessions_;
    Throttle throttle_;          // per account (password, second factor)
    Throttle address_throttle_;  // sign-in attempts per client address
    // Sign-ins take at most all handler threads but one, so other requests
    // always find one free.
    HashPool hash_pool_;
    Mfa mfa_;
    std::string dummy_hash_;  // verified against when the e-mail is unknown, so timing does not tell
};

// Lets the router resolve bearer tokens and memberships.
class DatabaseAuthenticator final : public core::Authenticator {
public:
    DatabaseAuthenticator(storage::Database& db, const Sessions& sessions) : db_(db), sessions_(sessions) {}
    std::optional<core::AuthUser> authenticate(std::string_view access_token) override;
    bool has_academy_role(const core::AuthUser& user, std::int64_t academy_id, const std::vector<std::string>& roles) override;
    bool has_academy_entry(const core::AuthUser& user, std::int64_t academy_id, const std::vector<std::string>& roles) override;

private:
    storage::Database& db_;
    const Sessions& sessions_;
};

}  // namespace veltra::accounts
