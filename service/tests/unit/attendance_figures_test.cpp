// Attendance figures of members through the router, on the engine the run
// names: statistics by period, weekly and monthly series across a year end
// (2026 has 53 ISO weeks), classes by tag, the academy's top students, counts
// for many members, who may ask, and the demo's class of the coming hour.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <tuple>

#include "app.hpp"
#include "core/dates.hpp"
#include "core/time.hpp"
#include "support/test_client.hpp"

using namespace veltra;
namespace json = boost::json;
using core::Method;

namespace {

using test_support::Answer;
using test_support::kNow;  // Friday 2027-01-15T08:00:00Z, in ISO week 2027-W02
using test_support::str;

// Parses an ISO 8601 timestamp into integer seconds, the unit of kNow and the clock. It is used to
// move the clock and to check that consecutive week starts are 7 * 86400 apart.
std::int64_t at(const std::string& iso) { return core::parse_iso8601(iso).value(); }

// Reads any JSON number as a double, whether the router wrote it as an integer or a float. This
// lets EXPECT_DOUBLE_EQ compare an integral 0 with 0.0.
double num(const json::value& v) { return v.to_number<double>(); }

// Seeds two academies and moves the clock to kNow before each test. "Alpha" holds one member for
// each role and status; "Bravo" is owned by the outsider, and Sam also studies there. Alpha's
// class history spans the 2026/2027 year end, so that period, ISO-week and month boundaries can be
// checked against hand-counted totals.
class AttendanceFiguresTest : public ::testing::Test {
protected:
    AttendanceFiguresTest()
    {
        // All rows are made in one transaction. Every member joins 800 days before kNow, so each
        // membership is older than every class below.
        t.db().transaction([&](storage::Connection& c) {
            const auto when = core::iso8601_utc(kNow - 800 * 86400);
            // Keeps the user rows short; only the admin passes true for the last argument.
            auto user = [&](const std::string& email, const std::string& first, const std::string& last, bool admin = false) {
                return test_support::insert_user(c, email, first, last, when, admin);
            };
            owner = user("owner@test", "Olga", "Owner");
            professor = user("prof@test", "Paul", "Prof");
            sam = user("sam@test", "Sam", "Student");
            zoe = user("zoe@test", "Zoe", "Adams");
            // The first name is lowercase on purpose: the top-students ordering is expected to
            // compare names without regard to case, so "anna" sorts before "Sam".
            anna = user("anna@test", "anna", "Zimmer");
            blocked = user("blocked@test", "Bob", "Blocked");
            absentee = user("absent@test", "Carl", "Absent");
            pending = user("pending@test", "Pia", "Pending");
            outsider = user("outsider@test", "Otto", "Outside");
            admin = user("admin@test", "Ada", "Admin", true);
            academy = test_support::insert_academy(c, "Alpha", "ALPHA1", owner, when);
            other = test_support::insert_academy(c, "Bravo", "BRAVO1", outsider, when);
            // Zoe's "owner_managed" status is what is_managed=true selects. Bob's "blocked" status
            // keeps his attended class out of the top students. Pia's "pending_for_approval"
            // status makes her 403 in the permission matrix.
            const std::vector<std::tuple<std::int64_t, const char*, const char*>> roles = {
                {owner, "owner", "validated"},      {professor, "professor", "validated"},
                {sam, "student", "validated"},      {zoe, "student", "owner_managed"},
                {anna, "student", "validated"},     {blocked, "student", "blocked"},
                {absentee, "student", "validated"}, {pending, "student", "pending_for_approval"}};
            for (const auto& [who, role, status] : roles) test_support::insert_role(c, who, academy, role, status, when);
            test_support::insert_role(c, outsider, other, "owner", "validated", when);
            // Sam is also a validated student of Bravo. The Bravo class below must therefore never
            // reach his Alpha figures.
            test_support::insert_role(c, sam, other, "student", "validated", when);
            // Sex, birthday and belt for the top students' filters.
            const std::vector<std::tuple<std::int64_t, const char*, const char*, const char*>> details = {
                {sam, "Male", "1995-07-01", "Purple"},
                {zoe, "Female", "2010-05-01", "Blue"},
                {anna, "male", "1990-03-03", "White"}};
            // Gender is stored as both "Male" and "male". The gender filter is expected to match
            // both spellings and to accept "FEMALE" for "Female".
            for (const auto& [who, gender, birthday, belt] : details)
                c.execute("UPDATE users SET gender = ?, birthday = ?, belt_color = ? WHERE id = ?",
                          {std::string(gender), std::string(birthday), std::string(belt), who});

            guard = tag(c, academy, "Guard passes");
            subs = tag(c, academy, "Submissions");
            takedowns = tag(c, academy, "Takedowns");
            // This tag belongs to Bravo, so it must never appear in Alpha's by-tag figures.
            const auto elsewhere = tag(c, other, "Elsewhere");

            // Start (UTC), minutes (0: unset), status; tags; records.
            // ISO weeks: 2026-11-27 W48, 12-01 W49, 12-21 W52, 12-29 and 2027-01-02 W53 of 2026,
            // 01-05 and 01-06 W01 of 2027, 01-12 to 01-15 W02.
            add(c, academy, "2026-11-27T18:00:00Z", 60, "moved", {guard}, {{sam, "attended"}, {anna, "attended"}},
                "2026-12-01T18:00:00Z");
            // Anna's absence here gives her one marked-but-unattended class. That makes her total
            // rate 2 of 3, and 3 of 4 once a class is added later. The class before this one was
            // planned for 11-27 in W48 but moved to 12-01 in W49; figures are expected to use the
            // new date.
            add(c, academy, "2026-12-21T18:00:00Z", 90, "normal", {guard},
                {{sam, "attended"}, {zoe, "attended"}, {anna, "absent"}});
            // A duration of 0 is stored as NULL, and the expected minutes count it as 60. Its two
            // tags make Guard passes 3 and Submissions 2 for Sam.
            add(c, academy, "2026-12-29T18:00:00Z", 0, "normal", {guard, subs}, {{sam, "attended"}, {zoe, "attended"}});
            // 2 January 2027 is a Saturday in ISO week 53 of 2026. This one class sits in January
            // for months and in 2026 for weeks.
            add(c, academy, "2027-01-02T10:00:00Z", 45, "normal", {subs}, {{sam, "attended"}, {zoe, "attended"}});
            // Sam is absent here while Zoe attends, which makes Zoe's January count 3 against
            // Sam's 2.
            add(c, academy, "2027-01-05T18:00:00Z", 60, "normal", {guard}, {{sam, "absent"}, {zoe, "attended"}});
            // The class is canceled although both records say attended. It must drop out of every
            // count and out of the marked classes behind the attendance rate.
            add(c, academy, "2027-01-06T18:00:00Z", 60, "canceled", {guard}, {{sam, "attended"}, {zoe, "attended"}});
            // This is the only W02 class that is counted. The blocked member's attendance here is
            // still excluded from the top students, and the absentee's absence is his only record.
            add(c, academy, "2027-01-12T18:00:00Z", 120, "normal", {takedowns},
                {{sam, "attended"}, {zoe, "attended"}, {anna, "attended"}, {blocked, "attended"}, {absentee, "absent"}});
            // A booking before kNow is not an attendance. Sam has nothing counted in W02 apart
            // from the 01-12 class.
            add(c, academy, "2027-01-14T18:00:00Z", 60, "normal", {guard}, {{sam, "booked"}});
            add(c, other, "2027-01-13T18:00:00Z", 60, "normal", {elsewhere}, {{sam, "attended"}});
        });
        // The clock is set after seeding. "This week", "this month" and "this year", and the
        // cut-off of series at the current week or month, are all measured from kNow.
        t.clock.set(kNow);
    }

