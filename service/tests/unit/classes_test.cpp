// Recurrence rules and their materialised classes through the router, on the
// engine the run names (SQLite, or PostgreSQL with VELTRA_TEST_ENGINE).
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <atomic>
#include <set>
#include <thread>

#include "app.hpp"
#include "core/time.hpp"
#include "support/test_client.hpp"

using namespace veltra;
namespace json = boost::json;
using core::Method;

namespace {

using test_support::Answer;
using test_support::kNow;
using test_support::str;

class ClassesTest : public ::testing::Test {
protected:
    ClassesTest()
    {
        // The whole fixture is seeded in one transaction. Every user and academy is dated `when`.
        // Only jjb is linked to the first academy, so judo is a sport the academy lacks. The
        // pending user holds a student role in pending_for_approval, not validated, which the
        // tests use as a member who must not count.
        t.db().transaction([&](storage::Connection& c) {
            // 400 × 86400 seconds is 400 days before kNow, written as an ISO 8601 UTC string so
            // the rows look long established.
            const auto when = core::iso8601_utc(kNow - 400 * 86400);
            auto user = [&](const char* email) { return test_support::insert_user(c, email, "Test", "User", when); };
            owner = user("owner@test");
            professor = user("prof@test");
            student = user("student@test");
            pending = user("pending@test");
            other_owner = user("other@test");
            academy = test_support::insert_academy(c, "Alpha", "ALPHA1", owner, when);
            other_academy = test_support::insert_academy(c, "Bravo", "BRAVO1", other_owner, when);
            auto role = [&](std::int64_t u, std::int64_t a, const char* r, const char* s) {
                test_support::insert_role(c, u, a, r, s, when);
            };
            role(owner, academy, "owner", "validated");
            role(professor, academy, "professor", "validated");
            role(student, academy, "student", "validated");
            role(pending, academy, "student", "pending_for_approval");
            role(other_owner, other_academy, "owner", "validated");
            // The dereferenced query_one results mean the sports table must already hold rows with
            // slugs jjb and judo before the fixture runs.
            jjb = c.query_one("SELECT id FROM sports WHERE slug = 'jjb'")->integer(0);
            judo = c.query_one("SELECT id FROM sports WHERE slug = 'judo'")->integer(0);
            c.execute("INSERT INTO academy_sports (academy_id, sport_id) VALUES (?, ?)", {academy, jjb});
        });
    }

    // Sends a request as the given user. The null default stands for "no body": it is sent as an
    // empty string rather than the JSON text "null", which GET and DELETE calls rely on.
    Answer as(std::int64_t user, Method m, const std::string& path, const json::value& body = nullptr)
    {
        return t.client().as_user(user).call(m, path, body.is_null() ? "" : json::serialize(body));
    }

    // Collection path for an academy's recurrence rules. Single rules and their classes are
    // reached by appending "/<id>" and "/<id>/classes".
    std::string rules(std::int64_t academy_id) { return "/api/academies/" + std::to_string(academy_id) + "/recurrence-rules"; }

    // Mondays and Wednesdays at 19:00 in Paris from Monday 4 January 2027.
    json::object weekly(json::object extra = {})
    {
        // 18:00Z on 4 January is 19:00 in Paris, because Paris is UTC+1 in winter, and 4 January
        // 2027 is a Monday, so the first occurrence falls on the start date itself.
        json::object body{{"title", "Fundamentals"},
                          {"frequency", "weekly"},
                          {"interval", 1},
                          {"start_date", "2027-01-04T18:00:00.000Z"},
                          {"by_day", json::array{"MO", "WE"}},
                          {"duration_min", 60}};
        // Keys in extra overwrite or add to the base body. A test can replace title, by_day or
        // start_date, or add until, count and so on, but it cannot remove a base key.
        for (auto& [k, v] : extra) body[k] = v;
        return body;
    }

    // Returns the new rule's id. EXPECT rather than ASSERT lets the helper return a value; on a
    // failed creation the at() lookups throw, which still fails the calling test.
    std::int64_t create_rule(std::int64_t academy_id, std::int64_t by, json::object body)
    {
        auto a = as(by, Method::post, rules(academy_id), body);
        EXPECT_EQ(a.status, 201) << json::serialize(a.body);
        return a.body.at("data").at("id").as_int64();
    }

