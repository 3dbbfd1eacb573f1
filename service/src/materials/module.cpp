/*
 * Gives the migrator the materials schema steps and seeds demo data for the demo academy. Inside
 * one transaction it creates four tags and attaches them to past one-off classes. The whole
 * seeding is skipped once the academy owns any tag, so running it again adds nothing.
 */
#include "materials/module.hpp"

#include <iterator>

#include "academies/demo_seed.hpp"

namespace veltra::materials {

namespace {

struct DemoTag {
    const char* label;
    const char* name;
    const char* color;
};

// Demo tags in display order; a null colour is stored as SQL NULL, not as an empty string.
constexpr DemoTag kDemoTags[] = {{"Guard passes", "guard-passes", "#3B82F6"},
                                 {"Submissions", "submissions", "#EF4444"},
                                 {"Takedowns", "takedowns", "#10B981"},
                                 {"Escapes", "escapes", nullptr}};

class MaterialsModule final : public core::Module {
public:
    std::string_view name() const override { return "materials"; }
    std::vector<core::ModuleMigration> migrations() const override { return schema_steps(); }

    // The demo academy's tags, and tags on its past classes so that the
    // figures by tag have something to show; only when it has no tag yet.
    std::string seed_demo(core::DemoSeedContext& ctx) override
    {
        const auto& now = ctx.now_iso;
        int tagged = 0;
        ctx.db.transaction([&](storage::Connection& c) {
            const auto academy = academies::demo_academy_id(c);
            // With no demo academy, or with tags already present, the callback returns early and
            // tagged stays 0, which makes the result line empty.
            if (!academy || c.query_one("SELECT 1 FROM material_tags WHERE academy_id = ?", {*academy})) return;
            std::vector<std::int64_t> tags;
            std::int64_t order = 0;
            for (const auto& t : kDemoTags)
                tags.push_back(
                    c.query_one("INSERT INTO material_tags (academy_id, label, name, color, display_order, "
                                "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id",
                                {*academy, std::string(t.label), std::string(t.name),
                                 t.color ? storage::Value(std::string(t.color)) : storage::Value(nullptr), order++, now, now})
                        ->integer(0));
            // Two of every three past classes carry one or two tags.
            std::int64_t i = 0;
            // Only past classes not generated from a recurrence rule, newest first; id breaks
            // ties, so the pattern below falls the same way on every run.
            for (const auto& row : c.query("SELECT id FROM classes WHERE academy_id = ? AND original_date < ? "
                                           "AND recurrence_rule_id IS NULL ORDER BY original_date DESC, id",
                                           {*academy, now})) {
                const auto n = i++;
                // Worked through: n=0 gets tags 0 and 1, n=1 tag 1, n=2 is skipped, n=3 tag 3, n=4
                // tags 0 and 1 again. Only even n gets a second tag, and even n has n%4 of 0 or 2,
                // so the second index is 1 or 3.
                if (n % 3 == 2) continue;
                const auto first = static_cast<std::size_t>(n % 4);
                c.execute("INSERT INTO class_material_tags (class_id, tag_id) VALUES (?, ?)", {row.integer(0), tags[first]});
                if (n % 2 == 0)
                    c.execute("INSERT INTO class_material_tags (class_id, tag_id) VALUES (?, ?)",
                              {row.integer(0), tags[(first + 1) % tags.size()]});
                ++tagged;
            }
        });
        return tagged ? std::to_string(std::size(kDemoTags)) + " tags, on " + std::to_string(tagged) + " past classes" : "";
    }
};

}  // namespace

std::unique_ptr<core::Module> make_module() { return std::make_unique<MaterialsModule>(); }

}  // namespace veltra::materials
