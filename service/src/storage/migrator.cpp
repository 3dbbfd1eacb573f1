/*
 * Orders every module's schema steps into one plan and applies those not yet recorded in
 * schema_steps, through the engine-neutral Database interface. plan_steps walks the steps
 * depth-first, so each step comes after its module's previous step and after every step named in
 * its after list. migrate first creates the record table. When legacy versions are given, it then
 * marks the steps of already-applied numbered versions as done. Last, it runs each remaining step
 * in its own transaction together with the row that records it.
 */
#include "storage/migrator.hpp"

#include <chrono>
#include <map>
#include <set>
#include <stdexcept>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "core/time.hpp"
#include "storage/postgres_database.hpp"
#include "storage/postgres_sql.hpp"

namespace veltra::storage {

namespace {

// The primary key on (module, step) rejects recording one step twice. position keeps the order in
// which steps were applied, independent of module names.
constexpr const char* kCreateRecord =
    "CREATE TABLE IF NOT EXISTS schema_steps (module TEXT NOT NULL, step TEXT NOT NULL, position INTEGER NOT NULL, "
    "applied_at TEXT NOT NULL, PRIMARY KEY (module, step))";

class Planner {
public:
    explicit Planner(const std::vector<ModuleSteps>& modules)
    {
        for (const auto& m : modules)
            for (std::size_t i = 0; i < m.steps.size(); ++i) {
                const auto name = m.module + "/" + m.steps[i].id;
                // Duplicate module/id pairs fail here, before any visiting, so each later lookup
                // by name finds exactly one step.
                if (!index_.emplace(name, Where{&m, i}).second) throw std::logic_error("schema step declared twice: " + name);
            }
    }

    std::vector<PlannedStep> run(const std::vector<ModuleSteps>& modules)
    {
        for (const auto& m : modules)
            for (const auto& s : m.steps) visit(m.module + "/" + s.id);
        return std::move(out_);
    }

private:
    struct Where {
        const ModuleSteps* module;
        std::size_t index;
    };

    void visit(const std::string& name)
    {
        if (done_.contains(name)) return;
        // active_ holds the names on the current visit chain. Meeting one of them again means a
        // loop, e.g. a/x after b/y while b/y is after a/x.
        if (!active_.insert(name).second) throw std::logic_error("schema steps depend on each other in a cycle at " + name);
        auto it = index_.find(name);
        if (it == index_.end()) throw std::logic_error("schema step names an unknown step: " + name);
        const auto& [module, index] = it->second;
        // Visiting the previous step first keeps a module's own order, even when a later step is
        // reached through another module's after list.
        if (index > 0) visit(module->module + "/" + module->steps[index - 1].id);
        for (const auto& dep : module->steps[index].after) {
            if (!index_.contains(dep)) throw std::logic_error("schema step " + name + " comes after an unknown step " + dep);
            visit(dep);
        }
        active_.erase(name);
        done_.insert(name);
        // A step is appended only after everything it depends on. Otherwise independent steps
        // follow module list order, then step order.
        out_.push_back(PlannedStep{module->module, module->steps[index]});
    }