    // Asks for the class of one occurrence. The tests expect 201 when the class is made and 200
    // when an existing class for that day is returned.
    Answer materialise(std::int64_t user, std::int64_t rule, const std::string& class_date)
    {
        return as(user, Method::put, rules(academy) + "/" + std::to_string(rule) + "/classes",
                  json::object{{"class_date", class_date}});
    }

    // Writes a booking straight into student_classes, bypassing the API. This gives a class an
    // enrolled student, so that notices and enrolment flags can be checked.
    void book(std::int64_t class_id, std::int64_t user)
    {
        t.db().transaction([&](storage::Connection& c) {
            c.execute("INSERT INTO student_classes (class_id, student_id, status, created_at, updated_at) "
                      "VALUES (?, ?, 'booked', '2027-01-10T00:00:00Z', '2027-01-10T00:00:00Z')",
                      {class_id, user});
        });
    }

    // Runs a single-row scalar query such as COUNT(*) in a read and returns the first column of
    // the first row.
    std::int64_t count(const std::string& sql, std::vector<storage::Value> params)
    {
        std::int64_t n = 0;
        t.db().read([&](storage::Connection& c) { n = c.query(sql, params).at(0).integer(0); });
        return n;
    }

    test_support::TestApp t;
    // Ids filled in by the constructor. The zero defaults are replaced before any test body runs.
    std::int64_t owner = 0, professor = 0, student = 0, pending = 0, other_owner = 0;
    std::int64_t academy = 0, other_academy = 0, jjb = 0, judo = 0;
};

TEST_F(ClassesTest, RulesAreCreatedListedUpdatedAndKeepTheirWallClockTime)
{
    // The assistant list holds the owner twice and the rule carries count 10. The assertions below
    // check that the duplicate collapses and that the count round-trips.
    const auto id = create_rule(academy, professor,
                                weekly({{"professor_id", professor},
                                        {"assistant_ids", json::array{owner, owner}},
                                        {"sport_id", jjb},
                                        {"difficulty", "beginner"},
                                        {"required_materials", json::array{"Gloves"}},
                                        {"need_subscription", true},
                                        {"count", 10}}));
    // A validated student may read the rules, not only staff.
    auto list = as(student, Method::get, rules(academy));
    ASSERT_EQ(list.status, 200);
    ASSERT_EQ(list.body.at("data").as_array().size(), 1u);
    const auto& rule = list.body.at("data").at(0);
    EXPECT_EQ(rule.at("id").as_int64(), id);
    // 19:00 in Paris in winter, answered as the instant.
    EXPECT_EQ(str(rule.at("start_date")), "2027-01-04T18:00:00Z");
    EXPECT_EQ(rule.at("by_day"), (json::array{"MO", "WE"}));
    // The duplicated owner comes back once.
    EXPECT_EQ(rule.at("assistant_ids"), (json::array{owner}));
    EXPECT_EQ(rule.at("count").as_int64(), 10);
    EXPECT_TRUE(rule.at("need_subscription").as_bool());
    EXPECT_EQ(rule.at("required_materials"), (json::array{"Gloves"}));
    // until is null because count was given instead.
    EXPECT_TRUE(rule.at("until").is_null());

    // An update replaces the definition: fields left out are cleared.
    auto u = as(owner, Method::put, rules(academy) + "/" + std::to_string(id),
                weekly({{"title", "Advanced"}, {"by_day", json::array{"TU", "TH"}}, {"until", "2027-03-31T21:59:59Z"}}));
    // weekly() supplies the base fields again. Because of that, count, assistants, sport and
    // materials from the creation are absent from this body, and the assertions expect them
    // cleared rather than kept.
    ASSERT_EQ(u.status, 200) << json::serialize(u.body);
    const auto& changed = u.body.at("data");
    EXPECT_EQ(str(changed.at("title")), "Advanced");
    EXPECT_EQ(changed.at("by_day"), (json::array{"TU", "TH"}));
    EXPECT_EQ(str(changed.at("until")), "2027-03-31T21:59:59Z");
    // The update body carried until and no count, so the count of 10 set at creation is gone.
    EXPECT_TRUE(changed.at("count").is_null());
    EXPECT_TRUE(changed.at("assistant_ids").as_array().empty());
}

TEST_F(ClassesTest, BadRuleInputIsRefusedFieldByField)
{
    // One refused input: a label for messages, the overrides merged into weekly(), and the exact
    // set of error keys expected. Extra or missing keys both fail.
    struct Case {
        const char* name;
        json::object extra;
        std::set<std::string> fields;
    };
    // 30 February does not exist. The "until before start" date of 1 January precedes the 4
    // January start. A clash of until with count is reported on count. "several at once" checks
    // that errors are gathered for every bad field rather than stopping at the first.
    const std::vector<Case> cases = {
        {"unknown frequency", {{"frequency", "hourly"}}, {"frequency"}},
        {"unknown day code", {{"by_day", json::array{"MO", "XX"}}}, {"by_day"}},
        {"set position", {{"by_day", json::array{"1MO"}}}, {"by_day"}},
        {"interval 0", {{"interval", 0}}, {"interval"}},
        {"count 0", {{"count", 0}}, {"count"}},
        {"duration 0", {{"duration_min", 0}}, {"duration_min"}},
        {"negative capacity", {{"max_capacity", -1}}, {"max_capacity"}},
        {"malformed start", {{"start_date", "2027-02-30T19:00"}}, {"start_date"}},
        {"until with count", {{"until", "2027-03-01T00:00:00Z"}, {"count", 3}}, {"count"}},
        {"until before start", {{"until", "2027-01-01T00:00:00Z"}}, {"until"}},
        {"unknown difficulty", {{"difficulty", "expert"}}, {"difficulty"}},
        {"sport not the academy's", {{"sport_id", judo}}, {"sport_id"}},
        {"professor not a member", {{"professor_id", other_owner}}, {"professor_id"}},
        {"pending member as assistant", {{"assistant_ids", json::array{owner, pending}}}, {"assistant_ids"}},
        {"any address", {{"address_id", 1}}, {"address_id"}},
        {"several at once", {{"frequency", "hourly"}, {"max_capacity", -2}}, {"frequency", "max_capacity"}},
    };
    for (const auto& c : cases) {
        auto a = as(owner, Method::post, rules(academy), weekly(c.extra));
        // ASSERT inside the loop stops the test at the first case that is not refused with 422, so
        // later cases are not checked against a bad answer.
        ASSERT_EQ(a.status, 422) << c.name << ": " << json::serialize(a.body);
        std::set<std::string> fields;
        // Only the error keys are compared. The messages themselves are checked once, in French,
        // below.
        for (const auto& [k, v] : a.body.at("errors").as_object()) fields.insert(std::string(k));
        EXPECT_EQ(fields, c.fields) << c.name << ": " << json::serialize(a.body);
    }
    // The messages are the module's own, in the caller's language.
    auto fr =
        t.client().as_user(owner).in("fr").call(Method::post, rules(academy), json::serialize(weekly({{"frequency", "hourly"}})));
    // in("fr") sets the caller's language. The first message for the bad frequency must be the
    // French text.
    EXPECT_EQ(str(fr.body.at("errors").at("frequency").at(0)), "Fréquence inconnue.");
    // None of the refused posts, including the French one, left a rule behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM recurrence_rules", {}), 0);
}

TEST_F(ClassesTest, MaterialisingAnOccurrenceMakesOneClassOnTheRulesInstance)
{
    // The capacity of 12 and the professor as assistant are set on the rule so that the
    // materialised class can be seen copying them.
    const auto rule = create_rule(academy, owner, weekly({{"max_capacity", 12}, {"assistant_ids", json::array{professor}}}));

    // Monday 18 January, named by its instant; the class copies the rule.
    auto first = materialise(student, rule, "2027-01-18T18:00:00.000Z");
    ASSERT_EQ(first.status, 201) << json::serialize(first.body);
    const auto& made = first.body.at("data");
    // The answer normalises the instant without milliseconds, even though the request carried
    // .000.
    EXPECT_EQ(str(made.at("original_date")), "2027-01-18T18:00:00Z");
    EXPECT_EQ(made.at("recurrence_rule_id").as_int64(), rule);
    EXPECT_EQ(str(made.at("title")), "Fundamentals");
    EXPECT_EQ(str(made.at("status")), "normal");
    EXPECT_EQ(made.at("max_capacity").as_int64(), 12);
    // end_time is the start plus duration_min: 18:00Z + 60 minutes = 19:00Z.
    EXPECT_EQ(str(made.at("end_time")), "2027-01-18T19:00:00Z");
    EXPECT_EQ(made.at("assistant_ids"), (json::array{professor}));
    EXPECT_EQ(made.at("participants_count").as_int64(), 0);
    EXPECT_FALSE(made.at("is_enrolled").as_bool());

    // The same calendar day named otherwise (local time, another hour) is the same class.
    for (const char* again : {"2027-01-18T19:00", "2027-01-18T08:30:00+01:00"}) {
        // "2027-01-18T19:00" is a Paris wall-clock time, which is 18:00Z. "08:30+01:00" is another
        // hour of the same Monday. Both return 200 with the first class's id.
        auto a = materialise(owner, rule, again);
        ASSERT_EQ(a.status, 200) << again << json::serialize(a.body);
        EXPECT_EQ(a.body.at("data").at("id"), made.at("id")) << again;
    }
    // After the change to summer time the class is still at 19:00 in Paris.
    auto summer = materialise(student, rule, "2027-04-05T17:00:00Z");
    ASSERT_EQ(summer.status, 201);
    // 5 April 2027 is a Monday after the spring change, when Paris is UTC+2, so 19:00 local is
    // 17:00Z. The occurrence keeps the wall-clock time, not the January UTC hour.
    EXPECT_EQ(str(summer.body.at("data").at("original_date")), "2027-04-05T17:00:00Z");

    // A day the rule schedules nothing, a malformed date, the day before the start.
    for (const char* refused : {"2027-01-19T18:00:00Z", "2027-01-18T25:00", "2026-12-28T18:00:00Z"}) {
        // 19 January is a Tuesday. 25:00 is no valid hour. 28 December 2026 is a Monday, but it
        // falls before the rule's start.
        auto a = materialise(student, rule, refused);
        EXPECT_EQ(a.status, 422) << refused;
        EXPECT_TRUE(a.body.at("errors").as_object().contains("class_date")) << refused;
    }

    auto list = as(student, Method::get, rules(academy) + "/" + std::to_string(rule) + "/classes");
    ASSERT_EQ(list.status, 200);
    // Two classes exist, 18 January and 5 April. The refused dates made none, and the first entry
    // is the earlier one.
    ASSERT_EQ(list.body.at("data").as_array().size(), 2u);
    EXPECT_EQ(str(list.body.at("data").at(0).at("original_date")), "2027-01-18T18:00:00Z");
}

TEST_F(ClassesTest, TheAcademysZonePlacesTheRuleAndNamesTheDay)
{
    t.db().transaction([&](storage::Connection& c) {
        // The zone is set directly in the database. No API call in this file changes it.
        c.execute("UPDATE academies SET time_zone = 'America/New_York' WHERE id = ?", {academy});
    });
    // Mondays at 19:00 in New York, sent as a wall-clock time.
    const auto rule = create_rule(academy, owner, weekly({{"start_date", "2027-01-04T19:00"}, {"by_day", json::array{"MO"}}}));
    EXPECT_EQ(str(as(owner, Method::get, rules(academy)).body.at("data").at(0).at("start_date")), "2027-01-05T00:00:00Z");

    auto monday = materialise(student, rule, "2027-01-18T19:00");
    ASSERT_EQ(monday.status, 201) << json::serialize(monday.body);
    // 19:00 on Monday 18 January in New York is 00:00Z on Tuesday 19 January.
    EXPECT_EQ(str(monday.body.at("data").at("original_date")), "2027-01-19T00:00:00Z");
    // That instant is Tuesday in UTC but Monday in New York: the same class.
    auto again = materialise(student, rule, "2027-01-19T00:00:00Z");
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body.at("data").at("id"), monday.body.at("data").at("id"));
    // Tuesday evening in New York (Wednesday in UTC) is no instance.
    EXPECT_EQ(materialise(student, rule, "2027-01-20T00:30:00Z").status, 422);
}