    // Inserts a tag into the given academy, using the label as its name too, with fixed
    // timestamps, and returns the new row id.
    static std::int64_t tag(storage::Connection& c, std::int64_t academy, const std::string& label)
    {
        return c
            .query_one("INSERT INTO material_tags (academy_id, label, name, created_at, updated_at) VALUES (?, ?, ?, ?, ?) "
                       "RETURNING id",
                       {academy, label, label, std::string("2026-01-01T00:00:00Z"), std::string("2026-01-01T00:00:00Z")})
            ->integer(0);
    }

    // original_date always holds start. actual_date is set only when moved_to is given; otherwise
    // it is NULL. A duration of 0 becomes NULL. Tag links and one student_classes row per record
    // follow, all stamped with the class start.
    static void add(storage::Connection& c, std::int64_t academy, const std::string& start, std::int64_t minutes,
                    const std::string& status, const std::vector<std::int64_t>& tags,
                    const std::vector<std::pair<std::int64_t, std::string>>& records, const std::string& moved_to = "")
    {
        const auto id =
            c.query_one("INSERT INTO classes (academy_id, title, status, original_date, actual_date, duration_min, created_at, "
                        "updated_at) VALUES (?, 'Class', ?, ?, ?, ?, ?, ?) RETURNING id",
                        {academy, status, start, moved_to.empty() ? storage::Value(nullptr) : storage::Value(moved_to),
                         minutes ? storage::Value(minutes) : storage::Value(nullptr), start, start})
                ->integer(0);
        for (auto t : tags) c.execute("INSERT INTO class_material_tags (class_id, tag_id) VALUES (?, ?)", {id, t});
        for (const auto& [who, state] : records)
            c.execute("INSERT INTO student_classes (class_id, student_id, status, created_at, updated_at) VALUES (?, ?, ?, ?, ?)",
                      {id, who, state, start, start});
    }

    // A caller of 0 sends the request without signing in. This is how the permission matrix gets
    // its 401 column.
    Answer get(std::int64_t caller, const std::string& path)
    {
        return caller ? t.client().as_user(caller).get(path) : t.client().get(path);
    }
    // The status failure is non-fatal. On a non-200 answer an empty object is returned, so the
    // caller's next at() fails on a missing key instead of reading the error body as figures.
    json::value ok(std::int64_t caller, const std::string& path)
    {
        auto a = get(caller, path);
        EXPECT_EQ(a.status, 200) << path << " " << json::serialize(a.body);
        return a.status == 200 ? a.data() : json::value(json::object{});
    }
    // academy_id always comes first, and any extra query is joined with "&". For example,
    // in_academy("/x", "period=year") gives "/x?academy_id=<id>&period=year".
    std::string in_academy(const std::string& path, const std::string& query = "")
    {
        return path + "?academy_id=" + std::to_string(academy) + (query.empty() ? "" : "&" + query);
    }
    // The tail can be empty, a sub-route such as "/by-tag", or a query starting with "?". Callers
    // add academy_id themselves.
    std::string of(std::int64_t user, const std::string& tail)
    {
        return "/api/users/" + std::to_string(user) + "/attendance" + tail;
    }

