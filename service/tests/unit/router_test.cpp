/*
 * Tests for the HTTP router: how a path picks a route, with literal segments preferred over
 * parameters and methods kept apart, and how access rules run before any handler. Requests are
 * built by hand and passed straight to dispatch or resolve_live, with fake authenticators turning
 * fixed tokens into users. Other tests check how body errors, handler exceptions and busy storage
 * become statuses with localized messages, and that declaration mistakes throw logic_error while
 * routes are being added or verified. The typed query readers are tested here too.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "core/body_reader.hpp"
#include "core/router.hpp"

#include <algorithm>
#include <functional>

using namespace veltra::core;
namespace json = boost::json;

namespace {

// Tokens "admin", "owner-of-7" and "student-of-7"; everything else is unknown.
class FakeAuth : public Authenticator {
public:
    // Only the admin token sets the last AuthUser flag. That flag lets admin pass the admin route
    // and academy rules for academies it has no role in, such as academy 8.
    std::optional<AuthUser> authenticate(std::string_view token) override
    {
        if (token == "admin") return AuthUser{1, 10, true};
        if (token == "owner-of-7") return AuthUser{2, 20, false};
        if (token == "student-of-7") return AuthUser{3, 30, false};
        return std::nullopt;
    }
    // Each user has a single role: user 2 is owner and anyone else is student, and only in academy
    // 7. The check passes when that role appears in the rule's list.
    bool has_academy_role(const AuthUser& u, std::int64_t academy, const std::vector<std::string>& roles) override
    {
        const std::string role = u.id == 2 ? "owner" : "student";
        return academy == 7 && std::find(roles.begin(), roles.end(), role) != roles.end();
    }
};

class RouterTest : public ::testing::Test {
protected:
    // Every test gets a fresh router, because these routes are added in the fixture's constructor.
    RouterTest() : router(auth)
    {
        router.add(Method::get, "/api/users/me", Access::signed_in(), [](Request& r) {
            return Response::data(json::object{{"me", r.signed_in().id}});
        });
        // This parameter route shares its path shape with /api/users/me. The literal route still
        // wins for "me", as the first test shows.
        router.add(Method::get, "/api/users/{userId}", Access::signed_in(), [](Request& r) {
            return Response::data(json::object{{"user", r.param_int("userId")}});
        });
        // academy_role names the path parameter that holds the academy. The handler answers 201 to
        // tell a pass apart from the 200 routes.
        router.add(Method::post, "/api/academies/{academyId}/things", Access::academy_role("academyId", {"owner"}),
                   [](Request& r) {
                       return Response::data(json::object{{"academy", r.param("academyId")}}, 201);
                   });
        router.add(Method::get, "/api/open", Access::open(), [](Request&) { return Response::data("ok"); });
        router.add(Method::get, "/api/admin", Access::admin(), [](Request&) { return Response::data("ok"); });
        // note is read only so that its type gets checked. Both bad fields show up in one 422, so
        // a bad field does not stop the next one from being read.
        router.add(Method::post, "/api/echo", Access::open(), [](Request& r) {
            BodyReader in(r);
            auto name = in.required_string("name");
            auto note = in.optional_string("note");
            in.finish();
            return Response::data(json::object{{"name", name}});
        });
        // TemporarilyUnavailable thrown from a handler must become a 503, as the busy-storage test
        // checks.
        router.add(Method::get, "/api/busy", Access::open(),
                   [](Request&) -> Response { throw TemporarilyUnavailable("database is locked"); });
        // The message contains text that must never reach the client; the 500 test searches the
        // whole body for it.
        router.add(Method::get, "/api/boom", Access::open(),
                   [](Request&) -> Response { throw std::runtime_error("secret internals /var/db"); });
    }

    // An empty lang adds no query parameter, while a non-empty one becomes "lang" and selects the
    // message language. A bearer of nullopt and an empty bearer are separate inputs, and both must
    // give 401.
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

    // auth is declared before router, so it already exists when the constructor passes it to
    // router.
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
    // Each case fixes one outcome. A missing or unknown credential gives 401 even on academy
    // routes. A known user lacking the role gets 403. Admin passes anywhere. A non-numeric academy
    // segment gives 404, not 403.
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

    // /api/open is declared only for GET, so DELETE finds the path but not the method and gets
    // exactly one Allow header.
    auto wrong = call(Method::del, "/api/open");
    EXPECT_EQ(wrong.status, 405);
    ASSERT_EQ(wrong.headers.size(), 1u);
    EXPECT_EQ(wrong.headers[0].first, "Allow");
    EXPECT_EQ(wrong.headers[0].second, "GET");
}

TEST_F(RouterTest, BodyProblemsMapToTheirStatuses)
{
    EXPECT_EQ(call(Method::post, "/api/echo", {}, "{\"name\":\"Ana\"}").status, 200);
    // Malformed JSON and a top-level array are both 400; only an object body gets as far as field
    // checks.
    EXPECT_EQ(call(Method::post, "/api/echo", {}, "{\"name\":").status, 400);
    EXPECT_EQ(call(Method::post, "/api/echo", {}, "[1,2]").status, 400);

    // Wrong types give 422 with a general message plus a list of messages per field, here in
    // English because lang=en.
    auto typed = call(Method::post, "/api/echo", {}, "{\"name\":5,\"note\":[]}", "en");
    ASSERT_EQ(typed.status, 422);
    EXPECT_EQ(typed.body.at("message").as_string(), "The provided data is not valid. Please check the fields.");
    EXPECT_EQ(typed.body.at("errors").at("name").at(0).as_string(), "This field must be a text.");
    EXPECT_EQ(typed.body.at("errors").at("note").at(0).as_string(), "This field must be a text.");

    // An empty body counts as a missing required field, giving 422 rather than 400, and the
    // messages follow lang=fr.
    auto missing = call(Method::post, "/api/echo", {}, "", "fr");
    ASSERT_EQ(missing.status, 422);
    EXPECT_EQ(missing.body.at("errors").at("name").at(0).as_string(), "Ce champ est obligatoire.");
}

TEST_F(RouterTest, HandlerExceptionBecomes500WithoutInternals)
{
    auto r = call(Method::get, "/api/boom", {}, "", "en");
    EXPECT_EQ(r.status, 500);
    // The whole serialized body is searched, so the exception's text cannot leak through any
    // field.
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
    // Each throw is a different mistake. The first reuses GET on /api/users/{userId} under a
    // different parameter name, the second is a path outside /api, the third mixes text and a
    // parameter in one segment, and the fourth names an academy parameter the pattern lacks. PUT
    // on the existing pattern is accepted because methods are kept apart.
    auto noop = [](Request&) { return Response::empty(); };
    EXPECT_THROW(router.add(Method::get, "/api/users/{other}", Access::open(), noop), std::logic_error);
    EXPECT_THROW(router.add(Method::get, "/outside", Access::open(), noop), std::logic_error);
    EXPECT_THROW(router.add(Method::get, "/api/a{b}", Access::open(), noop), std::logic_error);
    EXPECT_THROW(router.add(Method::get, "/api/x/{id}", Access::academy_role("academyId", {"owner"}), noop), std::logic_error);
    EXPECT_NO_THROW(router.add(Method::put, "/api/users/{userId}", Access::signed_in(), noop));
}

TEST_F(RouterTest, LiveRoutesUseTheSameAccessRules)
{
    // Live routes take the same Access rules as ordinary routes. Their handler returns
    // LiveCallbacks for the connection instead of a Response.
    router.add_live("/api/academies/{academyId}/live", Access::academy_role("academyId", {"owner", "student"}),
                    [](const Request&, std::shared_ptr<LiveConnection>) { return LiveCallbacks{}; });
    Request ok;
    ok.path = "/api/academies/7/live";
    ok.bearer = "student-of-7";
    EXPECT_NO_THROW(router.resolve_live(ok));
    Request anonymous;
    anonymous.path = "/api/academies/7/live";
    // resolve_live reports a refusal by throwing ApiError with the status, not by returning a
    // response.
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

namespace {
// Answers with the pattern of the route that handled the request.
Handler names(std::string pattern)
{
    // The pattern is captured by value, so each route answers with its own string after the loop
    // variable has moved on.
    return [pattern](Request&) { return Response::data(json::string(pattern)); };
}
}  // namespace

TEST(RouterIndex, LiteralSegmentsWinFromLeftToRightAndMethodsAreSeparate)
{
    FakeAuth auth;
    Router router(auth);
    const char* patterns[] = {
        "/api/a/{x}",     "/api/a/b",     "/api/a/{x}/c",  "/api/a/b/{y}",    "/api/a/{x}/{y}/d",
        "/api/a/b/{y}/e", "/api/{p}/b/c", "/api/users/me", "/api/users/{id}", "/api/users/{id}/me",
    };
    // The order of adding does not decide matches: /api/a/{x} is added before /api/a/b, and the
    // literal still wins.
    for (const char* p : patterns) router.add(Method::get, p, Access::open(), names(p));
    router.add(Method::post, "/api/a/{x}/c", Access::open(), names("POST /api/a/{x}/c"));

    struct Case {
        Method method;
        const char* path;
        const char* route;  // nullptr: 404
    };
    // Matching goes segment by segment, trying a literal before a parameter and backing off when
    // the deeper match fails. For /api/a/b/c this means b wins at the third segment, so the route
    // is /api/a/b/{y} rather than /api/a/{x}/c. For /api/a/b/z/d, b/{y} has no d, so matching
    // falls back to {x}.
    const Case cases[] = {
        {Method::get, "/api/a/b", "/api/a/b"},
        {Method::get, "/api/a/z", "/api/a/{x}"},
        {Method::get, "/api/a/b/c", "/api/a/b/{y}"},  // literal b first, then its parameter
        {Method::get, "/api/a/z/c", "/api/a/{x}/c"},
        {Method::get, "/api/a/b/z/d", "/api/a/{x}/{y}/d"},  // b/{y} has no d: back to {x}
        {Method::get, "/api/a/b/z/e", "/api/a/b/{y}/e"},
        {Method::get, "/api/q/b/c", "/api/{p}/b/c"},
        {Method::get, "/api/users/me", "/api/users/me"},
        {Method::get, "/api/users/7", "/api/users/{id}"},
        {Method::get, "/api/users/me/me", "/api/users/{id}/me"},
        {Method::get, "//api///users//me/", "/api/users/me"},  // empty segments do not count
        {Method::post, "/api/a/b/c", "POST /api/a/{x}/c"},     // POST has no b/{y}
        {Method::get, "/api/a", nullptr},
        {Method::get, "/api/a/b/c/d/e", nullptr},
        {Method::get, "/objects/a", nullptr},
    };
    for (const auto& c : cases) {
        Request r;
        r.method = c.method;
        r.path = c.path;
        auto res = router.dispatch(r);
        // A null route marks a path that must answer 404, either a bare prefix, a path that is too
        // deep, or one outside /api.
        if (!c.route) {
            EXPECT_EQ(res.status, 404) << c.path;
            continue;
        }
        ASSERT_EQ(res.status, 200) << c.path;
        EXPECT_EQ(res.body.at("data").as_string(), c.route) << c.path;
    }
}

TEST(RouterIndex, AllowListsTheMethodsOfThePathInDeclarationOrder)
{
    FakeAuth auth;
    Router router(auth);
    // Both /api/x/{id} and the literal /api/x/mine match /api/x/mine. The Allow header therefore
    // gathers methods from both routes.
    router.add(Method::put, "/api/x/{id}", Access::open(), names("put"));
    router.add(Method::get, "/api/x/{id}", Access::open(), names("get"));
    router.add(Method::del, "/api/x/mine", Access::open(), names("del"));
    Request r;
    r.method = Method::post;
    r.path = "/api/x/mine";
    auto res = router.dispatch(r);
    ASSERT_EQ(res.status, 405);
    // The methods are listed in the order their routes were added, not grouped by route.
    EXPECT_EQ(res.headers.at(0).second, "PUT, GET, DELETE");
    // GET on /api/x/{other} clashes with GET on /api/x/{id} even though the parameter names
    // differ. POST on the same shape has no clash.
    EXPECT_THROW(router.add(Method::get, "/api/x/{other}", Access::open(), names("again")), std::logic_error);
    EXPECT_NO_THROW(router.add(Method::post, "/api/x/{other}", Access::open(), names("post")));
}

namespace {
// Users 2 (owner of 7) and 3 (student of 7, pending in 8); user 5 is a member nowhere.
class RulesAuth : public FakeAuth {
public:
    // User 5 authenticates but belongs to no academy. User 3 has an entry in academy 8 only when
    // the rule asks for "student"; every other case falls back to the role check.
    std::optional<AuthUser> authenticate(std::string_view token) override
    {
        if (token == "nobody") return AuthUser{5, 50, false};
        return FakeAuth::authenticate(token);
    }
    bool has_academy_entry(const AuthUser& u, std::int64_t academy, const std::vector<std::string>& roles) override
    {
        if (u.id == 3 && academy == 8) return std::find(roles.begin(), roles.end(), "student") != roles.end();
        return has_academy_role(u, academy, roles);
    }
};
}  // namespace

TEST(RouterAccess, RulesCombineAndLookupsFindTheRecordsAcademies)
{
    RulesAuth auth;
    Router router(auth);
    auto ok = [](Request&) { return Response::empty(); };
    // Records 1 and 2 belong to academy 7, record 3 to academy 9; others do not exist.
    router.add_lookup("thing", [](std::int64_t id) -> std::optional<std::vector<std::int64_t>> {
        if (id == 1 || id == 2) return std::vector<std::int64_t>{7};
        if (id == 3) return std::vector<std::int64_t>{9};
        return std::nullopt;
    });
    router.add(Method::get, "/api/things/{thingId}", Access::in_record_academy("thing", "thingId", roles::staff), ok);
    router.add(Method::get, "/api/academies/{academyId}", Access::in_academy("academyId", roles::entry), ok);
    // Access rules combine with || and &&. Here the caller passes as staff, or as the user named
    // in the path who is also a member.
    router.add(Method::get, "/api/academies/{academyId}/people/{userId}",
               Access::in_academy("academyId", roles::staff) ||
                   (Access::self("userId") && Access::in_academy("academyId", roles::members)),
               ok);
    router.add(Method::get, "/api/people/{userId}", Access::self("userId"), ok);
    // verify passes here because every lookup a route names, here only "thing", has been added.
    EXPECT_NO_THROW(router.verify());

    struct Case {
        const char* path;
        const char* bearer;
        int status;
    };
    // Passing requests reach the ok handler and get 204. "me" is not a numeric userId, so
    // /api/people/me is 404.
    const Case cases[] = {
        {"/api/things/1", "owner-of-7", 204},
        {"/api/things/1", "student-of-7", 403},  // not staff
        {"/api/things/3", "owner-of-7", 403},    // another academy's record
        {"/api/things/4", "owner-of-7", 404},    // no such record
        {"/api/things/4", "admin", 204},         // administrators pass; the handler answers for the record
        {"/api/things/x", "owner-of-7", 404},
        {"/api/academies/8", "student-of-7", 204},  // a pending entry counts for roles::entry
        {"/api/academies/8", "owner-of-7", 403},
        {"/api/academies/7/people/3", "owner-of-7", 204},    // staff
        {"/api/academies/7/people/3", "student-of-7", 204},  // himself, a validated member
        {"/api/academies/7/people/2", "student-of-7", 403},  // someone else
        {"/api/academies/8/people/3", "student-of-7", 403},  // himself, but only pending there
        {"/api/people/5", "nobody", 204},
        {"/api/people/3", "nobody", 403},
        {"/api/people/3", "admin", 204},
        {"/api/people/me", "nobody", 404},
    };
    for (const auto& c : cases) {
        Request r;
        r.path = c.path;
        r.bearer = c.bearer;
        EXPECT_EQ(router.dispatch(r).status, c.status) << c.path << " as " << c.bearer;
    }

    router.add(Method::get, "/api/gadgets/{id}", Access::in_record_academy("gadget", "id", roles::owner), ok);
    // verify fails as soon as any route names a lookup that was never added.
    EXPECT_THROW(router.verify(), std::logic_error);  // nobody added the "gadget" lookup
    // A second lookup under an existing name throws, as does a self rule naming a parameter the
    // pattern lacks.
    EXPECT_THROW(router.add_lookup("thing", {}), std::logic_error);
    EXPECT_THROW(router.add(Method::get, "/api/y/{id}", Access::self("userId"), ok), std::logic_error);
}

TEST(RequestQuery, TypedReadersAnswer422NamingTheParameter)
{
    Request r;
    r.query = {{"page", "3"}, {"bad", "3x"},      {"neg", "-1"},         {"pct", "12.5"},         {"inf", "inf"}, {"yes", "true"},
               {"one", "1"},  {"maybe", "maybe"}, {"day", "2027-01-15"}, {"noday", "15/01/2027"}, {"empty", ""}};
    // Absent and empty parameters both read as nullopt rather than an error.
    EXPECT_EQ(r.query_integer("page"), 3);
    EXPECT_EQ(r.query_integer("absent"), std::nullopt);
    EXPECT_EQ(r.query_integer("empty"), std::nullopt);
    EXPECT_EQ(r.query_number("pct"), 12.5);
    EXPECT_EQ(r.query_boolean("yes"), true);
    EXPECT_EQ(r.query_boolean("one"), true);
    // The date comes back as UTC seconds at midnight: 2027-01-01 is 1798761600, and 14 more days
    // add 1209600, giving 1799971200.
    EXPECT_EQ(r.query_date("day"), 1'799'971'200);
    const std::pair<const char*, std::function<void()>> bad[] = {
        {"bad", [&] { r.query_integer("bad"); }},  {"neg", [&] { r.query_integer("neg"); }},
        {"inf", [&] { r.query_number("inf"); }},   {"maybe", [&] { r.query_boolean("maybe"); }},
        {"noday", [&] { r.query_date("noday"); }},
    };
    // Each rejected value must throw an ApiError of 422 whose single field entry names the
    // parameter that was read; -1 is refused by query_integer just like "3x".
    for (const auto& [field, read] : bad) {
        try {
            read();
            ADD_FAILURE() << field << " accepted";
        } catch (const ApiError& e) {
            EXPECT_EQ(e.status(), 422) << field;
            ASSERT_EQ(e.fields().size(), 1u);
            EXPECT_EQ(e.fields()[0].field, field);
        }
    }
}
