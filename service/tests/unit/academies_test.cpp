// Academies, membership, graduations and graduation paths through the router,
// with a real SQLite database, a fixed clock and tokens minted per role.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <functional>

#include "accounts/users.hpp"
#include "app.hpp"
#include "core/dates.hpp"
#include "core/time.hpp"
#include "support/test_client.hpp"

using namespace veltra;
namespace json = boost::json;
using core::Method;

namespace {

using test_support::Answer;
using test_support::kNow;
using test_support::str;

// Seconds in a day; fixture dates are built as kNow plus or minus whole days of this size.
constexpr std::int64_t kDay = 86400;

// Router-level fixture. There are eight users and three academies: Alpha, plus Bravo and a draft
// academy both held by other_owner. Alpha has an owner, a professor and two validated students.
// Every request goes through the test client with a token minted for the user.
class AcademiesTest : public ::testing::Test {
protected:
    // Setup is done in the constructor, which runs after every member initialiser. That way t,
    // clock and app already exist when the seed transaction runs.
    AcademiesTest()
    {
        app->database().transaction([&](storage::Connection& c) {
            auto user = [&](const char* email, const char* first, bool admin = false) {
                // Each user is created 400 days before kNow, before the 365-day default join date
                // used by add_role.
                return test_support::insert_user(c, email, first, "Tester", iso(kNow - 400 * kDay), admin);
            };
            owner = user("owner@test", "Olga");
            professor = user("prof@test", "Pedro");
            student = user("student@test", "Stella");
            student2 = user("student2@test", "Simon");
            other_owner = user("other@test", "Xavier");
            nobody = user("nobody@test", "Nina");
            admin = user("admin@test", "Ada", true);
            joiner = user("joiner@test", "Jo");
            // The last argument is the draft flag. Only the third academy is a draft, so its join
            // code is refused at 1182.
            academy = make_academy(c, "Alpha", "ALPHA1", owner, false);
            other_academy = make_academy(c, "Bravo", "BRAVO1", other_owner, false);
            draft_academy = make_academy(c, "Draft", "DRAFT1", other_owner, true);
            // Only these rows tie users to academies. Nobody, admin and joiner start without any
            // role; admin's reach comes from the administrator flag.
            add_role(c, owner, academy, "owner", "validated");
            add_role(c, professor, academy, "professor", "validated");
            add_role(c, student, academy, "student", "validated");
            add_role(c, student2, academy, "student", "validated");
            add_role(c, other_owner, other_academy, "owner", "validated");
            add_role(c, other_owner, draft_academy, "owner", "validated");
            // The sport id of the slug "jjb" comes from the seeded sports table and is used as
            // sportId in request bodies.
            jjb = c.query_one("SELECT id FROM sports WHERE slug = 'jjb'")->integer(0);
        });
    }

    static std::string iso(std::int64_t t) { return core::iso8601_utc(t); }

    static std::int64_t make_academy(storage::Connection& c, const char* name, const char* code, std::int64_t owner_id,
                                     bool draft)
    {
        return test_support::insert_academy(c, name, code, owner_id, iso(kNow - 500 * kDay), draft);
    }

    // The default join date of one year before kNow is why a beltless student counts 12 months at
    // 1488.
    static void add_role(storage::Connection& c, std::int64_t user, std::int64_t academy_id, const char* role, const char* status,
                         std::int64_t joined = kNow - 365 * kDay)
    {
        test_support::insert_role(c, user, academy_id, role, status, iso(joined));
    }

    // Runs fn inside one database transaction.
    void write(const std::function<void(storage::Connection&)>& fn) { app->database().transaction(fn); }

    // Looks up a grade by its code within a sport, so codes like "Blue" that exist in several
    // sports resolve to the right one.
    std::int64_t grade_id(const std::string& code, const std::string& slug = "jjb")
    {
        std::int64_t id = 0;
        app->database().read([&](storage::Connection& c) {
            id = c.query_one("SELECT g.id FROM grades g JOIN sports s ON s.id = g.sport_id WHERE s.slug = ? AND g.code = ?",
                             {slug, code})
                     ->integer(0);
        });
        return id;
    }

    // Inserts a graduation directly, with every timestamp set to `when`, and returns its id. No
    // API rules such as the future-date check apply.
    std::int64_t add_graduation(std::int64_t user, const std::string& belt, std::int64_t when)
    {
        std::int64_t id = 0;
        write([&](storage::Connection& c) {
            id = c.query_one("INSERT INTO graduations (user_id, sport_id, belt_color, date_awarded, created_at, updated_at) "
                             "VALUES (?, ?, ?, ?, ?, ?) RETURNING id",
                             {user, jjb, belt, iso(when), iso(when), iso(when)})
                     ->integer(0);
        });
        return id;
    }

    // Creates one class of academy_id held at `when`, plus one student_classes row per (user,
    // status) mark.
    void add_class(std::int64_t academy_id, std::int64_t when, std::vector<std::pair<std::int64_t, std::string>> marks)
    {
        write([&](storage::Connection& c) {
            auto id = c.query_one("INSERT INTO classes (academy_id, title, original_date, created_at, updated_at) "
                                  "VALUES (?, 'Class', ?, ?, ?) RETURNING id",
                                  {academy_id, iso(when), iso(when), iso(when)})
                          ->integer(0);
            for (auto& [user, status] : marks)
                c.execute("INSERT INTO student_classes (class_id, student_id, status, created_at, updated_at) "
                          "VALUES (?, ?, ?, ?, ?)",
                          {id, user, status, iso(when), iso(when)});
        });
    }

    // Each call creates its own competition at `when`, holding a single participation.
    void add_competition(std::int64_t when, std::int64_t user, const std::string& status)
    {
        write([&](storage::Connection& c) {
            auto id = c.query_one("INSERT INTO competitions (name, date, created_at, updated_at) VALUES ('Open', ?, ?, ?) "
                                  "RETURNING id",
                                  {iso(when), iso(when), iso(when)})
                          ->integer(0);
            c.execute("INSERT INTO competition_participations (competition_id, user_id, status, created_at, updated_at) "
                      "VALUES (?, ?, ?, ?, ?)",
                      {id, user, status, iso(when), iso(when)});
        });
    }

    // Any earlier path of the same academy and grade is deleted first, so the one-path-per-grade
    // rule never rejects a fixture path.
    std::int64_t add_path(std::int64_t academy_id, const std::string& grade,
                          std::vector<std::tuple<std::string, int, int>> criteria)
    {
        const auto g = grade_id(grade);
        std::int64_t id = 0;
        write([&](storage::Connection& c) {
            c.execute("DELETE FROM graduation_paths WHERE academy_id = ? AND grade_id = ?", {academy_id, g});
            id = c.query_one("INSERT INTO graduation_paths (academy_id, sport_id, grade_id, name, active, created_at, "
                             "updated_at) VALUES (?, ?, ?, ?, 1, ?, ?) RETURNING id",
                             {academy_id, jjb, g, "To " + grade, iso(kNow), iso(kNow)})
                     ->integer(0);
            std::int64_t pos = 0;
            // Criteria get positions 0, 1, 2… in the given order. A months value of 0 is stored as
            // NULL, meaning no minimum.
            for (auto& [type, threshold, months] : criteria)
                c.execute("INSERT INTO graduation_path_criteria (path_id, position, type, threshold, min_months) "
                          "VALUES (?, ?, ?, ?, ?)",
                          {id, pos++, type, std::int64_t{threshold},
                           months ? storage::Value(std::int64_t{months}) : storage::Value(nullptr)});
        });
        return id;
    }

    // Mints a fresh bearer token for the user through the test client.
    std::string token(std::int64_t user) { return *t.client().as_user(user).bearer(); }

    Answer call(Method m, const std::string& path, const std::string& body, std::optional<std::string> bearer,
                std::string lang = "en")
    {
        auto client = t.client().in(lang);
        // Without a bearer the call is anonymous; the matrix uses that for its 401 check.
        if (bearer) client = client.as(*bearer);
        return client.call(m, path, body);
    }

    Answer as(std::int64_t user, Method m, const std::string& path, const json::value& body = nullptr)
    {
        // A null body is sent as an empty string, not as the JSON text "null".
        return call(m, path, body.is_null() ? "" : json::serialize(body), token(user));
    }

    // Path builder under the Alpha academy, e.g. A("/addresses") gives
    // "/api/academies/<id>/addresses".
    std::string A(const std::string& rest = "") { return "/api/academies/" + std::to_string(academy) + rest; }

