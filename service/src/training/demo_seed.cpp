/*
 * Seeds demo belt histories for known demo users and graduation paths for the demo academy, all
 * for the jjb sport in one transaction. Users that already have graduations, and grades that
 * already have a path, are skipped, so a second run creates nothing and returns an empty string.
 * Award dates are day offsets from the given time, aligned to midnight UTC.
 */
#include "training/demo_seed.hpp"

#include <vector>

#include "academies/demo_seed.hpp"
#include "accounts/users.hpp"
#include "core/dates.hpp"
#include "core/time.hpp"
#include "sports/catalogue.hpp"

namespace veltra::training {

namespace {
// Promotions as days before the seeding, so that the demo paths show the
// same figures whenever the demo data is made.
struct Step {
    const char* belt;
    int days_ago;
};
struct History {
    const char* email;
    std::vector<Step> steps;
};

// Every history lists its steps oldest first and none is empty, which seed_histories relies on
// when it takes the last step as the current belt.
const std::vector<History>& histories()
{
    static const std::vector<History> h = {
        {"owner@demo.veltra.test",
         {{"White", 6900}, {"Blue", 6100}, {"Purple", 5290}, {"Brown", 4490}, {"Black", 3620}, {"Black1", 2510}}},
        {"professor@demo.veltra.test", {{"White", 5790}, {"Blue", 5000}, {"Purple", 4130}, {"Brown", 2780}}},
        {"student1@demo.veltra.test", {{"White", 470}}},
        {"student2@demo.veltra.test", {{"White", 1430}, {"Blue", 635}}},
        {"student3@demo.veltra.test", {{"White", 2410}, {"Blue", 1765}, {"Purple", 900}}},
        {"owner2@demo.veltra.test", {{"White", 6440}, {"Blue", 5640}, {"Purple", 4850}, {"Brown", 3990}, {"Black", 2840}}},
    };
    return h;
}

struct DemoCriterion {
    const char* type;
    std::int64_t threshold;
    std::int64_t min_months;  // 0: none
};
struct DemoPath {
    const char* grade;
    const char* name;
    const char* description;
    std::vector<DemoCriterion> criteria;
};

const std::vector<DemoPath>& demo_paths()
{
    static const std::vector<DemoPath> p = {
        {"Blue",
         "Blue belt promotion",
         "Fundamentals mastered and regular training",
         {{"classes_attended", 30, 0}, {"time_since_last_belt", 1, 6}}},
        {"Purple",
         "Purple belt promotion",
         "Solid game, competition experience",
         {{"classes_attended", 60, 0}, {"competition_participations", 1, 0}, {"time_since_last_belt", 1, 18}}},
    };
    return p;
}

// A user is skipped when missing or when any graduation exists for the sport, so a partial history
// is never completed. now / 86400 truncates to the start of the UTC day: now = 1,700,000,000 gives
// day 19675, and days_ago 470 gives day 19205, which is 1,659,312,000 seconds.
int seed_histories(storage::Connection& c, std::int64_t jjb, std::int64_t now, const std::string& now_iso)
{
    int created = 0;
    for (const auto& h : histories()) {
        auto user = accounts::find_user_by_email(c, h.email);
        if (!user || c.query_one("SELECT 1 FROM graduations WHERE user_id = ? AND sport_id = ?", {user->id, jjb})) continue;
        for (const auto& s : h.steps) {
            const auto date = core::iso8601_utc((now / 86400 - s.days_ago) * 86400);
            c.execute("INSERT INTO graduations (user_id, sport_id, belt_color, date_awarded, awarded_by, notes, "
                      "created_at, updated_at) VALUES (?, ?, ?, ?, ?, NULL, ?, ?)",
                      {user->id, jjb, std::string(s.belt), date, std::string("Paulo Professor"), now_iso, now_iso});
            ++created;
        }
        // The user's current belt becomes the last step inserted.
        accounts::set_belt_color(c, user->id, h.steps.back().belt);
    }
    return created;
}

// A grade code missing from the sport's catalogue skips that path. RETURNING id yields the new
// path's id for its criteria, whose positions count from 0 in listed order, and a min_months of 0
// is stored as NULL.
int seed_paths(storage::Connection& c, std::int64_t academy, std::int64_t jjb, const std::string& now_iso)
{
    int created = 0;
    for (const auto& p : demo_paths()) {
        auto grade = sports::grade_by_code(c, jjb, p.grade);
        if (!grade || c.query_one("SELECT 1 FROM graduation_paths WHERE academy_id = ? AND grade_id = ?", {academy, *grade}))
            continue;
        const auto path_id =
            c.query_one("INSERT INTO graduation_paths (academy_id, sport_id, grade_id, name, description, "
                        "active, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 1, ?, ?) RETURNING id",
                        {academy, jjb, *grade, std::string(p.name), std::string(p.description), now_iso, now_iso})
                ->integer(0);
        std::int64_t position = 0;
        for (const auto& cr : p.criteria)
            c.execute("INSERT INTO graduation_path_criteria (path_id, position, type, threshold, min_months) "
                      "VALUES (?, ?, ?, ?, ?)",
                      {path_id, position++, std::string(cr.type), cr.threshold,
                       cr.min_months ? storage::Value(cr.min_months) : storage::Value(nullptr)});
        ++created;
    }
    return created;
}
}  // namespace

std::string seed_demo_training(storage::Database& db, const std::string& now_iso)
{
    const auto now = core::parse_iso8601(now_iso).value_or(0);
    int graduations = 0, paths = 0;
    // If the jjb sport is missing, the transaction commits with nothing inserted; paths are seeded
    // only when a demo academy exists.
    db.transaction([&](storage::Connection& c) {
        const auto jjb = sports::sport_by_slug(c, "jjb");
        if (!jjb) return;
        graduations = seed_histories(c, jjb->id, now, now_iso);
        if (auto academy = academies::demo_academy_id(c)) paths = seed_paths(c, *academy, jjb->id, now_iso);
    });
    // An empty string tells the caller that nothing was created.
    if (!graduations && !paths) return "";
    return std::to_string(graduations) + " graduations, " + std::to_string(paths) + " paths created";
}

}  // namespace veltra::training
