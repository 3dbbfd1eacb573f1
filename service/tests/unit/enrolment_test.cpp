// Joining, leaving and enrolling members in classes, and what each viewer
// reads of a class, through the router on the engine the run names.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <functional>
#include <optional>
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

// Dates around the test clock (Friday 2027-01-15 08:00 UTC).
constexpr const char* kAhead = "2027-01-20T18:00:00Z";
// Five days before the test clock, so a class there has already ended.
constexpr const char* kPast = "2027-01-10T18:00:00Z";

// Defaults describe a normal class ahead of the clock with no moved date, no capacity limit and no
// subscription; cases override single fields through designated initialisers, and add_class writes
// empty optionals as SQL NULL.
struct ClassSpec {
    std::string status = "normal";
    std::string original = kAhead;
    std::optional<std::string> actual = std::nullopt;
    std::optional<std::int64_t> capacity = std::nullopt;
    bool need_subscription = false;
};

// Each test gets a fresh fixture, so the TestApp, its database and the ids below start anew; the
// constructor seeds one academy with its members and a second academy with its own owner.
class EnrolmentTest : public ::testing::Test {
protected:
    EnrolmentTest()
    {
        // Users and academies go in one transaction; the role inserts come after it, each through
        // the stored role helper in its own transaction.
        t.db().transaction([&](storage::Connection& c) {
            // 400 days of 86400 seconds before kNow, used as every creation time here.
            const auto when = core::iso8601_utc(kNow - 400 * 86400);
            auto user = [&](const std::string& email) {
                return test_support::insert_user(c, email, "Test", email.substr(0, 3), when);
            };
            owner = user("owner@test");
            professor = user("prof@test");
            student = user("student@test");
            student2 = user("student2@test");
            pending = user("pending@test");
            managed = user("managed@test");
            other_owner = user("other@test");
            academy = test_support::insert_academy(c, "Alpha", "ALPHA1", owner, when);
            other_academy = test_support::insert_academy(c, "Bravo", "BRAVO1", other_owner, when);
            // Kept for the tests: captures when by value because the transaction lambda's local is
            // gone by the time role runs, and reaches the database through t rather than through
            // the connection c.
            role = [&, when](std::int64_t u, std::int64_t a, const char* r, const char* s) {
                t.db().transaction([&](storage::Connection& w) { test_support::insert_role(w, u, a, r, s, when); });
            };
        });
        role(owner, academy, "owner", "validated");
        role(professor, academy, "professor", "validated");
        role(student, academy, "student", "validated");
        role(student2, academy, "student", "validated");
        // pending is never validated and managed is owner_managed; the staff test expects the
        // first refused and the second enrolled.
        role(pending, academy, "student", "pending_for_approval");
        role(managed, academy, "student", "owner_managed");
        role(other_owner, other_academy, "owner", "validated");
    }

    // A null body sends an empty request body; any other value is serialised to JSON.
    Answer as(std::int64_t user, Method m, const std::string& path, const json::value& body = nullptr)
    {
        return t.client().as_user(user).call(m, path, body.is_null() ? "" : json::serialize(body));
    }

    // An in_academy of 0 selects the fixture's academy. Every class is titled Open mat, lasts 60
    // minutes and takes kNow as its timestamps; the id comes from RETURNING.
    std::int64_t add_class(const ClassSpec& spec, std::int64_t in_academy = 0)
    {
        std::int64_t id = 0;
        t.db().transaction([&](storage::Connection& c) {
            id = c.query_one("INSERT INTO classes (academy_id, title, status, original_date, actual_date, duration_min, "
                             "max_capacity, need_subscription, created_at, updated_at) "
                             "VALUES (?, 'Open mat', ?, ?, ?, 60, ?, ?, ?, ?) RETURNING id",
                             {in_academy ? in_academy : academy, spec.status, spec.original,
                              spec.actual ? storage::Value(*spec.actual) : storage::Value(nullptr),
                              spec.capacity ? storage::Value(*spec.capacity) : storage::Value(nullptr),
                              std::int64_t(spec.need_subscription), core::iso8601_utc(kNow), core::iso8601_utc(kNow)})
                     ->integer(0);
        });
        return id;
    }

