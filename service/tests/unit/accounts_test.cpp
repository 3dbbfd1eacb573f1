// Sign-in, refresh, second factor and throttling through the router, with a
// controllable clock and a real SQLite database.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "accounts/crypto.hpp"
#include "accounts/demo_seed.hpp"
#include "accounts/throttle.hpp"
#include "accounts/totp.hpp"
#include "app.hpp"
#include "core/request.hpp"
#include "core/time.hpp"
#include "support/test_client.hpp"

using namespace veltra;
namespace json = boost::json;
using core::Method;

namespace {

using test_support::Answer;

// A request as the HTTP layer fills it, with the fields the test client leaves empty.
struct From {
    // Becomes the request's client address; the address limiter counts sign-ins by it, and an
    // empty value, as in From{}, is treated apart from any real address.
    std::string address;
    // Copied into the request's origin; the browser-pages test shows that an http or https origin
    // keeps the refresh token out of the answer's body.
    std::string origin;
    // Request cookies; a veltra_refresh entry is where refresh reads its token when no bearer is
    // sent.
    std::map<std::string, std::string> cookies;
    // Used as the bearer token; refresh reads a refresh token from it, other routes an access
    // token.
    std::optional<std::string> bearer;
};

// Builds a core::Request and dispatches it through the app's router, skipping the test client, so
// a test can set the address, origin and cookies that the client leaves empty; the result is
// repacked as an Answer from status, body and headers.
Answer send(App& app, Method m, const std::string& path, const json::object& body, const From& from)
{
    core::Request r;
    r.method = m;
    r.path = path;
    // Every request sent this way carries lang=en in its query.
    r.query.emplace_back("lang", "en");
    r.raw_body = json::serialize(body);
    r.client_address = from.address;
    r.origin = from.origin;
    r.cookies = from.cookies;
    r.bearer = from.bearer;
    auto res = app.router().dispatch(r);
    return {res.status, res.body, res.headers};
}

// Login body for the helpers that use send; the password defaults to the shared demo password,
// which each demo account accepts in these tests.
json::object credentials(const std::string& email, const std::string& password = test_support::kDemoPassword)
{
    return {{"login", email}, {"password", password}};
}

// Each test gets its own demo-seeded app with a fake clock; tests that need other settings build a
// second TestApp of their own.
class AccountsTest : public ::testing::Test {
protected:
    // Sends through the test client of the fixture's app; the bearer and cookies apply to this one
    // call only, because the client is copied per call.
    Answer call(Method m, const std::string& path, const std::string& body = "", std::optional<std::string> bearer = std::nullopt,
                std::map<std::string, std::string> cookies = {})
    {
        // with_cookies returns a client that is assigned here, and as() likewise, so the fixture's
        // own client is left unchanged.
        auto client = t.client().with_cookies(std::move(cookies));
        if (bearer) client = client.as(*bearer);
        return client.call(m, path, body);
    }

    // Posts the email and password to the login route as written, with no trimming, so tests can
    // check how the server normalises them.
    Answer login(const std::string& email, const std::string& password)
    {
        return call(Method::post, "/api/auth/login", json::serialize(json::object{{"login", email}, {"password", password}}));
    }

    // Signs in an account without a second factor; returns {access, refresh}.
    std::pair<std::string, std::string> sign_in(const std::string& email = "owner@demo.veltra.test")
    {
        // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT;
        // after a failed login the .at calls below throw, and that fails the test.
        auto a = login(email, "veltra-demo");
        EXPECT_EQ(a.status, 200) << json::serialize(a.body);
        auto& d = a.body.at("data");
        return {std::string(d.at("access_token").as_string()), std::string(d.at("refresh_token").as_string())};
    }

    // Gives the code an authenticator would show for a setup secret at the fake clock's time plus
    // offset seconds; it must read the same clock the app reads, or the server would check a code
    // for a different time.
    std::string current_code(const std::string& base32_secret, std::int64_t offset = 0)
    {
        // Decode the base32 secret the way an authenticator app does.
        std::string raw;
        int bits = 0;
        unsigned buffer = 0;
        for (char ch : base32_secret) {
            // Maps A to Z to 0 to 25 and the digits 2 to 7 to 26 to 31; padding and lower case are
            // not handled.
            int v = ch >= 'A' && ch <= 'Z' ? ch - 'A' : ch - '2' + 26;
            // Each character adds 5 bits; older bits move past the top of buffer and are dropped,
            // which is harmless because only the low bits are read.
            buffer = (buffer << 5) | static_cast<unsigned>(v);
            bits += 5;
            if (bits >= 8) {
                // Emits the 8 oldest unread bits; for example, after two characters bits is 10,
                // the top 8 of those 10 bits form a byte and 2 bits remain, so 8 characters give
                // exactly 5 bytes.
                raw.push_back(static_cast<char>((buffer >> (bits - 8)) & 0xff));
                bits -= 8;
            }
        }
        return accounts::totp::code_at(raw, core::unix_seconds(clock.now()) + offset);
    }

