/*
 * Loads graduation paths with their criteria in stored order. It gathers, per member and sport,
 * the latest promotion, its grade rank, and classes and competitions since then, and turns a path
 * plus those figures into per-criterion and overall progress. path_progress, progress_of and
 * path_counts all go through member_figures and progress_from, so they agree on how progress and
 * completion are measured. The JSON builders shape paths and progress for replies. analytics_json
 * measures the days between each member's consecutive graduations, per grade reached.
 */
#include "training/progress.hpp"

#include <boost/json/array.hpp>

#include <algorithm>
#include <map>

#include "attendance/reads.hpp"
#include "competitions/reads.hpp"
#include "core/dates.hpp"
#include "core/numbers.hpp"
#include "core/time.hpp"
#include "records/academy.hpp"
#include "sports/catalogue.hpp"

namespace veltra::training {

namespace json = boost::json;
using core::parse_iso8601;
using core::round_one_decimal;

namespace {
// The join on grades supplies the target's sort order, which on_path compares against. The join on
// sports lets load_paths order by sport. The trailing space lets callers append a WHERE clause
// directly.
constexpr const char* kPathColumns =
    "SELECT p.id, p.academy_id, p.sport_id, p.grade_id, g.sort_order, p.name, p.description, p.active, p.created_at, "
    "p.updated_at FROM graduation_paths p JOIN grades g ON g.id = p.grade_id JOIN sports s ON s.id = p.sport_id ";

// Column indexes follow kPathColumns. The criteria come from one extra query per path, ordered by
// their stored position.
Path path_from_row(storage::Connection& c, const storage::Row& r)
{
    Path p;
    p.id = r.integer(0);
    p.academy_id = r.integer(1);
    p.sport_id = r.integer(2);
    p.grade_id = r.integer(3);
    p.grade_sort = r.integer(4);
    p.name = r.text(5);
    p.description = r.optional_text(6);
    p.active = r.integer(7) != 0;
    p.created_at = r.text(8);
    p.updated_at = r.text(9);
    for (const auto& cr : c.query("SELECT type, threshold, min_months FROM graduation_path_criteria WHERE path_id = ? "
                                  "ORDER BY position",
                                  {p.id}))
        p.criteria.push_back({cr.text(0), cr.integer(1), cr.optional_integer(2)});
    return p;
}
}  // namespace

std::optional<Path> load_path(storage::Connection& c, std::int64_t academy_id, std::int64_t path_id)
{
    auto row = c.query_one(std::string(kPathColumns) + "WHERE p.academy_id = ? AND p.id = ?", {academy_id, path_id});
    if (!row) return std::nullopt;
    return path_from_row(c, *row);
}

std::vector<Path> load_paths(storage::Connection& c, std::int64_t academy_id)
{
    std::vector<Path> out;
    // Ordered by sport, then by target grade within a sport.
    for (const auto& row :
         c.query(std::string(kPathColumns) + "WHERE p.academy_id = ? ORDER BY s.sort_order, g.sort_order", {academy_id}))
        out.push_back(path_from_row(c, row));
    return out;
}

// Two correlated subqueries per member give the date of his latest graduation in the sport and the
// sort order of his most recent graduation whose belt_color matches a grade code of the sport.
// Graduations matching no grade are dropped by that join, and same-date ties go to the higher
// graduation id.
std::vector<MemberFigures> member_figures(storage::Connection& c, std::int64_t academy_id, std::int64_t sport_id,
                                          std::int64_t now_unix, std::optional<std::int64_t> only_user)
{
    const std::string now_iso = core::iso8601_utc(now_unix);
    std::string sql =
        "SELECT ur.user_id, u.first_name, u.last_name, u.profile_picture_url, u.belt_color, ur.created_at, "
        " (SELECT MAX(date_awarded) FROM graduations WHERE user_id = ur.user_id AND sport_id = ?), "
        " (SELECT g.sort_order FROM graduations gr JOIN grades g ON g.sport_id = gr.sport_id AND g.code = gr.belt_color "
        "  WHERE gr.user_id = ur.user_id AND gr.sport_id = ? ORDER BY gr.date_awarded DESC, gr.id DESC LIMIT 1) "
        "FROM user_roles ur JOIN users u ON u.id = ur.user_id "
        "WHERE ur.academy_id = ? AND ur.status IN ('validated', 'owner_managed') ";
    // The order follows the placeholders: the sport for each subquery, then the academy, then the
    // optional user appended below.
    std::vector<storage::Value> params = {sport_id, sport_id, academy_id};
    // A single user is looked up whatever his role. Otherwise only students are read, in last-name
    // then first-name order, with user_id breaking ties.
    if (only_user) {
        sql += "AND ur.user_id = ?";
        params.emplace_back(*only_user);
    } else {
        sql += "AND ur.role = 'student' ORDER BY u.last_name, u.first_name, ur.user_id";
    }
    std::vector<MemberFigures> out;
    for (const auto& row : c.query(sql, params)) {
        MemberFigures f;
        f.user_id = row.integer(0);
        f.first_name = row.text(1);
        f.last_name = row.text(2);
        f.picture = row.optional_text(3);
        f.belt = row.optional_text(4);
        f.joined_at = row.text(5);
        f.last_graduation = row.optional_text(6);
        f.current_sort = row.optional_integer(7);
        // Records since his latest promotion in the sport, up to now.
        const auto since = f.last_graduation.value_or("");
        f.classes = attendance::classes_attended(c, academy_id, f.user_id, since, now_iso);
        f.competitions = competitions::registered_participations(c, f.user_id, since, now_iso);
        out.push_back(std::move(f));
    }
    return out;
}

StudentProgress progress_from(const Path& path, const MemberFigures& f, std::int64_t now_unix)
{
    StudentProgress p;
    p.user_id = f.user_id;
    p.first_name = f.first_name;
    p.last_name = f.last_name;
    p.picture = f.picture;
    p.belt = f.belt;
    p.joined_at = f.joined_at;
    p.last_graduation = f.last_graduation;
    // Months count from the latest graduation, or from the join date when there is none. A date
    // that does not parse makes the start now, which gives 0 months.
    const auto start = parse_iso8601(f.last_graduation.value_or(f.joined_at)).value_or(now_unix);
    const auto months = core::whole_months_between(start, now_unix);

    double capped_sum = 0;
    // A path with no criteria is never completed and has a global percent of 0.
    p.completed = !path.criteria.empty();
    for (const auto& cr : path.criteria) {
        ItemProgress item;
        item.type = cr.type;
        item.threshold = cr.threshold;
        item.months = months;
        item.min_months = cr.min_months;
        std::int64_t requirement = cr.threshold;
        if (cr.type == "classes_attended") {
            item.value = f.classes;
        } else if (cr.type == "competition_participations") {
            item.value = f.competitions;
        } else {
            item.value = months;
            // Time criteria compare whole months with min_months, falling back to threshold (saved
            // as 1) when min_months is null.
            requirement = cr.min_months.value_or(cr.threshold);
        }
        // A requirement of 0 or less counts as met. For example, 30 classes against 40 gives 75.0,
        // while 50 against 40 shows 125.0 but adds only 100 to the sum.
        const double pct = requirement > 0 ? 100.0 * static_cast<double>(item.value) / static_cast<double>(requirement) : 100.0;
        item.percentage = round_one_decimal(pct);
        capped_sum += std::min(pct, 100.0);
        if (pct < 100.0) p.completed = false;
        p.items.push_back(item);
    }
    // For example, items at 75, 125 and 40 average (75 + 100 + 40) / 3, which gives 71.7.
    p.global_percent = path.criteria.empty() ? 0 : round_one_decimal(capped_sum / static_cast<double>(path.criteria.size()));
    return p;
}

// A member with no recognised grade in the sport ranks -1, so he is on any path whose target sort
// order is 0 or more.
bool on_path(const Path& path, const MemberFigures& f) { return f.current_sort.value_or(-1) < path.grade_sort; }

std::vector<StudentProgress> path_progress(storage::Connection& c, const Path& path, std::int64_t now_unix)
{
    std::vector<StudentProgress> out;
    for (const auto& f : member_figures(c, path.academy_id, path.sport_id, now_unix, std::nullopt))
        if (on_path(path, f)) out.push_back(progress_from(path, f, now_unix));
    return out;
}

// on_path is not applied here, so a member at or above the target grade still gets a result; the
// only filter is admission to the academy.
std::optional<StudentProgress> progress_of(storage::Connection& c, const Path& path, std::int64_t user_id, std::int64_t now_unix)
{
    auto rows = member_figures(c, path.academy_id, path.sport_id, now_unix, user_id);
    if (rows.empty()) return std::nullopt;
    return progress_from(path, rows.front(), now_unix);
}

// Members off the path are skipped before counting, and each completed progress adds 1 to
// qualified.
PathCounts path_counts(const Path& path, const std::vector<MemberFigures>& students, std::int64_t now_unix)
{
    PathCounts counts;
    for (const auto& f : students) {
        if (!on_path(path, f)) continue;
        ++counts.total;
        counts.qualified += progress_from(path, f, now_unix).completed;
    }
    return counts;
}

// Reads the figures itself for one path; list_paths calls the other overload to share figures
// across paths of a sport.
PathCounts path_counts(storage::Connection& c, const Path& path, std::int64_t now_unix)
{
    return path_counts(path, member_figures(c, path.academy_id, path.sport_id, now_unix, std::nullopt), now_unix);
}

json::object path_json(const Path& p, const PathCounts& counts)
{
    json::array criteria;
    for (const auto& cr : p.criteria)
        criteria.push_back(json::object{{"type", cr.type},
                                        {"threshold", cr.threshold},
                                        {"minMonths", cr.min_months ? json::value(*cr.min_months) : json::value(nullptr)}});
    return json::object{{"id", p.id},
                        {"academyId", p.academy_id},
                        {"sportId", p.sport_id},
                        {"gradeId", p.grade_id},
                        {"name", p.name},
                        {"description", p.description ? json::value(json::string(*p.description)) : json::value(nullptr)},
                        {"active", p.active},
                        {"criteria", std::move(criteria)},
                        {"qualifiedStudentCount", counts.qualified},
                        {"totalStudentCount", counts.total},
                        {"createdAt", p.created_at},
                        {"updatedAt", p.updated_at}};
}

json::object progress_json(const Path& path, const StudentProgress& p)
{
    auto opt = [](const std::optional<std::string>& s) { return s ? json::value(json::string(*s)) : json::value(nullptr); };
    json::array items;
    for (const auto& i : p.items)
        items.push_back(json::object{{"type", i.type},
                                     {"value", i.value},
                                     {"threshold", i.threshold},
                                     {"months", i.months},
                                     {"minMonths", i.min_months ? json::value(*i.min_months) : json::value(nullptr)},
                                     {"percentage", i.percentage}});
    return json::object{{"pathId", path.id},
                        {"userId", p.user_id},
                        {"user", json::object{{"userId", p.user_id},
                                              {"firstName", p.first_name},
                                              {"lastName", p.last_name},
                                              {"profilePictureUrl", opt(p.picture)},
                                              {"beltColor", opt(p.belt)}}},
                        {"joinedAt", p.joined_at},
                        {"lastGraduationDate", opt(p.last_graduation)},
                        {"globalPercent", p.global_percent},
                        {"completed", p.completed},
                        {"items", std::move(items)}};
}

// Rows arrive per member in date order, with id ordering same-day graduations. Each member's first
// graduation only sets the start, so a member with a single graduation contributes nothing.
json::object analytics_json(storage::Connection& c, std::int64_t academy_id, std::int64_t sport_id, const std::string& lang)
{
    // Consecutive graduations of each member: the days between them count for the later grade.
    std::map<std::string, std::vector<std::int64_t>> days_by_code;
    std::int64_t previous_user = -1;
    std::optional<std::int64_t> previous_time;
    for (const auto& r : c.query("SELECT gr.user_id, gr.belt_color, gr.date_awarded FROM graduations gr "
                                 "WHERE gr.sport_id = ? AND gr.user_id IN (SELECT user_id FROM user_roles WHERE academy_id = ?) "
                                 "ORDER BY gr.user_id, gr.date_awarded, gr.id",
                                 {sport_id, academy_id})) {
        const auto t = parse_iso8601(r.text(2));
        if (r.integer(0) != previous_user) {
            previous_user = r.integer(0);
            previous_time = t;
            continue;
        }
        // A pair with an unparsable date, or one going back in time, is skipped, but the start
        // still moves to this row. Days are whole: graduations 400.9 days apart add 400 to the
        // later belt's list.
        if (t && previous_time && *t >= *previous_time) days_by_code[r.text(1)].push_back((*t - *previous_time) / 86400);
        previous_time = t;
    }
    json::array belts;
    for (const auto& g :
         c.query(std::string(sports::kGradeColumns) + "WHERE g.sport_id = ? ORDER BY g.sort_order", {lang, sport_id})) {
        // Column 2 of the grade row is compared with belt_color. Grades appear in the sport's
        // order, and a grade with no measured gap is left out.
        auto it = days_by_code.find(g.text(2));
        if (it == days_by_code.end() || it->second.empty()) continue;
        auto days = it->second;
        std::sort(days.begin(), days.end());
        double sum = 0;
        for (auto d : days) sum += static_cast<double>(d);
        const auto n = days.size();
        // studentCount is the number of gaps, not distinct members. An even count takes the mean
        // of the middle pair, so gaps of 100, 200, 300 and 500 days give a median of 250. The
        // average and median are rounded to whole days.
        const double median = n % 2 ? static_cast<double>(days[n / 2])
                                    : (static_cast<double>(days[n / 2 - 1]) + static_cast<double>(days[n / 2])) / 2.0;
        belts.push_back(json::object{{"grade", sports::grade_json(g)},
                                     {"studentCount", static_cast<std::int64_t>(n)},
                                     {"avgDays", static_cast<std::int64_t>(std::llround(sum / static_cast<double>(n)))},
                                     {"medianDays", static_cast<std::int64_t>(std::llround(median))},
                                     {"minDays", days.front()},
                                     {"maxDays", days.back()}});
    }
    return json::object{{"sportId", sport_id}, {"belts", std::move(belts)}};
}

}  // namespace veltra::training