    // Writes the row straight into student_classes, skipping the join rules, so cases can start
    // from states such as attended or absent that a join would not create.
    void enrol(std::int64_t class_id, std::int64_t user, const char* status)
    {
        t.db().transaction([&](storage::Connection& c) {
            c.execute("INSERT INTO student_classes (class_id, student_id, status, created_at, updated_at) "
                      "VALUES (?, ?, ?, '2027-01-10T00:00:00Z', '2027-01-10T00:00:00Z')",
                      {class_id, user, std::string(status)});
        });
    }

    // The student's row status, "" when he has none.
    std::string row_status(std::int64_t class_id, std::int64_t user)
    {
        // Left empty when no row matches, so a missing enrolment compares equal to "".
        std::string out;
        t.db().read([&](storage::Connection& c) {
            if (auto row =
                    c.query_one("SELECT status FROM student_classes WHERE class_id = ? AND student_id = ?", {class_id, user}))
                out = row->text(0);
        });
        return out;
    }

    std::int64_t count(const std::string& sql, std::vector<storage::Value> params)
    {
        std::int64_t n = 0;
        // Reads the first column of the first row, so sql must return at least one row, as a COUNT
        // query does.
        t.db().read([&](storage::Connection& c) { n = c.query(sql, params).at(0).integer(0); });
        return n;
    }

    static std::string path(std::int64_t class_id, const char* tail = "")
    {
        // For example path(7, "/join") gives /api/classes/7/join.
        return "/api/classes/" + std::to_string(class_id) + tail;
    }

    static std::string code_of(const Answer& a)
    {
        // Success bodies carry no code, so they yield "" and compare equal to the empty code in
        // the cases.
        return a.body.is_object() && a.body.as_object().contains("code") ? str(a.body.at("code")) : "";
    }

    test_support::TestApp t;
    // Set in the constructor; inserts a role for a user, academy, role name and status.
    std::function<void(std::int64_t, std::int64_t, const char*, const char*)> role;
    std::int64_t owner = 0, professor = 0, student = 0, student2 = 0, pending = 0, managed = 0, other_owner = 0;
    std::int64_t academy = 0, other_academy = 0;
};

