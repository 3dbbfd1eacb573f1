#pragma once
// Attendance figures of members: the "attended" records of an academy's
// classes that are not canceled, counted by period, by ISO week (UTC), by
// month and by tag. A class counts its duration, or 60 minutes when unset.
#include <boost/json/object.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "core/request.hpp"
#include "core/response.hpp"
#include "core/router.hpp"
#include "storage/database.hpp"

namespace veltra::attendance {

// One attended class: its effective start (Unix seconds) and its minutes.
struct AttendedClass {
    std::int64_t class_id = 0;
    std::int64_t at = 0;
    std::int64_t minutes = 60;
};

// The member's attended classes of the academy, oldest first.
std::vector<AttendedClass> attended_classes(storage::Connection& c, std::int64_t academy_id, std::int64_t user_id);

// Calendar arithmetic in UTC.
namespace cal {
inline constexpr std::int64_t kDay = 86400;
struct IsoWeek {
    int year = 0;             // the ISO week-year
    unsigned week = 0;        // 1 to 53
    std::int64_t monday = 0;  // its Monday, 00:00 UTC
};
IsoWeek iso_week(std::int64_t t);
// Monday 00:00 UTC of week 1 of an ISO week-year.
std::int64_t first_monday(int iso_year);
std::int64_t month_start(int year, unsigned month);
// The calendar year and month (1-12) holding t.
std::pair<int, unsigned> year_month(std::int64_t t);
// "2027-01-04"
std::string date_text(std::int64_t t);
std::optional<std::int64_t> parse_date(const std::string& text);  // a calendar date, at 00:00 UTC
}  // namespace cal

// A half-open interval [from, to) of Unix seconds.
struct Span {
    std::int64_t from = 0;
    std::int64_t to = 0;
    bool holds(std::int64_t t) const { return t >= from && t < to; }
};

// The figures' endpoints: a member's statistics, series and tags, the
// academy's top students, and counts for many members.
class FiguresService {
public:
    FiguresService(storage::Database& db, const core::Clock& clock) : db_(db), clock_(clock) {}

    void register_routes(core::Router& router);

private:
    core::Response statistics(core::Request& r);
    core::Response weekly(core::Request& r);
    core::Response monthly(core::Request& r);
    core::Response by_tag(core::Request& r);
    core::Response top_students(core::Request& r);
    core::Response counts(core::Request& r);

    // The academy of `academy_id` and the member the path names ("me" or an
    // id), once the caller may read that member's figures there; throws
    // 422, 403 or 404 otherwise.
    struct Subject {
        std::int64_t academy_id = 0;
        std::int64_t user_id = 0;
    };
    Subject subject_of(const core::Request& r, bool me) const;
    std::int64_t now() const;

    storage::Database& db_;
    const core::Clock& clock_;
};

// Pure figures over a member's attended classes at `now`.
boost::json::object statistics_of(const std::vector<AttendedClass>& rows, const std::string& period, std::int64_t now);
boost::json::object weekly_series(const std::vector<AttendedClass>& rows, Span span, std::int64_t now);
boost::json::object monthly_series(const std::vector<AttendedClass>& rows, Span span, std::int64_t now);

}  // namespace veltra::attendance