    std::map<std::string, Where> index_;
    std::set<std::string> done_, active_;
    std::vector<PlannedStep> out_;
};

bool on_postgres(Database& db) { return db.engine() == "postgresql"; }

// Steps are written once, in SQLite's dialect; PostgreSQL gets them translated.
std::string step_text(Database& db, std::string_view sql)
{
    return on_postgres(db) ? postgres::translate_schema(sql) : std::string(sql);
}

// Instances starting together on one PostgreSQL server migrate one at a time:
// each step's transaction first waits for this lock (released at its end).
void serialize_migrators(Database& db, Connection& c)
{
    // The advisory lock is held until this transaction commits or rolls back. On other engines
    // nothing is taken.
    if (on_postgres(db)) c.query("SELECT pg_advisory_xact_lock(?)", {std::int64_t{0x7665'6c74'7261'0001}});
}

std::string now_iso() { return core::iso8601_utc(core::unix_seconds(std::chrono::system_clock::now())); }

void record(Connection& c, const PlannedStep& s)
{
    // Positions start at 1 on an empty table, where MAX is NULL and COALESCE gives 0. With 3 steps
    // recorded, the next position is 4.
    auto next = c.query_one("SELECT COALESCE(MAX(position), 0) + 1 FROM schema_steps")->integer(0);
    c.execute("INSERT INTO schema_steps (module, step, position, applied_at) VALUES (?, ?, ?, ?)",
              {s.module, s.step.id, next, now_iso()});
}

bool recorded(Connection& c, const PlannedStep& s)
{
    return c.query_one("SELECT 1 FROM schema_steps WHERE module = ? AND step = ?", {s.module, s.step.id}).has_value();
}

// A database made by the numbered list: its versions become their steps, in plan order.
void adopt_legacy(Database& db, const std::vector<PlannedStep>& plan, const std::vector<LegacyVersion>& legacy)
{
    db.transaction([&](Connection& c) {
        serialize_migrators(db, c);
        // Without the numbered table there is nothing to adopt.
        if (!c.has_table("schema_migrations")) return;
        if (c.query_one("SELECT 1 FROM schema_steps")) return;  // adopted already
        std::set<std::string> steps;
        // Version numbers in schema_migrations that no LegacyVersion lists map to no steps and are
        // skipped.
        for (const auto& row : c.query("SELECT version FROM schema_migrations"))
            for (const auto& v : legacy)
                if (v.version == row.integer(0)) steps.insert(v.steps.begin(), v.steps.end());
        // Steps are recorded in plan order rather than schema_migrations order. Names that appear
        // in no planned step are not recorded.
        for (const auto& s : plan)
            if (steps.contains(s.name())) record(c, s);
        core::log::info("database: " + std::to_string(steps.size()) + " steps adopted from numbered migrations");
    });
}

}  // namespace

std::vector<PlannedStep> plan_steps(const std::vector<ModuleSteps>& modules) { return Planner(modules).run(modules); }

MigrationReport migrate(Database& db, const std::vector<ModuleSteps>& modules, const std::vector<LegacyVersion>& legacy)
{
    const auto plan = plan_steps(modules);
    // The record table must exist before adopt_legacy and recorded() query it. On PostgreSQL the
    // NOCASE script runs before any translated step.
    db.transaction([&](Connection& c) {
        serialize_migrators(db, c);
        if (on_postgres(db)) c.script(postgres::kCreateNocase);
        c.script(step_text(db, kCreateRecord));
    });
    if (!legacy.empty()) adopt_legacy(db, plan, legacy);
    MigrationReport report;
    for (const auto& s : plan) {
        db.transaction([&](Connection& c) {
            serialize_migrators(db, c);
            // The check runs inside the locked transaction, so an instance that waited for the
            // lock skips a step that another instance has just applied.
            if (recorded(c, s)) return;
            c.script(step_text(db, s.step.sql));
            // Reference rows are inserted with their ids: the sequences must follow.
            if (on_postgres(db)) resync_identities(c);
            record(c, s);
            ++report.applied;
        });
    }
    // total counts every recorded row, including steps adopted or applied by earlier runs, and is
    // read in a separate read.
    report.total = static_cast<int>(applied_steps(db).size());
    return report;
}

std::vector<std::string> applied_steps(Database& db)
{
    std::vector<std::string> out;
    db.read([&](Connection& c) {
        // Before the first migrate there is no record table, so the result is empty rather than an
        // error.
        if (!c.has_table("schema_steps")) return;
        for (const auto& row : c.query("SELECT module, step FROM schema_steps ORDER BY position"))
            out.push_back(row.text(0) + "/" + row.text(1));
    });
    return out;
}

}  // namespace veltra::storage
