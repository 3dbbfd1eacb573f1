// Second-factor endpoints: status, enrolment, disabling and the login step.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "accounts/service.hpp"
#include "accounts/users.hpp"
#include "core/body_reader.hpp"
#include "records/academy.hpp"

namespace veltra::accounts {

using core::ApiError;
using core::Request;
using core::Response;

namespace {
// One throttle key per user, shared by the login step and the confirm/disable endpoints, so
// failures on either count toward the same lock.
std::string mfa_key(std::int64_t user_id) { return "mfa:" + std::to_string(user_id); }
}  // namespace

Response AccountsService::verify_mfa_login(Request& r)
{
    core::BodyReader in(r);
    const auto challenge = in.required_string("challenge_token");
    // Accepts 6-digit authenticator codes or 8-digit backup codes.
    const auto code = in.required_code("mfa_code", {6, Mfa::kBackupCodeDigits}, "validation.code");
    in.finish();

    // Starts as invalid_challenge, so every early return without another outcome maps to 401
    // mfa.challenge_invalid.
    enum class Outcome { invalid_challenge, locked, wrong_code, signed_in } outcome = Outcome::invalid_challenge;
    std::optional<std::chrono::seconds> locked;
    TokenPair pair;
    std::int64_t user_id = 0;
    db_.transaction([&](storage::Connection& c) {
        auto uid = mfa_.challenge_user(c, challenge);
        if (!uid) return;
        user_id = *uid;
        // The lock is checked before the code is tested, so a locked user cannot keep guessing.
        if ((locked = throttle_.locked_for(c, mfa_key(user_id)))) {
            outcome = Outcome::locked;
            return;
        }
        auto user = find_user(c, user_id);
        if (!user || !mfa_.check_code(c, *user, code)) {
            // A missing user is counted as a failure like a wrong code.
            locked = throttle_.record_failure(c, mfa_key(user_id));
            outcome = locked ? Outcome::locked : Outcome::wrong_code;
            return;
        }
        // The challenge stays usable after a wrong code (the user retypes) but
        // is spent by the code that signs in.
        if (!mfa_.consume_challenge(c, challenge)) return;  // invalid_challenge
        throttle_.reset(c, mfa_key(user_id));
        pair = sessions_.start(c, user_id);
        outcome = Outcome::signed_in;
    });
    // Errors are raised only after the transaction returns, so the failure count and reset written
    // inside it are not tied to an exception escaping the callback.
    switch (outcome) {
    case Outcome::invalid_challenge: throw ApiError(401, "mfa.challenge_invalid");
    case Outcome::locked: throw_locked(*locked);
    case Outcome::wrong_code: throw ApiError(401, "mfa.invalid_code");
    case Outcome::signed_in: break;
    }
    return token_answer(pair, user_id, true, r);
}

Response AccountsService::mfa_status(Request& r)
{
    const auto& me = r.signed_in();
    boost::json::object out;
    db_.read([&](storage::Connection& c) {
        auto user = find_user(c, me.id);
        // A missing user row reads as not enabled.
        out["mfa_enabled"] = user && user->mfa_enabled;
        // mfa_required follows owning an academy, not the user's own setting.
        out["mfa_required"] = owns_an_academy(c, me.id);
    });
    return Response::data(std::move(out));
}

Response AccountsService::mfa_setup(Request& r)
{
    const auto& me = r.signed_in();
    Enrolment e;
    bool already = false;
    db_.transaction([&](storage::Connection& c) {
        auto user = find_user(c, me.id);
        if (!user) throw ApiError(401, "error.unauthenticated");
        if (user->mfa_enabled) {
            already = true;
            return;
        }
        e = mfa_.begin_setup(c, *user);
    });
    // Thrown after the transaction so begin_setup is never reached for an enabled user.
    if (already) throw ApiError(409, "mfa.already_enabled");
    boost::json::array codes;
    for (auto& code : e.backup_codes) codes.emplace_back(code);
    return Response::data(
        boost::json::object{{"secret", e.secret}, {"qr_code_url", e.qr_code_url}, {"backup_codes", std::move(codes)}});
}

// Shared flow for code-confirmed changes: lock check, then the step callback. A conflict returns
// 409 without counting a failure. An accepted code resets the throttle and ends the user's other
// sessions. A rejected code records a failure, which may lock.
Response AccountsService::confirm_with_code(const core::AuthUser& me,
                                            const std::function<CodeStep(storage::Connection&, const UserRecord&)>& step,
                                            boost::json::object success)
{
    const auto user_id = me.id;
    enum class Outcome { ok, locked, wrong, conflict } outcome = Outcome::wrong;
    const char* conflict_key = nullptr;
    std::optional<std::chrono::seconds> locked;
    db_.transaction([&](storage::Connection& c) {
        if ((locked = throttle_.locked_for(c, mfa_key(user_id)))) {
            outcome = Outcome::locked;
            return;
        }
        auto user = find_user(c, user_id);
        if (!user) throw ApiError(401, "error.unauthenticated");
        const CodeStep result = step(c, *user);
        if (result.conflict) {
            conflict_key = result.conflict;
            outcome = Outcome::conflict;
        } else if (result.accepted) {
            throttle_.reset(c, mfa_key(user_id));
            // Keeps the session that made the request and ends the rest.
            sessions_.end_others(c, user_id, me.session_id);
            outcome = Outcome::ok;
        } else {
            locked = throttle_.record_failure(c, mfa_key(user_id));
            outcome = locked ? Outcome::locked : Outcome::wrong;
        }
    });
    switch (outcome) {
    case Outcome::ok: return Response::data(std::move(success));
    case Outcome::locked: throw_locked(*locked);
    case Outcome::conflict: throw ApiError(409, conflict_key);
    case Outcome::wrong: break;
    }
    // A wrong code here is 400, unlike the login step's 401.
    throw ApiError(400, "mfa.invalid_code");
}

Response AccountsService::mfa_verify_setup(Request& r)
{
    const auto& me = r.signed_in();
    core::BodyReader in(r);
    const auto code = in.required_code("code", {6}, "validation.code6");
    in.finish();
    return confirm_with_code(
        me,
        [&](storage::Connection& c, const UserRecord& user) -> CodeStep {
            // The single-field initialiser sets only the conflict key, giving a 409.
            if (user.mfa_enabled) return {"mfa.already_enabled"};
            if (!user.mfa_pending_secret) return {"mfa.no_pending_setup"};
            // A mismatched code makes accepted false, which counts as a failure.
            return {nullptr, mfa_.confirm_setup(c, user, code)};
        },
        boost::json::object{{"mfa_enabled", true}});
}

Response AccountsService::mfa_disable(Request& r)
{
    const auto& me = r.signed_in();
    core::BodyReader in(r);
    const auto code = in.required_code("code", {6, Mfa::kBackupCodeDigits}, "validation.code");
    in.finish();
    return confirm_with_code(
        me,
        [&](storage::Connection& c, const UserRecord& user) -> CodeStep {
            if (!user.mfa_enabled) return {"mfa.not_enabled"};
            // An empty CodeStep is neither conflict nor accepted, so it counts as a wrong code.
            if (!mfa_.check_code(c, user, code)) return {};
            // Runs only after the code passed, and in the same transaction that spent it.
            mfa_.disable(c, user.id);
            return {nullptr, true};
        },
        boost::json::object{{"mfa_enabled", false}});
}

}  // namespace veltra::accounts