TEST_F(EnrolmentTest, JoiningBooksOnceAndRefusesCanceledEndedFullAndSubscriptionClasses)
{
    struct Case {
        const char* name;
        ClassSpec spec;
        std::vector<std::pair<std::int64_t*, const char*>> rows;  // enrolments before the call
        int status;
        const char* code;
        const char* row_after;  // the student's row afterwards ("" none)
    };
    // Each case gets its own class, so earlier cases leave no rows behind for later ones. A repeat
    // join answers 200 without changing the row, a fresh or renewed booking 201, and with capacity
    // 1 a booked or attended student2 fills the class while a canceled one does not.
    const std::vector<Case> cases = {
        {"an open class", {}, {}, 201, "", "booked"},
        {"joined already: nothing changes", {}, {{&student, "booked"}}, 200, "", "booked"},
        {"attended already: nothing changes", {}, {{&student, "attended"}}, 200, "", "attended"},
        {"after leaving, joining again", {}, {{&student, "canceled"}}, 201, "", "booked"},
        {"a canceled class", {.status = "canceled"}, {}, 409, "class_canceled", ""},
        {"an ended class", {.original = kPast}, {}, 409, "class_ended", ""},
        {"moved ahead from a past date", {.status = "moved", .original = kPast, .actual = kAhead}, {}, 201, "", "booked"},
        {"moved into the past", {.status = "moved", .actual = kPast}, {}, 409, "class_ended", ""},
        {"the last place taken", {.capacity = 1}, {{&student2, "booked"}}, 409, "class_full", ""},
        {"attended places count", {.capacity = 1}, {{&student2, "attended"}}, 409, "class_full", ""},
        {"a canceled enrolment frees its place", {.capacity = 1}, {{&student2, "canceled"}}, 201, "", "booked"},
        {"a class that needs a subscription", {.need_subscription = true}, {}, 403, "subscription_required", ""},
        {"a full class the student is in already", {.capacity = 1}, {{&student, "booked"}}, 200, "", "booked"},
    };
    for (const auto& c : cases) {
        const auto id = add_class(c.spec);
        // Earlier enrolments go straight to the table, before the join under test.
        for (const auto& [who, status] : c.rows) enrol(id, *who, status);
        auto a = as(student, Method::post, path(id, "/join"));
        EXPECT_EQ(a.status, c.status) << c.name << ": " << json::serialize(a.body);
        EXPECT_EQ(code_of(a), c.code) << c.name;
        EXPECT_EQ(row_status(id, student), c.row_after) << c.name;
        // 200 and 201 return the class, with is_enrolled expected false only when the row ends
        // canceled; refusals must carry a non-empty message.
        if (a.status < 300) {
            EXPECT_EQ(a.data().at("id").as_int64(), id) << c.name;
            EXPECT_EQ(a.data().at("is_enrolled").as_bool(), std::string(c.row_after) != "canceled") << c.name;
        } else {
            EXPECT_FALSE(str(a.body.at("message")).empty()) << c.name;
        }
    }
    // No class has this id, so the join answers 404.
    EXPECT_EQ(as(student, Method::post, path(999999, "/join")).status, 404);
    // The refusal reads in the caller's language.
    const auto locked = add_class({.need_subscription = true});
    // in("fr") sets the caller's language; only the message text is checked.
    auto fr = t.client().as_user(student).in("fr").call(Method::post, path(locked, "/join"));
    EXPECT_EQ(str(fr.body.at("message")), "Ce cours nécessite un abonnement actif.");
}

TEST_F(EnrolmentTest, LeavingCancelsABookingAndNeverTouchesAttendance)
{
    struct Case {
        const char* name;
        ClassSpec spec;
        const char* row_before;  // "" none
        int status;
        const char* code;
        const char* row_after;
    };
    // Only a booked row is canceled. A missing or canceled row is not_enrolled, attended and
    // absent rows are attendance_recorded, and an ended class keeps its booking; a canceled class
    // still lets the student leave.
    const std::vector<Case> cases = {
        {"booked", {}, "booked", 200, "", "canceled"},
        {"not enrolled", {}, "", 409, "not_enrolled", ""},
        {"left already", {}, "canceled", 409, "not_enrolled", "canceled"},
        {"attended", {}, "attended", 409, "attendance_recorded", "attended"},
        {"marked absent", {}, "absent", 409, "attendance_recorded", "absent"},
        {"an ended class", {.original = kPast}, "booked", 409, "class_ended", "booked"},
        {"a canceled class", {.status = "canceled"}, "booked", 200, "", "canceled"},
    };
    for (const auto& c : cases) {
        const auto id = add_class(c.spec);
        // An empty row_before means no enrolment is written.
        if (*c.row_before) enrol(id, student, c.row_before);
        auto a = as(student, Method::post, path(id, "/leave"));
        EXPECT_EQ(a.status, c.status) << c.name << ": " << json::serialize(a.body);
        EXPECT_EQ(code_of(a), c.code) << c.name;
        EXPECT_EQ(row_status(id, student), c.row_after) << c.name;
        if (a.status == 200) {
            EXPECT_FALSE(a.data().at("is_enrolled").as_bool()) << c.name;
            EXPECT_EQ(str(a.data().at("enrollment_status")), "canceled") << c.name;
        }
    }
}

