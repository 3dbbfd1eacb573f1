#include "app.hpp"

#include <filesystem>

#include "core/i18n.hpp"
#include "core/log.hpp"
#include "storage/postgres_database.hpp"
#include "storage/postgres_sql.hpp"
#include "storage/sqlite_database.hpp"

namespace veltra {

std::unique_ptr<storage::Database> open_database(const core::Settings& settings)
{
    // The data directory still holds the secret key and local objects on PostgreSQL.
    // Private when the service makes it; a folder that exists already keeps
    // the mode its owner gave it.
    if (std::filesystem::create_directories(settings.data_dir))
        std::filesystem::permissions(settings.data_dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
    if (!settings.database_url.empty())
        return storage::open_postgres(settings.database_url, storage::PostgresOptions{.connections = settings.db_connections});
    return storage::open_sqlite(settings.data_dir / "veltra.sqlite3",
                                storage::SqliteOptions{settings.db_connections, settings.db_busy_timeout});
}

storage::MigrationReport migrate(storage::Database& db, const ModuleList& modules)
{
    return storage::migrate(db, schema_of(modules), legacy_schema_versions());
}

App::App(core::Settings settings, const core::Clock& clock) : App(std::move(settings), clock, all_modules()) {}

App::App(core::Settings settings, const core::Clock& clock, ModuleList modules)
    : settings_(std::move(settings)), clock_(clock), db_(open_database(settings_)), cors_(settings_.cors_origins),
      modules_(std::move(modules))
{
    migration_ = migrate(*db_, modules_);
    for (const auto& m : modules_) core::add_messages(m->name(), m->messages());
    core::ModuleContext context{*db_, clock_, settings_, router_, services_};
    for (const auto& m : modules_) m->start(context);
    router_.verify();
}

std::string database_description(const core::Settings& settings)
{
    if (!settings.database_url.empty()) return "PostgreSQL at " + storage::postgres::redact_url(settings.database_url);
    return "SQLite in " + settings.data_dir.string();
}

std::vector<std::string> App::seed_demo(const std::string& now_iso)
{
    core::DemoSeedContext context{*db_, clock_, settings_, services_, now_iso};
    std::vector<std::string> lines;
    for (const auto& m : modules_)
        if (auto line = m->seed_demo(context); !line.empty()) lines.push_back(std::string(m->name()) + ": " + line);
    return lines;
}

}  // namespace veltra