    // Declared first so that clock and app, which refer into it, are initialised after it.
    test_support::TestApp t;
    test_support::FakeClock& clock = t.clock;
    App* app = &t.app();
    std::int64_t owner = 0, professor = 0, student = 0, student2 = 0, other_owner = 0, nobody = 0, admin = 0, joiner = 0;
    std::int64_t academy = 0, other_academy = 0, draft_academy = 0, jjb = 0;
};

// ---------------------------------------------------------------- role matrix

struct MatrixRow {
    // Printed in failure messages together with the role and the path.
    std::string name;
    Method method;
    // Builds the path (and any record it needs) just before each call, so
    // that one role's write does not change what the next role meets.
    std::function<std::string()> path;
    // Null means no body is sent; anything else is serialised as JSON.
    json::value body;
    // none, student, professor, owner of another academy, owner, administrator
    std::array<int, 6> expected;
};

// Calls each route once per role and compares the status with the row's expected entry. It then
// calls once more without a token and expects 401.
TEST_F(AcademiesTest, EveryRouteAnswersEachRoleAsItsAccessRuleSays)
{
    // A body that passes validation, so the graduation rows test only the access rule.
    const auto valid_graduation = json::object{{"sportId", jjb}, {"beltColor", "Blue"}, {"dateAwarded", "2026-06-01"}};
    const auto path_body = [&](const std::string& grade) {
        return json::value(
            json::object{{"sportId", jjb},
                         {"gradeId", grade_id(grade)},
                         {"name", "To " + grade},
                         {"criteria", json::array{json::object{{"type", "classes_attended"}, {"threshold", 10}}}}});
    };
    const auto s = std::to_string(student);
    // A new graduation for each call, so every role's change or delete hits an existing record
    // rather than a 404.
    const auto fresh_graduation = [&] { return std::to_string(add_graduation(student, "White", kNow - 100 * kDay)); };
    const auto fresh_path = [&] { return std::to_string(add_path(academy, "Brown", {{"classes_attended", 5, 0}})); };
    // Resets the joiner to pending before each call. Validate and block then meet the same state
    // whichever role ran before.
    const auto pending_joiner = [&] {
        write([&](storage::Connection& c) {
            c.execute("DELETE FROM user_roles WHERE user_id = ? AND academy_id = ?", {joiner, academy});
            add_role(c, joiner, academy, "student", "pending_for_approval");
        });
        return std::to_string(joiner);
    };
    // Fixed paths that several rows only read. The other academy's path checks that ids are
    // matched against the academy in the URL.
    const auto blue_path = add_path(academy, "Blue", {{"classes_attended", 5, 0}});
    const auto other_path = add_path(other_academy, "Blue", {{"classes_attended", 5, 0}});
    const auto bp = std::to_string(blue_path);
    // Recurrence rules: a fresh one for each call that consumes or changes it.
    const auto insert_rule = [&](std::int64_t academy_id) {
        std::int64_t id = 0;
        write([&](storage::Connection& c) {
            id = c.query_one("INSERT INTO recurrence_rules (academy_id, title, frequency, start_date, by_day, created_at, "
                             "updated_at) VALUES (?, 'Fundamentals', 'weekly', '2027-01-04T19:00:00', 'MO', ?, ?) RETURNING id",
                             {academy_id, iso(kNow), iso(kNow)})
                     ->integer(0);
        });
        return std::to_string(id);
    };
    // Shared by rows that only read or update the rule. Delete and materialise rows make a fresh
    // one via insert_rule.
    const auto rule = insert_rule(academy);
    const auto other_rule = insert_rule(other_academy);
    const auto rule_body =
        json::object{{"frequency", "weekly"}, {"start_date", "2027-01-04T18:00:00Z"}, {"by_day", json::array{"MO"}}};
    // The date used to materialise an occurrence of a rule.
    const auto monday = json::object{{"class_date", "2027-01-18T18:00:00Z"}};
    const auto insert_class = [&]() {
        std::int64_t id = 0;
        write([&](storage::Connection& c) {
            id = c.query_one("INSERT INTO classes (academy_id, title, original_date, created_at, updated_at) "
                             "VALUES (?, 'Open mat', '2027-01-16T10:00:00Z', ?, ?) RETURNING id",
                             {academy, iso(kNow), iso(kNow)})
                     ->integer(0);
        });
        return "/api/classes/" + std::to_string(id);
    };
    // One class shared by the read, update, cancel and reactivate rows.
    const auto one_class = insert_class();
    // Creates a named address for the given academy and returns its id as text.
    const auto insert_address = [&](std::int64_t academy_id) {
        std::int64_t id = 0;
        write([&](storage::Connection& c) {
            id = c.query_one("INSERT INTO academy_addresses (academy_id, name, created_at, updated_at) "
                             "VALUES (?, 'Dojo', ?, ?) RETURNING id",
                             {academy_id, iso(kNow), iso(kNow)})
                     ->integer(0);
        });
        return std::to_string(id);
    };
    const auto address = insert_address(academy);
    const auto other_address = insert_address(other_academy);

    // The expected columns follow the role order at 1074: none, student, professor, other owner,
    // owner, admin.
    const std::vector<MatrixRow> rows = {
        {"list academies", Method::get, [] { return std::string("/api/academies"); }, nullptr, {200, 200, 200, 200, 200, 200}},
        {"read academy", Method::get, [&] { return A(); }, nullptr, {403, 200, 200, 403, 200, 200}},
        {"read missing academy",
         Method::get,
         [] { return std::string("/api/academies/9999"); },
         nullptr,
         {403, 403, 403, 403, 403, 404}},
        {"update academy",
         Method::put,
         [&] { return A(); },
         json::object{{"description", "Updated"}},
         {403, 403, 403, 403, 200, 200}},
        {"create academy (console)",
         Method::post,
         [] { return std::string("/api/academies"); },
         json::object{{"name", "Console academy"}},
         {403, 403, 403, 403, 403, 201}},
        {"delete academy",
         Method::del,
         [&] {
             // Each call makes a new academy held by the owner. Even so, only the administrator's
             // delete returns 204.
             std::int64_t id = 0;
             write([&](storage::Connection& c) {
                 // A function-level static, so the join codes DOOM1, DOOM2… stay distinct across
                 // calls.
                 static int doomed = 0;
                 id = make_academy(c, "Doomed", ("DOOM" + std::to_string(++doomed)).c_str(), owner, false);
                 add_role(c, owner, id, "owner", "validated");
             });
             return "/api/academies/" + std::to_string(id);
         },
         nullptr,
         {403, 403, 403, 403, 403, 204}},
        {"validate member",
         Method::put,
         [&] { return A("/users/" + pending_joiner() + "/validate"); },
         nullptr,
         {403, 403, 403, 403, 200, 200}},
        {"block member",
         Method::put,
         [&] { return A("/users/" + pending_joiner() + "/block"); },
         nullptr,
         {403, 403, 403, 403, 200, 200}},
        {"list members",
         Method::get,
         [&] { return A("/users?limit=999&status=validated"); },
         nullptr,
         {403, 200, 200, 403, 200, 200}},
        {"list sports", Method::get, [] { return std::string("/api/sports"); }, nullptr, {200, 200, 200, 200, 200, 200}},
        {"grades of a sport",
         Method::get,
         [] { return std::string("/api/sports/judo/grades"); },
         nullptr,
         {200, 200, 200, 200, 200, 200}},
        {"a student's graduations",
         Method::get,
         [&] { return "/api/users/" + s + "/graduations/jjb"; },
         nullptr,
         {403, 200, 200, 403, 200, 200}},
        {"the professor's graduations (private to a student)",
         Method::get,
         [&] { return "/api/users/" + std::to_string(professor) + "/graduations/jjb"; },
         nullptr,
         {403, 403, 200, 403, 200, 200}},
        {"add a graduation",
         Method::post,
         [&] { return "/api/users/" + s + "/graduations/jjb"; },
         valid_graduation,
         {403, 201, 201, 403, 201, 201}},
        {"change a graduation",
         Method::put,
         [&] { return "/api/users/" + s + "/graduations/" + fresh_graduation(); },
         valid_graduation,
         {403, 200, 200, 403, 200, 200}},
        {"delete a graduation",
         Method::del,
         [&] { return "/api/users/" + s + "/graduations/" + fresh_graduation(); },
         nullptr,
         {403, 204, 204, 403, 204, 204}},
        {"list paths", Method::get, [&] { return A("/graduation-paths"); }, nullptr, {403, 200, 200, 403, 200, 200}},
        {"get a path", Method::get, [&] { return A("/graduation-paths/" + bp); }, nullptr, {403, 200, 200, 403, 200, 200}},
        {"path of a grade",
         Method::get,
         [&] { return A("/graduation-paths/grade/" + std::to_string(grade_id("Blue"))); },
         nullptr,
         {403, 200, 200, 403, 200, 200}},
        {"another academy's path under this one",
         Method::get,
         [&] { return A("/graduation-paths/" + std::to_string(other_path)); },
         nullptr,
         {403, 404, 404, 403, 404, 404}},
        {"create a path",
         Method::post,
         [&] {
             // Clears any Purple path in every academy before each create. Each role with
             // permission then gets 201 rather than 409.
             write([&](storage::Connection& c) {
                 c.execute("DELETE FROM graduation_paths WHERE grade_id = ?", {grade_id("Purple")});
             });
             return A("/graduation-paths");
         },
         path_body("Purple"),
         {403, 403, 201, 403, 201, 201}},
        {"create a path in another academy",
         Method::post,
         [&] {
             // Same reset for the other academy: only its own owner and the administrator may
             // create there.
             write([&](storage::Connection& c) {
                 c.execute("DELETE FROM graduation_paths WHERE academy_id = ? AND grade_id = ?",
                           {other_academy, grade_id("Purple")});
             });
             return "/api/academies/" + std::to_string(other_academy) + "/graduation-paths";
         },
         path_body("Purple"),
         {403, 403, 403, 201, 403, 201}},
        {"update a path",
         Method::put,
         [&] { return A("/graduation-paths/" + fresh_path()); },
         path_body("Brown"),
         {403, 403, 200, 403, 200, 200}},
        {"delete a path",
         Method::del,
         [&] { return A("/graduation-paths/" + fresh_path()); },
         nullptr,
         {403, 403, 204, 403, 204, 204}},
        {"path statistics",
         Method::get,
         [&] { return A("/graduation-paths/" + bp + "/stats"); },
         nullptr,
         {403, 403, 200, 403, 200, 200}},
        {"path students",
         Method::get,
         [&] { return A("/graduation-paths/" + bp + "/students"); },
         nullptr,
         {403, 403, 200, 403, 200, 200}},
        {"own progress",
         Method::get,
         [&] { return A("/graduation-paths/" + bp + "/progress/" + s); },
         nullptr,
         {403, 200, 200, 403, 200, 200}},
        {"another student's progress",
         Method::get,
         [&] { return A("/graduation-paths/" + bp + "/progress/" + std::to_string(student2)); },
         nullptr,
         {403, 403, 200, 403, 200, 200}},
        {"analytics",
         Method::get,
         [&] { return A("/graduation-paths/analytics?sportId=" + std::to_string(jjb)); },
         nullptr,
         {403, 403, 200, 403, 200, 200}},
        {"list addresses", Method::get, [&] { return A("/addresses"); }, nullptr, {403, 200, 200, 403, 200, 200}},
        {"get an address", Method::get, [&] { return A("/addresses/" + address); }, nullptr, {403, 200, 200, 403, 200, 200}},
        {"another academy's address under this one",
         Method::get,
         [&] { return A("/addresses/" + other_address); },
         nullptr,
         {403, 404, 404, 403, 404, 404}},
        {"another academy's addresses",
         Method::get,
         [&] { return "/api/academies/" + std::to_string(other_academy) + "/addresses"; },
         nullptr,
         {403, 403, 403, 200, 403, 200}},
        {"list rules", Method::get, [&] { return A("/recurrence-rules"); }, nullptr, {403, 200, 200, 403, 200, 200}},
        {"create a rule", Method::post, [&] { return A("/recurrence-rules"); }, rule_body, {403, 403, 201, 403, 201, 201}},
        {"update a rule", Method::put, [&] { return A("/recurrence-rules/" + rule); }, rule_body, {403, 403, 200, 403, 200, 200}},
        {"delete a rule",
         Method::del,
         [&] { return A("/recurrence-rules/" + insert_rule(academy)); },
         nullptr,
         {403, 403, 204, 403, 204, 204}},
        {"materialise an occurrence",
         Method::put,
         [&] { return A("/recurrence-rules/" + insert_rule(academy) + "/classes"); },
         monday,
         {403, 201, 201, 403, 201, 201}},
        {"a rule's classes",
         Method::get,
         [&] { return A("/recurrence-rules/" + rule + "/classes"); },
         nullptr,
         {403, 200, 200, 403, 200, 200}},
        {"another academy's rule under this one",
         Method::put,
         [&] { return A("/recurrence-rules/" + other_rule); },
         rule_body,
         {403, 403, 404, 403, 404, 404}},
        {"an academy's classes", Method::get, [&] { return A("/classes"); }, nullptr, {403, 200, 200, 403, 200, 200}},
        {"get a class", Method::get, [&] { return one_class; }, nullptr, {403, 200, 200, 403, 200, 200}},
        {"missing class",
         Method::get,
         [] { return std::string("/api/classes/999999"); },
         nullptr,
         {404, 404, 404, 404, 404, 404}},
        {"update a class",
         Method::put,
         [&] { return one_class; },
         json::object{{"title", "Renamed"}},
         {403, 403, 200, 403, 200, 200}},
        {"cancel a class", Method::post, [&] { return one_class + "/cancel"; }, nullptr, {403, 403, 200, 403, 200, 200}},
        {"reactivate a class", Method::post, [&] { return one_class + "/reactivate"; }, nullptr, {403, 403, 200, 403, 200, 200}},
        {"delete a class", Method::del, [&] { return insert_class(); }, nullptr, {403, 403, 403, 403, 403, 204}},
        {"all classes", Method::get, [] { return std::string("/api/classes"); }, nullptr, {200, 200, 200, 200, 200, 200}},
        {"update a rule's class",
         Method::put,
         [&] {
             // The owner materialises an occurrence first. The returned class id builds the path
             // the role then edits.
             const auto made = as(owner, Method::put, A("/recurrence-rules/" + rule + "/classes"), monday);
             return A("/recurrence-rules/" + rule + "/classes/" + std::to_string(made.body.at("data").at("id").as_int64()));
         },
         json::object{{"title", "Renamed"}},
         {403, 403, 200, 403, 200, 200}},
        {"cancel a rule's class",
         Method::del,
         [&] {
             // Same setup as the update row above, followed by a DELETE on the occurrence.
             const auto made = as(owner, Method::put, A("/recurrence-rules/" + rule + "/classes"), monday);
             return A("/recurrence-rules/" + rule + "/classes/" + std::to_string(made.body.at("data").at("id").as_int64()));
         },
         nullptr,
         {403, 403, 204, 403, 204, 204}},
        {"list assistants",
         Method::get,
         [&] { return one_class + "/assistant-professors"; },
         nullptr,
         {403, 200, 200, 403, 200, 200}},
        {"add an assistant",
         Method::post,
         [&] { return one_class + "/assistant-professors"; },
         json::object{{"userId", professor}},
         {403, 403, 201, 403, 201, 201}},
        {"add assistants",
         Method::post,
         [&] { return one_class + "/assistant-professors/bulk"; },
         json::object{{"userIds", json::array{professor}}},
         {403, 403, 201, 403, 201, 201}},
        {"remove an assistant",
         Method::del,
         [&] { return one_class + "/assistant-professors/" + std::to_string(professor); },
         nullptr,
         {403, 403, 204, 403, 204, 204}},
        {"rating average", Method::get, [&] { return one_class + "/ratings/average"; }, nullptr, {403, 200, 200, 403, 200, 200}},
        {"rating summary", Method::get, [&] { return one_class + "/ratings/summary"; }, nullptr, {403, 403, 200, 403, 200, 200}},
        {"another academy's rule's classes under this one",
         Method::put,
         [&] { return A("/recurrence-rules/" + other_rule + "/classes"); },
         monday,
         {403, 404, 404, 403, 404, 404}},
        {"join a class", Method::post, [&] { return insert_class() + "/join"; }, nullptr, {403, 201, 201, 403, 201, 201}},
        {"join a missing class",
         Method::post,
         [] { return std::string("/api/classes/999999/join"); },
         nullptr,
         {404, 404, 404, 404, 404, 404}},
        {"leave a class",
         Method::post,
         [&] {
             // Everyone is booked, so each caller the rule lets through may leave.
             const auto made = insert_class();
             // Books all six users into the new class, so a 200 means the access rule let the
             // caller through. Only the nobody and other-owner columns are refused.
             write([&](storage::Connection& c) {
                 for (const auto u : {nobody, student, professor, other_owner, owner, admin})
                     c.execute("INSERT INTO student_classes (class_id, student_id, status, created_at, updated_at) "
                               "VALUES (?, ?, 'booked', ?, ?)",
                               {std::stoll(made.substr(made.rfind('/') + 1)), u, iso(kNow), iso(kNow)});
             });
             return made + "/leave";
         },
         nullptr,
         {403, 200, 200, 403, 200, 200}},
        {"enrol a member",
         Method::post,
         [&] {
             const auto made = insert_class();
             // Takes the class id after the last '/' and enrols the student into that class
             // through the academy route.
             return A("/users/" + s + "/classes/" + made.substr(made.rfind('/') + 1) + "/join");
         },
         nullptr,
         {403, 403, 201, 403, 201, 201}},
        {"an academy's competitions", Method::get, [&] { return A("/competitions"); }, nullptr, {403, 200, 200, 403, 200, 200}},
        {"a member's competitions",
         Method::get,
         [&] { return "/api/users/" + s + "/competitions"; },
         nullptr,
         {403, 200, 403, 403, 403, 200}},
    };

    // The order must match the expected array of each MatrixRow.
    const std::array<std::pair<const char*, std::int64_t>, 6> roles = {{{"none", nobody},
                                                                        {"student", student},
                                                                        {"professor", professor},
                                                                        {"other owner", other_owner},
                                                                        {"owner", owner},
                                                                        {"admin", admin}}};
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < roles.size(); ++i) {
            // The path is rebuilt for every role, so setups like pending_joiner and
            // fresh_graduation run once per call.
            const auto path = row.path();
            auto a = as(roles[i].second, row.method, path, row.body);
            EXPECT_EQ(a.status, row.expected[i])
                << row.name << " as " << roles[i].first << " (" << path << "): " << json::serialize(a.body);
        }
        // Without a token every route of this feature asks for a sign-in.
        const auto path = row.path();
        EXPECT_EQ(call(row.method, path, row.body.is_null() ? "" : json::serialize(row.body), std::nullopt).status, 401)
            << row.name;
    }
}