    // Enables the second factor for the owner; returns {secret, backup codes}.
    std::pair<std::string, std::vector<std::string>> enable_mfa(const std::string& access)
    {
        // Setup answers with the new secret and the backup codes; the second factor is not on
        // until verify-setup accepts a code from that secret.
        auto setup = call(Method::post, "/api/auth/mfa/setup", "", access);
        EXPECT_EQ(setup.status, 200);
        auto& d = setup.body.at("data");
        std::string secret(d.at("secret").as_string());
        std::vector<std::string> codes;
        for (auto& c : d.at("backup_codes").as_array()) codes.emplace_back(c.as_string());
        // Confirms setup with the code for the current time, which turns the second factor on;
        // later logins for this account answer with a challenge instead of tokens.
        auto ok = call(Method::post, "/api/auth/mfa/verify-setup", json::serialize(json::object{{"code", current_code(secret)}}),
                       access);
        EXPECT_EQ(ok.status, 200) << json::serialize(ok.body);
        return {secret, codes};
    }

    // Declared before clock and app, which bind to it; the members are initialised in this order,
    // so moving it below them would bind them to an unbuilt TestApp.
    test_support::TestApp t{test_support::Data::demo};
    // The same clock the app reads, so advancing it moves the server's time for token expiry,
    // throttles and codes.
    test_support::FakeClock& clock = t.clock;
    App* app = &t.app();
};

}  // namespace

TEST_F(AccountsTest, LoginAnswersTokensAndTheCurrentUser)
{
    // Leading and trailing spaces and mixed case in the email still match the stored lower-case
    // address.
    auto a = login("  Owner@Demo.Veltra.Test ", "veltra-demo");
    ASSERT_EQ(a.status, 200);
    auto& d = a.body.at("data");
    // Access tokens last 900 seconds from sign-in; AccessTokensExpire checks the same limit from
    // the other side.
    EXPECT_EQ(d.at("expires_at").as_string(), core::iso8601_utc(core::unix_seconds(clock.now()) + 900));
    EXPECT_EQ(d.at("user").at("email").as_string(), "owner@demo.veltra.test");
    EXPECT_EQ(d.at("user").at("academy").at("name").as_string(), "Veltra Demo Academy");
    EXPECT_EQ(d.at("user").at("user_roles").at(0).at("role").as_string(), "owner");
    // The refresh cookie is HttpOnly and SameSite=Strict, and is sent back only to paths under
    // /api/auth/, so refresh and logout get it while other routes do not.
    const auto cookie = a.header("Set-Cookie");
    EXPECT_NE(cookie.find("veltra_refresh=" + std::string(d.at("refresh_token").as_string())), std::string::npos);
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
    EXPECT_NE(cookie.find("Path=/api/auth/"), std::string::npos);

    auto me = call(Method::get, "/api/users/me", "", std::string(d.at("access_token").as_string()));
    ASSERT_EQ(me.status, 200);
    // The owner role alone does not make is_admin true.
    EXPECT_EQ(me.body.at("data").at("is_admin").as_bool(), false);
}

TEST_F(AccountsTest, WrongPasswordsLockTheAccountAndTheLockEndsByItself)
{
    // Four wrong passwords in a row answer 401; the fifth answers 429 and locks the account for 15
    // minutes.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(login("student1@demo.veltra.test", "wrong").status, 401);
    auto fifth = login("student1@demo.veltra.test", "wrong");
    EXPECT_EQ(fifth.status, 429);
    EXPECT_EQ(fifth.body.at("message").as_string(), "Too many attempts. Account locked for 15m.");
    // Locked: even the right password is refused, with the remaining time.
    clock.advance(std::chrono::minutes(5));
    // Five minutes into the lock, 15 minus 5 leaves the 10m named in the message.
    auto locked = login("student1@demo.veltra.test", "veltra-demo");
    EXPECT_EQ(locked.status, 429);
    EXPECT_EQ(locked.body.at("message").as_string(), "Too many attempts. Account locked for 10m.");
    // Other accounts are not affected.
    EXPECT_EQ(login("student2@demo.veltra.test", "veltra-demo").status, 200);
    clock.advance(std::chrono::minutes(10));
    // Five and then ten minutes make the full 15, so the lock has ended with no action needed.
    EXPECT_EQ(login("student1@demo.veltra.test", "veltra-demo").status, 200);
}

TEST_F(AccountsTest, FailuresOutsideTheWindowDoNotAddUp)
{
    for (int i = 0; i < 4; ++i) EXPECT_EQ(login("student2@demo.veltra.test", "wrong").status, 401);
    // Sixteen minutes is longer than the counting window, so these four start a fresh count and
    // none of them reaches the fifth failure that would lock.
    clock.advance(std::chrono::minutes(16));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(login("student2@demo.veltra.test", "wrong").status, 401);
    // A success clears the count too.
    EXPECT_EQ(login("student2@demo.veltra.test", "veltra-demo").status, 200);
    // After the success the count starts again at zero: four failures answer 401 and the fifth
    // locks, as at the start.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(login("student2@demo.veltra.test", "wrong").status, 401);
    EXPECT_EQ(login("student2@demo.veltra.test", "wrong").status, 429);
}