TEST_F(ClassesTest, ConcurrentMaterialisationsOfOneOccurrenceShareOneClass)
{
    const auto rule = create_rule(academy, owner, weekly());
    // Eight callers, alternating owner and student. Each thread writes only its own slot in
    // answers, and every thread is joined before the slots are read.
    constexpr int kCallers = 8;
    std::vector<Answer> answers(kCallers);
    std::vector<std::thread> threads;
    for (int i = 0; i < kCallers; ++i)
        threads.emplace_back([&, i] { answers[i] = materialise(i % 2 ? student : owner, rule, "2027-01-20T18:00:00Z"); });
    for (auto& th : threads) th.join();

    int created = 0;
    std::set<std::int64_t> ids;
    for (const auto& a : answers) {
        ASSERT_TRUE(a.status == 201 || a.status == 200) << a.status << json::serialize(a.body);
        created += a.status == 201;
        ids.insert(a.body.at("data").at("id").as_int64());
    }
    // Exactly one caller may get 201 and all others 200 with the same id. The table must hold one
    // row for the rule, so neither a duplicate class nor a failed call is accepted.
    EXPECT_EQ(created, 1);
    EXPECT_EQ(ids.size(), 1u);
    EXPECT_EQ(count("SELECT COUNT(*) FROM classes WHERE recurrence_rule_id = ?", {rule}), 1);
}