// ---------------------------------------------------------------- academies and membership

TEST_F(AcademiesTest, MembersSeeOnlyTheirAcademiesAndAdministratorsSeeAll)
{
    // Returns the academy names in the order the list gives them, so the checks below also fix
    // that order.
    auto names = [&](std::int64_t user) {
        std::vector<std::string> out;
        auto list = as(user, Method::get, "/api/academies").body.at("data").as_array();
        for (auto& a : list) out.push_back(str(a.at("name")));
        return out;
    };
    EXPECT_EQ(names(student), (std::vector<std::string>{"Alpha"}));
    // An owner sees his draft academy among his own. Someone with no role sees an empty list, and
    // the administrator sees all three.
    EXPECT_EQ(names(other_owner), (std::vector<std::string>{"Bravo", "Draft"}));
    EXPECT_TRUE(names(nobody).empty());
    EXPECT_EQ(names(admin), (std::vector<std::string>{"Alpha", "Bravo", "Draft"}));

    auto a = as(student, Method::get, A()).body.at("data");
    EXPECT_EQ(str(a.at("join_code")), "ALPHA1");
    EXPECT_EQ(a.at("owner_id").as_int64(), owner);
    EXPECT_FALSE(a.at("draft").as_bool());
    // No sports were linked to Alpha in the fixture.
    EXPECT_TRUE(a.at("sports").as_array().empty());
}

