#pragma once
// The service without its network layer: settings, storage, the subsystems
// and their routes. The network layer and the in-process tests both build on it.
#include <memory>

#include "academies/service.hpp"
#include "accounts/service.hpp"
#include "core/clock.hpp"
#include "core/cors.hpp"
#include "core/router.hpp"
#include "core/settings.hpp"
#include "storage/database.hpp"
#include "training/service.hpp"

namespace veltra {

// Creates the data directory and opens the database in it.
std::unique_ptr<storage::Database> open_database(const core::Settings& settings);

// The key sealing second-factor secrets: from the settings, else from
// <data-dir>/secret.key, created (mode 0600) on first use.
accounts::crypto::Key load_secret_key(const core::Settings& settings);

class App {
public:
    // Opens storage and applies pending migrations.
    App(core::Settings settings, const core::Clock& clock);

    core::Router& router() { return router_; }
    const core::Settings& settings() const { return settings_; }
    const core::CorsPolicy& cors() const { return cors_; }
    storage::Database& database() { return *db_; }
    accounts::AccountsService& accounts() { return *accounts_; }

private:
    static core::Settings initialize_libraries(core::Settings settings);

    core::Settings settings_;
    std::unique_ptr<storage::Database> db_;
    std::unique_ptr<accounts::AccountsService> accounts_;
    std::unique_ptr<accounts::DatabaseAuthenticator> authenticator_;
    core::Router router_;
    core::CorsPolicy cors_;
    std::unique_ptr<academies::AcademiesService> academies_;
    std::unique_ptr<training::TrainingService> training_;
};

}  // namespace veltra
