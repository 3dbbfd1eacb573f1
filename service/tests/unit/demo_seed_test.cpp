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
    };
    ASSERT_EQ(rules.size(), expected.size());
    for (const auto& e : expected) {
        ASSERT_TRUE(rules.count(e.key)) << e.key;
        const auto& r = rules[e.key];
        EXPECT_EQ(str(r.at("start_date")), e.start) << e.key;
        EXPECT_EQ(r.at("duration_min").as_int64(), e.duration) << e.key;
        EXPECT_EQ(r.at("professor_id").as_int64(), professor_id) << e.key;
        EXPECT_EQ(r.at("assistant_ids"), json::array{owner_id}) << e.key;
    }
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
    EXPECT_EQ(one_offs_ahead, 2);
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