TEST_F(AcademiesTest, JoiningByCodeWaitsForAnOwnerToAdmit)
{
    // Blanks and letter case do not matter.
    auto j = as(joiner, Method::post, "/api/academies/join", json::object{{"code", "  bravo1 "}});
    ASSERT_EQ(j.status, 201) << json::serialize(j.body);
    EXPECT_EQ(str(j.body.at("data").at("user_role").at("status")), "pending_for_approval");
    EXPECT_EQ(str(j.body.at("data").at("user_role").at("role")), "student");
    EXPECT_EQ(str(j.body.at("data").at("academy").at("name")), "Bravo");

    auto me = as(joiner, Method::get, "/api/users/me").body.at("data");
    EXPECT_EQ(str(me.at("user_roles").at(0).at("status")), "pending_for_approval");

    // Pending: the academy itself is readable (for the waiting screen), its records are not.
    const auto bravo = "/api/academies/" + std::to_string(other_academy);
    // While pending, the academy record answers 200 but its graduation paths answer 403.
    EXPECT_EQ(as(joiner, Method::get, bravo).status, 200);
    EXPECT_EQ(as(joiner, Method::get, bravo + "/graduation-paths").status, 403);

    struct Case {
        const char* name;
        json::value body;
        int status;
    };
    // Asking again while still pending gives 409. An unknown code and a draft academy's code both
    // give 404. A missing, blank or non-text code gives 422.
    const std::vector<Case> refusals = {
        {"same academy again", json::object{{"code", "BRAVO1"}}, 409},
        {"unknown code", json::object{{"code", "NOPE99"}}, 404},
        {"draft academy", json::object{{"code", "DRAFT1"}}, 404},
        {"no code", json::object{}, 422},
        {"blank code", json::object{{"code", "   "}}, 422},
        {"code not a text", json::object{{"code", 1234}}, 422},
    };
    for (const auto& c : refusals) EXPECT_EQ(as(joiner, Method::post, "/api/academies/join", c.body).status, c.status) << c.name;
    // The refusal message is the English text, since call() defaults the language to en.
    EXPECT_EQ(str(as(joiner, Method::post, "/api/academies/join", json::object{{"code", "NOPE99"}}).body.at("message")),
              "Invalid code. Check the code with your professor.");

    // The owner admits the member, who then reads the academy's records.
    auto v = as(other_owner, Method::put, bravo + "/users/" + std::to_string(joiner) + "/validate");
    ASSERT_EQ(v.status, 200);
    EXPECT_EQ(str(v.body.at("data").at("status")), "validated");
    EXPECT_EQ(as(joiner, Method::get, bravo + "/graduation-paths").status, 200);

    // Blocking removes the access again; the main owner cannot be blocked, nor an unknown member.
    EXPECT_EQ(as(other_owner, Method::put, bravo + "/users/" + std::to_string(joiner) + "/block").status, 200);
    // Blocking takes back access to the records.
    EXPECT_EQ(as(joiner, Method::get, bravo + "/graduation-paths").status, 403);
    // Neither the administrator nor anyone else may block the academy's main owner: the answer is
    // 409.
    EXPECT_EQ(as(admin, Method::put, bravo + "/users/" + std::to_string(other_owner) + "/block").status, 409);
    // The student belongs only to Alpha, so validating him under Bravo answers 404.
    EXPECT_EQ(as(other_owner, Method::put, bravo + "/users/" + std::to_string(student) + "/validate").status, 404);
}

TEST_F(AcademiesTest, DraftAcademyMakesItsCreatorOwnerOfAnUnpublishedAcademy)
{
    // Any signed-in user may create a draft; the name's surrounding blanks are trimmed and the
    // listed sports are linked.
    auto d =
        as(nobody, Method::post, "/api/academies/draft",
           json::object{
               {"name", "  New Dojo "}, {"size", "10-50"}, {"website", "https://dojo.example"}, {"sportIds", json::array{jjb}}});
    ASSERT_EQ(d.status, 201) << json::serialize(d.body);
    auto a = d.body.at("data");
    EXPECT_EQ(str(a.at("name")), "New Dojo");
    EXPECT_TRUE(a.at("draft").as_bool());
    EXPECT_EQ(a.at("owner_id").as_int64(), nobody);
    EXPECT_EQ(str(a.at("sports").at(0).at("slug")), "jjb");
    // Only the length of the generated join code is fixed, not its characters.
    EXPECT_EQ(str(a.at("join_code")).size(), 8u);
    EXPECT_EQ(str(a.at("time_zone")), "Europe/Paris");  // until the owner names another
    auto me = as(nobody, Method::get, "/api/users/me").body.at("data");
    EXPECT_EQ(str(me.at("user_roles").at(0).at("role")), "owner");
    EXPECT_TRUE(me.at("academy").at("is_draft").as_bool());
    // The academy in /api/users/me must be exactly the record the draft call returned.
    EXPECT_EQ(me.at("academy"), a);
    // Nobody can join a draft by its code.
    EXPECT_EQ(as(joiner, Method::post, "/api/academies/join", json::object{{"code", a.at("join_code")}}).status, 404);
}

TEST_F(AcademiesTest, AcademyUpdatesAreValidatedFieldByField)
{
    struct Case {
        const char* name;
        json::object body;
        std::vector<std::string> fields;  // empty: accepted
    };
    // Each case lists the field names the 422 must report, and no others. An empty list means the
    // update must succeed.
    const std::vector<Case> cases = {
        {"blank name", {{"name", "  "}}, {"name"}},
        {"unknown size", {{"size", "5"}}, {"size"}},
        {"malformed e-mail", {{"email", "a@b"}}, {"email"}},
        {"link without scheme", {{"website", "dojo.example"}}, {"website"}},
        {"ftp link", {{"instagram_url", "ftp://x.example"}}, {"instagram_url"}},
        {"unknown sport", {{"sportIds", json::array{999}}}, {"sportIds"}},
        {"sports not a list", {{"sportIds", 1}}, {"sportIds"}},
        {"slug with capitals", {{"slug", "My-Dojo"}}, {"slug"}},
        {"flag not a boolean", {{"show_team", "yes"}}, {"show_team"}},
        {"several at once", {{"name", ""}, {"email", "x"}}, {"name", "email"}},
        {"valid subset", {{"website", "HTTPS://Dojo.Example/x"}, {"show_team", false}, {"enableCompetitionFiltering", true}}, {}},
    };
    for (const auto& c : cases) {
        auto a = as(owner, Method::put, A(), c.body);
        if (c.fields.empty()) {
            ASSERT_EQ(a.status, 200) << c.name << json::serialize(a.body);
            EXPECT_FALSE(a.body.at("data").at("show_team").as_bool());
            EXPECT_TRUE(a.body.at("data").at("enableCompetitionFiltering").as_bool());
            continue;
        }
        // A refusal must be 422 and name exactly the listed fields in errors.
        ASSERT_EQ(a.status, 422) << c.name;
        const auto& errors = a.body.at("errors").as_object();
        EXPECT_EQ(errors.size(), c.fields.size()) << c.name << json::serialize(a.body);
        for (const auto& f : c.fields) EXPECT_TRUE(errors.contains(f)) << c.name << ": " << f;
    }
    // A refused update changed nothing.
    EXPECT_EQ(str(as(owner, Method::get, A()).body.at("data").at("name")), "Alpha");
}