TEST_F(AccountsTest, UnknownEmailIsRefusedLikeAWrongPassword)
{
    auto a = login("nobody@demo.veltra.test", "veltra-demo");
    EXPECT_EQ(a.status, 401);
    // The message is the same as for a wrong password, so a caller cannot tell an unknown account
    // from a known one by the text.
    EXPECT_EQ(a.body.at("message").as_string(), "Incorrect email or password.");
}

TEST_F(AccountsTest, AccessTokensExpire)
{
    auto [access, refresh] = sign_in();
    // At 899 seconds the 900-second token still works; at 900 it is refused, so a token stops
    // working at its expires_at itself.
    clock.advance(std::chrono::seconds(899));
    EXPECT_EQ(call(Method::get, "/api/users/me", "", access).status, 200);
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(call(Method::get, "/api/users/me", "", access).status, 401);
}

TEST_F(AccountsTest, RefreshRotatesAndAReusedTokenEndsTheSignIn)
{
    auto [access, refresh] = sign_in();
    // The refresh token is sent as the bearer; each use gives a new refresh token and retires the
    // one sent.
    auto r1 = call(Method::post, "/api/auth/refresh", "{}", refresh);
    ASSERT_EQ(r1.status, 200);
    // Top level, not inside data.
    ASSERT_FALSE(r1.body.as_object().contains("data"));
    const std::string access2(r1.body.at("access_token").as_string());
    const std::string refresh2(r1.body.at("refresh_token").as_string());
    EXPECT_NE(refresh2, refresh);
    EXPECT_EQ(call(Method::get, "/api/users/me", "", access2).status, 200);

    // The old refresh token again, past the grace of a retry: someone else
    // holds a copy, so the whole sign-in ends.
    clock.advance(std::chrono::seconds(11));
    // Eleven seconds is past the retry grace, which
    // ARefreshRetriedWithinTheGraceGetsTheSameSuccessor shows lasts at least 10 seconds, so this
    // counts as reuse and ends the sign-in along with its newest tokens.
    EXPECT_EQ(call(Method::post, "/api/auth/refresh", "{}", refresh).status, 401);
    EXPECT_EQ(call(Method::post, "/api/auth/refresh", "{}", refresh2).status, 401);
    EXPECT_EQ(call(Method::get, "/api/users/me", "", access2).status, 401);
}

TEST_F(AccountsTest, ARefreshRetriedWithinTheGraceGetsTheSameSuccessor)
{
    auto [access, refresh] = sign_in();
    auto first = call(Method::post, "/api/auth/refresh", "{}", refresh);
    ASSERT_EQ(first.status, 200);
    const std::string successor(first.body.at("refresh_token").as_string());

    // The answer was lost; the client sends the same refresh again.
    clock.advance(std::chrono::seconds(10));
    // Ten seconds after the first use is still within the grace, so the retired token is accepted
    // once more and answers with the same successor rather than a fresh one.
    auto retry = call(Method::post, "/api/auth/refresh", "{}", refresh);
    ASSERT_EQ(retry.status, 200) << json::serialize(retry.body);
    EXPECT_EQ(retry.body.at("refresh_token").as_string(), successor);
    // The retry also sets the cookie again to the same successor, so a browser that lost the first
    // answer ends up holding the right token.
    EXPECT_NE(retry.header("Set-Cookie").find("veltra_refresh=" + successor), std::string::npos);
    const std::string retry_access(retry.body.at("access_token").as_string());
    EXPECT_EQ(call(Method::get, "/api/users/me", "", retry_access).status, 200);

    // The successor then rotates as usual, and the sign-in goes on.
    auto next = call(Method::post, "/api/auth/refresh", "{}", successor);
    ASSERT_EQ(next.status, 200);
    EXPECT_EQ(call(Method::get, "/api/users/me", "", std::string(next.body.at("access_token").as_string())).status, 200);
}

TEST_F(AccountsTest, OtherReusesOfARotatedRefreshTokenEndTheSignIn)
{
    struct Case {
        const char* name;
        std::chrono::seconds wait;
        bool successor_used;
    };
    // Two ways a rotated token's reuse ends the sign-in: after the grace, or within it once the
    // successor has itself been used, when a retry can no longer be told apart from a copy.
    const Case cases[] = {
        {"past the grace", std::chrono::seconds(11), false},
        {"successor already used", std::chrono::seconds(1), true},
    };
    for (const auto& c : cases) {
        // Each case starts a fresh sign-in; the clock is never reset, so the second case runs 11
        // seconds later than the first.
        auto [access, refresh] = sign_in();
        auto first = call(Method::post, "/api/auth/refresh", "{}", refresh);
        ASSERT_EQ(first.status, 200) << c.name;
        std::string latest_access(first.body.at("access_token").as_string());
        std::string latest_refresh(first.body.at("refresh_token").as_string());
        if (c.successor_used) {
            auto used = call(Method::post, "/api/auth/refresh", "{}", latest_refresh);
            ASSERT_EQ(used.status, 200) << c.name;
            latest_access = std::string(used.body.at("access_token").as_string());
            latest_refresh = std::string(used.body.at("refresh_token").as_string());
        }
        clock.advance(c.wait);
        // The refresh token from sign_in, rotated out above, is the one being reused.
        EXPECT_EQ(call(Method::post, "/api/auth/refresh", "{}", refresh).status, 401) << c.name;
        // The newest access and refresh tokens, whichever step made them, die with the sign-in.
        EXPECT_EQ(call(Method::get, "/api/users/me", "", latest_access).status, 401) << c.name;
        EXPECT_EQ(call(Method::post, "/api/auth/refresh", "{}", latest_refresh).status, 401) << c.name;
    }
}

