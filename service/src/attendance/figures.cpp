/*
 * Turns one member's attended classes into figures. attended_classes loads the rows sorted by
 * class time, and the cal helpers do UTC calendar arithmetic with std::chrono: ISO weeks, month
 * starts, and date text in both directions. statistics_of, weekly_series and monthly_series then
 * pick spans of time and total the rows in each span through totals_in, rounding derived values to
 * one decimal. The rows must be sorted oldest first, because statistics_of takes the first row as
 * the start of "total".
 */
#include "attendance/figures.hpp"

#include <boost/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "core/dates.hpp"

namespace veltra::attendance {

namespace json = boost::json;
using namespace std::chrono;

// Keeps only attended marks in non-canceled classes of the given academy. A null or non-positive
// duration counts as 60 minutes, and a date that does not parse counts as time 0.
std::vector<AttendedClass> attended_classes(storage::Connection& c, std::int64_t academy_id, std::int64_t user_id)
{
    std::vector<AttendedClass> out;
    for (const auto& row : c.query("SELECT cl.id, COALESCE(cl.actual_date, cl.original_date), cl.duration_min "
                                   "FROM student_classes sc JOIN classes cl ON cl.id = sc.class_id "
                                   "WHERE sc.student_id = ? AND sc.status = 'attended' AND cl.academy_id = ? "
                                   "AND cl.status <> 'canceled'",
                                   {user_id, academy_id})) {
        const auto minutes = row.optional_integer(2).value_or(0);
        out.push_back({row.integer(0), core::parse_iso8601(row.text(1)).value_or(0), minutes > 0 ? minutes : 60});
    }
    // Sorted oldest first: statistics_of reads the front row as the start of the "total" period.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
    return out;
}

namespace cal {

namespace {
// floor rather than truncation, so a time before the epoch still lands on the day it falls in.
sys_days day_of(std::int64_t t) { return floor<days>(sys_seconds(seconds(t))); }
std::int64_t seconds_of(sys_days d) { return duration_cast<seconds>(d.time_since_epoch()).count(); }
}  // namespace

std::int64_t first_monday(int iso_year)
{
    // Week 1 holds 4 January.
    const sys_days jan4 = year(iso_year) / January / 4;
    // The weekday difference is always 0 to 6 days back: in 2024, 4 January is a Thursday, so week
    // 1 starts on Monday 1 January.
    return seconds_of(jan4 - (weekday(jan4) - Monday));
}

IsoWeek iso_week(std::int64_t t)
{
    const auto d = day_of(t);
    const auto monday = d - (weekday(d) - Monday);
    // The week belongs to the year of its Thursday.
    const int y = static_cast<int>(year_month_day(monday + days(3)).year());
    const auto first = first_monday(y);
    IsoWeek w;
    w.year = y;
    w.monday = seconds_of(monday);
    // The week number counts whole weeks from that year's first Monday, plus one.
    w.week = static_cast<unsigned>((w.monday - first) / (7 * kDay)) + 1;
    return w;
}

// Gives midnight UTC on day 1; callers pass months 1 to 12 and roll December into January
// themselves.
std::int64_t month_start(int y, unsigned m) { return seconds_of(sys_days(year(y) / month(m) / 1)); }

std::pair<int, unsigned> year_month(std::int64_t t)
{
    const year_month_day ymd(day_of(t));
    return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month())};
}

std::string date_text(std::int64_t t)
{
    const year_month_day ymd(day_of(t));
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return text;
}

std::optional<std::int64_t> parse_date(const std::string& text)
{
    int y = 0;
    unsigned m = 0, d = 0;
    char tail = 0;
    // Requires exactly ten characters and three fields with nothing after them; ok() then rejects
    // dates such as 2023-02-30.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3) return std::nullopt;
    const year_month_day ymd{year(y), month(m), day(d)};
    if (!ymd.ok()) return std::nullopt;
    return seconds_of(sys_days(ymd));
}

}  // namespace cal