TEST_F(AcademiesTest, CoOwnersManageTheAcademyButCannotBlockTheMainOwner)
{
    // Makes other_owner a second owner of Alpha.
    write([&](storage::Connection& c) { add_role(c, other_owner, academy, "owner", "validated"); });
    EXPECT_EQ(as(other_owner, Method::put, A(), json::object{{"phone", "+33 1 23 45 67 89"}}).status, 200);
    EXPECT_EQ(as(other_owner, Method::get, A("/graduation-paths/analytics?sportId=" + std::to_string(jjb))).status, 200);
    // A co-owner blocking the main owner is refused with 409, as is an owner blocking himself at
    // 1229.
    EXPECT_EQ(as(other_owner, Method::put, A("/users/" + std::to_string(owner) + "/block")).status, 409);
    // Nor may an owner block himself out of his academy.
    EXPECT_EQ(as(owner, Method::put, A("/users/" + std::to_string(owner) + "/block")).status, 409);
    // The main owner may block a co-owner; the co-owner then loses write access, hence the 403 at
    // 1231.
    EXPECT_EQ(as(owner, Method::put, A("/users/" + std::to_string(other_owner) + "/block")).status, 200);
    EXPECT_EQ(as(other_owner, Method::put, A(), json::object{{"phone", "+33 1 00 00 00 00"}}).status, 403);
}

TEST_F(AcademiesTest, StaffRecordGraduationsOfAdmittedAndManagedMembersOnly)
{
    std::int64_t managed = 0;
    write([&](storage::Connection& c) {
        // A user admitted with status owner_managed; his graduations may be written by staff.
        managed = test_support::insert_user(c, "kid@test", "Kid", "Managed", iso(kNow));
        add_role(c, managed, academy, "student", "owner_managed");
        add_role(c, joiner, academy, "student", "pending_for_approval");
    });
    const json::object body{{"sportId", jjb}, {"beltColor", "GrayWhite"}, {"dateAwarded", "2026-09-01"}};
    auto url = [](std::int64_t user) { return "/api/users/" + std::to_string(user) + "/graduations/jjb"; };
    // The professor may write a managed member's history.
    EXPECT_EQ(as(professor, Method::post, url(managed), body).status, 201);
    // A pending member's history is readable by the staff who decide on him, not writable.
    EXPECT_EQ(as(professor, Method::get, url(joiner)).status, 200);
    EXPECT_EQ(as(professor, Method::post, url(joiner), body).status, 403);
    // A student does not manage a classmate's history, nor an unknown member's.
    EXPECT_EQ(as(student, Method::post, url(managed), body).status, 403);
    // An unknown user id answers 404 rather than 403.
    EXPECT_EQ(as(student, Method::get, url(999999)).status, 404);
}

// ---------------------------------------------------------------- sports and grades

TEST_F(AcademiesTest, SportsAndGradesAreNamedInTheRequestedLanguage)
{
    struct Case {
        const char* lang;
        const char* sport;
        const char* blue;
        const char* black2;
    };
    // Each language gets its own sport name and belt names, including a degree belt. An unknown
    // language code falls back to the French names.
    const std::vector<Case> cases = {
        {"fr", "Jiu-jitsu brésilien", "Bleue", "Noire 2e degré"},
        {"en", "Brazilian jiu-jitsu", "Blue", "Black 2nd degree"},
        {"ja", "ブラジリアン柔術", "青帯", "黒帯 2段"},
        {"pt-BR", "Jiu-jítsu brasileiro", "Azul", "Preta 2º grau"},
        {"pt-PT", "Jiu-jitsu brasileiro", "Azul", "Preta 2.º grau"},
        {"xx", "Jiu-jitsu brésilien", "Bleue", "Noire 2e degré"},  // unknown: French
    };
    const auto t = token(student);
    for (const auto& c : cases) {
        auto sports = call(Method::get, "/api/sports", "", t, c.lang).body.at("data").as_array();
        // Four sports are seeded, and the first in the list is the one checked by name.
        ASSERT_EQ(sports.size(), 4u);
        EXPECT_EQ(str(sports[0].at("name")), c.sport) << c.lang;
        std::map<std::string, json::value> by_code;
        auto grades = call(Method::get, "/api/sports/jjb/grades", "", t, c.lang).body.at("data").as_array();
        for (auto& g : grades) by_code[str(g.at("code"))] = g;
        EXPECT_EQ(str(by_code.at("Blue").at("name")), c.blue) << c.lang;
        EXPECT_EQ(str(by_code.at("Black2").at("name")), c.black2) << c.lang;
    }
    auto sports = call(Method::get, "/api/sports", "", t).body.at("data").as_array();
    std::map<std::string, bool> can;
    for (auto& s : sports) can[str(s.at("slug"))] = s.at("canGraduate").as_bool();
    // mma has no grades, so it cannot graduate; its grade list is empty at 1296.
    EXPECT_EQ(can, (std::map<std::string, bool>{{"grappling", true}, {"jjb", true}, {"judo", true}, {"mma", false}}));

    std::map<std::string, json::value> g;
    auto all_grades = call(Method::get, "/api/sports/jjb/grades", "", t).body.at("data").as_array();
    for (auto& x : all_grades) g[str(x.at("code"))] = x;
    EXPECT_EQ(str(g.at("GrayWhite").at("primaryColor")), "#9CA3AF");
    EXPECT_EQ(str(g.at("GrayWhite").at("secondaryColor")), "#FFFFFF");
    // A child grade with two colours; Blue has a primary colour only, so secondaryColor is null.
    EXPECT_TRUE(g.at("GrayWhite").at("isChildGrade").as_bool());
    EXPECT_TRUE(g.at("Blue").at("secondaryColor").is_null());
    // sortOrder rises with rank, which lets clients order belts by it.
    EXPECT_LT(g.at("White").at("sortOrder").as_int64(), g.at("Blue").at("sortOrder").as_int64());
    EXPECT_LT(g.at("Brown").at("sortOrder").as_int64(), g.at("Black").at("sortOrder").as_int64());
    EXPECT_TRUE(call(Method::get, "/api/sports/mma/grades", "", t).body.at("data").as_array().empty());
    // An unknown sport slug answers 404, while a known sport without grades answers an empty list.
    EXPECT_EQ(call(Method::get, "/api/sports/karate/grades", "", t).status, 404);
}

// ---------------------------------------------------------------- graduations