TEST_F(AccountsTest, ASuccessorIsKeptSealedAndOnlyForTheGrace)
{
    auto [access, refresh] = sign_in();
    auto first = call(Method::post, "/api/auth/refresh", "{}", refresh);
    ASSERT_EQ(first.status, 200);
    const std::string successor(first.body.at("refresh_token").as_string());
    // Reads each stored sealed successor still kept for a retry inside the grace.
    auto sealed_values = [&] {
        std::vector<std::string> out;
        app->database().read([&](storage::Connection& c) {
            for (auto& row : c.query("SELECT successor_sealed FROM refresh_tokens WHERE successor_sealed IS NOT NULL"))
                out.push_back(row.text(0));
        });
        return out;
    };
    auto kept = sealed_values();
    ASSERT_EQ(kept.size(), 1u);
    // The stored value contains neither the successor itself nor its bytes in hex, so the raw
    // token cannot be read back out of the row.
    EXPECT_EQ(kept[0].find(successor), std::string::npos);
    EXPECT_EQ(kept[0].find(accounts::crypto::to_hex(reinterpret_cast<const unsigned char*>(successor.data()), successor.size())),
              std::string::npos);

    // Any later refresh past the grace drops it, whoever's sign-in it was.
    clock.advance(std::chrono::seconds(11));
    auto [other_access, other_refresh] = sign_in("student1@demo.veltra.test");
    // A refresh of another account's sign-in past the grace removes the expired sealed successor
    // and stores one for its own rotation, which leaves exactly one row.
    ASSERT_EQ(call(Method::post, "/api/auth/refresh", "{}", other_refresh).status, 200);
    kept = sealed_values();
    EXPECT_EQ(kept.size(), 1u);  // the new rotation's own
    // With its sealed successor gone, the first sign-in's old token is a plain reuse and is
    // refused.
    EXPECT_EQ(call(Method::post, "/api/auth/refresh", "{}", refresh).status, 401);
}

TEST_F(AccountsTest, RefreshReadsTheCookieWhenNoBearerIsSent)
{
    auto [access, refresh] = sign_in();
    // With no bearer, refresh takes the token from the veltra_refresh cookie.
    auto r = call(Method::post, "/api/auth/refresh", "{}", std::nullopt, {{"veltra_refresh", refresh}});
    EXPECT_EQ(r.status, 200);
    // Neither bearer nor cookie answers 401, as does a bearer that is not a refresh token.
    EXPECT_EQ(call(Method::post, "/api/auth/refresh", "{}", std::nullopt).status, 401);
    EXPECT_EQ(call(Method::post, "/api/auth/refresh", "{}", "not-a-token").status, 401);
}

TEST_F(AccountsTest, LogoutEndsAccessAndRefresh)
{
    auto [access, refresh] = sign_in();
    auto out = call(Method::post, "/api/auth/logout", "", access);
    EXPECT_EQ(out.status, 200);
    // Max-Age=0 tells the browser to drop the refresh cookie.
    EXPECT_NE(out.header("Set-Cookie").find("Max-Age=0"), std::string::npos);
    // Logout by the access token also ends the refresh token of the same sign-in.
    EXPECT_EQ(call(Method::get, "/api/users/me", "", access).status, 401);
    EXPECT_EQ(call(Method::post, "/api/auth/refresh", "{}", refresh).status, 401);
}

TEST_F(AccountsTest, SignInExpiresAfterTheRefreshLifetimeAndIsThenForgotten)
{
    auto [access, refresh] = sign_in();
    // A second sign-in of the same owner, ended by logout before the clock moves.
    auto [ended_access, ended_refresh] = sign_in();
    EXPECT_EQ(call(Method::post, "/api/auth/logout", "", ended_access).status, 200);
    // Thirty days is long enough for the first sign-in's refresh token to have expired, as the 401
    // below shows.
    clock.advance(std::chrono::hours(24 * 30));
    EXPECT_EQ(call(Method::post, "/api/auth/refresh", "{}", refresh).status, 401);
    // Only this new sign-in's session and refresh token remain; the expired one and the logged-out
    // one have been deleted by the time it is made.
    sign_in();
    std::int64_t sessions = 0, tokens = 0;
    app->database().read([&](storage::Connection& c) {
        sessions = c.query_one("SELECT COUNT(*) FROM sessions")->integer(0);
        tokens = c.query_one("SELECT COUNT(*) FROM refresh_tokens")->integer(0);
    });
    EXPECT_EQ(sessions, 1);
    EXPECT_EQ(tokens, 1);
}

