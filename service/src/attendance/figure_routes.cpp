// The figures' endpoints: who may ask, what the parameters mean, and the
// queries behind the academy-wide answers.
#include <boost/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <tuple>

#include "academies/membership.hpp"
#include "attendance/figures.hpp"
#include "core/errors.hpp"
#include "core/time.hpp"

namespace veltra::attendance {

namespace json = boost::json;

namespace {

// Longest allowed distance, in seconds, between a custom startDate and endDate.
constexpr std::int64_t kLongestCustomSpan = 3700 * cal::kDay;  // about ten years
// Upper bound on the size of user_ids in one counts request.
constexpr std::int64_t kMostMembersAtOnce = 500;
// Upper bound on the belt_color entries left after splitting in top_students.
constexpr std::size_t kMostBelts = 50;

// [from, to) of a named period at `now` ("total": since ever).
Span period_span(const std::string& period, std::int64_t now)
{
    // "month" runs from the first of the current month to the first of the next, with December
    // rolling into January of the next year; "year" runs from 1 January to the next 1 January.
    const auto [y, m] = cal::year_month(now);
    if (period == "month") return {cal::month_start(y, m), m == 12 ? cal::month_start(y + 1, 1) : cal::month_start(y, m + 1)};
    if (period == "year") return {cal::month_start(y, 1), cal::month_start(y + 1, 1)};
    if (period == "week") {
        // "week" starts on the ISO Monday of now's week, so a Sunday still belongs to the week
        // that began six days earlier.
        const auto monday = cal::iso_week(now).monday;
        return {monday, monday + 7 * cal::kDay};
    }
    // Any other name, in practice "total" because callers validate with period_of first, spans
    // from the epoch up to 9999-01-01.
    return {0, cal::month_start(9999, 1)};
}

// Reads period from the query and uses the fallback when it is absent; a value outside the allowed
// list, including one in different letter case, is a 422.
std::string period_of(const core::Request& r, std::initializer_list<std::string_view> allowed, const char* fallback)
{
    const auto period = r.query_value("period").value_or(fallback);
    if (std::find(allowed.begin(), allowed.end(), period) == allowed.end())
        throw core::validation_error({{"period", "validation.figures_period"}});
    return period;
}

// Lowercases ASCII byte by byte; the unsigned char cast keeps tolower defined for bytes above 127.
// Used for case-insensitive ordering and for the gender filter.
std::string lower(std::string s)
{
    for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// An academy named by a parameter: 422 when missing, malformed or unknown.
std::int64_t academy_param(storage::Connection& c, std::optional<std::int64_t> id, const std::string& field)
{
    // A missing id gives validation.required; zero, a negative id or an id with no academy gives
    // validation.figures_academy. Both are 422, not 404.
    if (!id) throw core::validation_error({{field, "validation.required"}});
    if (*id <= 0 || !academies::academy_exists(c, *id)) throw core::validation_error({{field, "validation.figures_academy"}});
    return *id;
}

// True only for a membership whose status is exactly "validated" and whose role is in the given
// list; a membership in any other status fails whatever its role.
bool validated_in(storage::Connection& c, std::int64_t user, std::int64_t academy, const std::vector<std::string>& roles)
{
    const auto m = academies::membership(c, user, academy);
    return m && m->status == "validated" && std::find(roles.begin(), roles.end(), m->role) != roles.end();
}

json::object tag_figures(storage::Connection& c, std::int64_t academy, std::int64_t user, Span span)
{
    struct Count {
        std::string name;
        std::int64_t classes;
    };
    std::vector<Count> counts;
    // A class counts once for each of its tags.
    for (const auto& row : c.query("SELECT t.label, COUNT(*) FROM student_classes sc "
                                   "JOIN classes cl ON cl.id = sc.class_id "
                                   "JOIN class_material_tags ct ON ct.class_id = cl.id "
                                   "JOIN material_tags t ON t.id = ct.tag_id "
                                   "WHERE sc.student_id = ? AND sc.status = 'attended' AND cl.academy_id = ? "
                                   "AND cl.status <> 'canceled' AND COALESCE(cl.actual_date, cl.original_date) >= ? "
                                   "AND COALESCE(cl.actual_date, cl.original_date) < ? GROUP BY t.id, t.label",
                                   {user, academy, core::iso8601_utc(span.from), core::iso8601_utc(span.to)}))
        counts.push_back({row.text(0), row.integer(1)});
    // Most classes first; ties break on the lowercased label, so "armbar" sorts before "Back take"
    // even though uppercase bytes come first.
    std::sort(counts.begin(), counts.end(), [](const Count& a, const Count& b) {
        if (a.classes != b.classes) return a.classes > b.classes;
        return lower(a.name) < lower(b.name);
    });
    json::array tags;
    // Tags with no attended class in the span are absent, because the query only reaches tags
    // through attended rows. Two tags sharing a label stay separate, since rows are grouped by id.
    for (const auto& t : counts) tags.push_back(json::object{{"tagName", t.name}, {"classesAttended", t.classes}});
    return json::object{{"tags", std::move(tags)}};
}

// The span a series covers, from its parameters; 422 naming the first bad one.
Span series_span(const core::Request& r, bool weekly)
{
    const auto period = r.query_value("period");
    // A weekly series accepts year, month or custom; a monthly series accepts only year or custom.
    if (!period || (*period != "year" && *period != "custom" && !(weekly && *period == "month")))
        throw core::validation_error({{"period", "validation.figures_period"}});
    if (*period == "custom") {
        // Dates must be real YYYY-MM-DD calendar days, and startDate is checked before endDate.
        const auto from = cal::parse_date(r.query_value("startDate").value_or(""));
        if (!from) throw core::validation_error({{"startDate", "validation.date"}});
        const auto to = cal::parse_date(r.query_value("endDate").value_or(""));
        if (!to) throw core::validation_error({{"endDate", "validation.date"}});
        // An endDate equal to startDate is allowed and covers one day.
        if (*to < *from || *to - *from > kLongestCustomSpan)
            throw core::validation_error({{"endDate", "validation.figures_range"}});
        // The end date is inclusive: 2024-01-01 to 2024-01-31 becomes [1 Jan, 1 Feb).
        return {*from, *to + cal::kDay};
    }
    const auto year = r.query_integer("year");
    // These bounds keep year + 1 at most 9999 for the month_start and first_monday calls below.
    if (!year || *year < 1970 || *year > 9998) throw core::validation_error({{"year", "validation.figures_year"}});
    const auto y = static_cast<int>(*year);
    if (*period == "month") {
        const auto month = r.query_integer("month");
        if (!month || *month < 1 || *month > 12) throw core::validation_error({{"month", "validation.figures_month"}});
        const auto m = static_cast<unsigned>(*month);
        return {cal::month_start(y, m), m == 12 ? cal::month_start(y + 1, 1) : cal::month_start(y, m + 1)};
    }
    // A weekly year is the ISO week-year; a monthly one the calendar year.
    if (weekly) return {cal::first_monday(y), cal::first_monday(y + 1)};
    return {cal::month_start(y, 1), cal::month_start(y + 1, 1)};
}

}  // namespace

// Reads clock_ as Unix seconds; each handler derives its periods and series ends from this value.
std::int64_t FiguresService::now() const { return core::unix_seconds(clock_.now()); }

void FiguresService::register_routes(core::Router& router)
{
    using core::Access;
    using core::Method;
    // Wraps a member-function pointer into a request handler bound to this service by pointer, so
    // the service must outlive the router's entries.
    auto h = [this](core::Response (FiguresService::*fn)(core::Request&)) {
        return [this, fn](core::Request& r) { return (this->*fn)(r); };
    };
    // The academy of a member's figures is a query parameter: the handlers
    // check the caller's place in it.
    const auto anyone = Access::signed_in();
    // Each of the four endpoints is registered twice, under "me" and under "{userId}"; the
    // handlers tell the two apart by the path prefix.
    for (const std::string who : {"me", "{userId}"}) {
        const auto base = "/api/users/" + who + "/attendance";
        router.add(Method::get, base, anyone, h(&FiguresService::statistics));
        router.add(Method::get, base + "/timeseries/weekly", anyone, h(&FiguresService::weekly));
        router.add(Method::get, base + "/timeseries/monthly", anyone, h(&FiguresService::monthly));
        router.add(Method::get, base + "/by-tag", anyone, h(&FiguresService::by_tag));
    }
    // The route only requires sign-in; counts itself checks staff rights against the academy named
    // in the body.
    router.add(Method::post, "/api/users/attendance/bulk", anyone, h(&FiguresService::counts));
    router.add(Method::get, "/api/academies/{academyId}/analytics/top-students",
               Access::in_academy("academyId", core::roles::members), h(&FiguresService::top_students));
}

// Resolves whose figures are asked for and in which academy: the academy comes from the academy_id
// query parameter, the user from the caller or from the path.
FiguresService::Subject FiguresService::subject_of(const core::Request& r, bool me) const
{
    Subject s;
    const auto& caller = r.signed_in();
    const auto asked = r.query_integer("academy_id");
    s.user_id = me ? caller.id : r.param_int("userId");
    db_.read([&](storage::Connection& c) {
        s.academy_id = academy_param(c, asked, "academy_id");
        // Checks run in a fixed order: academy validity (422), then the caller's right (403), then
        // the target's membership (404). Admins skip only the middle check.
        if (!caller.is_admin && !validated_in(c, caller.id, s.academy_id, core::roles::members.roles))
            throw core::ApiError(403, "error.forbidden");
        // Somebody else: only a member of that academy (any status).
        if (s.user_id != caller.id && !academies::membership(c, s.user_id, s.academy_id))
            throw core::ApiError(404, "error.not_found");
    });
    return s;
}

core::Response FiguresService::statistics(core::Request& r)
{
    // A path under /api/users/me/ makes the caller the subject; any other path reads userId.
    const auto s = subject_of(r, r.path.rfind("/api/users/me/", 0) == 0);
    const auto period = period_of(r, {"total", "month", "year"}, "total");
    std::vector<AttendedClass> rows;
    // Every attended class in the academy is loaded, and statistics_of applies the period in
    // memory.
    db_.read([&](storage::Connection& c) { rows = attended_classes(c, s.academy_id, s.user_id); });
    return core::Response::data(statistics_of(rows, period, now()));
}

core::Response FiguresService::weekly(core::Request& r)
{
    const auto s = subject_of(r, r.path.rfind("/api/users/me/", 0) == 0);
    // The subject is resolved before the span, so a bad academy is reported before a bad period.
    const auto span = series_span(r, true);
    std::vector<AttendedClass> rows;
    db_.read([&](storage::Connection& c) { rows = attended_classes(c, s.academy_id, s.user_id); });
    return core::Response::data(weekly_series(rows, span, now()));
}

core::Response FiguresService::monthly(core::Request& r)
{
    const auto s = subject_of(r, r.path.rfind("/api/users/me/", 0) == 0);
    // false here makes period=month a 422 for monthly series.
    const auto span = series_span(r, false);
    std::vector<AttendedClass> rows;
    db_.read([&](storage::Connection& c) { rows = attended_classes(c, s.academy_id, s.user_id); });
    return core::Response::data(monthly_series(rows, span, now()));
}

core::Response FiguresService::by_tag(core::Request& r)
{
    const auto s = subject_of(r, r.path.rfind("/api/users/me/", 0) == 0);
    // by_tag also accepts "week", and its period is applied in SQL rather than in memory.
    const auto span = period_span(period_of(r, {"total", "year", "month", "week"}, "total"), now());
    json::object out;
    db_.read([&](storage::Connection& c) { out = tag_figures(c, s.academy_id, s.user_id, span); });
    return core::Response::data(std::move(out));
}

// The academy's members (validated or managed by the academy) by classes
// attended in the period, most first, then by name; only members who
// attended at least once.
core::Response FiguresService::top_students(core::Request& r)
{
    const auto academy = r.param_int("academyId");
    const auto span = period_span(period_of(r, {"total", "month", "year"}, "total"), now());
    // limit defaults to 10 and must be between 1 and 999.
    const auto limit = r.query_integer("limit").value_or(10);
    if (limit < 1 || limit > 999) throw core::validation_error({{"limit", "validation.figures_limit"}});
    const auto born_from = r.query_integer("birth_year_from");
    const auto born_to = r.query_integer("birth_year_to");
    // When given, each birth-year bound must be 1900 to 9998, so the year text built below always
    // has four digits, born_to + 1 included.
    for (const auto& [field, year] : {std::pair{"birth_year_from", born_from}, std::pair{"birth_year_to", born_to}})
        if (year && (*year < 1900 || *year > 9998)) throw core::validation_error({{field, "validation.figures_year"}});
    // from greater than to is a 422 on birth_year_to; equal bounds select a single year.
    if (born_from && born_to && *born_from > *born_to)
        throw core::validation_error({{"birth_year_to", "validation.figures_range"}});
    // true keeps only owner_managed memberships, false keeps only validated ones, and an absent
    // value keeps both.
    const auto managed = r.query_boolean("is_managed");
    const auto gender = r.query_value("gender");
    std::vector<std::string> belts;
    if (const auto list = r.query_value("belt_color")) {
        std::string item;
        // Splits on commas, drops whitespace even inside items and skips empty items: " blue,
        // ,dark brown" gives "blue" and "darkbrown".
        for (std::size_t i = 0; i <= list->size(); ++i) {
            if (i == list->size() || (*list)[i] == ',') {
                if (!item.empty()) belts.push_back(item);
                item.clear();
            } else if (!std::isspace(static_cast<unsigned char>((*list)[i]))) item += (*list)[i];
        }
        if (belts.size() > kMostBelts) throw core::validation_error({{"belt_color", "validation.too_long"}});
    }

    // Per member, counts attended marks and attended-plus-absent marks in non-canceled classes of
    // this academy within the span; other statuses are left out of both, so the rate is taken over
    // those two marks only.
    std::string sql = "SELECT u.id, u.first_name, u.last_name, u.profile_picture_url, u.belt_color, "
                      "SUM(CASE WHEN sc.status = 'attended' THEN 1 ELSE 0 END), COUNT(*) "
                      "FROM user_roles ur JOIN users u ON u.id = ur.user_id "
                      "JOIN student_classes sc ON sc.student_id = u.id "
                      "JOIN classes cl ON cl.id = sc.class_id AND cl.academy_id = ur.academy_id "
                      "WHERE ur.academy_id = ? AND ur.status IN ('validated', 'owner_managed') AND cl.status <> 'canceled' "
                      "AND sc.status IN ('attended', 'absent') AND COALESCE(cl.actual_date, cl.original_date) >= ? "
                      "AND COALESCE(cl.actual_date, cl.original_date) < ? ";
    std::vector<storage::Value> args = {academy, core::iso8601_utc(span.from), core::iso8601_utc(span.to)};
    char year_text[8];
    if (born_from) {
        std::snprintf(year_text, sizeof year_text, "%04d", static_cast<int>(*born_from));
        sql += "AND u.birthday >= ? ";
        args.emplace_back(std::string(year_text));
    }
    if (born_to) {
        // The upper bound is the following year's text, so birth_year_to = 2000 compares against
        // "2001" and keeps all of 2000.
        std::snprintf(year_text, sizeof year_text, "%04d", static_cast<int>(*born_to + 1));
        sql += "AND u.birthday < ? ";
        args.emplace_back(std::string(year_text));
    }
    if (managed) sql += *managed ? "AND ur.status = 'owner_managed' " : "AND ur.status = 'validated' ";
    if (gender) {
        sql += "AND LOWER(u.gender) = ? ";
        // Both sides are lowercased, so "Female" matches "female".
        args.emplace_back(lower(*gender));
    }
    if (!belts.empty()) {
        // One placeholder per belt keeps the values out of the SQL text: three belts give "IN (?,
        // ?, ?)".
        sql += "AND u.belt_color IN (?";
        for (std::size_t i = 1; i < belts.size(); ++i) sql += ", ?";
        sql += ") ";
        for (const auto& b : belts) args.emplace_back(b);
    }
    sql += "GROUP BY u.id, u.first_name, u.last_name, u.profile_picture_url, u.belt_color";

    struct Row {
        json::object json;
        std::int64_t attended;
        std::string first, last;
        std::int64_t id;
    };
    std::vector<Row> rows;
    db_.read([&](storage::Connection& c) {
        // Emptied first, so rows holds only this run's results if the callback runs more than
        // once.
        rows.clear();
        // An unknown academy is a 404 here, checked in the same read as the query.
        if (!academies::academy_exists(c, academy)) throw core::ApiError(404, "error.not_found");
        for (const auto& row : c.query(sql, args)) {
            const auto attended = row.integer(5);
            // Members whose marks in the span are all absences are dropped rather than listed with
            // zero.
            if (attended == 0) continue;
            const auto marked = row.integer(6);
            json::object o{{"userId", row.integer(0)},
                           {"firstName", row.text(1)},
                           {"lastName", row.text(2)},
                           {"profilePictureUrl", row.is_null(3) ? json::value(nullptr) : json::value(row.text(3))},
                           {"beltColor", row.is_null(4) ? json::value(nullptr) : json::value(row.text(4))},
                           {"classesAttended", attended},
                           {"attendance_rate", std::round(1000.0 * attended / marked) / 10.0}};
            rows.push_back({std::move(o), attended, lower(row.text(1)), lower(row.text(2)), row.integer(0)});
        }
    });
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        // Swapping a and b on attended makes that key descending; lowercased first name,
        // lowercased last name and id then ascend, so every tie has a fixed order.
        return std::tie(b.attended, a.first, a.last, a.id) < std::tie(a.attended, b.first, b.last, b.id);
    });
    json::array students;
    // Only the first limit rows of the sorted list are returned.
    for (std::size_t i = 0; i < rows.size() && i < static_cast<std::size_t>(limit); ++i)
        students.push_back(std::move(rows[i].json));
    return core::Response::data(json::object{{"students", std::move(students)}});
}