TEST_F(AcademiesTest, GraduationsAreValidatedAndKeepTheMembersBeltCurrent)
{
    const auto base = "/api/users/" + std::to_string(student) + "/graduations/";
    const auto judo = [&] {
        std::int64_t id = 0;
        app->database().read(
            [&](storage::Connection& c) { id = c.query_one("SELECT id FROM sports WHERE slug = 'judo'")->integer(0); });
        return id;
    }();
    // The id following judo's is used for the "sport without grades" case.
    const auto mma = judo + 1;
    struct Case {
        const char* name;
        json::object body;
        std::vector<std::string> fields;
    };
    // An empty body reports all three required fields. Each later case breaks exactly one field,
    // and a sportId must match the slug in the URL.
    const std::vector<Case> cases = {
        {"nothing", {}, {"sportId", "beltColor", "dateAwarded"}},
        {"sport of another slug", {{"sportId", judo}, {"beltColor", "Blue"}, {"dateAwarded", "2026-01-01"}}, {"sportId"}},
        {"sport without grades", {{"sportId", mma}, {"beltColor", "Blue"}, {"dateAwarded", "2026-01-01"}}, {"sportId"}},
        {"unknown sport", {{"sportId", 99}, {"beltColor", "Blue"}, {"dateAwarded", "2026-01-01"}}, {"sportId"}},
        {"belt of another sport", {{"sportId", jjb}, {"beltColor", "WhiteYellow"}, {"dateAwarded", "2026-01-01"}}, {"beltColor"}},
        {"not a date", {{"sportId", jjb}, {"beltColor", "Blue"}, {"dateAwarded", "2026-02-30"}}, {"dateAwarded"}},
        {"in the future", {{"sportId", jjb}, {"beltColor", "Blue"}, {"dateAwarded", "2027-03-01"}}, {"dateAwarded"}},
        // In UTC this falls before year 0: a date the history could not be read back from.
        {"before year 0 in UTC",
         {{"sportId", jjb}, {"beltColor", "Blue"}, {"dateAwarded", "0000-01-01T00:30:00+01:00"}},
         {"dateAwarded"}},
        {"awarded by too long",
         {{"sportId", jjb}, {"beltColor", "Blue"}, {"dateAwarded", "2026-01-01"}, {"awardedBy", std::string(101, 'x')}},
         {"awardedBy"}},
    };
    for (const auto& c : cases) {
        auto a = as(student, Method::post, base + "jjb", c.body);
        ASSERT_EQ(a.status, 422) << c.name;
        const auto& errors = a.body.at("errors").as_object();
        EXPECT_EQ(errors.size(), c.fields.size()) << c.name << json::serialize(a.body);
        for (const auto& f : c.fields) EXPECT_TRUE(errors.contains(f)) << c.name << ": " << f;
    }
    // A sport slug that does not exist answers 404 before any validation.
    EXPECT_EQ(as(student, Method::post, base + "karate", json::object{}).status, 404);

    auto belt = [&] { return as(student, Method::get, "/api/users/me").body.at("data").at("beltColor"); };
    auto white = as(student, Method::post, base + "jjb",
                    json::object{{"sportId", jjb},
                                 {"beltColor", "White"},
                                 {"dateAwarded", "2025-01-10T18:30:00+02:00"},
                                 {"awardedBy", " Pedro "},
                                 {"notes", "First belt"}});
    ASSERT_EQ(white.status, 201) << json::serialize(white.body);
    // The offset is applied and the date is stored in UTC: 18:30 at +02:00 becomes 16:30Z.
    // awardedBy is trimmed.
    EXPECT_EQ(str(white.body.at("data").at("dateAwarded")), "2025-01-10T16:30:00Z");
    EXPECT_EQ(str(white.body.at("data").at("awardedBy")), "Pedro");
    EXPECT_EQ(str(belt()), "White");
    auto blue = as(professor, Method::post, base + "jjb",
                   json::object{{"sportId", jjb}, {"beltColor", "Blue"}, {"dateAwarded", "2026-06-01"}});
    ASSERT_EQ(blue.status, 201);
    // The member's current belt follows the graduation with the latest award date.
    EXPECT_EQ(str(belt()), "Blue");
    // An older promotion recorded later does not replace the current belt.
    as(owner, Method::post, base + "jjb", json::object{{"sportId", jjb}, {"beltColor", "Gray"}, {"dateAwarded", "2020-01-01"}});
    EXPECT_EQ(str(belt()), "Blue");

    auto list = as(owner, Method::get, base + "jjb").body.at("data").as_array();
    ASSERT_EQ(list.size(), 3u);
    // The list is ordered by award date, newest first, not by insertion order; Gray, awarded
    // earliest, comes last.
    EXPECT_EQ(str(list[0].at("beltColor")), "Blue");  // newest first
    EXPECT_EQ(str(list[2].at("beltColor")), "Gray");

    const auto blue_id = std::to_string(blue.body.at("data").at("id").as_int64());
    EXPECT_EQ(as(student, Method::del, base + blue_id).status, 204);
    // Deleting the current belt falls back to the latest remaining graduation, White. A second
    // delete of the same id answers 404.
    EXPECT_EQ(str(belt()), "White");
    EXPECT_EQ(as(student, Method::del, base + blue_id).status, 404);
    // Another member's graduation is not reachable through this member's address.
    const auto theirs = std::to_string(add_graduation(student2, "White", kNow - kDay));
    // The graduation belongs to student2, so reaching it under the student's URL answers 404.
    EXPECT_EQ(as(owner, Method::put, base + theirs,
                 json::object{{"sportId", jjb}, {"beltColor", "Blue"}, {"dateAwarded", "2026-01-01"}})
                  .status,
              404);
}

// ---------------------------------------------------------------- paths

TEST_F(AcademiesTest, PathsAreValidatedAndOnePerTargetGrade)
{
    const auto blue = grade_id("Blue");
    const auto judo_blue = grade_id("Blue", "judo");
    // Builds a valid path body, with changes overriding single keys.
    auto body = [&](json::object changes) {
        json::object b{{"sportId", jjb},
                       {"gradeId", blue},
                       {"name", "Blue belt"},
                       {"criteria", json::array{json::object{{"type", "classes_attended"}, {"threshold", 30}}}}};
        for (auto& [k, v] : changes) b[k] = v;
        return b;
    };
    struct Case {
        const char* name;
        json::object body;
        std::vector<std::string> fields;
    };
    // Errors are keyed per criterion as criteria.<index>.<field>. For example, a zero threshold in
    // the second criterion is reported as criteria.1.threshold.
    const std::vector<Case> cases = {
        {"grade of another sport", body({{"gradeId", judo_blue}}), {"gradeId"}},
        {"sport without grades", body({{"sportId", 3}}), {"sportId"}},
        {"blank name", body({{"name", "   "}}), {"name"}},
        {"name of 101 characters", body({{"name", std::string(101, 'n')}}), {"name"}},
        {"no criteria", body({{"criteria", json::array{}}}), {"criteria"}},
        {"criteria not a list", body({{"criteria", "many"}}), {"criteria"}},
        {"unknown criterion",
         body({{"criteria", json::array{json::object{{"type", "push_ups"}, {"threshold", 3}}}}}),
         {"criteria.0.type"}},
        {"threshold zero",
         body({{"criteria", json::array{json::object{{"type", "classes_attended"}, {"threshold", 30}},
                                        json::object{{"type", "competition_participations"}, {"threshold", 0}}}}}),
         {"criteria.1.threshold"}},
        {"time without months",
         body({{"criteria", json::array{json::object{{"type", "time_since_last_belt"}, {"threshold", 5}}}}}),
         {"criteria.0.minMonths"}},
        {"active not a boolean", body({{"active", "yes"}}), {"active"}},
    };
    for (const auto& c : cases) {
        auto a = as(owner, Method::post, A("/graduation-paths"), c.body);
        ASSERT_EQ(a.status, 422) << c.name << json::serialize(a.body);
        const auto& errors = a.body.at("errors").as_object();
        EXPECT_EQ(errors.size(), c.fields.size()) << c.name << json::serialize(a.body);
        for (const auto& f : c.fields) EXPECT_TRUE(errors.contains(f)) << c.name << ": " << f;
    }

    // A time criterion keeps its months and is stored with threshold 1.
    auto created =
        as(owner, Method::post, A("/graduation-paths"),
           body({{"name", " Blue belt "},
                 {"criteria", json::array{json::object{{"type", "time_since_last_belt"}, {"threshold", 5}, {"minMonths", "8"}},
                                          json::object{{"type", "classes_attended"}, {"threshold", 30}}}}}));
    ASSERT_EQ(created.status, 201) << json::serialize(created.body);
    auto p = created.body.at("data");
    EXPECT_EQ(str(p.at("name")), "Blue belt");
    EXPECT_TRUE(p.at("active").as_bool());
    // The time criterion is stored with threshold 1 whatever was sent (5 here), keeping its
    // months.
    EXPECT_EQ(p.at("criteria").at(0).at("threshold").as_int64(), 1);
    EXPECT_EQ(p.at("criteria").at(0).at("minMonths").as_int64(), 8);
    EXPECT_EQ(p.at("criteria").at(1).at("threshold").as_int64(), 30);

    // One path per target grade; the path itself may keep its grade when edited.
    EXPECT_EQ(as(professor, Method::post, A("/graduation-paths"), body({})).status, 409);
    const auto id = std::to_string(p.at("id").as_int64());
    // Updating with the path's own grade is allowed. The criteria list is replaced by the one-item
    // list from body({}).
    auto edited = as(professor, Method::put, A("/graduation-paths/" + id), body({{"active", false}}));
    ASSERT_EQ(edited.status, 200);
    EXPECT_FALSE(edited.body.at("data").at("active").as_bool());
    EXPECT_EQ(edited.body.at("data").at("criteria").as_array().size(), 1u);
    // Another academy may target the same grade.
    EXPECT_EQ(
        as(other_owner, Method::post, "/api/academies/" + std::to_string(other_academy) + "/graduation-paths", body({})).status,
        201);
    // No path targets Purple, so the by-grade lookup answers 404.
    EXPECT_EQ(as(owner, Method::get, A("/graduation-paths/grade/" + std::to_string(grade_id("Purple")))).status, 404);
}