TEST_F(AccountsTest, SecondFactorLoginWithCodesAndChallenge)
{
    auto [access, refresh] = sign_in();
    auto status = call(Method::get, "/api/auth/mfa/status", "", access);
    EXPECT_EQ(status.body.at("data").at("mfa_enabled").as_bool(), false);
    EXPECT_EQ(status.body.at("data").at("mfa_required").as_bool(), true);  // owners are advised to use it

    auto [secret, backups] = enable_mfa(access);
    // Ten backup codes of eight characters each, so they can never be confused with six-digit
    // authenticator codes.
    ASSERT_EQ(backups.size(), 10u);
    for (auto& b : backups) EXPECT_EQ(b.size(), 8u);
    EXPECT_EQ(call(Method::get, "/api/auth/mfa/status", "", access).body.at("data").at("mfa_enabled").as_bool(), true);
    // Setup again once the second factor is on answers 409 rather than replacing the secret.
    EXPECT_EQ(call(Method::post, "/api/auth/mfa/setup", "", access).status, 409);

    // Each call makes a fresh login, which now answers a challenge token and no access token.
    auto challenge_for = [&] {
        auto a = login("owner@demo.veltra.test", "veltra-demo");
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.body.at("data").at("mfa_required").as_bool(), true);
        EXPECT_FALSE(a.body.at("data").as_object().contains("access_token"));
        return std::string(a.body.at("data").at("challenge_token").as_string());
    };
    auto verify = [&](const std::string& challenge, const std::string& code) {
        return call(Method::post, "/api/auth/login/verify-mfa",
                    json::serialize(json::object{{"challenge_token", challenge}, {"mfa_code", code}}));
    };

    // A wrong code keeps the challenge; the right one signs in and spends it.
    clock.advance(std::chrono::seconds(30));
    auto challenge = challenge_for();
    // The call is made whatever happens; the second half only excuses the case where "000000"
    // happens to be the current code.
    EXPECT_EQ(verify(challenge, "000000").status == 401 || current_code(secret) == "000000", true);
    auto code = current_code(secret);
    auto ok = verify(challenge, code);
    ASSERT_EQ(ok.status, 200) << json::serialize(ok.body);
    EXPECT_TRUE(ok.body.at("data").as_object().contains("access_token"));
    // A challenge that has signed in once cannot sign in again, even with the same code.
    EXPECT_EQ(verify(challenge, code).status, 401);  // challenge spent

    // The same authenticator code cannot be used twice.
    EXPECT_EQ(verify(challenge_for(), code).status, 401);

    // A backup code works once.
    EXPECT_EQ(verify(challenge_for(), backups[0]).status, 200);
    // The backup code was used up by the line before; a fresh challenge does not bring it back.
    EXPECT_EQ(verify(challenge_for(), backups[0]).status, 401);

    // Challenges expire after five minutes.
    auto late = challenge_for();
    // 301 seconds is just over the five minutes a challenge lasts.
    clock.advance(std::chrono::seconds(301));
    EXPECT_EQ(verify(late, current_code(secret)).status, 401);

    // Malformed codes are input errors.
    EXPECT_EQ(verify(challenge_for(), "12ab56").status, 422);
    // Letters and seven digits fail the format check and answer 422 rather than a 401 for a wrong
    // code.
    EXPECT_EQ(verify(challenge_for(), "1234567").status, 422);
}

TEST_F(AccountsTest, WrongSecondFactorCodesLockLikePasswords)
{
    auto [access, refresh] = sign_in();
    auto [secret, backups] = enable_mfa(access);
    auto a = login("owner@demo.veltra.test", "veltra-demo");
    const std::string challenge(a.body.at("data").at("challenge_token").as_string());
    // Computed once, at the time of every attempt in the loop, because the clock does not move
    // inside it.
    const auto good = current_code(secret, 0);
    int last = 0;
    for (int i = 0; i < 5; ++i) {
        std::string wrong = "00000" + std::to_string(i);
        // Five different wrong codes, 000000 to 000004; if one of them is the real code it is
        // replaced by 99999 and the same digit, which cannot also match.
        if (wrong == good) wrong = "99999" + std::to_string(i);
        last = call(Method::post, "/api/auth/login/verify-mfa",
                    json::serialize(json::object{{"challenge_token", challenge}, {"mfa_code", wrong}}))
                   .status;
    }
    // The fifth wrong code locks, like the fifth wrong password; the first four answer 401.
    EXPECT_EQ(last, 429);
    clock.advance(std::chrono::seconds(30));
    auto locked = call(Method::post, "/api/auth/login/verify-mfa",
                       json::serialize(json::object{{"challenge_token", challenge}, {"mfa_code", current_code(secret)}}));
    // Thirty seconds later even the right code for the new time is refused, because the 15-minute
    // lock still holds.
    EXPECT_EQ(locked.status, 429);
    EXPECT_NE(locked.body.at("message").as_string().find("15m"), std::string::npos);
}

