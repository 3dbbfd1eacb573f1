// seed-demo is idempotent: a rerun adds nothing that is already there.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <map>

#include "core/time.hpp"

#include "support/test_client.hpp"

using namespace veltra;
using test_support::Data;
using test_support::TestApp;

TEST(DemoSeed, ARerunAddsNoRowToAnyTable)
{
    TestApp t(Data::empty);
    const auto empty = test_support::row_counts(t.db());
    const auto first = t->seed_demo("2027-01-15T08:00:00Z");
    EXPECT_FALSE(first.empty());
    const auto seeded = test_support::row_counts(t.db());
    EXPECT_NE(seeded, empty);

    // Later, as when a developer runs it again on a data directory in use.
    EXPECT_TRUE(t->seed_demo("2027-03-01T08:00:00Z").empty());
    EXPECT_EQ(test_support::row_counts(t.db()), seeded);
}

TEST(DemoSeed, TheDemoAccountsSignInWithTheDemoPassword)
{
    TestApp t(Data::demo);
    for (const char* email : {"owner@demo.veltra.test", "professor@demo.veltra.test", "student1@demo.veltra.test",
                              "owner2@demo.veltra.test", "newcomer@demo.veltra.test"}) {
        auto me = t.client().signed_in(email).get("/api/users/me");
        ASSERT_EQ(me.status, 200) << email;
        EXPECT_EQ(me.data().at("email"), email);
    }
}

// The demo timetable, seeded at kNow (Friday 15 January 2027, 09:00 in Paris).
TEST(DemoSeed, TheTimetableHasItsRulesAndStoresClassesOnTheirInstances)
{
    using test_support::kNow;
    using test_support::str;
    namespace json = boost::json;
    TestApp t(Data::demo);
    const auto owner = t.client().signed_in("owner@demo.veltra.test");
    const auto academy = owner.get("/api/users/me").data().at("academy_id").as_int64();
    const auto base = "/api/academies/" + std::to_string(academy);
    const auto owner_id = t.user_id("owner@demo.veltra.test");
    const auto professor_id = t.user_id("professor@demo.veltra.test");

    // Rules by title and days: start (UTC; Paris is an hour ahead in winter), end.
    std::map<std::string, json::object> rules;
    const auto listed = owner.get(base + "/recurrence-rules");
    for (const auto& r : listed.data().as_array()) {
        std::string days;
        for (const auto& d : r.at("by_day").as_array()) days += str(d);
        rules[str(r.at("title")) + " " + days] = r.as_object();
    }
    struct Expected {
        std::string key, start;
        std::int64_t duration;
    };
    const std::vector<Expected> expected = {
        {"Fundamentals MOWEFR", "2026-12-14T18:00:00Z", 60},
        {"Advanced TUTH", "2026-12-15T18:00:00Z", 90},
        {"No-gi WE", "2026-12-16T19:30:00Z", 60},
        {"No-gi FR", "2026-12-18T11:15:00Z", 60},
        {"Kids TUTH", "2026-12-15T16:30:00Z", 45},
        {"Open mat SA", "2026-12-19T10:00:00Z", 120},
        {"Morning drills TUTH", "2026-11-03T06:00:00Z", 60},
        {"Competition prep SA", "2026-12-26T14:00:00Z", 90},
        {"Competition team TH", "2026-12-31T19:30:00Z", 60},
        {"Beginners' corner SU", "2027-01-03T09:00:00Z", 60},
    };
    ASSERT_EQ(rules.size(), expected.size());
    for (const auto& e : expected) {
        ASSERT_TRUE(rules.count(e.key)) << e.key;
        const auto& r = rules[e.key];
        EXPECT_EQ(str(r.at("start_date")), e.start) << e.key;
        EXPECT_EQ(r.at("duration_min").as_int64(), e.duration) << e.key;
        EXPECT_EQ(r.at("professor_id").as_int64(), professor_id) << e.key;
        EXPECT_EQ(r.at("assistant_ids").at(0), owner_id) << e.key;
    }
    // student3 assists one rule; another needs a subscription.
    EXPECT_EQ(rules["Beginners' corner SU"].at("assistant_ids"), (json::array{owner_id, t.user_id("student3@demo.veltra.test")}));
    EXPECT_TRUE(rules["Competition team TH"].at("need_subscription").as_bool());
    EXPECT_FALSE(rules["Fundamentals MOWEFR"].at("need_subscription").as_bool());
    EXPECT_EQ(rules["Kids TUTH"].at("max_capacity").as_int64(), 20);
    EXPECT_EQ(str(rules["Morning drills TUTH"].at("until")), "2027-01-01T22:59:59Z");  // the end of 1 January, in Paris
    EXPECT_EQ(rules["Competition prep SA"].at("count").as_int64(), 8);

    // Every stored class of a rule is that rule's instance: materialising its
    // day again meets the same class. One is canceled, one moved, and the
    // coming ones are booked.
    const auto classes = owner.get(base + "/classes").data().as_array();
    int from_rules = 0, canceled = 0, moved = 0, booked = 0, past_one_offs = 0, one_offs_ahead = 0;
    const auto now = core::iso8601_utc(kNow);
    for (const auto& cl : classes) {
        const auto original = str(cl.at("original_date"));
        if (cl.at("recurrence_rule_id").is_null()) {
            (original < now ? past_one_offs : one_offs_ahead)++;
            continue;
        }
        ++from_rules;
        EXPECT_GE(original, now);
        const auto again =
            owner.put(base + "/recurrence-rules/" + std::to_string(cl.at("recurrence_rule_id").as_int64()) + "/classes",
                      json::object{{"class_date", original}});
        EXPECT_EQ(again.status, 200) << original << json::serialize(again.body);
        EXPECT_EQ(again.data().at("id"), cl.at("id"));
        canceled += str(cl.at("status")) == "canceled";
        if (str(cl.at("status")) == "moved") {
            ++moved;
            EXPECT_NE(str(cl.at("actual_date")), original);
        }
        booked += cl.at("participants_count").as_int64() > 0;
    }
    EXPECT_GE(from_rules, 8);
    EXPECT_EQ(canceled, 1);
    EXPECT_EQ(moved, 1);
    EXPECT_GE(booked, 4);
    EXPECT_EQ(one_offs_ahead, 8);  // with the open mat of the coming hour
    EXPECT_EQ(past_one_offs, 40);  // the attendance classes, as they were

    // The North academy has two rules of its own.
    const auto north = t.client().signed_in("owner2@demo.veltra.test");
    const auto north_id = north.get("/api/users/me").data().at("academy_id").as_int64();
    EXPECT_EQ(north.get("/api/academies/" + std::to_string(north_id) + "/recurrence-rules").data().as_array().size(), 2u);

    // Seeding again at the same moment adds nothing.
    const auto counts = test_support::row_counts(t.db());
    EXPECT_TRUE(t->seed_demo(now).empty());
    EXPECT_EQ(test_support::row_counts(t.db()), counts);
}