TEST_F(EnrolmentTest, OfConcurrentJoinsForTheLastPlaceExactlyOneWins)
{
    std::vector<std::int64_t> students;
    t.db().transaction([&](storage::Connection& c) {
        for (int i = 0; i < 6; ++i)
            students.push_back(
                test_support::insert_user(c, "racer" + std::to_string(i) + "@test", "R", "R", core::iso8601_utc(kNow - 86400)));
    });
    for (const auto s : students) role(s, academy, "student", "validated");
    // Capacity 2 with student2 already booked leaves one place for six racers.
    const auto id = add_class({.capacity = 2});
    enrol(id, student2, "booked");

    // Sized up front so each thread writes only its own slot and the vector never reallocates
    // while threads run; all are joined before the answers are read.
    std::vector<Answer> answers(students.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < students.size(); ++i)
        threads.emplace_back([&, i] { answers[i] = as(students[i], Method::post, path(id, "/join")); });
    for (auto& th : threads) th.join();
    int won = 0;
    for (const auto& a : answers) {
        // Losers must be refused as class_full; no other outcome is allowed.
        ASSERT_TRUE(a.status == 201 || (a.status == 409 && code_of(a) == "class_full")) << a.status << json::serialize(a.body);
        won += a.status == 201;
    }
    EXPECT_EQ(won, 1);
    // Two booked rows remain, student2's and the single winner's, so the capacity held.
    EXPECT_EQ(count("SELECT COUNT(*) FROM student_classes WHERE class_id = ? AND status = 'booked'", {id}), 2);
}

TEST_F(EnrolmentTest, StaffEnrolMembersOfTheClasssAcademy)
{
    // Always names the fixture's academy in the path, whichever academy the class belongs to.
    const auto under = [&](std::int64_t user, std::int64_t class_id) {
        return "/api/academies/" + std::to_string(academy) + "/users/" + std::to_string(user) + "/classes/" +
               std::to_string(class_id) + "/join";
    };
    struct Case {
        const char* name;
        ClassSpec spec;
        std::int64_t* member;
        int status;
        const char* code;
    };
    // Staff enrolment skips the subscription check but keeps the capacity, canceled and ended
    // checks; capacity 0 is full from the start.
    const std::vector<Case> cases = {
        {"a student", {}, &student, 201, ""},
        {"a member the owner manages", {}, &managed, 201, ""},
        // The manager decides; no subscription is asked of the member.
        {"into a class that needs a subscription", {.need_subscription = true}, &student, 201, ""},
        {"into a full class", {.capacity = 0}, &student, 409, "class_full"},
        {"into a canceled class", {.status = "canceled"}, &student, 409, "class_canceled"},
        {"into an ended class", {.original = kPast}, &student, 409, "class_ended"},
    };
    for (const auto& c : cases) {
        const auto id = add_class(c.spec);
        auto a = as(professor, Method::post, under(*c.member, id));
        EXPECT_EQ(a.status, c.status) << c.name << ": " << json::serialize(a.body);
        EXPECT_EQ(code_of(a), c.code) << c.name;
        EXPECT_EQ(row_status(id, *c.member), c.status == 201 ? "booked" : "") << c.name;
    }
    const auto id = add_class({});
    ASSERT_EQ(as(owner, Method::post, under(student, id)).status, 201);
    // Enrolling the same member twice answers 200 the second time, as a student's repeat join
    // does.
    EXPECT_EQ(as(owner, Method::post, under(student, id)).status, 200);
    // Someone who is not a validated member: 422 naming the user.
    for (const auto who : {pending, other_owner}) {
        auto a = as(owner, Method::post, under(who, id));
        EXPECT_EQ(a.status, 422) << json::serialize(a.body);
        EXPECT_TRUE(a.body.at("errors").as_object().contains("userId"));
    }
    // Another academy's class under this academy's path is not found.
    EXPECT_EQ(as(owner, Method::post, under(student, add_class({}, other_academy))).status, 404);
}