TEST_F(AccountsTest, ChangingTheSecondFactorEndsTheOtherSignInsOnly)
{
    auto [access, refresh] = sign_in();
    auto [other_access, other_refresh] = sign_in();
    auto [secret, backups] = enable_mfa(access);
    // Turning the second factor on ends the owner's other sign-in, its access and its refresh
    // token alike.
    EXPECT_EQ(call(Method::get, "/api/users/me", "", other_access).status, 401);
    EXPECT_EQ(call(Method::post, "/api/auth/refresh", "{}", other_refresh).status, 401);
    // The sign-in that turned it on goes on.
    EXPECT_EQ(call(Method::get, "/api/users/me", "", access).status, 200);

    // The same when it is turned off from a third sign-in made with a code.
    auto challenge = login("owner@demo.veltra.test", "veltra-demo").body.at("data").at("challenge_token");
    // The challenge is a json::value taken from the login answer and is put into the body as it
    // is; backups[1] is spent here, so backups[0] is left for the disable below.
    auto verified = call(Method::post, "/api/auth/login/verify-mfa",
                         json::serialize(json::object{{"challenge_token", challenge}, {"mfa_code", backups[1]}}));
    ASSERT_EQ(verified.status, 200) << json::serialize(verified.body);
    const std::string third(verified.body.at("data").at("access_token").as_string());
    EXPECT_EQ(call(Method::post, "/api/auth/mfa/disable", json::serialize(json::object{{"code", backups[0]}}), third).status,
              200);
    // Turning the second factor off from the third sign-in ends the first one, which had survived
    // the enabling.
    EXPECT_EQ(call(Method::get, "/api/users/me", "", access).status, 401);
    EXPECT_EQ(call(Method::get, "/api/users/me", "", third).status, 200);
}

TEST_F(AccountsTest, DisablingNeedsAValidCode)
{
    auto [access, refresh] = sign_in();
    // Disable before the second factor is on answers 409.
    EXPECT_EQ(call(Method::post, "/api/auth/mfa/disable", R"({"code":"123456"})", access).status, 409);
    auto [secret, backups] = enable_mfa(access);
    // Five characters fit neither code format and answer 422.
    EXPECT_EQ(call(Method::post, "/api/auth/mfa/disable", R"({"code":"12345"})", access).status, 422);
    // Eight characters have the shape of a backup code, so this passes the format check and
    // answers 400 as a code that does not match, not 422.
    EXPECT_EQ(call(Method::post, "/api/auth/mfa/disable", R"({"code":"00000000"})", access).status, 400);
    EXPECT_EQ(call(Method::post, "/api/auth/mfa/disable", json::serialize(json::object{{"code", backups[3]}}), access).status,
              200);
    // Once disabled, login answers tokens straight away with no challenge.
    EXPECT_EQ(login("owner@demo.veltra.test", "veltra-demo").body.at("data").as_object().contains("access_token"), true);
}

TEST_F(AccountsTest, SetupIsConfirmedOnlyByTheNewSecret)
{
    auto [access, refresh] = sign_in();
    // Verify-setup before any setup answers 409.
    EXPECT_EQ(call(Method::post, "/api/auth/mfa/verify-setup", R"({"code":"123456"})", access).status, 409);
    auto first = call(Method::post, "/api/auth/mfa/setup", "", access);
    // A second setup replaces the pending secret from the first; only the newest one can confirm.
    auto second = call(Method::post, "/api/auth/mfa/setup", "", access);
    const std::string old_secret(first.body.at("data").at("secret").as_string());
    const std::string new_secret(second.body.at("data").at("secret").as_string());
    EXPECT_NE(old_secret, new_secret);
    // The QR link shown to the user carries the new secret.
    EXPECT_NE(second.body.at("data").at("qr_code_url").as_string().find(new_secret), std::string::npos);
    // Two secrets can give the same code at one instant, and then the old code would be accepted;
    // in that case this check is skipped.
    if (current_code(old_secret) != current_code(new_secret)) {
        EXPECT_EQ(call(Method::post, "/api/auth/mfa/verify-setup",
                       json::serialize(json::object{{"code", current_code(old_secret)}}), access)
                      .status,
                  400);
    }
    // The new secret's code confirms setup, even after the old secret's code was refused.
    EXPECT_EQ(call(Method::post, "/api/auth/mfa/verify-setup", json::serialize(json::object{{"code", current_code(new_secret)}}),
                   access)
                  .status,
              200);
}

TEST_F(AccountsTest, SecondFactorSecretIsNotStoredInClear)
{
    auto [access, refresh] = sign_in();
    auto [secret, backups] = enable_mfa(access);
    app->database().read([&](storage::Connection& c) {
        // The stored secret column must not contain the secret the user was shown.
        for (auto& row : c.query("SELECT mfa_secret FROM users WHERE mfa_secret IS NOT NULL"))
            EXPECT_EQ(row.text(0).find(secret), std::string::npos);
        for (auto& row : c.query("SELECT code_hash FROM mfa_backup_codes"))
            EXPECT_EQ(std::find(backups.begin(), backups.end(), row.text(0)), backups.end());
        // Access tokens are stored as hashes too, not as the bearer string.
        for (auto& row : c.query("SELECT token_hash FROM access_tokens")) EXPECT_NE(row.text(0), access);
    });
}

TEST_F(AccountsTest, ConfigIsOpenAndReadsSettings)
{
    // No bearer is sent; the config route answers without sign-in.
    auto r = call(Method::get, "/api/config");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body.at("data").at("maintenance").as_bool(), false);
    EXPECT_EQ(r.body.at("data").at("androidAppLastVersion").as_string(), "1.0.8");
}

