#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "core/body_reader.hpp"
#include "core/router.hpp"

using namespace veltra::core;
namespace json = boost::json;

namespace {

// Tokens "admin", "owner-of-7" and "student-of-7"; everything else is unknown.
class FakeAuth : public Authenticator {
public:
    std::optional<AuthUser> authenticate(std::string_view token) override
    {
        if (token == "admin") return AuthUser{1, 10, true};
        if (token == "owner-of-7") return AuthUser{2, 20, false};
        if (token == "student-of-7") return AuthUser{3, 30, false};
        return std::nullopt;
    }
    bool has_academy_role(const AuthUser& u, std::int64_t academy, const std::vector<std::string>& roles) override
    {
        const std::string role = u.id == 2 ? "owner" : "student";
        return academy == 7 && std::find(roles.begin(), roles.end(), role) != roles.end();
    }
};

class RouterTest : public ::testing::Test {
protected:
    RouterTest() : router(auth)
    {
        router.add(Method::get, "/api/users/me", Access::signed_in(),
                   [](Request& r) { return Response::data(json::object{{"me", r.signed_in().id}}); });
        router.add(Method::get, "/api/users/{userId}", Access::signed_in(),
                   [](Request& r) { return Response::data(json::object{{"user", r.param_int("userId")}}); });
        router.add(Method::post, "/api/academies/{academyId}/things", Access::academy_role("academyId", {"owner"}),
                   [](Request& r) { return Response::data(json::object{{"academy", r.param("academyId")}}, 201); });
        router.add(Method::get, "/api/open", Access::open(), [](Request&) { return Response::data("ok"); });
        router.add(Method::get, "/api/admin", Access::admin(), [](Request&) { return Response::data("ok"); });
        router.add(Method::post, "/api/echo", Access::open(), [](Request& r) {
            BodyReader in(r);
            auto name = in.required_string("name");
            auto note = in.optional_string("note");
            in.finish();
            return Response::data(json::object{{"name", name}});
        });
        router.add(Method::get, "/api/busy", Access::open(),
                   [](Request&) -> Response { throw TemporarilyUnavailable("database is locked"); });
        router.add(Method::get, "/api/boom", Access::open(),
                   [](Request&) -> Response { throw std::runtime_error("secret internals /var/db"); });
    }

    Response call(Method m, std::string path, std::optional<std::string> bearer = std::nullopt, std::string body = "",
                  std::string lang = "")
    {
        Request r;
        r.method = m;
        r.path = std::move(path);
        r.bearer = std::move(bearer);
        r.raw_body = std::move(body);
        if (!lang.empty()) r.query.emplace_back("lang", lang);
        return router.dispatch(r);
    }

    FakeAuth auth;
    Router router;
};

}  // namespace

TEST_F(RouterTest, LiteralSegmentsWinOverParameters)
{
    auto me = call(Method::get, "/api/users/me", "admin");
    EXPECT_EQ(me.status, 200);
    EXPECT_EQ(me.body.at("data").at("me").as_int64(), 1);
    auto other = call(Method::get, "/api/users/42", "admin");
    EXPECT_EQ(other.body.at("data").at("user").as_int64(), 42);
}

TEST_F(RouterTest, AccessRulesAreAppliedBeforeTheHandler)
{
    struct Case {
        Method method;
        const char* path;
        std::optional<std::string> bearer;
        int status;
    };
    const Case cases[] = {
        {Method::get, "/api/open", std::nullopt, 200},
        {Method::get, "/api/users/me", std::nullopt, 401},
        {Method::get, "/api/users/me", "unknown-token", 401},
        {Method::get, "/api/users/me", "", 401},
        {Method::get, "/api/users/me", "student-of-7", 200},
        {Method::post, "/api/academies/7/things", "owner-of-7", 201},
        {Method::post, "/api/academies/7/things", "student-of-7", 403},
        {Method::post, "/api/academies/8/things", "owner-of-7", 403},
        {Method::post, "/api/academies/7/things", std::nullopt, 401},
        {Method::post, "/api/academies/8/things", "admin", 201},
        {Method::post, "/api/academies/x/things", "owner-of-7", 404},
        {Method::get, "/api/admin", "owner-of-7", 403},
        {Method::get, "/api/admin", "admin", 200},
    };
    for (const auto& c : cases)
        EXPECT_EQ(call(c.method, c.path, c.bearer).status, c.status) << c.path << " " << c.bearer.value_or("-");
}

