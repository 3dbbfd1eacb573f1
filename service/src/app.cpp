#include "app.hpp"

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "accounts/totp.hpp"
#include "platform/config_routes.hpp"
#include "platform/crash_reports.hpp"
#include "storage/sqlite_database.hpp"

namespace veltra {

namespace {
void prepare_data_dir(const std::filesystem::path& dir)
{
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
}

void write_private_file(const std::filesystem::path& file, const std::string& content)
{
    const auto tmp = file.string() + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) throw std::runtime_error("cannot write " + tmp);
    const bool ok = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || std::rename(tmp.c_str(), file.c_str()) != 0) throw std::runtime_error("cannot write " + file.string());
}
}  // namespace

core::Settings App::initialize_libraries(core::Settings settings)
{
    accounts::crypto::initialize();
    accounts::totp::initialize();
    return settings;
}

std::unique_ptr<storage::Database> open_database(const core::Settings& settings)
{
    prepare_data_dir(settings.data_dir);
    return storage::open_sqlite(settings.data_dir / "veltra.sqlite3",
                                storage::SqliteOptions{settings.db_connections, settings.db_busy_timeout});
}

accounts::crypto::Key load_secret_key(const core::Settings& settings)
{
    if (!settings.secret_key_hex.empty()) {
        auto key = accounts::crypto::key_from_hex(settings.secret_key_hex);
        if (!key) throw std::runtime_error("the secret key setting is not 64 hex digits");
        return *key;
    }
    prepare_data_dir(settings.data_dir);
    const auto file = settings.data_dir / "secret.key";
    if (std::filesystem::exists(file)) {
        std::ifstream in(file);
        std::string hex;
        in >> hex;
        auto key = accounts::crypto::key_from_hex(hex);
        if (!key) throw std::runtime_error(file.string() + " does not hold 64 hex digits");
        return *key;
    }
    auto key = accounts::crypto::random_key();
    write_private_file(file, accounts::crypto::to_hex(key.data(), key.size()) + "\n");
    return key;
}

App::App(core::Settings settings, const core::Clock& clock)
    : settings_(initialize_libraries(std::move(settings))), db_(open_database(settings_)),
      accounts_(std::make_unique<accounts::AccountsService>(*db_, clock, settings_, load_secret_key(settings_))),
      authenticator_(std::make_unique<accounts::DatabaseAuthenticator>(*db_, accounts_->sessions())),
      router_(*authenticator_), cors_(settings_.cors_origins)
{
    db_->migrate();
    accounts_->register_routes(router_);
    platform::register_config_routes(router_, settings_);
    academies_ = std::make_unique<academies::AcademiesService>(*db_, clock);
    academies_->register_routes(router_);
    training_ = std::make_unique<training::TrainingService>(*db_, clock);
    training_->register_routes(router_);
    platform::register_crash_report_routes(router_, *db_, clock);
}

}  // namespace veltra
