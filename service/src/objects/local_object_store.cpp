/*
 * Stores object bytes as owner-only files under a root directory, sharded by the first two key
 * characters. put writes a unique temporary file, syncs it, renames it over the target and syncs
 * the directory, so a reader sees either the old bytes or the complete new ones. Every operation
 * goes through path_of, which refuses any key not shaped like new_object_key's output.
 */
#include "objects/local_object_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "accounts/crypto.hpp"
#include "core/settings.hpp"

namespace veltra::objects {

namespace {

void make_private_dir(const std::filesystem::path& dir)
{
    std::filesystem::create_directories(dir);
    // Permissions are replaced on every call, so a directory that already exists is also narrowed
    // to owner-only.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
}

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path)
{
    throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

// A rename is durable only once the directory entry itself is on disk.
void sync_dir(const std::filesystem::path& dir)
{
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) fail("cannot open", dir);
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0) fail("cannot sync", dir);
}

}  // namespace

std::string new_object_key() { return accounts::crypto::random_token(); }

bool is_object_key(std::string_view key)
{
    // Because '/', '.' and every other character outside this set are rejected, a key can never
    // reach outside the root as a path.
    if (key.size() != 43) return false;
    for (char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
    return true;
}

std::unique_ptr<ObjectStore> make_object_store(const core::Settings& settings)
{
    // The settings refuse any other name, so there is no silent fallback here.
    if (settings.objects_backend == "local") return std::make_unique<LocalObjectStore>(settings.data_dir / "objects");
    throw std::logic_error("no object store backend named " + settings.objects_backend);
}

LocalObjectStore::LocalObjectStore(std::filesystem::path root) : root_(std::move(root)) { make_private_dir(root_); }

std::filesystem::path LocalObjectStore::path_of(std::string_view key) const
{
    if (!is_object_key(key)) throw std::invalid_argument("not an object key");
    // For example, a key starting "ab" lands at <root>/ab/<key>.
    return root_ / std::string(key.substr(0, 2)) / std::string(key);
}

void LocalObjectStore::put(std::string_view key, std::string_view bytes)
{
    const auto target = path_of(key);
    const auto dir = target.parent_path();
    make_private_dir(dir);
    // A unique temporary name in the same directory: concurrent writers never
    // share it, and the rename below replaces the target in one step.
    const auto tmp = dir / ("." + std::string(key) + "." + accounts::crypto::random_digits(12) + ".tmp");
    // O_EXCL refuses a file that already exists, and mode 0600 keeps the bytes private.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) fail("cannot create", tmp);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // Interrupted writes are retried; a partial write advances done and the loop writes the
        // rest.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            fail("cannot write", tmp);
        }
        done += static_cast<std::size_t>(n);
    }
    // The data is synced before the rename, so after a crash the new name never points at bytes
    // that were only partly written.
    if (::fsync(fd) != 0) {
        ::close(fd);
        ::unlink(tmp.c_str());
        fail("cannot sync", tmp);
    }
    ::close(fd);
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        ::unlink(tmp.c_str());
        fail("cannot rename to", target);
    }
    sync_dir(dir);
}

std::optional<std::string> LocalObjectStore::read(std::string_view key) const
{
    std::ifstream in(path_of(key), std::ios::binary);
    // A file that cannot be opened, such as a missing one, reads as no bytes.
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void LocalObjectStore::remove(std::string_view key)
{
    const auto path = path_of(key);
    // A file that is already missing counts as removed.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) fail("cannot remove", path);
}

}  // namespace veltra::objects
