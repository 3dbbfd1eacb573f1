/*
 * Seeds two demo academies in one transaction and gives existing demo accounts validated roles in
 * them. Every write is guarded (a lookup by name, ON CONFLICT DO NOTHING, owner_id IS NULL), so a
 * repeated run only adds what is missing. Accounts not found by e-mail are skipped, so the
 * accounts' demo seed has to run first for any roles to appear. demo_academy_id and
 * north_academy_id find the academies again by their fixed names.
 */
#include "academies/demo_seed.hpp"

#include "accounts/users.hpp"
#include "sports/catalogue.hpp"

namespace veltra::academies {

namespace {
constexpr const char* kDemoAcademy = "Veltra Demo Academy";
constexpr const char* kNorthAcademy = "Veltra North Academy";

struct DemoRole {
    const char* email;
    const char* academy;
    const char* role;
};

// The demo owner appears twice, as owner of the demo academy and as a student of the north one;
// the conflict target (user_id, academy_id) allows one role per account per academy.
constexpr DemoRole kRoles[] = {
    {"owner@demo.veltra.test", kDemoAcademy, "owner"},      {"professor@demo.veltra.test", kDemoAcademy, "professor"},
    {"student1@demo.veltra.test", kDemoAcademy, "student"}, {"student2@demo.veltra.test", kDemoAcademy, "student"},
    {"student3@demo.veltra.test", kDemoAcademy, "student"}, {"owner2@demo.veltra.test", kNorthAcademy, "owner"},
    {"owner@demo.veltra.test", kNorthAcademy, "student"},
};

// Matches the exact name, so a seeded academy that has been renamed is created again on the next
// run.
std::optional<std::int64_t> academy_by_name(storage::Connection& c, const char* name)
{
    auto row = c.query_one("SELECT id FROM academies WHERE name = ?", {std::string(name)});
    return row ? std::optional(row->integer(0)) : std::nullopt;
}

// The academy, created when missing; true in `created` when it was.
std::int64_t ensure_academy(storage::Connection& c, const char* name, const char* description, const char* code,
                            const std::string& now_iso, bool& created)
{
    // `created` is only ever set here, never cleared, so callers start it at false.
    if (auto id = academy_by_name(c, name)) return *id;
    created = true;
    return c
        .query_one("INSERT INTO academies (name, description, join_code, is_draft, created_at, updated_at) "
                   "VALUES (?, ?, ?, 0, ?, ?) RETURNING id",
                   {std::string(name), std::string(description), std::string(code), now_iso, now_iso})
        ->integer(0);
}
}  // namespace

std::optional<std::int64_t> demo_academy_id(storage::Connection& c) { return academy_by_name(c, kDemoAcademy); }
std::optional<std::int64_t> north_academy_id(storage::Connection& c) { return academy_by_name(c, kNorthAcademy); }

std::string seed_demo_academies(storage::Database& db, const std::string& now_iso)
{
    int created = 0;
    db.transaction([&](storage::Connection& c) {
        bool demo_created = false, north_created = false;
        const auto demo = ensure_academy(c, kDemoAcademy, "Académie de démonstration", "DEMO2026", now_iso, demo_created);
        const auto north = ensure_academy(c, kNorthAcademy, "Académie partenaire du nord", "NORTH2026", now_iso, north_created);
        // The bools add as 0 or 1: a fresh database gives 2, an unchanged one gives 0.
        created = demo_created + north_created;
        for (const auto& r : kRoles) {
            auto user = accounts::find_user_by_email(c, r.email);
            if (!user) continue;
            // Any entry that does not name the demo academy goes to north, because kRoles names
            // only these two.
            const auto academy = std::string_view(r.academy) == kDemoAcademy ? demo : north;
            c.execute("INSERT INTO user_roles (user_id, academy_id, role, status, created_at, updated_at) "
                      "VALUES (?, ?, ?, 'validated', ?, ?) ON CONFLICT (user_id, academy_id) DO NOTHING",
                      {user->id, academy, std::string(r.role), now_iso, now_iso});
            // The IS NULL guard keeps an owner already recorded, so reruns never move ownership.
            if (std::string_view(r.role) == "owner")
                c.execute("UPDATE academies SET owner_id = ? WHERE id = ? AND owner_id IS NULL", {user->id, academy});
        }
        // Without a "jjb" sport in the catalogue, no sport links are added, but the academies and
        // roles still are.
        if (auto jjb = sports::sport_by_slug(c, "jjb"))
            for (auto id : {demo, north})
                c.execute("INSERT INTO academy_sports (academy_id, sport_id) VALUES (?, ?) ON CONFLICT DO NOTHING",
                          {id, jjb->id});
    });
    // Empty when nothing was created, as on a rerun; otherwise, for example, "2 academies
    // created".
    return created ? std::to_string(created) + " academies created" : "";
}

}  // namespace veltra::academies