// The progress fixture: a path to Blue asking for 3 classes, 1 competition
// and 2 months since the last belt; the student got White 3 months ago.
TEST_F(AcademiesTest, ProgressCountsOnlyRecordsSinceTheLastBeltInThisAcademy)
{
    // Trace for the student, whose last belt is White, 92 days ago. Attended classes after it and
    // before now in Alpha: days −30 and −20, so 2 of 3 = 66.7 %. Registered competitions held: 1
    // of 1 = 100 %. Three whole months against a minimum of 2 gives 150 %.
    const auto path = add_path(
        academy, "Blue", {{"classes_attended", 3, 0}, {"competition_participations", 1, 0}, {"time_since_last_belt", 1, 2}});
    add_graduation(student, "White", kNow - 92 * kDay);
    // Excluded for four reasons: a class before the belt, an absent mark, another academy's class,
    // and a class still in the future. The not_going and future competitions are excluded too.
    add_class(academy, kNow - 120 * kDay, {{student, "attended"}});  // before the belt
    add_class(academy, kNow - 30 * kDay, {{student, "attended"}, {student2, "attended"}});
    add_class(academy, kNow - 20 * kDay, {{student, "attended"}});
    add_class(academy, kNow - 10 * kDay, {{student, "absent"}});
    add_class(other_academy, kNow - 5 * kDay, {{student, "attended"}});  // another academy
    add_class(academy, kNow + 5 * kDay, {{student, "attended"}});        // not yet held
    add_competition(kNow - 15 * kDay, student, "registered");
    add_competition(kNow - 14 * kDay, student, "not_going");
    add_competition(kNow + 30 * kDay, student, "registered");  // not yet held

    const auto url = A("/graduation-paths/" + std::to_string(path) + "/progress/" + std::to_string(student));
    auto p = as(owner, Method::get, url).body.at("data");
    auto items = p.at("items").as_array();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].at("value").as_int64(), 2);
    EXPECT_DOUBLE_EQ(items[0].at("percentage").to_number<double>(), 66.7);
    EXPECT_EQ(items[1].at("value").as_int64(), 1);
    EXPECT_DOUBLE_EQ(items[1].at("percentage").to_number<double>(), 100.0);
    EXPECT_EQ(items[2].at("months").as_int64(), 3);
    EXPECT_EQ(items[2].at("minMonths").as_int64(), 2);
    EXPECT_DOUBLE_EQ(items[2].at("percentage").to_number<double>(), 150.0);
    // The mean caps each item at 100 %: (66.7 + 100 + 100) / 3.
    EXPECT_DOUBLE_EQ(p.at("globalPercent").to_number<double>(), 88.9);
    EXPECT_FALSE(p.at("completed").as_bool());

    // student2 has no belt: counted from the start, months from joining (12).
    auto p2 = as(owner, Method::get, A("/graduation-paths/" + std::to_string(path) + "/progress/" + std::to_string(student2)))
                  .body.at("data");
    // student2 has no graduation, so counting starts from the first record: only the class at −30
    // days counts.
    EXPECT_EQ(p2.at("items").at(0).at("value").as_int64(), 1);
    EXPECT_EQ(p2.at("items").at(2).at("months").as_int64(), 12);

    auto stats = [&] {
        return as(owner, Method::get, A("/graduation-paths/" + std::to_string(path) + "/stats")).body.at("data");
    };
    // Neither student meets every criterion yet; both admitted students are on the path.
    EXPECT_EQ(stats().at("qualifiedStudents").as_int64(), 0);
    EXPECT_EQ(stats().at("totalStudents").as_int64(), 2);

    // A third attended class brings classes to 3 of 3, so every item reaches 100 % and the path is
    // completed.
    add_class(academy, kNow - 2 * kDay, {{student, "attended"}});
    p = as(student, Method::get, url).body.at("data");
    EXPECT_TRUE(p.at("completed").as_bool());
    EXPECT_DOUBLE_EQ(p.at("globalPercent").to_number<double>(), 100.0);
    EXPECT_EQ(stats().at("qualifiedStudents").as_int64(), 1);
    // One qualified student out of two gives 50 %.
    EXPECT_DOUBLE_EQ(stats().at("percentage").to_number<double>(), 50.0);

    // A student already at the target grade leaves the path.
    add_graduation(student2, "Blue", kNow - kDay);
    // A Blue graduation is the path's target grade, so student2 leaves the totals.
    EXPECT_EQ(stats().at("totalStudents").as_int64(), 1);
    auto list = as(owner, Method::get, A("/graduation-paths")).body.at("data").as_array();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].at("qualifiedStudentCount").as_int64(), 1);
    EXPECT_EQ(list[0].at("totalStudentCount").as_int64(), 1);
    // A member without an admitted entry has no progress here.
    EXPECT_EQ(
        as(owner, Method::get, A("/graduation-paths/" + std::to_string(path) + "/progress/" + std::to_string(joiner))).status,
        404);
}

TEST_F(AcademiesTest, PathStudentsAreFilteredAndPaged)
{
    // Threshold of 4 attended classes, so each class is 25 %.
    const auto path = add_path(academy, "Blue", {{"classes_attended", 4, 0}});
    std::vector<std::int64_t> extra;
    write([&](storage::Connection& c) {
        for (int i = 0; i < 3; ++i) {
            auto id =
                test_support::insert_user(c, "extra" + std::to_string(i) + "@test", "Extra" + std::to_string(i), "Z", iso(kNow));
            // The third extra is owner_managed and still counts as a path student. The pending
            // joiner at 1527 does not.
            add_role(c, id, academy, "student", i == 2 ? "owner_managed" : "validated");
            extra.push_back(id);
        }
        add_role(c, joiner, academy, "student", "pending_for_approval");  // not counted
    });
    // Attended classes: student 4 (100 %), student2 2 (50 %), extras 1, 0, 3.
    for (int i = 0; i < 4; ++i) {
        std::vector<std::pair<std::int64_t, std::string>> marks{{student, "attended"}};
        if (i < 2) marks.emplace_back(student2, "attended");
        if (i < 1) marks.emplace_back(extra[0], "attended");
        if (i < 3) marks.emplace_back(extra[2], "attended");
        add_class(academy, kNow - (i + 1) * kDay, marks);
    }
    const auto base = A("/graduation-paths/" + std::to_string(path) + "/students");
    auto percents = [&](const std::string& query) {
        auto a = as(professor, Method::get, base + query);
        EXPECT_EQ(a.status, 200) << query;
        std::vector<double> out;
        for (auto& r : a.body.at("data").as_array()) out.push_back(r.at("globalPercent").to_number<double>());
        return std::make_pair(out, a.body.at("meta"));
    };
    auto [all, meta] = percents("");
    // Rows are sorted by globalPercent, highest first; five students in all, with a default page
    // size of 20.
    EXPECT_EQ(all, (std::vector<double>{100, 75, 50, 25, 0}));
    EXPECT_EQ(meta.at("total").as_int64(), 5);
    EXPECT_EQ(meta.at("perPage").as_int64(), 20);
    EXPECT_EQ(percents("?completed=true").first, (std::vector<double>{100}));
    EXPECT_EQ(percents("?completed=false").first, (std::vector<double>{75, 50, 25, 0}));
    // Both bounds are inclusive: 25 and 75 are kept.
    EXPECT_EQ(percents("?minPercent=25&maxPercent=75").first, (std::vector<double>{75, 50, 25}));
    auto [page2, meta2] = percents("?page=2&per_page=2");
    // Page 2 with two per page holds the third and fourth rows, 50 and 25; total still counts all
    // five.
    EXPECT_EQ(page2, (std::vector<double>{50, 25}));
    EXPECT_EQ(meta2.at("total").as_int64(), 5);
    EXPECT_EQ(meta2.at("page").as_int64(), 2);
    // completed accepts only true or false.
    EXPECT_EQ(as(professor, Method::get, base + "?completed=maybe").status, 422);
    // Pages are whole numbers and percentages finite ones: anything else would
    // silently answer another page, or a filter that lets every row through.
    const std::vector<std::pair<std::string, std::string>> malformed = {
        {"page", "x"},         {"page", "1.5"},       {"page", "1e300"},     {"page", "nan"},
        {"page", "-inf"},      {"per_page", "nan"},   {"per_page", "1e30"},  {"per_page", "0x10"},
        {"minPercent", "nan"}, {"maxPercent", "inf"}, {"minPercent", "50%"},
    };
    // Each malformed value answers 422 and names its own parameter in errors.
    for (const auto& [name, value] : malformed) {
        auto a = as(professor, Method::get, base + "?" + name + "=" + value);
        EXPECT_EQ(a.status, 422) << name << "=" << value;
        if (a.status == 422) {
            EXPECT_TRUE(a.body.at("errors").as_object().contains(name)) << name << "=" << value;
        }
    }
    // A far page of a valid size is simply empty.
    auto far = as(professor, Method::get, base + "?page=999999999999999&per_page=100");
    ASSERT_EQ(far.status, 200);
    EXPECT_TRUE(far.body.at("data").as_array().empty());
    EXPECT_EQ(far.body.at("meta").at("page").as_int64(), 999999999999999);
}