    test_support::TestApp t;
    // Zero until the constructor fills them in. A zero caller means anonymous in get().
    std::int64_t owner = 0, professor = 0, sam = 0, zoe = 0, anna = 0, blocked = 0, absentee = 0, pending = 0, outsider = 0,
                 admin = 0, academy = 0, other = 0, guard = 0, subs = 0, takedowns = 0;
};

// Sam's counted classes: 12-01 (moved there, 60 min), 12-21 (90), 12-29 (unset: 60), 01-02 (45), 01-12 (120).
// Not counted: the absence, the canceled class, the booking, the other academy's class.
TEST_F(AttendanceFiguresTest, StatisticsCountAttendedClassesOfThePeriod)
{
    // One expected statistics answer per period. The optional averages are left unset where the
    // answer must not contain the key at all.
    struct Case {
        std::string period;
        std::int64_t classes, minutes;
        double hours, per_week, hours_per_week;
        std::int64_t weeks_active;
        std::optional<double> per_month, per_year;
    };
    // Total: 60+90+60+45+120 = 375 min, 6.25 h, shown as 6.3. Over 7 weeks that is 5/7 = 0.7
    // classes and 6.25/7 = 0.9 hours per week. The active weeks are W49, W52, W53 and W02, giving
    // 4. Month: 45+120 = 165 min, 2.75 h shown as 2.8, 2/3 = 0.7 per week. The year holds only
    // January, so 2 per month.
    const std::vector<Case> cases = {
        // From W49 of 2026 to W02 of 2027: 7 weeks; December and January: 2 months, 2 years.
        {"total", 5, 375, 6.3, 0.7, 0.9, 4, 2.5, 2.5},
        // From W53 of 2026 (holding 1 January) to W02: 3 weeks.
        {"month", 2, 165, 2.8, 0.7, 0.9, 2, std::nullopt, std::nullopt},
        {"year", 2, 165, 2.8, 0.7, 0.9, 2, 2.0, std::nullopt},
    };
    for (const auto& c : cases) {
        // The /me route and Sam's own id route, both asked by Sam, must give identical figures.
        for (const auto& path : {std::string("/api/users/me/attendance"), of(sam, "")}) {
            const auto s = ok(sam, in_academy(path, "period=" + c.period)).as_object();
            SCOPED_TRACE(c.period + " " + path);
            EXPECT_EQ(s.at("period"), c.period.c_str());
            EXPECT_EQ(s.at("classesAttended"), c.classes);
            EXPECT_EQ(s.at("totalMinutes"), c.minutes);
            EXPECT_DOUBLE_EQ(num(s.at("totalHours")), c.hours);
            EXPECT_DOUBLE_EQ(num(s.at("averagePerWeek")), c.per_week);
            EXPECT_DOUBLE_EQ(num(s.at("averageHoursPerWeek")), c.hours_per_week);
            EXPECT_EQ(s.at("weeksActive"), c.weeks_active);
            // These two fields do not follow the period. They always describe the current month:
            // January's classes on 01-02 and 01-12.
            EXPECT_EQ(s.at("classesThisMonth"), 2);
            EXPECT_EQ(s.at("minutesThisMonth"), 165);
            // averagePerMonth exists only for total and year, and averagePerYear only for total.
            // The test checks that the key is absent, not merely zero.
            EXPECT_EQ(s.contains("averagePerMonth"), c.per_month.has_value());
            if (c.per_month) {
                EXPECT_DOUBLE_EQ(num(s.at("averagePerMonth")), *c.per_month);
            }
            EXPECT_EQ(s.contains("averagePerYear"), c.per_year.has_value());
            if (c.per_year) {
                EXPECT_DOUBLE_EQ(num(s.at("averagePerYear")), *c.per_year);
            }
        }
    }
    // No period: the total. Nobody attended: zeros.
    EXPECT_EQ(ok(sam, in_academy("/api/users/me/attendance")).at("classesAttended"), 5);
    // The owner has no attendance records. Because no period means total, averagePerYear is still
    // present, as 0.0.
    const auto none = ok(owner, in_academy("/api/users/me/attendance")).as_object();
    EXPECT_EQ(none.at("classesAttended"), 0);
    EXPECT_DOUBLE_EQ(num(none.at("averagePerWeek")), 0.0);
    EXPECT_DOUBLE_EQ(num(none.at("averagePerYear")), 0.0);
}

TEST_F(AttendanceFiguresTest, WeeklySeriesAreDenseAcrossTheYearEndAndStopAtThisWeek)
{
    // One weekly-series request and its expected shape. Weeks left out of busy must come back as
    // zero points.
    struct Case {
        std::string query;
        std::size_t points;
        // Expected non-zero points: "year-Wweek" -> classes, minutes; every other point is zero.
        std::map<std::string, std::pair<std::int64_t, std::int64_t>> busy;
        std::string first_date;
    };
    // Year 2026 has W49 = 12-01 (60), W52 = 90, and W53 = 12-29 (unset, 60) + 01-02 (45) = 105.
    // December 2026 runs from Monday 11-30 (W49) and keeps only 12-29 in W53. November runs W44 to
    // W49, starting at 10-26, so 6 points, all zero because the moved class now falls in December.
    const std::vector<Case> cases = {
        // ISO week-year 2026: 29 December 2025 to 3 January 2027, 53 weeks.
        {"period=year&year=2026", 53, {{"2026-W49", {1, 60}}, {"2026-W52", {1, 90}}, {"2026-W53", {2, 105}}}, "2025-12-29"},
        // 2027 so far: W01 (empty) and W02; nothing after this week.
        {"period=year&year=2027", 2, {{"2027-W2", {1, 120}}}, "2027-01-04"},
        // December 2026: W49 to W53, W53 counting only its December days.
        {"period=month&year=2026&month=12",
         5,
         {{"2026-W49", {1, 60}}, {"2026-W52", {1, 90}}, {"2026-W53", {1, 60}}},
         "2026-11-30"},
        // January 2027 begins inside 2026-W53.
        {"period=month&year=2027&month=1", 3, {{"2026-W53", {1, 45}}, {"2027-W2", {1, 120}}}, "2026-12-28"},
        {"period=custom&startDate=2026-12-29&endDate=2027-01-02", 1, {{"2026-W53", {2, 105}}}, "2026-12-28"},
        // November 2026: the moved class counts on its new date.
        {"period=month&year=2026&month=11", 6, {}, "2026-10-26"},
        // Wholly ahead: no point.
        {"period=year&year=2028", 0, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const auto s = ok(sam, in_academy("/api/users/me/attendance/timeseries/weekly", c.query)).as_object();
        const auto& points = s.at("dataPoints").as_array();
        ASSERT_EQ(points.size(), c.points);
        std::int64_t classes = 0, minutes = 0;
        for (const auto& p : points) {
            // No zero padding, so week 2 is keyed "2027-W2", as the busy map spells it.
            const auto key = std::to_string(p.at("year").as_int64()) + "-W" + std::to_string(p.at("weekNumber").as_int64());
            // Any week missing from busy must still be present with zeros, which makes the series
            // dense.
            const auto want = c.busy.count(key) ? c.busy.at(key) : std::pair<std::int64_t, std::int64_t>{0, 0};
            EXPECT_EQ(p.at("classesAttended"), want.first) << key;
            EXPECT_EQ(p.at("minutesAttended"), want.second) << key;
            // Hours are minutes / 60 at one decimal. For example, 105 min gives round(17.5) = 18,
            // so 1.8.
            EXPECT_DOUBLE_EQ(num(p.at("hoursAttended")), std::round(want.second / 6.0) / 10.0) << key;
            classes += want.first;
            minutes += want.second;
        }
        if (!points.empty()) {
            EXPECT_EQ(points.front().at("date"), c.first_date.c_str());
        }
        // Points are Monday week starts, each exactly seven days after the last, even across the
        // 53rd week.
        for (std::size_t i = 1; i < points.size(); ++i)  // consecutive weeks, seven days apart
            EXPECT_EQ(at(str(points[i].at("date")) + "T00:00:00Z") - at(str(points[i - 1].at("date")) + "T00:00:00Z"), 7 * 86400);
        const auto& sum = s.at("summary").as_object();
        EXPECT_EQ(sum.at("totalClasses"), classes);
        EXPECT_EQ(sum.at("totalMinutes"), minutes);
        EXPECT_EQ(sum.at("totalWeeks"), static_cast<std::int64_t>(c.points));
        const double weeks = static_cast<double>(c.points);
        // Classes per point at one decimal, or 0 when no points exist. For 2026 that is 4/53,
        // about 0.075, shown as 0.1.
        EXPECT_DOUBLE_EQ(num(sum.at("averagePerWeek")), weeks ? std::round(10.0 * classes / weeks) / 10.0 : 0.0);
    }
    // The week numbers of the year end, in order.
    const auto dec = ok(sam, in_academy("/api/users/me/attendance/timeseries/weekly", "period=month&year=2027&month=1"));
    std::vector<std::pair<std::int64_t, std::int64_t>> weeks;
    for (const auto& p : dec.at("dataPoints").as_array())
        weeks.emplace_back(p.at("year").as_int64(), p.at("weekNumber").as_int64());
    EXPECT_EQ(weeks, (std::vector<std::pair<std::int64_t, std::int64_t>>{{2026, 53}, {2027, 1}, {2027, 2}}));
}

TEST_F(AttendanceFiguresTest, MonthlySeriesCoverCalendarMonthsUpToThisOne)
{
    // Sam's id route with a year period must give all twelve calendar months of 2026, in order,
    // because that year is wholly past.
    const auto y2026 = ok(sam, in_academy(of(sam, "/timeseries/monthly"), "period=year&year=2026")).as_object();
    const auto& months = y2026.at("dataPoints").as_array();
    ASSERT_EQ(months.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(months[i].at("month"), static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(months[i].at("year"), 2026);
        EXPECT_EQ(months[i].at("classesAttended"), i == 11 ? 3 : 0) << i;  // the moved class counts in December
    }
    // December's minutes are 60 (the moved class) + 90 + 60 (unset) = 210.
    EXPECT_EQ(months[11].at("minutesAttended"), 210);
    EXPECT_EQ(months[11].at("date"), "2026-12-01");
    // weeksInPeriod is the month's days / 7 at one decimal: 31/7 = 4.43 gives 4.4, and 28/7 = 4.0.
    EXPECT_DOUBLE_EQ(num(months[11].at("weeksInPeriod")), 4.4);  // 31 days
    EXPECT_DOUBLE_EQ(num(months[1].at("weeksInPeriod")), 4.0);   // February
    EXPECT_EQ(y2026.at("summary").at("totalMonths"), 12);
    // Three December classes over twelve points give 0.25. The expected 0.3 shows the half is
    // rounded up.
    EXPECT_DOUBLE_EQ(num(y2026.at("summary").at("averagePerMonth")), 0.3);  // 3 / 12

    // 2027 so far: January, its days up to today (15) making 2.1 weeks.
    const auto y2027 = ok(sam, in_academy(of(sam, "/timeseries/monthly"), "period=year&year=2027")).as_object();
    ASSERT_EQ(y2027.at("dataPoints").as_array().size(), 1u);
    const auto& jan = y2027.at("dataPoints").at(0);
    EXPECT_EQ(jan.at("classesAttended"), 2);
    EXPECT_EQ(jan.at("minutesAttended"), 165);
    EXPECT_DOUBLE_EQ(num(jan.at("weeksInPeriod")), 2.1);
    EXPECT_DOUBLE_EQ(num(y2027.at("summary").at("totalHours")), 2.8);

    // A custom span cuts its first and last months.
    const auto custom =
        ok(sam, in_academy(of(sam, "/timeseries/monthly"), "period=custom&startDate=2026-12-25&endDate=2027-01-05")).as_object();
    const auto& parts = custom.at("dataPoints").as_array();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].at("classesAttended"), 1);              // 29 December
    EXPECT_EQ(parts[1].at("classesAttended"), 1);              // 2 January
    EXPECT_DOUBLE_EQ(num(parts[0].at("weeksInPeriod")), 1.0);  // 25 to 31 December
}

TEST_F(AttendanceFiguresTest, ClassesByTagFollowThePeriod)
{
    using Tags = std::vector<std::pair<std::string, std::int64_t>>;
    // An empty query acts as total. Year and month, both January 2027 at kNow, keep Submissions
    // (01-02) and Takedowns (01-12). Week W02 keeps only Takedowns, because the 01-14 Guard class
    // is only booked. Whole ordered lists are compared, so the order is checked too.
    const std::vector<std::pair<std::string, Tags>> cases = {
        {"", {{"Guard passes", 3}, {"Submissions", 2}, {"Takedowns", 1}}},
        {"period=total", {{"Guard passes", 3}, {"Submissions", 2}, {"Takedowns", 1}}},
        {"period=year", {{"Submissions", 1}, {"Takedowns", 1}}},
        {"period=month", {{"Submissions", 1}, {"Takedowns", 1}}},
        {"period=week", {{"Takedowns", 1}}},
    };
    for (const auto& [query, expected] : cases) {
        const auto answer = ok(sam, in_academy("/api/users/me/attendance/by-tag", query));
        Tags seen;
        for (const auto& row : answer.at("tags").as_array())
            seen.emplace_back(str(row.at("tagName")), row.at("classesAttended").as_int64());
        EXPECT_EQ(seen, expected) << query;
    }
    // A week without tagged classes.
    t.clock.set(at("2027-01-19T08:00:00Z"));
    EXPECT_TRUE(ok(sam, in_academy(of(sam, "/by-tag"), "period=week")).at("tags").as_array().empty());
}

TEST_F(AttendanceFiguresTest, TopStudentsByClassesThenNameWithTheirFilters)
{
    // Total: Sam 5 of 6 marked, Zoe 5 of 5, anna 2 of 3; Bob is blocked, Carl never attended.
    struct Case {
        std::string query;
        std::vector<std::string> names;
    };
    // Bob (blocked) and Carl (no attendance) never appear. Filters match Sam (Male, 1995, Purple),
    // Zoe (Female, 2010, Blue, owner_managed) and anna (male, 1990, White). belt_color takes a
    // comma list. Birth-year bounds are inclusive.
    const std::vector<Case> cases = {
        {"", {"Sam", "Zoe", "anna"}},  // Sam and Zoe tie: by name
        {"period=total&limit=2", {"Sam", "Zoe"}},
        // January: Zoe 3, Sam 2, anna 1.
        {"period=month", {"Zoe", "Sam", "anna"}},
        {"period=year&limit=1", {"Zoe"}},
        {"is_managed=true", {"Zoe"}},
        {"is_managed=false", {"Sam", "anna"}},
        {"gender=male", {"Sam", "anna"}},
        {"gender=FEMALE", {"Zoe"}},
        {"belt_color=White,Blue", {"Zoe", "anna"}},
        {"belt_color=Purple", {"Sam"}},
        {"birth_year_from=2000", {"Zoe"}},
        {"birth_year_from=1995&birth_year_to=1995", {"Sam"}},
        {"birth_year_to=1994", {"anna"}},
        {"gender=male&belt_color=White", {"anna"}},
        {"belt_color=Black", {}},
    };
    const auto base = "/api/academies/" + std::to_string(academy) + "/analytics/top-students";
    for (const auto& c : cases) {
        // The student Sam asks here. The matrix below expects validated students to read top
        // students too.
        const auto answer = ok(sam, base + (c.query.empty() ? "" : "?" + c.query));
        std::vector<std::string> names;
        for (const auto& s : answer.at("students").as_array()) names.push_back(str(s.at("firstName")));
        EXPECT_EQ(names, c.names) << c.query;
    }
    // One more class for anna: she ties with Sam in January, and names
    // compare whatever their case.
    t.db().transaction([&](storage::Connection& c) {
        add(c, academy, "2027-01-13T18:00:00Z", 60, "normal", {}, {{anna, "attended"}});
    });
    const auto rows = ok(owner, base + "?period=month").at("students").as_array();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(str(rows[1].at("firstName")), "anna");  // 2 classes, like Sam; "anna" before "Sam"
    EXPECT_EQ(str(rows[2].at("firstName")), "Sam");

    const auto total = ok(owner, base).at("students").as_array();
    std::map<std::string, json::object> by_name;
    for (const auto& s : total) by_name[str(s.at("firstName"))] = s.as_object();
    // Rates are percentages at one decimal over non-canceled marked classes. Sam: 5/6 = 83.3.
    // anna, with the added class, has 3 attended of 4 marked, giving 75.0.
    EXPECT_DOUBLE_EQ(num(by_name["Sam"].at("attendance_rate")), 83.3);  // 5 of 6
    EXPECT_DOUBLE_EQ(num(by_name["Zoe"].at("attendance_rate")), 100.0);
    EXPECT_DOUBLE_EQ(num(by_name["anna"].at("attendance_rate")), 75.0);  // 3 of 4
    EXPECT_EQ(by_name["Zoe"].at("userId"), zoe);
    EXPECT_EQ(by_name["Zoe"].at("lastName"), "Adams");
    EXPECT_EQ(by_name["Zoe"].at("beltColor"), "Blue");
    // No picture was stored, so the key must be present with a null value.
    EXPECT_TRUE(by_name["Zoe"].at("profilePictureUrl").is_null());
    EXPECT_EQ(by_name["Zoe"].at("classesAttended"), 5);
}

TEST_F(AttendanceFiguresTest, CountsForManyMembersAnswerInTheOrderAsked)
{
    // A professor may ask. The answer must list users in the order of user_ids, not sorted by id.
    const auto answer = t.client().as_user(professor).post(
        "/api/users/attendance/bulk", json::object{{"academy_id", academy}, {"user_ids", json::array{anna, sam, absentee}}});
    ASSERT_EQ(answer.status, 200) << json::serialize(answer.body);
    const auto& counts = answer.data().at("counts").as_array();
    ASSERT_EQ(counts.size(), 3u);
    // anna: 60 (the moved class) + 120 = 180 minutes. The absentee has no attended classes but
    // still gets a row with zeros.
    const std::vector<std::array<std::int64_t, 3>> expected = {{anna, 2, 180}, {sam, 5, 375}, {absentee, 0, 0}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(counts[i].at("userId"), expected[i][0]);
        EXPECT_EQ(counts[i].at("classesAttended"), expected[i][1]);
        EXPECT_EQ(counts[i].at("totalMinutes"), expected[i][2]);
    }
    // With period "month", only January counts, so Sam has 2.
    const auto month = t.client().as_user(owner).post(
        "/api/users/attendance/bulk", json::object{{"academy_id", academy}, {"user_ids", json::array{sam}}, {"period", "month"}});
    EXPECT_EQ(month.data().at("counts").at(0).at("classesAttended"), 2);
}

TEST_F(AttendanceFiguresTest, EveryFigureRouteAnswersEachCallerAsItsRuleSays)
{
    struct MatrixRow {
        std::string name;
        Method method;
        std::string path;
        json::value body;
        // none, a fellow student, Sam himself, professor, owner, owner elsewhere, pending member, admin
        std::array<int, 8> expected;
    };
    // Matches the column order of expected: anonymous, a fellow student, Sam, professor, owner,
    // another academy's owner, pending member, admin.
    const std::array<std::int64_t, 8> callers = {0, anna, sam, professor, owner, outsider, pending, admin};
    // Non-members and pending members get 403, and anonymous callers get 401. The admin is allowed
    // without any role in the academy.
    const std::array<int, 8> member_figures = {401, 200, 200, 200, 200, 403, 403, 200};
    // A target outside the academy, or an unknown id, is 404 for everyone allowed to look,
    // including the admin.
    const std::array<int, 8> stranger_figures = {401, 404, 404, 404, 404, 403, 403, 404};
    const auto ac = std::to_string(academy);
    // The bulk counts row differs: students, even Sam asking about himself, get 403. For a missing
    // academy, only the admin gets 404, because members of no such academy fail the role check
    // first.
    std::vector<MatrixRow> rows = {
        {"my statistics", Method::get, in_academy("/api/users/me/attendance"), nullptr, member_figures},
        {"my weekly series", Method::get, in_academy("/api/users/me/attendance/timeseries/weekly", "period=year&year=2026"),
         nullptr, member_figures},
        {"my monthly series", Method::get, in_academy("/api/users/me/attendance/timeseries/monthly", "period=year&year=2026"),
         nullptr, member_figures},
        {"my tags", Method::get, in_academy("/api/users/me/attendance/by-tag"), nullptr, member_figures},
        {"top students", Method::get, "/api/academies/" + ac + "/analytics/top-students", nullptr, member_figures},
        {"counts",
         Method::post,
         "/api/users/attendance/bulk",
         json::object{{"academy_id", academy}, {"user_ids", json::array{sam}}},
         {401, 403, 403, 200, 200, 403, 403, 200}},
        // The figures of somebody who is not in the academy do not exist there.
        {"a stranger's statistics", Method::get, in_academy(of(outsider, "")), nullptr, stranger_figures},
        {"a stranger's tags", Method::get, in_academy(of(outsider, "/by-tag")), nullptr, stranger_figures},
        {"an unknown user's statistics", Method::get, in_academy(of(999999, "")), nullptr, stranger_figures},
        {"top students of a missing academy",
         Method::get,
         "/api/academies/999999/analytics/top-students",
         nullptr,
         {401, 403, 403, 403, 403, 403, 403, 404}},
    };
    // A member's figures, whatever his status, to every validated member (a
    // pending member asking about himself is not one yet).
    for (const auto& [who, tail] :
         std::vector<std::pair<std::int64_t, std::string>>{{sam, ""},
                                                           {sam, "/timeseries/weekly?period=year&year=2026"},
                                                           {sam, "/timeseries/monthly?period=year&year=2026"},
                                                           {sam, "/by-tag"},
                                                           {blocked, ""},
                                                           {pending, ""}}) {
        // A tail that already carries a query gets academy_id after "&". Any other tail starts its
        // own "?" query.
        const auto path = of(who, tail) + (tail.find('?') == std::string::npos ? "?" : "&") + "academy_id=" + ac;
        rows.push_back({"figures of " + std::to_string(who) + tail, Method::get, path, nullptr, member_figures});
    }
    for (const auto& row : rows)
        for (std::size_t i = 0; i < callers.size(); ++i) {
            // A fresh client per caller, signed in only when the id is non-zero.
            auto client = callers[i] ? t.client().as_user(callers[i]) : t.client();
            const auto a = row.method == Method::post ? client.post(row.path, row.body) : client.get(row.path);
            EXPECT_EQ(a.status, row.expected[i]) << row.name << " as caller " << i << ": " << json::serialize(a.body);
        }
}

TEST_F(AttendanceFiguresTest, BadParametersAnswer422NamingThem)
{
    struct Case {
        std::string path;  // asked by the owner
        std::string field;
    };
    // Every case is asked by the owner, a validated member, so only the parameter can be the cause
    // of a 422.
    const auto ac = "academy_id=" + std::to_string(academy);
    const auto top = "/api/academies/" + std::to_string(academy) + "/analytics/top-students?";
    // The same parameter passes on one route and fails on another. period=week is rejected by the
    // statistics route but accepted by by-tag. The monthly series refuses period=month. The weekly
    // series refuses total and a missing period. Academy ids that are unknown, zero or non-numeric
    // are all reported under academy_id.
    const std::vector<Case> cases = {
        {"/api/users/me/attendance", "academy_id"},
        {"/api/users/me/attendance?academy_id=abc", "academy_id"},
        {"/api/users/me/attendance?academy_id=999999", "academy_id"},
        {"/api/users/me/attendance?academy_id=0", "academy_id"},
        {"/api/users/me/attendance?period=week&" + ac, "period"},
        {of(sam, "?period=decade&" + ac), "period"},
        {"/api/users/me/attendance/timeseries/weekly?" + ac, "period"},
        {"/api/users/me/attendance/timeseries/weekly?period=total&" + ac, "period"},
        {"/api/users/me/attendance/timeseries/weekly?period=year&" + ac, "year"},
        {"/api/users/me/attendance/timeseries/weekly?period=year&year=abc&" + ac, "year"},
        {"/api/users/me/attendance/timeseries/weekly?period=year&year=12&" + ac, "year"},
        {"/api/users/me/attendance/timeseries/weekly?period=month&year=2027&" + ac, "month"},
        {"/api/users/me/attendance/timeseries/weekly?period=month&year=2027&month=13&" + ac, "month"},
        {"/api/users/me/attendance/timeseries/weekly?period=custom&endDate=2027-01-01&" + ac, "startDate"},
        {"/api/users/me/attendance/timeseries/weekly?period=custom&startDate=2027-02-30&endDate=2027-03-01&" + ac, "startDate"},
        {"/api/users/me/attendance/timeseries/weekly?period=custom&startDate=2027-01-01&" + ac, "endDate"},
        {"/api/users/me/attendance/timeseries/weekly?period=custom&startDate=2027-01-02&endDate=2027-01-01&" + ac, "endDate"},
        {"/api/users/me/attendance/timeseries/weekly?period=custom&startDate=2000-01-01&endDate=2027-01-01&" + ac, "endDate"},
        {"/api/users/me/attendance/timeseries/monthly?period=month&year=2027&month=1&" + ac, "period"},
        {"/api/users/me/attendance/timeseries/monthly?period=year&year=2027", "academy_id"},
        {"/api/users/me/attendance/by-tag?period=decade&" + ac, "period"},
        {top + "period=week", "period"},
        {top + "limit=0", "limit"},
        {top + "limit=1000", "limit"},
        {top + "limit=ten", "limit"},
        {top + "birth_year_from=abc", "birth_year_from"},
        {top + "birth_year_to=99999", "birth_year_to"},
        {top + "birth_year_from=2010&birth_year_to=2000", "birth_year_to"},
        {top + "is_managed=maybe", "is_managed"},
    };
    for (const auto& c : cases) {
        const auto a = get(owner, c.path);
        EXPECT_EQ(a.status, 422) << c.path << " " << json::serialize(a.body);
        // The errors object must name the faulty parameter as its key, not just carry a status.
        EXPECT_TRUE(a.body.at("errors").as_object().contains(c.field)) << c.path << " " << json::serialize(a.body);
    }
    // Errors in the bulk body are reported by path. A bad element is named by its index in
    // user_ids: "user_ids.1" for the string, "user_ids.0" for a user outside the academy.
    const std::vector<std::pair<json::value, std::string>> bodies = {
        {json::object{{"user_ids", json::array{sam}}}, "academy_id"},
        {json::object{{"academy_id", "one"}, {"user_ids", json::array{sam}}}, "academy_id"},
        {json::object{{"academy_id", academy}}, "user_ids"},
        {json::object{{"academy_id", academy}, {"user_ids", json::array{}}}, "user_ids"},
        {json::object{{"academy_id", academy}, {"user_ids", json::array{sam, "x"}}}, "user_ids.1"},
        {json::object{{"academy_id", academy}, {"user_ids", json::array{outsider}}}, "user_ids.0"},
        {json::object{{"academy_id", academy}, {"user_ids", json::array{sam}}, {"period", "decade"}}, "period"},
    };
    for (const auto& [body, field] : bodies) {
        const auto a = t.client().as_user(owner).post("/api/users/attendance/bulk", body);
        EXPECT_EQ(a.status, 422) << json::serialize(body);
        // The status is tested first so that at("errors") is not evaluated on an answer that has
        // no errors object.
        EXPECT_TRUE(a.status == 422 && a.body.at("errors").as_object().contains(field)) << json::serialize(a.body);
    }
}

// The demo's class of the coming hour: there after seeding, and again, the
// same class, when the seed runs hours later.
TEST(AttendanceFiguresDemo, TheDemoHasAClassStartingWithinTheHour)
{
    // Starts from an empty database, so every class and user comes from seed_demo alone.
    test_support::TestApp t(test_support::Data::empty);
    const auto students = std::array{"student1@demo.veltra.test", "student2@demo.veltra.test", "student3@demo.veltra.test"};
    // Lists non-recurring "Open mat" classes starting within [now, now + 1 h]. Start times are
    // compared as text, so the stored dates must share iso8601_utc's format.
    const auto soon = [&](std::int64_t now) {
        std::vector<std::pair<std::int64_t, std::string>> found;  // class id, start
        t.db().read([&](storage::Connection& c) {
            found.clear();
            for (const auto& row : c.query("SELECT id, original_date FROM classes WHERE title = 'Open mat' "
                                           "AND recurrence_rule_id IS NULL AND original_date >= ? AND original_date <= ?",
                                           {core::iso8601_utc(now), core::iso8601_utc(now + 3600)}))
                found.emplace_back(row.integer(0), row.text(1));
        });
        return found;
    };
    // Requires exactly one such class and returns its id, or 0 when there is not exactly one. It
    // also checks the class's records as the demo professor sees them at that moment.
    const auto check = [&](std::int64_t now) -> std::int64_t {
        const auto found = soon(now);
        EXPECT_EQ(found.size(), 1u) << core::iso8601_utc(now);
        if (found.size() != 1) return 0;
        const auto id = found.front().first;
        // The class's records: student3 checked in; the others still booked.
        t.clock.set(now);
        const auto professor = t.client().signed_in("professor@demo.veltra.test");
        const auto records = professor.get("/api/classes/" + std::to_string(id) + "/attendance");
        EXPECT_EQ(records.status, 200);
        std::vector<std::int64_t> attended;
        // Every listed record is an attendance by QR, and only student3's. The next check shows
        // the other two students still have a booked row.
        for (const auto& r : records.data().as_array()) {
            EXPECT_EQ(r.at("status"), "attended");
            EXPECT_EQ(r.at("marked_via"), "qr");
            attended.push_back(r.at("student_id").as_int64());
        }
        EXPECT_EQ(attended, std::vector<std::int64_t>{t.user_id(students[2])});
        t.db().read([&](storage::Connection& c) {
            for (const auto* email : students)
                EXPECT_TRUE(c.query_one("SELECT 1 FROM student_classes WHERE class_id = ? AND student_id = ? "
                                        "AND status IN ('booked', 'attended')",
                                        {id, t.user_id(email)}))
                    << email;
        });
        return id;
    };
    // On a fresh database the seed reports something. At a time already covered, the next call
    // reports nothing.
    EXPECT_FALSE(t->seed_demo(core::iso8601_utc(kNow)).empty());
    const auto first = check(kNow);
    // The same hour: nothing is added or moved.
    // Rows of the demo's classes (signing in adds sessions).
    const auto class_rows = [&] {
        auto all = test_support::row_counts(t.db());
        return std::vector<std::int64_t>{all["classes"], all["student_classes"], all["class_material_tags"],
                                         all["material_tags"]};
    };
    const auto counts = class_rows();
    EXPECT_TRUE(t->seed_demo(core::iso8601_utc(kNow + 600)).empty());
    EXPECT_EQ(class_rows(), counts);
    // Ten minutes later the same class keeps its start time.
    EXPECT_EQ(soon(kNow).front().second, soon(kNow + 600).front().second);
    // Five hours later the class starts within that hour again.
    const auto later = kNow + 5 * 3600 + 17 * 60;
    ASSERT_TRUE(soon(later).empty());
    t->seed_demo(core::iso8601_utc(later));
    // Reseeding brings the same class id back into the coming hour without adding rows, so the
    // class is moved rather than recreated.
    EXPECT_EQ(check(later), first);
    EXPECT_EQ(class_rows(), counts);
}

}  // namespace