TEST_F(EnrolmentTest, EachViewerReadsHisOwnEnrolmentOnEveryClassAnswer)
{
    const auto rules = "/api/academies/" + std::to_string(academy) + "/recurrence-rules";
    // A weekly Monday and Wednesday rule with professor as its only assistant.
    auto rule = as(owner, Method::post, rules,
                   json::object{{"title", "Fundamentals"},
                                {"frequency", "weekly"},
                                {"start_date", "2027-01-04T18:00:00Z"},
                                {"by_day", json::array{"MO", "WE"}},
                                {"duration_min", 60},
                                {"max_capacity", 10},
                                {"assistant_ids", json::array{professor}}});
    ASSERT_EQ(rule.status, 201) << json::serialize(rule.body);
    const auto rule_path = rules + "/" + std::to_string(rule.data().at("id").as_int64()) + "/classes";
    // kAhead is a Wednesday at the rule's 18:00, so materialising it creates the class with 201.
    const auto made = as(student, Method::put, rule_path, json::object{{"class_date", kAhead}});
    ASSERT_EQ(made.status, 201);
    const auto id = made.data().at("id").as_int64();
    ASSERT_EQ(as(student, Method::post, path(id, "/join")).status, 201);
    // student2 is recorded absent directly, so the class has one booking and one attendance
    // record.
    enrol(id, student2, "absent");  // an attendance record

    // Every endpoint that answers the class, as each viewer.
    const auto answers = [&](std::int64_t viewer) {
        // Takes an object answer as it is, or the class with this id out of an array answer; a
        // missing class is a test failure and yields an empty object.
        const auto one_of = [&](const Answer& a) -> json::object {
            EXPECT_LT(a.status, 300) << json::serialize(a.body);
            const auto& d = a.data();
            if (d.is_object()) return d.as_object();
            for (const auto& c : d.as_array())
                if (c.at("id").as_int64() == id) return c.as_object();
            ADD_FAILURE() << "class missing";
            return {};
        };
        std::vector<std::pair<std::string, json::object>> out;
        out.emplace_back("get", one_of(as(viewer, Method::get, path(id))));
        out.emplace_back("window", one_of(as(viewer, Method::get,
                                             "/api/academies/" + std::to_string(academy) +
                                                 "/classes?start_date=2027-01-18T00:00:00Z&end_date=2027-01-24T23:59:59Z")));
        out.emplace_back("rule's classes", one_of(as(viewer, Method::get, rule_path)));
        // Materialising the same date again must return the existing class, not a new one.
        out.emplace_back("materialise", one_of(as(viewer, Method::put, rule_path, json::object{{"class_date", kAhead}})));
        out.emplace_back("all classes", one_of(as(viewer, Method::get, "/api/classes")));
        // Only the owner runs the changing endpoints; cancel is followed by reactivate, so the
        // class is back to normal. The owner comes last in the list, so these changes follow the
        // other viewers' reads.
        if (viewer == owner) {
            out.emplace_back("update", one_of(as(viewer, Method::put, path(id), json::object{{"title", "Renamed"}})));
            out.emplace_back("cancel", one_of(as(viewer, Method::post, path(id, "/cancel"))));
            out.emplace_back("reactivate", one_of(as(viewer, Method::post, path(id, "/reactivate"))));
        }
        return out;
    };
    struct Expect {
        std::int64_t* viewer;
        bool enrolled;
        json::value status;
        std::size_t records;  // student_classes entries he sees
        bool emails;
    };
    // Students see only their own enrolment status; student sees no attendance record, student2
    // sees his own, and staff see it together with member emails.
    for (const auto& e : std::vector<Expect>{{&student, true, "booked", 0, false},
                                             {&student2, true, "absent", 1, false},
                                             {&professor, false, nullptr, 1, true},
                                             {&owner, false, nullptr, 1, true}}) {
        for (const auto& [where, c] : answers(*e.viewer)) {
            const auto label = where + " as user " + std::to_string(*e.viewer);
            EXPECT_EQ(c.at("is_enrolled").as_bool(), e.enrolled) << label;
            EXPECT_EQ(c.at("enrollment_status"), e.status) << label;
            // The booking and the absent record both count as participants.
            EXPECT_EQ(c.at("participants_count").as_int64(), 2) << label;
            EXPECT_FALSE(c.at("need_rating").as_bool()) << label;
            ASSERT_EQ(c.at("assistants").as_array().size(), 1u) << label;
            EXPECT_EQ(c.at("assistants").at(0).at("id").as_int64(), professor) << label;
            const auto& students = c.at("students").as_array();
            ASSERT_EQ(students.size(), 2u) << label;
            // The students list is expected to put student ahead of student2.
            EXPECT_EQ(students.at(0).at("id").as_int64(), student) << label;
            EXPECT_EQ(students.at(0).as_object().contains("email"), e.emails) << label;
            const auto& records = c.at("student_classes").as_array();
            // Staff see one record although two rows exist; it is student2's absent row, not
            // student's booking.
            ASSERT_EQ(records.size(), e.records) << label;
            if (e.records) {
                EXPECT_EQ(records.at(0).at("student").at("id").as_int64(), student2) << label;
                EXPECT_EQ(str(records.at(0).at("status")), "absent") << label;
            }
        }
    }
}