TEST_F(RouterTest, UnknownPathIs404AndWrongMethodIs405WithAllow)
{
    auto missing = call(Method::get, "/api/nothing/here");
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(missing.body.at("message").is_string());

    auto wrong = call(Method::del, "/api/open");
    EXPECT_EQ(wrong.status, 405);
    ASSERT_EQ(wrong.headers.size(), 1u);
    EXPECT_EQ(wrong.headers[0].first, "Allow");
    EXPECT_EQ(wrong.headers[0].second, "GET");
}

TEST_F(RouterTest, BodyProblemsMapToTheirStatuses)
{
    EXPECT_EQ(call(Method::post, "/api/echo", {}, "{\"name\":\"Ana\"}").status, 200);
    EXPECT_EQ(call(Method::post, "/api/echo", {}, "{\"name\":").status, 400);
    EXPECT_EQ(call(Method::post, "/api/echo", {}, "[1,2]").status, 400);

    auto typed = call(Method::post, "/api/echo", {}, "{\"name\":5,\"note\":[]}", "en");
    ASSERT_EQ(typed.status, 422);
    EXPECT_EQ(typed.body.at("message").as_string(), "The provided data is not valid. Please check the fields.");
    EXPECT_EQ(typed.body.at("errors").at("name").at(0).as_string(), "This field must be a text.");
    EXPECT_EQ(typed.body.at("errors").at("note").at(0).as_string(), "This field must be a text.");

    auto missing = call(Method::post, "/api/echo", {}, "", "fr");
    ASSERT_EQ(missing.status, 422);
    EXPECT_EQ(missing.body.at("errors").at("name").at(0).as_string(), "Ce champ est obligatoire.");
}

TEST_F(RouterTest, HandlerExceptionBecomes500WithoutInternals)
{
    auto r = call(Method::get, "/api/boom", {}, "", "en");
    EXPECT_EQ(r.status, 500);
    const auto text = json::serialize(r.body);
    EXPECT_EQ(text.find("secret"), std::string::npos);
    EXPECT_EQ(text.find("/var/db"), std::string::npos);
    EXPECT_EQ(r.body.at("message").as_string(), "A technical error occurred. Please try again later.");
    // The router keeps serving afterwards.
    EXPECT_EQ(call(Method::get, "/api/open").status, 200);
}

TEST_F(RouterTest, BusyStorageBecomes503)
{
    auto r = call(Method::get, "/api/busy", {}, "", "en");
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.body.at("message").as_string(), "The service is temporarily unavailable.");
}

TEST_F(RouterTest, DeclarationMistakesAreCaughtAtStart)
{
    auto noop = [](Request&) { return Response::empty(); };
    EXPECT_THROW(router.add(Method::get, "/api/users/{other}", Access::open(), noop), std::logic_error);
    EXPECT_THROW(router.add(Method::get, "/outside", Access::open(), noop), std::logic_error);
    EXPECT_THROW(router.add(Method::get, "/api/a{b}", Access::open(), noop), std::logic_error);
    EXPECT_THROW(router.add(Method::get, "/api/x/{id}", Access::academy_role("academyId", {"owner"}), noop),
                 std::logic_error);
    EXPECT_NO_THROW(router.add(Method::put, "/api/users/{userId}", Access::signed_in(), noop));
}

TEST_F(RouterTest, LiveRoutesUseTheSameAccessRules)
{
    router.add_live("/api/academies/{academyId}/live", Access::academy_role("academyId", {"owner", "student"}),
                    [](const Request&, std::shared_ptr<LiveConnection>) { return LiveCallbacks{}; });
    Request ok;
    ok.path = "/api/academies/7/live";
    ok.bearer = "student-of-7";
    EXPECT_NO_THROW(router.resolve_live(ok));
    Request anonymous;
    anonymous.path = "/api/academies/7/live";
    try {
        router.resolve_live(anonymous);
        FAIL() << "no access check";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.status(), 401);
    }
    Request nowhere;
    nowhere.path = "/api/academies/7/elsewhere";
    nowhere.bearer = "admin";
    try {
        router.resolve_live(nowhere);
        FAIL() << "unknown live path accepted";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.status(), 404);
    }
}
