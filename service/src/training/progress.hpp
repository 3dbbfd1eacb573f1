#pragma once
// Graduation paths and how far each student has come along them, computed
// from graduations, attendance records and competition participations.
#include <boost/json/object.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/database.hpp"

namespace veltra::training {

struct Criterion {
    std::string type;  // classes_attended, competition_participations, time_since_last_belt
    std::int64_t threshold = 1;
    std::optional<std::int64_t> min_months;
};

struct Path {
    std::int64_t id = 0;
    std::int64_t academy_id = 0;
    std::int64_t sport_id = 0;
    std::int64_t grade_id = 0;
    std::int64_t grade_sort = 0;
    std::string name;
    std::optional<std::string> description;
    bool active = true;
    std::vector<Criterion> criteria;
    std::string created_at;
    std::string updated_at;
};

struct ItemProgress {
    std::string type;
    std::int64_t value = 0;
    std::int64_t threshold = 1;
    std::int64_t months = 0;
    std::optional<std::int64_t> min_months;
    double percentage = 0;  // value / requirement × 100, one decimal, not capped
};

struct StudentProgress {
    std::int64_t user_id = 0;
    std::string first_name, last_name;
    std::optional<std::string> picture, belt;
    std::string joined_at;
    std::optional<std::string> last_graduation;
    std::vector<ItemProgress> items;
    double global_percent = 0;  // mean of the items capped at 100, one decimal
    bool completed = false;     // every item at 100 % or more
};

std::optional<Path> load_path(storage::Connection& c, std::int64_t academy_id, std::int64_t path_id);
std::vector<Path> load_paths(storage::Connection& c, std::int64_t academy_id);

// What progress is computed from, for one member and one sport: his latest
// promotion, and his attended classes (in the academy) and competitions since.
struct MemberFigures {
    std::int64_t user_id = 0;
    std::string first_name, last_name;
    std::optional<std::string> picture, belt;
    std::string joined_at;
    std::optional<std::string> last_graduation;
    std::optional<std::int64_t> current_sort;  // sortOrder of his latest grade in the sport
    std::int64_t classes = 0;
    std::int64_t competitions = 0;
};

// Either one member (any admitted role) or every admitted student of the
// academy (validated or owner-managed), by name. Paths of one sport share them.
std::vector<MemberFigures> member_figures(storage::Connection& c, std::int64_t academy_id, std::int64_t sport_id,
                                          std::int64_t now_unix, std::optional<std::int64_t> only_user);
StudentProgress progress_from(const Path& path, const MemberFigures& figures, std::int64_t now_unix);
// A student is on a path while his latest grade in its sport is below the target.
bool on_path(const Path& path, const MemberFigures& figures);

// The path's students: admitted students (validated or owner-managed) of the
// academy still below its target grade in its sport, by name.
std::vector<StudentProgress> path_progress(storage::Connection& c, const Path& path, std::int64_t now_unix);

// One member's progress; nullopt when he holds no validated or owner-managed
// entry in the academy.
std::optional<StudentProgress> progress_of(storage::Connection& c, const Path& path, std::int64_t user_id, std::int64_t now_unix);

struct PathCounts {
    std::int64_t qualified = 0;
    std::int64_t total = 0;
};
PathCounts path_counts(storage::Connection& c, const Path& path, std::int64_t now_unix);
PathCounts path_counts(const Path& path, const std::vector<MemberFigures>& students, std::int64_t now_unix);

boost::json::object path_json(const Path& path, const PathCounts& counts);
boost::json::object progress_json(const Path& path, const StudentProgress& p);

// Days each member of the academy took to reach each grade of the sport from
// his previous graduation in it, grouped by grade.
boost::json::object analytics_json(storage::Connection& c, std::int64_t academy_id, std::int64_t sport_id,
                                   const std::string& lang);

}  // namespace veltra::training