TEST_F(AccountsTest, DemoSeedIsIdempotent)
{
    const auto before = test_support::row_counts(app->database());
    // Seeding again creates nothing and returns 0, and the different password passed here is not
    // applied to accounts that already exist.
    EXPECT_EQ(accounts::seed_demo_accounts(app->database(), "another-password", "2026-01-02T00:00:00Z"), 0);
    // Every table's row count is the same as before the second seed.
    EXPECT_EQ(test_support::row_counts(app->database()), before);
    EXPECT_EQ(login("student3@demo.veltra.test", "veltra-demo").status, 200);  // password unchanged
}

TEST_F(AccountsTest, SignInsFromOneAddressAreLimitedForThatAddressOnly)
{
    // Its own app with an address limit of 3 sign-ins; the fixture's app is not used here.
    test_support::TestApp limited(test_support::Data::demo, [](core::Settings& s) { s.login_address_max_attempts = 3; });
    // All requests from this address count toward its limit.
    const From attacker{.address = "203.0.113.7"};
    // Attempts count whatever their outcome and whichever account they name.
    EXPECT_EQ(
        send(limited.app(), Method::post, "/api/auth/login", credentials("student1@demo.veltra.test", "x"), attacker).status,
        401);
    // The right password still counts as one of the three attempts.
    EXPECT_EQ(send(limited.app(), Method::post, "/api/auth/login", credentials("student2@demo.veltra.test"), attacker).status,
              200);
    // An unknown account counts too; this is the third attempt.
    EXPECT_EQ(send(limited.app(), Method::post, "/api/auth/login", credentials("nobody@demo.veltra.test"), attacker).status, 401);
    // The fourth attempt from the address is refused before the password is checked.
    auto refused = send(limited.app(), Method::post, "/api/auth/login", credentials("student3@demo.veltra.test"), attacker);
    EXPECT_EQ(refused.status, 429);
    // The wait of 60 seconds is named as 1m, the same rounding LockText checks.
    EXPECT_EQ(refused.body.at("message").as_string(), "Too many sign-in attempts from this address. Try again in 1m.");
    // Retry-After gives the same 60 seconds in whole seconds.
    EXPECT_EQ(refused.header("Retry-After"), "60");

    // The refused attempt counted against no account: four wrong passwords
    // (from requests whose address is unknown) still answer 401.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(
            send(limited.app(), Method::post, "/api/auth/login", credentials("student3@demo.veltra.test", "x"), From{}).status,
            401);
    // Other addresses go on.
    EXPECT_EQ(send(limited.app(), Method::post, "/api/auth/login", credentials("student3@demo.veltra.test"),
                   From{.address = "198.51.100.2"})
                  .status,
              200);

    // Sixty seconds ends the limit for the first address.
    limited.clock.advance(std::chrono::seconds(60));
    EXPECT_EQ(send(limited.app(), Method::post, "/api/auth/login", credentials("student2@demo.veltra.test"), attacker).status,
              200);
}

TEST_F(AccountsTest, AFullHashPoolAnswers503AtOnceWhileOtherRequestsAnswer)
{
    // One hashing thread and one queue slot, so at most two password checks can be admitted at
    // once.
    test_support::TestApp busy(test_support::Data::demo, [](core::Settings& s) {
        s.hash_threads = 1;
        s.hash_queue = 1;
    });
    // Hold every hash until released.
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    std::atomic<int> started{0};
    // Runs on each hash as it starts, counts it, and blocks until released becomes true, which
    // holds each admitted login in the pool.
    busy->accounts().hash_pool().set_observer([&] {
        ++started;
        std::unique_lock lock(m);
        // The wait checks released under the mutex, so a notify sent before the wait begins is not
        // lost.
        cv.wait(lock, [&] { return released; });
    });
    auto& pool = busy->accounts().hash_pool();
    std::vector<int> held_status(2);
    std::vector<std::thread> held;
    for (int i = 0; i < 2; ++i)
        held.emplace_back([&, i] {
            held_status[i] =
                send(busy.app(), Method::post, "/api/auth/login", credentials("student1@demo.veltra.test"), From{}).status;
        });
    // One hashing, one waiting for the thread: the pool admits no more.
    while (started.load() < 1 || pool.admitted() < 2) std::this_thread::yield();

    // A third login is refused at once with 503 rather than waiting for a slot.
    auto refused = send(busy.app(), Method::post, "/api/auth/login", credentials("student2@demo.veltra.test", "x"), From{});
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.header("Retry-After"), "1");
    // A route that does no hashing still answers while the pool is full.
    EXPECT_EQ(busy.client().get("/api/config").status, 200);

    {
        std::lock_guard lock(m);
        // Set under the mutex so the waiting hash sees it once woken; a hash that starts
        // afterwards finds it already true and does not wait.
        released = true;
    }
    cv.notify_all();
    for (auto& t : held) t.join();
    // Both held logins finish with 200 once released.
    EXPECT_EQ(held_status, (std::vector<int>{200, 200}));
    // The refused request counted no attempt against its account.
    busy.db().read([&](storage::Connection& c) {
        // No throttle row under login: and the email exists for student2, so the 503 left its
        // failure count untouched.
        EXPECT_FALSE(c.query_one("SELECT 1 FROM throttles WHERE key = ?", {"login:student2@demo.veltra.test"}));
    });
}