namespace {

// Rounds to one decimal; per returns 0 for a zero count instead of dividing, and per(7, 3) = 2.3.
double round1(double v) { return std::round(v * 10.0) / 10.0; }
double per(double total, double count) { return count > 0 ? round1(total / count) : 0.0; }
// 90 minutes gives 1.5.
double hours(std::int64_t minutes) { return round1(static_cast<double>(minutes) / 60.0); }

struct Totals {
    std::int64_t classes = 0;
    std::int64_t minutes = 0;
};

// Scans every row for each span, so each series point costs one pass over the rows.
Totals totals_in(const std::vector<AttendedClass>& rows, Span span)
{
    Totals t;
    for (const auto& r : rows)
        if (span.holds(r.at)) {
            ++t.classes;
            t.minutes += r.minutes;
        }
    return t;
}

// The calendar month that contains t, with December rolling into January of the next year.
Span month_of(std::int64_t t)
{
    const auto [y, m] = cal::year_month(t);
    return {cal::month_start(y, m), m == 12 ? cal::month_start(y + 1, 1) : cal::month_start(y, m + 1)};
}

Span intersect(Span a, Span b) { return {std::max(a.from, b.from), std::min(a.to, b.to)}; }

}  // namespace

json::object statistics_of(const std::vector<AttendedClass>& rows, const std::string& period, std::int64_t now)
{
    constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();
    const auto [y, m] = cal::year_month(now);
    // For "total" the span runs from the first attended class, or from now when there is none, to
    // the largest int64.
    Span span{rows.empty() ? now : rows.front().at, kForever};
    if (period == "month") span = month_of(now);
    else if (period == "year") span = {cal::month_start(y, 1), cal::month_start(y + 1, 1)};
    const auto in_period = totals_in(rows, span);
    // The this-month figures always use now's calendar month, whatever the period.
    const auto this_month = totals_in(rows, month_of(now));

    std::set<std::int64_t> active_weeks;
    // Counts distinct ISO weeks, keyed by their Monday, that hold at least one class in the span.
    for (const auto& r : rows)
        if (span.holds(r.at)) active_weeks.insert(cal::iso_week(r.at).monday);

    // Averages spread the classes over the weeks, months and years from the
    // period's start (the first class for "total") to now, both counted.
    const auto start = std::min(span.from, now);
    // With no classes at all under "total" every divisor is zero, so every average comes out 0.
    const bool none = period == "total" && rows.empty();
    // Counts ISO weeks inclusively: a start in the week of Monday 26 February and a now in the
    // week of 4 March give 2.
    const double weeks =
        none ? 0.0 : static_cast<double>((cal::iso_week(now).monday - cal::iso_week(start).monday) / (7 * cal::kDay) + 1);
    const auto [sy, sm] = cal::year_month(start);
    // Counts months inclusively: November 2023 to February 2024 gives 1 × 12 + 2 − 11 + 1 = 4.
    const double months = none ? 0.0 : static_cast<double>((y - sy) * 12 + static_cast<int>(m) - static_cast<int>(sm) + 1);
    const double years = none ? 0.0 : static_cast<double>(y - sy + 1);

    json::object out{{"period", period},
                     {"classesAttended", in_period.classes},
                     {"totalMinutes", in_period.minutes},
                     {"totalHours", hours(in_period.minutes)},
                     {"averagePerWeek", per(static_cast<double>(in_period.classes), weeks)},
                     {"weeksActive", static_cast<std::int64_t>(active_weeks.size())},
                     {"classesThisMonth", this_month.classes},
                     {"minutesThisMonth", this_month.minutes},
                     {"averageHoursPerWeek", per(static_cast<double>(in_period.minutes) / 60.0, weeks)}};
    // The per-month average is left out for "month", and the per-year average is given only for
    // "total".
    if (period != "month") out["averagePerMonth"] = per(static_cast<double>(in_period.classes), months);
    if (period == "total") out["averagePerYear"] = per(static_cast<double>(in_period.classes), years);
    return out;
}