TEST_F(AcademiesTest, AnalyticsGiveTheTimeBetweenConsecutiveBelts)
{
    // Blue after 300 and 400 days, Purple after 700 days; the other academy's member does not count.
    add_graduation(student, "White", kNow - 1000 * kDay);
    add_graduation(student, "Blue", kNow - 700 * kDay);
    add_graduation(student2, "White", kNow - 900 * kDay);
    add_graduation(student2, "Blue", kNow - 500 * kDay);
    add_graduation(professor, "Blue", kNow - 1500 * kDay);
    add_graduation(professor, "Purple", kNow - 800 * kDay);
    add_graduation(other_owner, "White", kNow - 900 * kDay);
    add_graduation(other_owner, "Blue", kNow - 890 * kDay);
    auto a = as(owner, Method::get, A("/graduation-paths/analytics?sportId=" + std::to_string(jjb)));
    ASSERT_EQ(a.status, 200);
    auto belts = a.body.at("data").at("belts").as_array();
    // A first belt has no previous one, so only Blue and Purple get entries.
    ASSERT_EQ(belts.size(), 2u);
    EXPECT_EQ(str(belts[0].at("grade").at("code")), "Blue");
    EXPECT_EQ(belts[0].at("studentCount").as_int64(), 2);
    // The mean and the median of 300 and 400 are both 350.
    EXPECT_EQ(belts[0].at("avgDays").as_int64(), 350);
    EXPECT_EQ(belts[0].at("medianDays").as_int64(), 350);
    EXPECT_EQ(belts[0].at("minDays").as_int64(), 300);
    EXPECT_EQ(belts[0].at("maxDays").as_int64(), 400);
    EXPECT_EQ(str(belts[1].at("grade").at("code")), "Purple");
    EXPECT_EQ(belts[1].at("avgDays").as_int64(), 700);
    // sportId is required: without it the answer is 422.
    EXPECT_EQ(as(owner, Method::get, A("/graduation-paths/analytics")).status, 422);
}

// ---------------------------------------------------------------- demo data and helpers

TEST_F(AcademiesTest, DemoDataGivesTheDemoOwnerTwoAcademiesAndPathsWithQualifiedStudents)
{
    const auto now = iso(kNow);
    // A first seeding reports what it created. The second reports nothing and leaves every table's
    // row count unchanged.
    const auto first = app->seed_demo(now);
    EXPECT_FALSE(first.empty());
    const auto counts = test_support::row_counts(app->database());
    EXPECT_TRUE(app->seed_demo(now).empty());
    EXPECT_EQ(test_support::row_counts(app->database()), counts);

    std::int64_t demo_owner = 0, demo_academy = 0, north = 0;
    app->database().read([&](storage::Connection& c) {
        demo_owner = accounts::find_user_by_email(c, "owner@demo.veltra.test")->id;
        demo_academy = c.query_one("SELECT id FROM academies WHERE name = 'Veltra Demo Academy'")->integer(0);
        north = c.query_one("SELECT id, owner_id FROM academies WHERE name = 'Veltra North Academy'")->integer(0);
        EXPECT_EQ(
            c.query_one("SELECT u.email FROM academies a JOIN users u ON u.id = a.owner_id WHERE a.id = ?", {north})->text(0),
            "owner2@demo.veltra.test");
    });
    // The demo owner's current belt comes from the seeded graduations.
    auto me = as(demo_owner, Method::get, "/api/users/me").body.at("data");
    EXPECT_EQ(str(me.at("beltColor")), "Black1");
    // The client keeps the academy of /api/users/me as its active academy and
    // compares it field by field with the one GET /api/academies/{id} gives:
    // they must be the same record, sports named in the same language.
    for (const std::string lang : {"en", "ja"}) {
        const auto bearer = token(demo_owner);
        auto me_in = call(Method::get, "/api/users/me", "", bearer, lang).body.at("data");
        ASSERT_EQ(me_in.at("academy_id").as_int64(), demo_academy) << lang;
        auto academy_record = call(Method::get, "/api/academies/" + std::to_string(demo_academy), "", bearer, lang);
        ASSERT_EQ(academy_record.status, 200);
        // The academy in /api/users/me and the academy record must be equal in every field and in
        // each language, or the client would see a change.
        EXPECT_EQ(me_in.at("academy"), academy_record.body.at("data")) << lang;
        EXPECT_EQ(me_in.at("academy").at("sports").as_array().size(), 1u) << lang;
    }
    std::map<std::int64_t, std::pair<std::string, std::string>> roles;
    for (auto& r : me.at("user_roles").as_array())
        roles[r.at("academy_id").as_int64()] = {str(r.at("role")), str(r.at("status"))};
    EXPECT_EQ(roles.at(demo_academy), (std::pair<std::string, std::string>{"owner", "validated"}));
    // The demo owner holds different roles in the two seeded academies.
    EXPECT_EQ(roles.at(north), (std::pair<std::string, std::string>{"student", "validated"}));

    auto paths = as(demo_owner, Method::get, "/api/academies/" + std::to_string(demo_academy) + "/graduation-paths")
                     .body.at("data")
                     .as_array();
    ASSERT_EQ(paths.size(), 2u);
    // Paths are listed by name; the seed gives the Blue path exactly one qualified student.
    EXPECT_EQ(str(paths[0].at("name")), "Blue belt promotion");
    EXPECT_EQ(paths[0].at("qualifiedStudentCount").as_int64(), 1);
    EXPECT_EQ(str(paths[1].at("name")), "Purple belt promotion");
    EXPECT_GE(paths[1].at("totalStudentCount").as_int64(), 1);
    // The newcomer belongs to no academy and joins the demo academy with its code.
    std::int64_t newcomer = 0;
    app->database().read(
        [&](storage::Connection& c) { newcomer = accounts::find_user_by_email(c, "newcomer@demo.veltra.test")->id; });
    // The newcomer has no roles until joining with the demo academy's code.
    EXPECT_TRUE(as(newcomer, Method::get, "/api/users/me").body.at("data").at("user_roles").as_array().empty());
    auto joined = as(newcomer, Method::post, "/api/academies/join", json::object{{"code", "DEMO2026"}});
    EXPECT_EQ(joined.status, 201);
    EXPECT_EQ(joined.body.at("data").at("academy").at("id").as_int64(), demo_academy);
    // In the second academy the demo owner is a student: no staff screens.
    EXPECT_EQ(
        as(demo_owner, Method::get, "/api/academies/" + std::to_string(north) + "/graduation-paths/analytics?sportId=1").status,
        403);
}

TEST(AcademiesWire, IsoDatesAndWholeMonths)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> unix;
    };
    // A date alone means midnight UTC, which is 28,800 s (eight hours) before the 08:00Z case.
    // Fractional seconds are dropped. An offset is subtracted, so 10:00+02:00 is 08:00Z. A time
    // without seconds or zone reads as UTC. A leap day passes only in a leap year. Out-of-range
    // month or hour, another layout, a word for the time, and empty text all give nullopt.
    const std::vector<Case> cases = {
        {"2027-01-15", 1'799'971'200},
        {"2027-01-15T08:00:00Z", 1'800'000'000},
        {"2027-01-15T08:00:00.123Z", 1'800'000'000},
        {"2027-01-15T10:00:00+02:00", 1'800'000'000},
        {"2027-01-15T08:00", 1'800'000'000},
        {"2024-02-29", 1'709'164'800},
        {"2027-02-29", std::nullopt},
        {"2027-13-01", std::nullopt},
        {"2027-01-15T25:00:00Z", std::nullopt},
        {"15/01/2027", std::nullopt},
        {"2027-01-15Tnoon", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(core::parse_iso8601(c.text), c.unix) << c.text;

    auto at = [](const char* s) { return *core::parse_iso8601(s); };
    // Counts whole months only: from the 31st to the 28th of the next month is still 0. The same
    // day of the next month is 1.
    EXPECT_EQ(core::whole_months_between(at("2026-01-31"), at("2026-02-28")), 0);
    EXPECT_EQ(core::whole_months_between(at("2026-01-15"), at("2026-02-15")), 1);
    EXPECT_EQ(core::whole_months_between(at("2025-03-20"), at("2026-12-14")), 20);
    // An end before the start gives 0, not a negative count.
    EXPECT_EQ(core::whole_months_between(at("2026-12-14"), at("2025-03-20")), 0);
}

}  // namespace