TEST_F(ClassesTest, DeletingARuleRemovesItsComingClassesAndDetachesPastOnes)
{
    const auto rule = create_rule(academy, owner, weekly());
    // The names mark 11 January as past and 18 January as coming. The assertions after the delete
    // expect the first class kept and the second removed.
    const auto past = materialise(student, rule, "2027-01-11T18:00:00Z").body.at("data").at("id").as_int64();
    const auto coming = materialise(student, rule, "2027-01-18T18:00:00Z").body.at("data").at("id").as_int64();
    t.db().transaction([&](storage::Connection& c) {
        for (const auto id : {past, coming})
            c.execute("INSERT INTO student_classes (class_id, student_id, status, created_at, updated_at) "
                      "VALUES (?, ?, 'booked', '2027-01-10T00:00:00Z', '2027-01-10T00:00:00Z')",
                      {id, student});
    });
    // Materialising an existing occurrence again returns it with the booking just inserted
    // counted.
    EXPECT_EQ(materialise(student, rule, "2027-01-18T18:00:00Z").body.at("data").at("participants_count").as_int64(), 1);
    EXPECT_TRUE(materialise(student, rule, "2027-01-18T18:00:00Z").body.at("data").at("is_enrolled").as_bool());

    // A validated professor, not only the owner, may delete a rule. 204 carries no body.
    ASSERT_EQ(as(professor, Method::del, rules(academy) + "/" + std::to_string(rule)).status, 204);
    EXPECT_EQ(count("SELECT COUNT(*) FROM recurrence_rules", {}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM classes WHERE id = ?", {coming}), 0);
    // The coming class's bookings go with it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM student_classes WHERE class_id = ?", {coming}), 0);
    // The past class and its attendance stay, as a one-off class.
    EXPECT_EQ(count("SELECT COUNT(*) FROM classes WHERE id = ? AND recurrence_rule_id IS NULL", {past}), 1);
    // The past class's booking survives the detachment.
    EXPECT_EQ(count("SELECT COUNT(*) FROM student_classes WHERE class_id = ?", {past}), 1);
}

TEST_F(ClassesTest, AClassIsMovedMovedBackCanceledAndReactivatedWithNoticesToItsStudents)
{
    const auto rule = create_rule(academy, owner, weekly());
    const auto id = materialise(student, rule, "2027-01-18T18:00:00Z").body.at("data").at("id").as_int64();
    book(id, student);
    const auto path = "/api/classes/" + std::to_string(id);
    // Counts outbox notices of one kind addressed to the booked student. This is how each state
    // change is checked to notify, or not notify, the enrolled student.
    const auto notices = [&](const char* kind) {
        return count("SELECT COUNT(*) FROM outbox_notices WHERE kind = ? AND recipient_user_id = ?",
                     {std::string(kind), student});
    };

    auto moved =
        as(professor, Method::put, path, json::object{{"actual_date", "2027-01-19T19:30:00+01:00"}, {"status", "moved"}});
    ASSERT_EQ(moved.status, 200) << json::serialize(moved.body);
    EXPECT_EQ(str(moved.body.at("data").at("status")), "moved");
    // 19:30 at +01:00 is 18:30Z, so actual_date is stored and answered in UTC.
    EXPECT_EQ(str(moved.body.at("data").at("actual_date")), "2027-01-19T18:30:00Z");
    EXPECT_EQ(notices("classes.moved"), 1);

    // Back to normal without a date: the actual date goes too.
    auto back = as(owner, Method::put, path, json::object{{"status", "normal"}, {"title", "Renamed"}});
    ASSERT_EQ(back.status, 200) << json::serialize(back.body);
    EXPECT_EQ(str(back.body.at("data").at("status")), "normal");
    EXPECT_TRUE(back.body.at("data").at("actual_date").is_null());
    EXPECT_EQ(str(back.body.at("data").at("title")), "Renamed");
    // Moving back to normal also sends a classes.moved notice, which makes two in total.
    EXPECT_EQ(notices("classes.moved"), 2);

    // Moved again, then canceled twice: one notice, the reason kept.
    ASSERT_EQ(as(owner, Method::put, path, json::object{{"actual_date", "2027-01-20T18:00:00Z"}, {"status", "moved"}}).status,
              200);
    // Canceling twice returns 200 both times with the same status and reason. The second call is
    // idempotent and adds no notice.
    for (int i = 0; i < 2; ++i) {
        auto c = as(owner, Method::post, path + "/cancel", json::object{{"reason", "Flooded mats"}});
        ASSERT_EQ(c.status, 200) << json::serialize(c.body);
        EXPECT_EQ(str(c.body.at("data").at("status")), "canceled");
        EXPECT_EQ(str(c.body.at("data").at("cancel_reason")), "Flooded mats");
    }
    EXPECT_EQ(notices("classes.canceled"), 1);
    // A canceled class cannot be moved. The edit conflicts with its state and gets 409 rather than
    // a validation error.
    EXPECT_EQ(as(owner, Method::put, path, json::object{{"actual_date", "2027-01-21T18:00:00Z"}, {"status", "moved"}}).status,
              409);

    // Reactivated (twice), it is moved still: its actual date differs from the scheduled one.
    for (int i = 0; i < 2; ++i) {
        auto a = as(professor, Method::post, path + "/reactivate");
        ASSERT_EQ(a.status, 200);
        EXPECT_EQ(str(a.body.at("data").at("status")), "moved");
        // Reactivation restores moved, not normal, because the kept actual date of 20 January
        // differs from the scheduled 18 January. A second reactivation changes nothing.
        EXPECT_EQ(str(a.body.at("data").at("actual_date")), "2027-01-20T18:00:00Z");
    }
    auto seen = as(student, Method::get, path).body.at("data");
    // The student's own view of the class reports the booking made by book().
    EXPECT_TRUE(seen.at("is_enrolled").as_bool());
    EXPECT_EQ(str(seen.at("enrollment_status")), "booked");
    EXPECT_EQ(seen.at("participants_count").as_int64(), 1);
}

TEST_F(ClassesTest, BadClassEditsAreRefusedFieldByField)
{
    const auto rule = create_rule(academy, owner, weekly());
    const auto path =
        "/api/classes/" + std::to_string(materialise(owner, rule, "2027-01-18T18:00:00Z").body.at("data").at("id").as_int64());
    struct Case {
        const char* name;
        json::object body;
        std::set<std::string> fields;
    };
    // Canceling goes through its own endpoint, so status "canceled" is refused on an edit. A move
    // without a date is reported on actual_date. Month 13 is malformed.
    const std::vector<Case> cases = {
        {"canceled is not an edit", {{"status", "canceled"}}, {"status"}},
        {"moved without a date", {{"status", "moved"}}, {"actual_date"}},
        {"malformed date", {{"status", "moved"}, {"actual_date", "2027-13-01T10:00"}}, {"actual_date"}},
        {"any address", {{"address_id", 3}}, {"address_id"}},
        {"professor not a member", {{"professor_id", other_owner}}, {"professor_id"}},
    };
    for (const auto& c : cases) {
        auto a = as(owner, Method::put, path, c.body);
        ASSERT_EQ(a.status, 422) << c.name << ": " << json::serialize(a.body);
        std::set<std::string> fields;
        for (const auto& [k, v] : a.body.at("errors").as_object()) fields.insert(std::string(k));
        EXPECT_EQ(fields, c.fields) << c.name;
    }
    // After every refused edit, the class is still in its original state.
    EXPECT_EQ(str(as(owner, Method::get, path).body.at("data").at("status")), "normal");
}

TEST_F(ClassesTest, TheAcademysClassListTakesAClassWhoseScheduledOrActualDateIsInTheWindow)
{
    const auto rule = create_rule(academy, owner, weekly());
    const auto id_of = [&](const char* day) { return materialise(owner, rule, day).body.at("data").at("id").as_int64(); };
    // The window is 18–24 January. The class on 20 January is inside by schedule. The class
    // scheduled 11 January enters through its actual date of 19 January. The class scheduled 18
    // January stays in by schedule even though it moves to February. The class on 25 January is
    // outside on both dates.
    const auto inside = id_of("2027-01-20T18:00:00Z");
    const auto moved_in = id_of("2027-01-11T18:00:00Z");
    const auto moved_out = id_of("2027-01-18T18:00:00Z");
    id_of("2027-01-25T18:00:00Z");  // outside
    ASSERT_EQ(as(owner, Method::put, "/api/classes/" + std::to_string(moved_in),
                 json::object{{"status", "moved"}, {"actual_date", "2027-01-19T18:00:00Z"}})
                  .status,
              200);
    ASSERT_EQ(as(owner, Method::put, "/api/classes/" + std::to_string(moved_out),
                 json::object{{"status", "moved"}, {"actual_date", "2027-02-19T18:00:00Z"}})
                  .status,
              200);
    auto a = as(student, Method::get,
                "/api/academies/" + std::to_string(academy) +
                    "/classes?start_date=2027-01-18T00:00:00Z&end_date=2027-01-24T23:59:59Z");
    ASSERT_EQ(a.status, 200) << json::serialize(a.body);
    std::set<std::int64_t> ids;
    for (const auto& c : a.body.at("data").as_array()) ids.insert(c.at("id").as_int64());
    EXPECT_EQ(ids, (std::set<std::int64_t>{inside, moved_in, moved_out}));
    // A start_date that is no date is refused rather than ignored.
    EXPECT_EQ(as(student, Method::get, "/api/academies/" + std::to_string(academy) + "/classes?start_date=soon").status, 422);

    // Pages of two, in date order: the moved-in class (scheduled 11 January) comes first.
    const auto page = [&](int n) {
        std::vector<std::int64_t> out;
        const auto answer =
            as(owner, Method::get, "/api/academies/" + std::to_string(academy) + "/classes?per_page=2&page=" + std::to_string(n));
        for (const auto& c : answer.body.at("data").as_array()) out.push_back(c.at("id").as_int64());
        return out;
    };
    // With no window, all four classes are listed ordered by scheduled date: 11, 18, 20 and 25
    // January. Page 1 holds the first two, page 2 starts with the 20 January class, and page 3 is
    // empty.
    EXPECT_EQ(page(1), (std::vector<std::int64_t>{moved_in, moved_out}));
    EXPECT_EQ(page(2).size(), 2u);
    EXPECT_EQ(page(2).at(0), inside);
    EXPECT_TRUE(page(3).empty());
}

TEST_F(ClassesTest, AssistantsAreValidatedMembersAddedOnceAndRemoved)
{
    const auto rule = create_rule(academy, owner, weekly());
    const auto path = "/api/classes/" +
                      std::to_string(materialise(owner, rule, "2027-01-18T18:00:00Z").body.at("data").at("id").as_int64()) +
                      "/assistant-professors";
    // A single assistant is added with userId.
    ASSERT_EQ(as(owner, Method::post, path, json::object{{"userId", professor}}).status, 201);
    auto bulk = as(professor, Method::post, path + "/bulk", json::object{{"userIds", json::array{professor, owner}}});
    ASSERT_EQ(bulk.status, 201) << json::serialize(bulk.body);
    // The professor is already an assistant, so the bulk add of professor and owner leaves a total
    // of 2, not 3.
    EXPECT_EQ(bulk.body.at("data").at("total").as_int64(), 2);

    // One who is not a validated member refuses the whole call.
    auto refused = as(owner, Method::post, path + "/bulk", json::object{{"userIds", json::array{student, pending}}});
    // The student is validated but the pending user is not. The whole bulk call is refused, and
    // the error is reported under userIds.
    EXPECT_EQ(refused.status, 422);
    EXPECT_TRUE(refused.body.at("errors").as_object().contains("userIds"));
    // A member of another academy is refused as an assistant here.
    EXPECT_EQ(as(owner, Method::post, path, json::object{{"userId", other_owner}}).status, 422);

    ASSERT_EQ(as(owner, Method::del, path + "/" + std::to_string(owner)).status, 204);
    auto list = as(student, Method::get, path);
    ASSERT_EQ(list.status, 200);
    // After the owner is removed, only the professor remains.
    EXPECT_EQ(list.body.at("data").at("total").as_int64(), 1);
    EXPECT_EQ(list.body.at("data").at("assistants").at(0).at("userId").as_int64(), professor);
}

TEST_F(ClassesTest, ARulesClassIsEditedAndCanceledOnlyUnderItsOwnRule)
{
    const auto rule = create_rule(academy, owner, weekly());
    // A second rule in the same academy. The class path under it must not reach the first rule's
    // class.
    const auto other_rule = create_rule(academy, owner, weekly({{"title", "Other"}}));
    const auto id = std::to_string(materialise(owner, rule, "2027-01-18T18:00:00Z").body.at("data").at("id").as_int64());
    const auto under = [&](std::int64_t r) { return rules(academy) + "/" + std::to_string(r) + "/classes/" + id; };

    // Naming the class under the wrong rule is answered as not found, for both edit and delete.
    EXPECT_EQ(as(owner, Method::put, under(other_rule), json::object{{"title", "X"}}).status, 404);
    EXPECT_EQ(as(owner, Method::del, under(other_rule)).status, 404);
    auto edited = as(owner, Method::put, under(rule), json::object{{"title", "Renamed"}});
    ASSERT_EQ(edited.status, 200);
    EXPECT_EQ(str(edited.body.at("data").at("title")), "Renamed");
    // DELETE under its own rule, with a reason, cancels the class rather than removing it, as the
    // following GET shows.
    EXPECT_EQ(as(owner, Method::del, under(rule), json::object{{"reason", "Holiday"}}).status, 204);
    EXPECT_EQ(str(as(student, Method::get, "/api/classes/" + id).body.at("data").at("status")), "canceled");
}

TEST_F(ClassesTest, AllClassesAreThoseOfTheCallersAcademies)
{
    // One class in each academy, both for 18 January, each made by that academy's owner.
    const auto ours = materialise(owner, create_rule(academy, owner, weekly()), "2027-01-18T18:00:00Z");
    const auto theirs_rule = create_rule(other_academy, other_owner, weekly());
    ASSERT_EQ(as(other_owner, Method::put, rules(other_academy) + "/" + std::to_string(theirs_rule) + "/classes",
                 json::object{{"class_date", "2027-01-18T18:00:00Z"}})
                  .status,
              201);
    const auto ids = [&](std::int64_t user) {
        std::set<std::int64_t> out;
        const auto answer = as(user, Method::get, "/api/classes");
        EXPECT_EQ(answer.status, 200);
        for (const auto& c : answer.body.at("data").as_array()) out.insert(c.at("id").as_int64());
        return out;
    };
    EXPECT_EQ(ids(student), (std::set<std::int64_t>{ours.body.at("data").at("id").as_int64()}));
    // A user whose only role is still pending sees no classes at all.
    EXPECT_TRUE(ids(pending).empty());
    EXPECT_EQ(ids(other_owner).size(), 1u);
    // The other owner sees exactly one class, and not the one the student sees.
    EXPECT_NE(ids(other_owner), ids(student));
}

TEST_F(ClassesTest, ARuleOfAnotherAcademyIsNotFoundUnderThisOne)
{
    const auto theirs = std::to_string(create_rule(other_academy, other_owner, weekly()));
    const auto path = rules(academy) + "/" + theirs;
    // Each call names the other academy's rule under this academy's path, and each is answered
    // 404: replace, delete, list classes and materialise.
    EXPECT_EQ(as(owner, Method::put, path, weekly()).status, 404);
    EXPECT_EQ(as(owner, Method::del, path).status, 404);
    EXPECT_EQ(as(owner, Method::get, path + "/classes").status, 404);
    EXPECT_EQ(as(owner, Method::put, path + "/classes", json::object{{"class_date", "2027-01-18T18:00:00Z"}}).status, 404);
    // The other academy's rule is still the only one: the refused calls neither deleted it nor
    // created another.
    EXPECT_EQ(count("SELECT COUNT(*) FROM recurrence_rules", {}), 1);
}

}  // namespace