json::object weekly_series(const std::vector<AttendedClass>& rows, Span span, std::int64_t now)
{
    json::array points;
    Totals all;
    const auto last = cal::iso_week(now).monday;
    // Starts at the ISO week that holds span.from, which may begin before it, and stops after the
    // current week or at the span's end, so no future weeks are listed.
    for (auto w = cal::iso_week(span.from); w.monday <= last && w.monday < span.to; w = cal::iso_week(w.monday + 7 * cal::kDay)) {
        // Clipping each week to the span keeps days of a partial first or last week that lie
        // outside the span from counting.
        const auto t = totals_in(rows, intersect(span, {w.monday, w.monday + 7 * cal::kDay}));
        all.classes += t.classes;
        all.minutes += t.minutes;
        points.push_back(json::object{{"date", cal::date_text(w.monday)},
                                      {"year", w.year},
                                      {"weekNumber", static_cast<std::int64_t>(w.week)},
                                      {"classesAttended", t.classes},
                                      {"minutesAttended", t.minutes},
                                      {"hoursAttended", hours(t.minutes)}});
    }
    // The averages divide by the number of weeks listed, empty weeks included.
    const auto weeks = static_cast<double>(points.size());
    json::object summary{{"totalClasses", all.classes},
                         {"totalMinutes", all.minutes},
                         {"totalHours", hours(all.minutes)},
                         {"averagePerWeek", per(static_cast<double>(all.classes), weeks)},
                         {"averageMinutesPerWeek", per(static_cast<double>(all.minutes), weeks)},
                         {"averageHoursPerWeek", per(static_cast<double>(all.minutes) / 60.0, weeks)},
                         {"totalWeeks", static_cast<std::int64_t>(points.size())}};
    return json::object{{"dataPoints", std::move(points)}, {"summary", std::move(summary)}};
}

json::object monthly_series(const std::vector<AttendedClass>& rows, Span span, std::int64_t now)
{
    json::array points;
    Totals all;
    double all_weeks = 0;
    // Days count up to the end of today: the current month is partly over.
    const auto today_end = (now / cal::kDay + 1) * cal::kDay;
    // Months that start after now are not listed.
    for (auto month = month_of(span.from); month.from <= now && month.from < span.to; month = month_of(month.to)) {
        const auto part = intersect(span, month);
        const auto t = totals_in(rows, part);
        const auto lived = intersect(part, {part.from, today_end});
        // Weeks are the elapsed days of the month's part over 7, rounded: a full 31-day month
        // gives 4.4, and the current month on its 10th gives 1.4.
        const double weeks = round1(static_cast<double>(std::max<std::int64_t>(0, lived.to - lived.from)) / (7.0 * cal::kDay));
        all.classes += t.classes;
        all.minutes += t.minutes;
        // The per-week averages in the summary divide by the sum of these rounded values.
        all_weeks += weeks;
        const auto [y, m] = cal::year_month(month.from);
        points.push_back(json::object{{"date", cal::date_text(month.from)},
                                      {"year", y},
                                      {"month", static_cast<std::int64_t>(m)},
                                      {"classesAttended", t.classes},
                                      {"minutesAttended", t.minutes},
                                      {"hoursAttended", hours(t.minutes)},
                                      {"weeksInPeriod", weeks}});
    }
    const auto months = static_cast<double>(points.size());
    json::object summary{{"totalClasses", all.classes},
                         {"totalMinutes", all.minutes},
                         {"totalHours", hours(all.minutes)},
                         {"averagePerMonth", per(static_cast<double>(all.classes), months)},
                         {"averageMinutesPerMonth", per(static_cast<double>(all.minutes), months)},
                         {"averageHoursPerMonth", per(static_cast<double>(all.minutes) / 60.0, months)},
                         {"averagePerWeek", per(static_cast<double>(all.classes), all_weeks)},
                         {"averageMinutesPerWeek", per(static_cast<double>(all.minutes), all_weeks)},
                         {"averageHoursPerWeek", per(static_cast<double>(all.minutes) / 60.0, all_weeks)},
                         {"totalMonths", static_cast<std::int64_t>(points.size())}};
    return json::object{{"dataPoints", std::move(points)}, {"summary", std::move(summary)}};
}

}  // namespace veltra::attendance
