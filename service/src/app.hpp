#pragma once
// The service without its network layer: settings, storage, and the modules
// of all_modules() with their routes. The network layer and the in-process
// tests both build on it.
#include <memory>
#include <string>
#include <vector>

#include "accounts/service.hpp"
#include "core/clock.hpp"
#include "core/cors.hpp"
#include "core/module.hpp"
#include "core/router.hpp"
#include "core/settings.hpp"
#include "modules.hpp"
#include "storage/database.hpp"
#include "storage/migrator.hpp"

namespace veltra {

// Creates the data directory and opens the database: PostgreSQL when the
// settings name a server, else the SQLite file in the data directory.
std::unique_ptr<storage::Database> open_database(const core::Settings& settings);

// "PostgreSQL at postgresql://user:***@host/db" or "SQLite in DIR", for logs.
std::string database_description(const core::Settings& settings);

// Applies the modules' pending schema steps (adopting a database of the
// numbered migrations first).
storage::MigrationReport migrate(storage::Database& db, const ModuleList& modules);

class App {
public:
    // Opens storage, applies pending migrations, adds every module's messages
    // (a key two modules define is a start-up error) and starts the modules in
    // list order.
    App(core::Settings settings, const core::Clock& clock);
    App(core::Settings settings, const core::Clock& clock, ModuleList modules);

    core::Router& router() { return router_; }
    const core::Settings& settings() const { return settings_; }
    const core::CorsPolicy& cors() const { return cors_; }
    storage::Database& database() { return *db_; }
    accounts::AccountsService& accounts() { return services_.get<accounts::AccountsService>(); }
    core::ServiceRegistry& services() { return services_; }
    const ModuleList& modules() const { return modules_; }
    const storage::MigrationReport& migration() const { return migration_; }

    // Runs every module's demo seed in list order at now_iso; the lines of
    // the modules that added something, as "<module>: <line>".
    std::vector<std::string> seed_demo(const std::string& now_iso);

private:
    core::Settings settings_;
    const core::Clock& clock_;
    std::unique_ptr<storage::Database> db_;
    core::Router router_;
    core::CorsPolicy cors_;
    core::ServiceRegistry services_;
    ModuleList modules_;
    storage::MigrationReport migration_;
};

}  // namespace veltra
