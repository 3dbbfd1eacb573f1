#include "training/progress.hpp"

#include <boost/json/array.hpp>

#include <algorithm>
#include <map>

#include "academies/wire.hpp"
#include "core/time.hpp"

namespace veltra::training {

namespace json = boost::json;
using academies::one_decimal;
using academies::parse_iso;
using academies::text_or_null;

const char* const kGradeColumns =
    "SELECT g.id, g.sport_id, g.code, COALESCE((SELECT name FROM grade_names WHERE grade_id = g.id AND lang = ?), "
    "(SELECT name FROM grade_names WHERE grade_id = g.id AND lang = 'fr'), g.code), g.primary_color, g.secondary_color, "
    "g.sort_order, g.is_child_grade FROM grades g ";

json::object grade_json(const storage::Row& r)
{
    return json::object{{"id", r.integer(0)},          {"sportId", r.integer(1)},         {"code", r.text(2)},
                        {"name", r.text(3)},           {"primaryColor", r.text(4)},       {"secondaryColor", text_or_null(r, 5)},
                        {"sortOrder", r.integer(6)},   {"isChildGrade", r.integer(7) != 0}};
}

namespace {
constexpr const char* kPathColumns =
    "SELECT p.id, p.academy_id, p.sport_id, p.grade_id, g.sort_order, p.name, p.description, p.active, p.created_at, "
    "p.updated_at FROM graduation_paths p JOIN grades g ON g.id = p.grade_id JOIN sports s ON s.id = p.sport_id ";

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
    for (const auto& row : c.query(std::string(kPathColumns) + "WHERE p.academy_id = ? ORDER BY s.sort_order, g.sort_order",
                                   {academy_id}))
        out.push_back(path_from_row(c, row));
    return out;
}

std::vector<std::int64_t> path_students(storage::Connection& c, const Path& path)
{
    std::vector<std::int64_t> ids;
    for (const auto& row : c.query(
             "SELECT ur.user_id FROM user_roles ur JOIN users u ON u.id = ur.user_id "
             "WHERE ur.academy_id = ? AND ur.role = 'student' AND ur.status IN ('validated', 'owner_managed') "
             "AND COALESCE((SELECT g.sort_order FROM graduations gr JOIN grades g ON g.sport_id = gr.sport_id "
             "AND g.code = gr.belt_color WHERE gr.user_id = ur.user_id AND gr.sport_id = ? "
             "ORDER BY gr.date_awarded DESC, gr.id DESC LIMIT 1), -1) < ? ORDER BY u.last_name, u.first_name, u.id",
             {path.academy_id, path.sport_id, path.grade_sort}))
        ids.push_back(row.integer(0));
    return ids;
}

std::optional<StudentProgress> progress_of(storage::Connection& c, const Path& path, std::int64_t user_id,
                                           std::int64_t now_unix)
{
    auto u = c.query_one("SELECT u.id, u.first_name, u.last_name, u.profile_picture_url, u.belt_color, ur.created_at "
                         "FROM users u JOIN user_roles ur ON ur.user_id = u.id AND ur.academy_id = ? "
                         "WHERE u.id = ? AND ur.status IN ('validated', 'owner_managed')",
                         {path.academy_id, user_id});
    if (!u) return std::nullopt;
    StudentProgress p;
    p.user_id = u->integer(0);
    p.first_name = u->text(1);
    p.last_name = u->text(2);
    p.picture = u->optional_text(3);
    p.belt = u->optional_text(4);
    p.joined_at = u->text(5);
    auto last = c.query_one("SELECT MAX(date_awarded) FROM graduations WHERE user_id = ? AND sport_id = ?",
                            {user_id, path.sport_id});
    if (last && !last->is_null(0)) p.last_graduation = last->text(0);
    // Counting starts after the latest promotion in the sport.
    const std::string since = p.last_graduation.value_or("");
    const std::string now_iso = core::iso8601_utc(now_unix);
    const auto start = parse_iso(p.last_graduation.value_or(p.joined_at)).value_or(now_unix);
    const auto months = academies::whole_months_between(start, now_unix);

    double capped_sum = 0;
    p.completed = !path.criteria.empty();
    for (const auto& cr : path.criteria) {
        ItemProgress item;
        item.type = cr.type;
        item.threshold = cr.threshold;
        item.months = months;
        item.min_months = cr.min_months;
        std::int64_t requirement = cr.threshold;
        if (cr.type == "classes_attended") {
            item.value = c.query_one("SELECT COUNT(*) FROM student_classes sc JOIN classes cl ON cl.id = sc.class_id "
                                     "WHERE sc.student_id = ? AND sc.status = 'attended' AND cl.academy_id = ? "
                                     "AND COALESCE(cl.actual_date, cl.original_date) > ? "
                                     "AND COALESCE(cl.actual_date, cl.original_date) <= ?",
                                     {user_id, path.academy_id, since, now_iso})
                             ->integer(0);
        } else if (cr.type == "competition_participations") {
            item.value = c.query_one("SELECT COUNT(*) FROM competition_participations cp JOIN competitions co "
                                     "ON co.id = cp.competition_id WHERE cp.user_id = ? AND cp.status = 'registered' "
                                     "AND co.date > ? AND co.date <= ?",
                                     {user_id, since, now_iso})
                             ->integer(0);
        } else {
            item.value = months;
            requirement = cr.min_months.value_or(cr.threshold);
        }
        const double pct = requirement > 0 ? 100.0 * static_cast<double>(item.value) / static_cast<double>(requirement) : 100.0;
        item.percentage = one_decimal(pct);
        capped_sum += std::min(pct, 100.0);
        if (pct < 100.0) p.completed = false;
        p.items.push_back(item);
    }
    p.global_percent = path.criteria.empty() ? 0 : one_decimal(capped_sum / static_cast<double>(path.criteria.size()));
    return p;
}

PathCounts path_counts(storage::Connection& c, const Path& path, std::int64_t now_unix)
{
    PathCounts counts;
    for (auto id : path_students(c, path)) {
        auto p = progress_of(c, path, id, now_unix);
        if (!p) continue;
        ++counts.total;
        counts.qualified += p->completed;
    }
    return counts;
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
        const auto t = parse_iso(r.text(2));
        if (r.integer(0) != previous_user) {
            previous_user = r.integer(0);
            previous_time = t;
            continue;
        }
        if (t && previous_time && *t >= *previous_time) days_by_code[r.text(1)].push_back((*t - *previous_time) / 86400);
        previous_time = t;
    }
    json::array belts;
    for (const auto& g : c.query(std::string(kGradeColumns) + "WHERE g.sport_id = ? ORDER BY g.sort_order", {lang, sport_id})) {
        auto it = days_by_code.find(g.text(2));
        if (it == days_by_code.end() || it->second.empty()) continue;
        auto days = it->second;
        std::sort(days.begin(), days.end());
        double sum = 0;
        for (auto d : days) sum += static_cast<double>(d);
        const auto n = days.size();
        const double median = n % 2 ? static_cast<double>(days[n / 2])
                                    : (static_cast<double>(days[n / 2 - 1]) + static_cast<double>(days[n / 2])) / 2.0;
        belts.push_back(json::object{{"grade", grade_json(g)},
                                     {"studentCount", static_cast<std::int64_t>(n)},
                                     {"avgDays", static_cast<std::int64_t>(std::llround(sum / static_cast<double>(n)))},
                                     {"medianDays", static_cast<std::int64_t>(std::llround(median))},
                                     {"minDays", days.front()},
                                     {"maxDays", days.back()}});
    }
    return json::object{{"sportId", sport_id}, {"belts", std::move(belts)}};
}

}  // namespace veltra::training
