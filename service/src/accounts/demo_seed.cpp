#include "accounts/demo_seed.hpp"

#include "accounts/crypto.hpp"
#include "accounts/users.hpp"

namespace veltra::accounts {

namespace {
struct DemoPerson {
    const char* email;
    const char* first;
    const char* last;
    const char* role;
    const char* belt;
};

constexpr DemoPerson kPeople[] = {
    {"owner@demo.veltra.test", "Olivia", "Owner", "owner", "black"},
    {"professor@demo.veltra.test", "Paulo", "Professor", "professor", "brown"},
    {"student1@demo.veltra.test", "Sofia", "Student", "student", "white"},
    {"student2@demo.veltra.test", "Samuel", "Student", "student", "blue"},
    {"student3@demo.veltra.test", "Sara", "Student", "student", "purple"},
};
constexpr const char* kAcademyName = "Veltra Demo Academy";
constexpr const char* kJoinCode = "DEMO2026";
}  // namespace

SeedReport seed_demo(storage::Database& db, const std::string& password, const std::string& now_iso)
{
    SeedReport report;
    const std::string hash = crypto::hash_password(password);
    db.transaction([&](storage::Connection& c) {
        std::int64_t academy_id = 0;
        if (auto row = c.query_one("SELECT id FROM academies WHERE name = ?", {std::string(kAcademyName)})) {
            academy_id = row->integer(0);
        } else {
            academy_id = c.query_one("INSERT INTO academies (name, description, join_code, is_draft, created_at, "
                                     "updated_at) VALUES (?, ?, ?, 0, ?, ?) RETURNING id",
                                     {std::string(kAcademyName), std::string("Académie de démonstration"),
                                      std::string(kJoinCode), now_iso, now_iso})
                             ->integer(0);
            report.academy_created = true;
        }
        for (const auto& p : kPeople) {
            std::int64_t user_id = 0;
            if (auto existing = find_user_by_email(c, p.email)) {
                user_id = existing->id;
            } else {
                user_id = create_user(c, NewUser{p.email, hash, p.first, p.last, false, "verified", std::string(p.belt)},
                                      now_iso);
                ++report.users_created;
            }
            c.execute("INSERT INTO user_roles (user_id, academy_id, role, status, created_at, updated_at) "
                      "VALUES (?, ?, ?, 'validated', ?, ?) ON CONFLICT (user_id, academy_id) DO NOTHING",
                      {user_id, academy_id, std::string(p.role), now_iso, now_iso});
            if (std::string_view(p.role) == "owner")
                c.execute("UPDATE academies SET owner_id = ? WHERE id = ? AND owner_id IS NULL", {user_id, academy_id});
        }
    });
    return report;
}

}  // namespace veltra::accounts
