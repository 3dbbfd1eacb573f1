#include "academies/demo_seed.hpp"

#include "academies/wire.hpp"
#include "accounts/crypto.hpp"
#include "accounts/users.hpp"
#include "core/time.hpp"

namespace veltra::academies {

namespace {
constexpr const char* kDemoAcademy = "Veltra Demo Academy";
constexpr const char* kNorthAcademy = "Veltra North Academy";
constexpr const char* kNorthCode = "NORTH2026";
constexpr const char* kNorthOwner = "owner2@demo.veltra.test";
// An account in no academy at all: the no-academy view and joining by code.
constexpr const char* kNewcomer = "newcomer@demo.veltra.test";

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

const std::vector<History>& histories()
{
    static const std::vector<History> h = {
        {"owner@demo.veltra.test",
         {{"White", 6900}, {"Blue", 6100}, {"Purple", 5290}, {"Brown", 4490}, {"Black", 3620}, {"Black1", 2510}}},
        {"professor@demo.veltra.test", {{"White", 5790}, {"Blue", 5000}, {"Purple", 4130}, {"Brown", 2780}}},
        {"student1@demo.veltra.test", {{"White", 470}}},
        {"student2@demo.veltra.test", {{"White", 1430}, {"Blue", 635}}},
        {"student3@demo.veltra.test", {{"White", 2410}, {"Blue", 1765}, {"Purple", 900}}},
        {kNorthOwner, {{"White", 6440}, {"Blue", 5640}, {"Purple", 4850}, {"Brown", 3990}, {"Black", 2840}}},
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
        {"Blue", "Blue belt promotion", "Fundamentals mastered and regular training",
         {{"classes_attended", 30, 0}, {"time_since_last_belt", 1, 6}}},
        {"Purple", "Purple belt promotion", "Solid game, competition experience",
         {{"classes_attended", 60, 0}, {"competition_participations", 1, 0}, {"time_since_last_belt", 1, 18}}},
    };
    return p;
}

// Classes attended by each student in the demo academy (out of 40 past classes).
constexpr std::pair<const char*, int> kAttendance[] = {
    {"student1@demo.veltra.test", 32}, {"student2@demo.veltra.test", 20}, {"student3@demo.veltra.test", 12}};

std::optional<std::int64_t> user_id(storage::Connection& c, const std::string& email)
{
    auto u = accounts::find_user_by_email(c, email);
    return u ? std::optional(u->id) : std::nullopt;
}
}  // namespace

AcademySeedReport seed_demo_academies(storage::Database& db, const std::string& password, const std::string& now_iso)
{
    AcademySeedReport report;
    const auto now = parse_iso(now_iso).value_or(0);
    // Hashing is slow: only when the second owner is still missing.
    std::optional<std::string> hash;
    db.read([&](storage::Connection& c) {
        if (!accounts::find_user_by_email(c, kNorthOwner) || !accounts::find_user_by_email(c, kNewcomer))
            hash = accounts::crypto::hash_password(password);
    });
    db.transaction([&](storage::Connection& c) {
        auto demo = c.query_one("SELECT id FROM academies WHERE name = ?", {std::string(kDemoAcademy)});
        if (!demo) return;  // the accounts' demo seed runs first
        const auto demo_id = demo->integer(0);
        const auto jjb = c.query_one("SELECT id FROM sports WHERE slug = 'jjb'")->integer(0);
        c.execute("INSERT INTO academy_sports (academy_id, sport_id) VALUES (?, ?) ON CONFLICT DO NOTHING", {demo_id, jjb});

        // Second academy and its owner.
        auto owner2 = user_id(c, kNorthOwner);
        if (!owner2)
            owner2 = accounts::create_user(c, accounts::NewUser{kNorthOwner, *hash, "Nora", "North", false, "verified", {}},
                                           now_iso);
        if (!user_id(c, kNewcomer))
            accounts::create_user(c, accounts::NewUser{kNewcomer, *hash, "Nico", "Newcomer", false, "verified", {}}, now_iso);
        std::int64_t north_id = 0;
        if (auto row = c.query_one("SELECT id FROM academies WHERE name = ?", {std::string(kNorthAcademy)})) {
            north_id = row->integer(0);
        } else {
            north_id = c.query_one("INSERT INTO academies (name, description, join_code, is_draft, owner_id, created_at, "
                                   "updated_at) VALUES (?, ?, ?, 0, ?, ?, ?) RETURNING id",
                                   {std::string(kNorthAcademy), std::string("Académie partenaire du nord"),
                                    std::string(kNorthCode), *owner2, now_iso, now_iso})
                           ->integer(0);
            report.north_created = true;
        }
        c.execute("INSERT INTO academy_sports (academy_id, sport_id) VALUES (?, ?) ON CONFLICT DO NOTHING", {north_id, jjb});
        c.execute("INSERT INTO user_roles (user_id, academy_id, role, status, created_at, updated_at) "
                  "VALUES (?, ?, 'owner', 'validated', ?, ?) ON CONFLICT (user_id, academy_id) DO NOTHING",
                  {*owner2, north_id, now_iso, now_iso});
        if (auto owner = user_id(c, "owner@demo.veltra.test"))
            c.execute("INSERT INTO user_roles (user_id, academy_id, role, status, created_at, updated_at) "
                      "VALUES (?, ?, 'student', 'validated', ?, ?) ON CONFLICT (user_id, academy_id) DO NOTHING",
                      {*owner, north_id, now_iso, now_iso});

        // Belt histories, for members who have none yet.
        for (const auto& h : histories()) {
            auto id = user_id(c, h.email);
            if (!id || c.query_one("SELECT 1 FROM graduations WHERE user_id = ? AND sport_id = ?", {*id, jjb})) continue;
            for (const auto& s : h.steps) {
                const auto date = core::iso8601_utc((now / 86400 - s.days_ago) * 86400);
                c.execute("INSERT INTO graduations (user_id, sport_id, belt_color, date_awarded, awarded_by, notes, "
                          "created_at, updated_at) VALUES (?, ?, ?, ?, ?, NULL, ?, ?)",
                          {*id, jjb, std::string(s.belt), date, std::string("Paulo Professor"), now_iso, now_iso});
                ++report.graduations_created;
            }
            c.execute("UPDATE users SET belt_color = ? WHERE id = ?", {std::string(h.steps.back().belt), *id});
        }

        // Two paths in the demo academy.
        for (const auto& p : demo_paths()) {
            auto grade = c.query_one("SELECT id FROM grades WHERE sport_id = ? AND code = ?", {jjb, std::string(p.grade)});
            if (!grade || c.query_one("SELECT 1 FROM graduation_paths WHERE academy_id = ? AND grade_id = ?",
                                      {demo_id, grade->integer(0)}))
                continue;
            const auto path_id = c.query_one("INSERT INTO graduation_paths (academy_id, sport_id, grade_id, name, "
                                             "description, active, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 1, ?, ?) "
                                             "RETURNING id",
                                             {demo_id, jjb, grade->integer(0), std::string(p.name),
                                              std::string(p.description), now_iso, now_iso})
                                     ->integer(0);
            std::int64_t position = 0;
            for (const auto& cr : p.criteria)
                c.execute("INSERT INTO graduation_path_criteria (path_id, position, type, threshold, min_months) "
                          "VALUES (?, ?, ?, ?, ?)",
                          {path_id, position++, std::string(cr.type), cr.threshold,
                           cr.min_months ? storage::Value(cr.min_months) : storage::Value(nullptr)});
            ++report.paths_created;
        }

        // Past classes with attendance, and a past competition.
        if (!c.query_one("SELECT 1 FROM classes WHERE academy_id = ?", {demo_id})) {
            const auto professor = user_id(c, "professor@demo.veltra.test");
            for (int i = 0; i < 40; ++i) {
                const auto date = core::iso8601_utc(now - static_cast<std::int64_t>(i * 3 + 1) * 86400);
                const auto class_id =
                    c.query_one("INSERT INTO classes (academy_id, title, original_date, duration_min, professor_id, "
                                "sport_id, created_at, updated_at) VALUES (?, ?, ?, 60, ?, ?, ?, ?) RETURNING id",
                                {demo_id, std::string(i % 2 ? "No-gi" : "Fundamentals"), date,
                                 professor ? storage::Value(*professor) : storage::Value(nullptr), jjb, now_iso, now_iso})
                        ->integer(0);
                ++report.classes_created;
                for (const auto& [email, attended] : kAttendance) {
                    auto id = user_id(c, email);
                    if (!id) continue;
                    c.execute("INSERT INTO student_classes (class_id, student_id, status, created_at, updated_at) "
                              "VALUES (?, ?, ?, ?, ?)",
                              {class_id, *id, std::string(i < attended ? "attended" : "absent"), now_iso, now_iso});
                }
            }
        }
        if (!c.query_one("SELECT 1 FROM competitions WHERE name = 'Veltra Open'")) {
            const auto comp = c.query_one("INSERT INTO competitions (name, date, city, country, academy_id, created_at, "
                                          "updated_at) VALUES ('Veltra Open', ?, 'Lyon', 'FR', ?, ?, ?) RETURNING id",
                                          {core::iso8601_utc(now - 60 * 86400), demo_id, now_iso, now_iso})
                                  ->integer(0);
            if (auto id = user_id(c, "student2@demo.veltra.test"))
                c.execute("INSERT INTO competition_participations (competition_id, user_id, status, belt_category, "
                          "created_at, updated_at) VALUES (?, ?, 'registered', 'Blue', ?, ?)",
                          {comp, *id, now_iso, now_iso});
        }
    });
    return report;
}

}  // namespace veltra::academies
