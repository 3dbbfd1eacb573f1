/*
 * Builds the competitions module and a count that other subsystems read. registered_participations
 * counts a user's registered entries whose competition date lies in a window. The module object
 * returns its name and schema steps, registers the read routes when started, and seeds two demo
 * competitions in one transaction. make_module hands that object out as a core::Module.
 */
#include "competitions/module.hpp"

#include <optional>

#include "academies/demo_seed.hpp"
#include "accounts/users.hpp"
#include "competitions/reads.hpp"
#include "core/dates.hpp"
#include "core/router.hpp"
#include "core/time.hpp"

namespace veltra::competitions {

// Compares co.date with `after` and `until` as ISO 8601 texts, so the window is (after, until];
// COUNT(*) always yields one row, so the dereference has a row to read.
std::int64_t registered_participations(storage::Connection& c, std::int64_t user_id, const std::string& after,
                                       const std::string& until)
{
    return c
        .query_one("SELECT COUNT(*) FROM competition_participations cp JOIN competitions co ON co.id = cp.competition_id "
                   "WHERE cp.user_id = ? AND cp.status = 'registered' AND co.date > ? AND co.date <= ?",
                   {user_id, after, until})
        ->integer(0);
}

namespace {

class CompetitionsModule final : public core::Module {
public:
    std::string_view name() const override { return "competitions"; }
    std::vector<core::ModuleMigration> migrations() const override { return schema_steps(); }
    void start(core::ModuleContext& ctx) override { register_read_routes(ctx.router, ctx.db); }

    // "Veltra Open", two months before the seeding, with student2 registered;
    // and "Veltra Spring Open" on the Saturday and Sunday of next week, the
    // academy's own, public, with student1 registered.
    std::string seed_demo(core::DemoSeedContext& ctx) override
    {
        // A now_iso that does not parse falls back to 0, which is the epoch.
        const auto now = core::parse_iso8601(ctx.now_iso).value_or(0);
        int created = 0;
        ctx.db.transaction([&](storage::Connection& c) {
            auto academy = academies::demo_academy_id(c);
            // Without a demo academy nothing is seeded and the method returns an empty text.
            if (!academy) return;
            const auto add = [&](const char* name, std::int64_t start, std::optional<std::int64_t> end, const char* city,
                                 const char* student, const char* belt) {
                // Skipping names that already exist makes repeated seeding add nothing, and
                // `created` then counts only new competitions.
                if (c.query_one("SELECT 1 FROM competitions WHERE name = ?", {std::string(name)})) return;
                const auto comp =
                    c.query_one("INSERT INTO competitions (name, date, end_date, city, country, academy_id, created_at, "
                                "updated_at) VALUES (?, ?, ?, ?, 'FR', ?, ?, ?) RETURNING id",
                                {std::string(name), core::iso8601_utc(start),
                                 end ? storage::Value(core::iso8601_utc(*end)) : storage::Value(nullptr), std::string(city),
                                 *academy, ctx.now_iso, ctx.now_iso})
                        ->integer(0);
                // The competition is created even when the student's account is missing; only the
                // participation depends on finding it.
                if (auto user = accounts::find_user_by_email(c, student))
                    c.execute("INSERT INTO competition_participations (competition_id, user_id, status, belt_category, "
                              "created_at, updated_at) VALUES (?, ?, 'registered', ?, ?, ?)",
                              {comp, user->id, std::string(belt), ctx.now_iso, ctx.now_iso});
                ++created;
            };
            add("Veltra Open", now - 60 * 86400, std::nullopt, "Lyon", "student2@demo.veltra.test", "Blue");
            // Days since 1970-01-01 (a Thursday): Monday is 0 of (day + 3) % 7.
            const auto day = now / 86400;
            // day - (day + 3) % 7 is this week's Monday; + 7 + 5 gives next week's Saturday.
            // Example: day 4 (a Monday) gives (4 + 3) % 7 = 0, and 4 + 12 = 16, a Saturday.
            const auto saturday = (day - (day + 3) % 7 + 7 + 5) * 86400;
            // Runs from 09:00 UTC on Saturday to 17:00 UTC on Sunday.
            add("Veltra Spring Open", saturday + 9 * 3600, saturday + 86400 + 17 * 3600, "Paris", "student1@demo.veltra.test",
                "White");
        });
        // Returns an empty text when nothing new was created.
        return created ? std::to_string(created) + " competitions created" : "";
    }
};

}  // namespace

std::unique_ptr<core::Module> make_module() { return std::make_unique<CompetitionsModule>(); }

}  // namespace veltra::competitions