// Classes and minutes of many members of one academy at once, for its staff.
core::Response FiguresService::counts(core::Request& r)
{
    const auto& caller = r.signed_in();
    const json::object* body = r.body.is_object() ? &r.body.as_object() : nullptr;
    const json::value* academy_value = body ? body->if_contains("academy_id") : nullptr;
    const json::value* ids = body ? body->if_contains("user_ids") : nullptr;
    const json::value* period_value = body ? body->if_contains("period") : nullptr;
    std::optional<std::int64_t> asked;
    // academy_id must be an integer, absent or null; absent and null are then reported by
    // academy_param as validation.required.
    if (academy_value && academy_value->is_int64()) asked = academy_value->as_int64();
    else if (academy_value && !academy_value->is_null()) throw core::validation_error({{"academy_id", "validation.integer"}});
    std::string period = "total";
    // period defaults to "total"; a non-string, or any name other than total, month or year, is a
    // 422.
    if (period_value && !period_value->is_null()) {
        if (!period_value->is_string()) throw core::validation_error({{"period", "validation.figures_period"}});
        period = std::string(period_value->as_string());
        if (period != "total" && period != "month" && period != "year")
            throw core::validation_error({{"period", "validation.figures_period"}});
    }
    const auto span = period_span(period, now());

    json::array out;
    db_.read([&](storage::Connection& c) {
        out.clear();
        const auto academy = academy_param(c, asked, "academy_id");
        // Unlike single-member figures, this needs a validated staff role in the academy.
        if (!caller.is_admin && !validated_in(c, caller.id, academy, core::roles::staff.roles))
            throw core::ApiError(403, "error.forbidden");
        // user_ids is checked only after the academy and the caller's rights, so those errors come
        // first; it must be a non-empty array of at most 500 entries.
        if (!ids || !ids->is_array() || ids->as_array().empty() ||
            static_cast<std::int64_t>(ids->as_array().size()) > kMostMembersAtOnce)
            throw core::validation_error({{"user_ids", "validation.list"}});
        std::vector<core::FieldError> errors;
        const auto& list = ids->as_array();
        // Every entry is checked and all problems are reported together, each under its index such
        // as user_ids.3. A membership in any status passes.
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto field = "user_ids." + std::to_string(i);
            if (!list[i].is_int64()) errors.push_back({field, "validation.integer"});
            else if (!academies::membership(c, list[i].as_int64(), academy)) errors.push_back({field, "validation.not_member"});
        }
        if (!errors.empty()) throw core::validation_error(std::move(errors));
        std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> by_member;
        // A non-positive or null duration counts as 60 minutes, as in attended_classes.
        for (const auto& row :
             c.query("SELECT sc.student_id, COUNT(*), SUM(CASE WHEN cl.duration_min > 0 THEN cl.duration_min ELSE 60 END) "
                     "FROM student_classes sc JOIN classes cl ON cl.id = sc.class_id "
                     "WHERE cl.academy_id = ? AND sc.status = 'attended' AND cl.status <> 'canceled' "
                     "AND COALESCE(cl.actual_date, cl.original_date) >= ? AND COALESCE(cl.actual_date, cl.original_date) < ? "
                     "GROUP BY sc.student_id",
                     {academy, core::iso8601_utc(span.from), core::iso8601_utc(span.to)}))
            by_member[row.integer(0)] = {row.integer(1), row.integer(2)};
        // Answers follow the request order. A member with no attended classes gets zeros from the
        // map's default, and a repeated id is answered again.
        for (const auto& id : list) {
            const auto [classes, minutes] = by_member[id.as_int64()];
            out.push_back(json::object{{"userId", id.as_int64()},
                                       {"classesAttended", classes},
                                       {"totalMinutes", minutes},
                                       {"totalHours", std::round(minutes / 6.0) / 10.0}});
        }
    });
    return core::Response::data(json::object{{"period", period}, {"counts", std::move(out)}});
}

}  // namespace veltra::attendance
