#include "competitions/module.hpp"

#include "academies/demo_seed.hpp"
#include "accounts/users.hpp"
#include "competitions/reads.hpp"
#include "core/dates.hpp"
#include "core/router.hpp"
#include "core/time.hpp"

namespace veltra::competitions {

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

    // "Veltra Open", two months before the seeding, with student2 registered.
    std::string seed_demo(core::DemoSeedContext& ctx) override
    {
        const auto now = core::parse_iso8601(ctx.now_iso).value_or(0);
        bool created = false;
        ctx.db.transaction([&](storage::Connection& c) {
            auto academy = academies::demo_academy_id(c);
            if (!academy || c.query_one("SELECT 1 FROM competitions WHERE name = 'Veltra Open'")) return;
            const auto comp = c.query_one("INSERT INTO competitions (name, date, city, country, academy_id, created_at, "
                                          "updated_at) VALUES ('Veltra Open', ?, 'Lyon', 'FR', ?, ?, ?) RETURNING id",
                                          {core::iso8601_utc(now - 60 * 86400), *academy, ctx.now_iso, ctx.now_iso})
                                  ->integer(0);
            if (auto student = accounts::find_user_by_email(c, "student2@demo.veltra.test"))
                c.execute("INSERT INTO competition_participations (competition_id, user_id, status, belt_category, "
                          "created_at, updated_at) VALUES (?, ?, 'registered', 'Blue', ?, ?)",
                          {comp, student->id, ctx.now_iso, ctx.now_iso});
            created = true;
        });
        return created ? "competition Veltra Open created" : "";
    }
};

}  // namespace

std::unique_ptr<core::Module> make_module() { return std::make_unique<CompetitionsModule>(); }

}  // namespace veltra::competitions