// What the schedule's cases need, seen by student1 (seeded Friday 15 January
// 2027, 09:00 in Paris).
TEST(DemoSeed, TheScheduleHasItsCasesForStudentOne)
{
    using test_support::str;
    namespace json = boost::json;
    TestApp t(Data::demo);
    const auto student = t.client().signed_in("student1@demo.veltra.test");
    const auto academy = student.get("/api/users/me").data().at("academy_id").as_int64();
    const auto base = "/api/academies/" + std::to_string(academy);
    const auto window = [&](const char* from, const char* to) {
        std::map<std::string, json::object> out;  // by original date and title
        const auto answer = student.get(base + "/classes?start_date=" + from + "&end_date=" + to);
        for (const auto& c : answer.data().as_array()) out[str(c.at("original_date")) + " " + str(c.at("title"))] = c.as_object();
        return out;
    };

    // Booked in at least two classes of the coming seven days; attended one yesterday.
    int booked = 0;
    for (const auto& [key, c] : window("2027-01-15T08:00:00Z", "2027-01-22T08:00:00Z"))
        booked += c.at("is_enrolled").as_bool() && str(c.at("enrollment_status")) == "booked";
    EXPECT_GE(booked, 2);
    int attended = 0;
    for (const auto& [key, c] : window("2027-01-13T23:00:00Z", "2027-01-14T22:59:59Z"))
        attended += !c.at("enrollment_status").is_null() && str(c.at("enrollment_status")) == "attended";
    EXPECT_EQ(attended, 1);

    const auto ahead = window("2027-01-15T08:00:00Z", "2027-01-22T08:00:00Z");
    // Full: two places, both taken; student1's join is refused.
    const auto& full = ahead.at("2027-01-17T17:00:00Z Small-group privates");
    EXPECT_EQ(full.at("max_capacity").as_int64(), 2);
    EXPECT_EQ(full.at("participants_count").as_int64(), 2);
    auto refused = student.post("/api/classes/" + std::to_string(full.at("id").as_int64()) + "/join");
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(str(refused.body.at("code")), "class_full");
    // From 23:00 to half past midnight in Paris.
    EXPECT_EQ(ahead.at("2027-01-18T22:00:00Z Late-night open mat").at("duration_min").as_int64(), 90);
    // Three that overlap on Tuesday.
    for (const char* key :
         {"2027-01-19T11:00:00Z Takedowns", "2027-01-19T11:30:00Z Guard retention", "2027-01-19T12:00:00Z Mobility"})
        EXPECT_TRUE(ahead.count(key)) << key;

    // The subscription rule refuses student1's join.
    std::int64_t team = 0;
    const auto listed = student.get(base + "/recurrence-rules");
    for (const auto& r : listed.data().as_array())
        if (str(r.at("title")) == "Competition team") team = r.at("id").as_int64();
    ASSERT_NE(team, 0);
    const auto made = student.put(base + "/recurrence-rules/" + std::to_string(team) + "/classes",
                                  json::object{{"class_date", "2027-01-21T19:30:00Z"}});
    ASSERT_EQ(made.status, 201) << json::serialize(made.body);
    auto locked = student.post("/api/classes/" + std::to_string(made.data().at("id").as_int64()) + "/join");
    EXPECT_EQ(locked.status, 403);
    EXPECT_EQ(str(locked.body.at("code")), "subscription_required");

    // A two-day competition next week, student1 registered.
    bool found = false;
    const auto competitions = student.get(base + "/competitions");
    for (const auto& c : competitions.data().as_array())
        if (str(c.at("name")) == "Veltra Spring Open") {
            found = true;
            EXPECT_EQ(str(c.at("date")), "2027-01-23T09:00:00Z");
            EXPECT_EQ(str(c.at("endDate")), "2027-01-24T17:00:00Z");
        }
    EXPECT_TRUE(found);
    const auto mine =
        student.get("/api/users/" + std::to_string(t.user_id("student1@demo.veltra.test")) + "/competitions").data();
    ASSERT_EQ(mine.as_array().size(), 1u);
    EXPECT_EQ(str(mine.at(0).at("competition").at("name")), "Veltra Spring Open");
}
