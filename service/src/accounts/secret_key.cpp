/*
 * Supplies the key that seals second-factor secrets. A hex key in the settings comes first.
 * Without one, a database URL stops start-up. Otherwise the key is read from secret.key in the
 * data directory, or on first use it is drawn at random and written there. write_private_file
 * writes to a sibling .tmp file, syncs it and renames it over the target, so the key file is
 * either absent or whole.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "accounts/module.hpp"

namespace veltra::accounts {

namespace {
void write_private_file(const std::filesystem::path& file, const std::string& content)
{
    const auto tmp = file.string() + ".tmp";
    // O_TRUNC empties a .tmp file left by an earlier attempt, and mode 0600 is given when open
    // creates the file.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) throw std::runtime_error("cannot write " + tmp);
    // A short write counts as a failure. The descriptor is closed in every case before the result
    // is acted on.
    const bool ok = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || std::rename(tmp.c_str(), file.c_str()) != 0) throw std::runtime_error("cannot write " + file.string());
}
}  // namespace

crypto::Key load_secret_key(const core::Settings& settings)
{
    if (!settings.secret_key_hex.empty()) {
        auto key = crypto::key_from_hex(settings.secret_key_hex);
        if (!key) throw std::runtime_error("the secret key setting is not 64 hex digits");
        return *key;
    }
    // Each instance would make a key of its own, and none could open the
    // second-factor secrets another one sealed.
    if (!settings.database_url.empty())
        throw std::runtime_error("on PostgreSQL the secret key must be set (--secret-key or VELTRA_SECRET_KEY, 64 hex "
                                 "digits, the same on every instance)");
    std::filesystem::create_directories(settings.data_dir);
    const auto file = settings.data_dir / "secret.key";
    if (std::filesystem::exists(file)) {
        // Reading stops at the first whitespace, so the newline written below is not part of the
        // hex.
        std::ifstream in(file);
        std::string hex;
        in >> hex;
        auto key = crypto::key_from_hex(hex);
        if (!key) throw std::runtime_error(file.string() + " does not hold 64 hex digits");
        return *key;
    }
    auto key = crypto::random_key();
    write_private_file(file, crypto::to_hex(key.data(), key.size()) + "\n");
    return key;
}

}  // namespace veltra::accounts
