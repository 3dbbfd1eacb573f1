// Graduation paths: the list, one path, saving, statistics, the students'
// progress and the analytics.
#include <boost/json/array.hpp>

#include <algorithm>
#include <map>

#include "academies/membership.hpp"
#include "core/body_reader.hpp"
#include "core/errors.hpp"
#include "core/numbers.hpp"
#include "core/time.hpp"
#include "records/academy.hpp"
#include "sports/catalogue.hpp"
#include "training/progress.hpp"
#include "training/service.hpp"

namespace veltra::training {

namespace json = boost::json;
using core::BodyReader;
using records::reference_lang;

// Returns every path of the academy in sport order, then target-grade order, each with its
// qualified and total student counts. The academy check runs inside the same read, so an unknown
// academy gives 404 while an existing academy with no paths gives an empty array.
core::Response TrainingService::list_paths(core::Request& r)
{
    const auto academy_id = r.param_int("academyId");
    json::array out;
    db_.read([&](storage::Connection& c) {
        if (!academies::academy_exists(c, academy_id)) throw core::ApiError(404, "error.not_found");
        // The students' figures depend on the sport only: read them once per sport.
        std::map<std::int64_t, std::vector<MemberFigures>> by_sport;
        for (const auto& p : load_paths(c, academy_id)) {
            auto it = by_sport.find(p.sport_id);
            if (it == by_sport.end())
                it = by_sport.emplace(p.sport_id, member_figures(c, academy_id, p.sport_id, now(), std::nullopt)).first;
            out.push_back(path_json(p, path_counts(p, it->second, now())));
        }
    });
    return core::Response::data(std::move(out));
}

// load_path filters on both ids, so a path of another academy answers 404 exactly like a missing
// one.
core::Response TrainingService::get_path(core::Request& r)
{
    json::object out;
    db_.read([&](storage::Connection& c) {
        auto p = load_path(c, r.param_int("academyId"), r.param_int("pathId"));
        if (!p) throw core::ApiError(404, "error.not_found");
        out = path_json(*p, path_counts(c, *p, now()));
    });
    return core::Response::data(std::move(out));
}

// Finds the academy's path that targets a given grade, then reloads it through load_path so that
// the criteria and the grade sort order come with it. save_path refuses a second path for the same
// academy and grade, so the id query has one row to find.
core::Response TrainingService::path_of_grade(core::Request& r)
{
    json::object out;
    db_.read([&](storage::Connection& c) {
        auto row = c.query_one("SELECT id FROM graduation_paths WHERE academy_id = ? AND grade_id = ?",
                               {r.param_int("academyId"), r.param_int("gradeId")});
        if (!row) throw core::ApiError(404, "error.not_found");
        auto p = load_path(c, r.param_int("academyId"), row->integer(0));
        out = path_json(*p, path_counts(c, *p, now()));
    });
    return core::Response::data(std::move(out));
}

core::Response TrainingService::create_path(core::Request& r) { return save_path(r, std::nullopt); }
core::Response TrainingService::update_path(core::Request& r) { return save_path(r, r.param_int("pathId")); }

// Shared by create (no id) and update (id). Validation, the grade-uniqueness check, the row write
// and the full replacement of criteria all run in one transaction. The reply is the path read back
// with fresh counts, with status 201 on create and 200 on update.
core::Response TrainingService::save_path(core::Request& r, std::optional<std::int64_t> path_id)
{
    const auto academy_id = r.param_int("academyId");
    BodyReader in(r);
    json::object out;
    db_.transaction([&](storage::Connection& c) {
        if (!academies::academy_exists(c, academy_id)) throw core::ApiError(404, "error.not_found");
        // On update, the path must belong to this academy before the body is validated, so a
        // foreign path gives 404 rather than validation errors.
        if (path_id && !load_path(c, academy_id, *path_id)) throw core::ApiError(404, "error.not_found");

        // The sport must exist and must allow graduation; each failure is reported on sportId.
        auto sport_id = in.integer("sportId", true, 1, "validation.unknown_sport");
        if (sport_id) {
            auto s = sports::sport_by_id(c, *sport_id);
            if (!s) in.add_error("sportId", "validation.unknown_sport");
            else if (!s->can_graduate) in.add_error("sportId", "validation.sport_cannot_graduate");
        }
        auto grade_id = in.integer("gradeId", true, 1, "validation.unknown_grade");
        // The grade is checked against the sport only when the sport passed, so a bad sport gives
        // one error rather than two.
        if (grade_id && sport_id && !in.has_error("sportId") && !sports::grade_of_sport(c, *grade_id, *sport_id))
            in.add_error("gradeId", "validation.unknown_grade");
        auto name = in.text("name", true, 100, "validation.name_length");
        auto description = in.text("description", false, 1000, "validation.text_too_long");
        // A missing active flag makes the path active.
        const bool active = in.boolean("active").value_or(true);

        std::vector<Criterion> criteria;
        const auto* raw = in.raw("criteria");
        // A missing field, a value that is not an array and an empty array all give
        // criteria_empty.
        if (!raw || !raw->is_array() || raw->get_array().empty()) {
            in.add_error("criteria", "validation.criteria_empty");
        } else {
            std::size_t index = 0;
            for (const auto& item : raw->get_array()) {
                // Errors are keyed by position; for example, the third item with a bad type
                // reports as criteria.2.type.
                const auto prefix = "criteria." + std::to_string(index++) + ".";
                if (!item.is_object()) {
                    in.add_error(prefix + "type", "validation.criterion_type");
                    continue;
                }
                // A nested reader parses one item, while errors are added on the outer reader
                // under the item's prefix.
                BodyReader cf(item.get_object());
                Criterion cr;
                auto type = cf.text("type", true, 40);
                const bool known = type && (*type == "classes_attended" || *type == "competition_participations" ||
                                            *type == "time_since_last_belt");
                if (!known) {
                    in.add_error(prefix + "type", "validation.criterion_type");
                    continue;
                }
                cr.type = *type;
                if (cr.type == "time_since_last_belt") {
                    cr.threshold = 1;  // the months requirement lives in minMonths
                    cr.min_months = cf.integer("minMonths", true, 1, "validation.positive_integer");
                    if (!cr.min_months) in.add_error(prefix + "minMonths", "validation.positive_integer");
                } else {
                    // Counting criteria need a threshold of 1 or more; their min_months stays
                    // empty and is stored as NULL.
                    auto t = cf.integer("threshold", true, 1, "validation.positive_integer");
                    if (!t) in.add_error(prefix + "threshold", "validation.positive_integer");
                    else cr.threshold = *t;
                }
                criteria.push_back(cr);
            }
        }
        in.finish();

        // On update, the path's own row is excluded so it can keep its grade; on create, the
        // exclusion uses 0. Any other path of the academy with this grade gives 409.
        auto taken = c.query_one("SELECT id FROM graduation_paths WHERE academy_id = ? AND grade_id = ? AND id <> ?",
                                 {academy_id, *grade_id, path_id.value_or(0)});
        if (taken) throw core::ApiError(409, "path.grade_taken");

        const auto now_iso = core::iso8601_utc(now());
        // An absent or empty description is stored as NULL, so path_json returns null rather than
        // an empty string.
        const auto desc = description && !description->empty() ? storage::Value(*description) : storage::Value(nullptr);
        std::int64_t id = 0;
        if (path_id) {
            id = *path_id;
            c.execute("UPDATE graduation_paths SET sport_id = ?, grade_id = ?, name = ?, description = ?, active = ?, "
                      "updated_at = ? WHERE id = ?",
                      {*sport_id, *grade_id, *name, desc, std::int64_t{active ? 1 : 0}, now_iso, id});
            // Criteria are replaced wholesale. Old rows go, and the list below is inserted with
            // positions 0, 1, 2…, which load_path reads back in that order.
            c.execute("DELETE FROM graduation_path_criteria WHERE path_id = ?", {id});
        } else {
            id = c.query_one("INSERT INTO graduation_paths (academy_id, sport_id, grade_id, name, description, active, "
                             "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
                             {academy_id, *sport_id, *grade_id, *name, desc, std::int64_t{active ? 1 : 0}, now_iso, now_iso})
                     ->integer(0);
        }
        std::int64_t position = 0;
        for (const auto& cr : criteria)
            c.execute("INSERT INTO graduation_path_criteria (path_id, position, type, threshold, min_months) "
                      "VALUES (?, ?, ?, ?, ?)",
                      {id, position++, cr.type, cr.threshold,
                       cr.min_months ? storage::Value(*cr.min_months) : storage::Value(nullptr)});
        // Read back so the reply carries the stored timestamps and criteria exactly as later reads
        // will see them.
        auto p = load_path(c, academy_id, id);
        out = path_json(*p, path_counts(c, *p, now()));
    });
    return core::Response::data(std::move(out), path_id ? 200 : 201);
}

// One DELETE both checks that the path belongs to the academy and removes it; zero changed rows
// gives 404.
core::Response TrainingService::delete_path(core::Request& r)
{
    db_.transaction([&](storage::Connection& c) {
        if (c.execute("DELETE FROM graduation_paths WHERE academy_id = ? AND id = ?",
                      {r.param_int("academyId"), r.param_int("pathId")})
                .changes == 0)
            throw core::ApiError(404, "error.not_found");
    });
    return core::Response::empty();
}

// The percentage is qualified over total times 100, to one decimal, and 0 when no student is on
// the path. For example, 3 of 8 gives 37.5.
core::Response TrainingService::path_stats(core::Request& r)
{
    json::object out;
    db_.read([&](storage::Connection& c) {
        auto p = load_path(c, r.param_int("academyId"), r.param_int("pathId"));
        if (!p) throw core::ApiError(404, "error.not_found");
        const auto counts = path_counts(c, *p, now());
        const double pct = counts.total ? 100.0 * static_cast<double>(counts.qualified) / static_cast<double>(counts.total) : 0.0;
        out = json::object{{"qualifiedStudents", counts.qualified},
                           {"totalStudents", counts.total},
                           {"percentage", core::round_one_decimal(pct)}};
    });
    return core::Response::data(std::move(out));
}

// Keeps the path's students whose global percent lies within the optional bounds (both inclusive)
// and whose completion matches the optional flag. It sorts them by global percent, highest first;
// stable_sort keeps name order among ties. meta.total counts the filtered rows before paging.
core::Response TrainingService::path_students(core::Request& r)
{
    // Page and page size are whole numbers of at most 15 digits, so the offset below cannot overflow.
    const auto page = std::max<std::int64_t>(1, r.query_integer("page").value_or(1));
    // per_page defaults to 20 and is held between 1 and 100; a page below 1 becomes 1.
    const auto per_page = std::clamp<std::int64_t>(r.query_integer("per_page").value_or(20), 1, 100);
    const auto min_percent = r.query_number("minPercent");
    const auto max_percent = r.query_number("maxPercent");
    const auto completed = r.query_boolean("completed");

    std::vector<StudentProgress> rows;
    db_.read([&](storage::Connection& c) {
        auto p = load_path(c, r.param_int("academyId"), r.param_int("pathId"));
        if (!p) throw core::ApiError(404, "error.not_found");
        for (auto& s : path_progress(c, *p, now())) {
            if (min_percent && s.global_percent < *min_percent) continue;
            if (max_percent && s.global_percent > *max_percent) continue;
            if (completed && s.completed != *completed) continue;
            rows.push_back(std::move(s));
        }
    });
    std::stable_sort(rows.begin(), rows.end(),
                     [](const StudentProgress& a, const StudentProgress& b) { return a.global_percent > b.global_percent; });
    json::array data;
    // For example, page 3 with 20 per page starts at index 40. A page past the end yields an empty
    // data array alongside the real total.
    const auto first = static_cast<std::size_t>((page - 1) * per_page);
    for (std::size_t i = first; i < rows.size() && i < first + static_cast<std::size_t>(per_page); ++i) {
        const auto& s = rows[i];
        auto opt = [](const std::optional<std::string>& v) { return v ? json::value(json::string(*v)) : json::value(nullptr); };
        data.push_back(json::object{{"userId", s.user_id},
                                    {"firstName", s.first_name},
                                    {"lastName", s.last_name},
                                    {"profilePictureUrl", opt(s.picture)},
                                    {"beltColor", opt(s.belt)},
                                    {"globalPercent", s.global_percent},
                                    {"completed", s.completed}});
    }
    return core::Response::json(json::object{
        {"data", std::move(data)},
        {"meta", json::object{{"total", static_cast<std::int64_t>(rows.size())}, {"page", page}, {"perPage", per_page}}}});
}

// Returns one member's progress on one path. progress_of accepts any admitted member of the
// academy and does not apply on_path, so unlike path_students this also answers for a member
// already at or above the target grade.
core::Response TrainingService::student_progress(core::Request& r)
{
    const auto academy_id = r.param_int("academyId");
    const auto user_id = r.param_int("userId");
    json::object out;
    db_.read([&](storage::Connection& c) {
        auto p = load_path(c, academy_id, r.param_int("pathId"));
        if (!p) throw core::ApiError(404, "error.not_found");
        auto s = progress_of(c, *p, user_id, now());
        if (!s) throw core::ApiError(404, "error.not_found");
        out = progress_json(*p, *s);
    });
    return core::Response::data(std::move(out));
}

// sportId is required in the query string, and its absence fails before any read. An unknown sport
// gives a validation error rather than 404. Grade labels use the request's reference language.
core::Response TrainingService::analytics(core::Request& r)
{
    const auto academy_id = r.param_int("academyId");
    const auto sport_id = r.query_integer("sportId");
    if (!sport_id) throw core::validation_error({{"sportId", "validation.required"}});
    json::object out;
    db_.read([&](storage::Connection& c) {
        if (!academies::academy_exists(c, academy_id)) throw core::ApiError(404, "error.not_found");
        if (!sports::sport_by_id(c, *sport_id)) throw core::validation_error({{"sportId", "validation.unknown_sport"}});
        out = analytics_json(c, academy_id, *sport_id, reference_lang(r));
    });
    return core::Response::data(std::move(out));
}

}  // namespace veltra::training