TEST_F(AccountsTest, TheRefreshCookieIsSecureUnlessTheServiceListensOnLoopback)
{
    using CookieSecure = core::Settings::CookieSecure;
    struct Case {
        const char* host;
        CookieSecure mode;
        bool secure;
    };
    const Case cases[] = {
        {"127.0.0.1", CookieSecure::automatic, false}, {"::1", CookieSecure::automatic, false},
        {"localhost", CookieSecure::automatic, false}, {"0.0.0.0", CookieSecure::automatic, true},
        {"192.0.2.10", CookieSecure::automatic, true}, {"127.0.0.1", CookieSecure::always, true},
        {"0.0.0.0", CookieSecure::never, false},
    };
    for (const auto& c : cases) {
        // A new app per case, since the listen host and cookie mode are settings fixed when the
        // app is built.
        test_support::TestApp app(test_support::Data::demo, [&](core::Settings& s) {
            s.listen_host = c.host;
            s.cookie_secure = c.mode;
        });
        auto a = send(app.app(), Method::post, "/api/auth/login", credentials("student1@demo.veltra.test"), From{});
        ASSERT_EQ(a.status, 200) << c.host;
        // The flag is looked for as "; Secure" in the Set-Cookie header.
        EXPECT_EQ(a.header("Set-Cookie").find("; Secure") != std::string::npos, c.secure) << c.host;
    }
}

TEST_F(AccountsTest, BrowserPagesGetTheRefreshTokenInTheCookieOnly)
{
    struct Case {
        const char* name;
        From from;
        bool token_in_body;
    };
    // No origin and a custom-scheme origin get the refresh token in the body; http and https
    // origins do not, nor does a request that already holds the refresh cookie.
    const Case cases[] = {
        {"native client", From{}, true},
        {"desktop app", From{.origin = "veltra://localhost"}, true},
        {"dev page", From{.origin = "http://localhost:5173"}, false},
        {"hosted page", From{.origin = "https://app.example"}, false},
        {"cookie already held", From{.cookies = {{"veltra_refresh", "stale"}}}, false},
    };
    for (const auto& c : cases) {
        auto a = send(*app, Method::post, "/api/auth/login", credentials("student1@demo.veltra.test"), c.from);
        ASSERT_EQ(a.status, 200) << c.name;
        const auto& d = a.data().as_object();
        // The access token, its expiry and the user are answered in every case.
        EXPECT_EQ(d.contains("refresh_token"), c.token_in_body) << c.name;
        EXPECT_TRUE(d.contains("access_token") && d.contains("expires_at") && d.contains("user")) << c.name;
        // The cookie is set whether or not the body also carries the token.
        EXPECT_NE(a.header("Set-Cookie").find("veltra_refresh="), std::string::npos) << c.name;
    }

    // A refresh from a page reads the cookie and answers without the token.
    auto [access, refresh] = sign_in("student2@demo.veltra.test");
    // The empty body is serialised as {}; the token comes from the cookie, as a page would send
    // it.
    auto r = send(*app, Method::post, "/api/auth/refresh", {},
                  From{.origin = "http://localhost:5173", .cookies = {{"veltra_refresh", refresh}}});
    ASSERT_EQ(r.status, 200);
    EXPECT_FALSE(r.body.as_object().contains("refresh_token"));
    EXPECT_TRUE(r.body.as_object().contains("access_token"));
    // The cookie is not cleared to an empty value; the page keeps a working refresh cookie after
    // the answer.
    EXPECT_EQ(r.header("Set-Cookie").find("veltra_refresh=;"), std::string::npos);

    // The second factor's last step answers the same way.
    auto [owner_access, owner_refresh] = sign_in();
    auto [secret, backups] = enable_mfa(owner_access);
    auto challenge = login("owner@demo.veltra.test", "veltra-demo").body.at("data").at("challenge_token");
    // A backup code finishes the challenge; the https origin keeps the refresh token out of the
    // data.
    auto verified = send(*app, Method::post, "/api/auth/login/verify-mfa",
                         {{"challenge_token", challenge}, {"mfa_code", backups[0]}}, From{.origin = "https://app.example"});
    ASSERT_EQ(verified.status, 200) << json::serialize(verified.body);
    EXPECT_FALSE(verified.data().as_object().contains("refresh_token"));
    EXPECT_TRUE(verified.data().as_object().contains("access_token"));
}

TEST(LockText, NamesMinutesBelowAnHourElseHours)
{
    // Times below an hour round up to whole minutes, and an hour or more rounds up to whole hours:
    // 61 seconds gives 2m, 3599 gives 60m, 3601 gives 2h. Zero still gives 1m, so the text never
    // names 0.
    const std::pair<int, const char*> cases[] = {{1, "1m"},     {60, "1m"},   {61, "2m"},   {900, "15m"},
                                                 {3599, "60m"}, {3600, "1h"}, {3601, "2h"}, {0, "1m"}};
    for (auto [s, want] : cases) EXPECT_EQ(accounts::format_lock(std::chrono::seconds(s)), want) << s;
}