TEST_F(EnrolmentTest, CancellingNotifiesTheBookedStudentsOnly)
{
    const auto id = add_class({});
    ASSERT_EQ(as(student, Method::post, path(id, "/join")).status, 201);
    ASSERT_EQ(as(student2, Method::post, path(id, "/join")).status, 201);
    ASSERT_EQ(as(student2, Method::post, path(id, "/leave")).status, 200);
    // By then student is booked and student2's row is canceled.
    ASSERT_EQ(as(owner, Method::post, path(id, "/cancel"), json::object{{"reason", "Holiday"}}).status, 200);
    const auto notices = [&](std::int64_t who) {
        return count("SELECT COUNT(*) FROM outbox_notices WHERE kind = 'classes.canceled' AND recipient_user_id = ?", {who});
    };
    // Only the still booked student gets the classes.canceled notice.
    EXPECT_EQ(notices(student), 1);
    EXPECT_EQ(notices(student2), 0);
    // Reactivating a class that is not canceled changes nothing and says so with 200.
    ASSERT_EQ(as(owner, Method::post, path(id, "/reactivate")).status, 200);
    auto again = as(owner, Method::post, path(id, "/reactivate"));
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(str(again.data().at("status")), "normal");
    // Cancel and reactivate leave student's booking in place.
    EXPECT_EQ(row_status(id, student), "booked");
}

TEST_F(EnrolmentTest, TheWindowListCarriesItsTotal)
{
    // Five classes from 18 to 22 January fall in the window and one on 1 February falls outside
    // it.
    for (int day = 18; day <= 22; ++day) add_class({.original = "2027-01-" + std::to_string(day) + "T18:00:00Z"});
    add_class({.original = "2027-02-01T18:00:00Z"});
    const auto base =
        "/api/academies/" + std::to_string(academy) + "/classes?start_date=2027-01-18T00:00:00Z&end_date=2027-01-24T23:59:59Z";
    auto first = as(student, Method::get, base + "&per_page=2&page=1");
    ASSERT_EQ(first.status, 200) << json::serialize(first.body);
    EXPECT_EQ(first.data().as_array().size(), 2u);
    EXPECT_EQ(first.body.at("meta").at("total").as_int64(), 5);
    EXPECT_EQ(first.body.at("meta").at("per_page").as_int64(), 2);
    EXPECT_EQ(first.header("X-Total-Count"), "5");
    // With 2 per page, five classes give pages of 2, 2 and 1, so page 3 holds one.
    auto last = as(student, Method::get, base + "&per_page=2&page=3");
    EXPECT_EQ(last.data().as_array().size(), 1u);
    EXPECT_EQ(last.body.at("meta").at("page").as_int64(), 3);
    auto all = as(student, Method::get, base);
    EXPECT_EQ(all.data().as_array().size(), 5u);
    // Without per_page every class comes back and meta reports per_page as null.
    EXPECT_TRUE(all.body.at("meta").at("per_page").is_null());
}

}  // namespace
