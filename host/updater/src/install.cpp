#include "install.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace veltra::updater {
namespace fs = std::filesystem;
namespace {

constexpr const char* kMoveFailed = "Failed to move the new app into place";

// True when a relative path, taken lexically from `base` (a relative folder inside the tree),
// stays inside the tree.
bool staysInside(const fs::path& base, const fs::path& relative)
{
    if (relative.empty() || relative.has_root_path()) return false;
    int depth = 0;
    for (const auto& part : base / relative) {
        if (part == "..") {
            if (--depth < 0) return false;
        } else if (part != "." && !part.empty()) {
            ++depth;
        }
    }
    return true;
}

Result<void> checkEntry(archive_entry* entry)
{
    const char* rawName = archive_entry_pathname(entry);
    if (!rawName || !*rawName) return fail("the update archive holds an entry without a name");
    fs::path name(rawName);
    if (name.has_root_path()) return fail(std::string("the update archive holds an absolute path: ") + rawName);
    for (const auto& part : name) {
        if (part == "..") return fail(std::string("the update archive holds a path leaving its folder: ") + rawName);
    }
    if (const char* hardlink = archive_entry_hardlink(entry)) {
        // A hard link names another archive member; tar readers report no file type for it.
        if (!staysInside({}, hardlink)) return fail(std::string("the update archive links outside its folder: ") + rawName);
        return {};
    }
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR: return {};
    case AE_IFLNK: {
        const char* target = archive_entry_symlink(entry);
        if (!target || !staysInside(name.parent_path(), target)) {
            return fail(std::string("the update archive links outside its folder: ") + rawName);
        }
        return {};
    }
    default: return fail(std::string("the update archive holds a special file: ") + rawName);
    }
}

Result<void> extract(std::span<const std::uint8_t> bytes, const fs::path& destination)
{
    std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(), archive_read_free);
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_disk_new(), archive_write_free);
    if (!reader || !writer) return fail("could not start unpacking the update");
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    // libarchive's own guards back up checkEntry (absolute names are refused there, since every entry
    // is re-rooted under the absolute destination); writing through a link is refused, which is
    // why the destination must be a path without links. No owner or set-id bits are restored.
    archive_write_disk_set_options(writer.get(),
                                   ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
        return fail(std::string("the update archive cannot be read: ") + archive_error_string(reader.get()));
    }
    std::size_t entries = 0;
    archive_entry* entry = nullptr;
    while (true) {
        int r = archive_read_next_header(reader.get(), &entry);
        if (r == ARCHIVE_EOF) break;
        if (r != ARCHIVE_OK) return fail(std::string("the update archive cannot be read: ") + archive_error_string(reader.get()));
        if (auto ok = checkEntry(entry); !ok) return ok;
        // Re-root every entry (and hard-link targets, which are archive paths too) in the destination.
        std::string name = archive_entry_pathname(entry);
        archive_entry_set_pathname(entry, (destination / name).c_str());
        if (const char* hardlink = archive_entry_hardlink(entry)) {
            archive_entry_set_hardlink(entry, (destination / hardlink).c_str());
        }
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
            return fail(std::string("unpacking the update failed: ") + archive_error_string(writer.get()));
        }
        const void* block;
        size_t size;
        la_int64_t offset;
        while ((r = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
            if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK) {
                return fail(std::string("unpacking the update failed: ") + archive_error_string(writer.get()));
            }
        }
        if (r != ARCHIVE_EOF)
            return fail(std::string("the update archive cannot be read: ") + archive_error_string(reader.get()));
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
            return fail(std::string("unpacking the update failed: ") + archive_error_string(writer.get()));
        }
        if (name != "." && name != "./") ++entries;
    }
    if (archive_write_close(writer.get()) != ARCHIVE_OK) {
        return fail(std::string("unpacking the update failed: ") + archive_error_string(writer.get()));
    }
    if (entries == 0) return fail("the update archive is empty");
    return {};
}

// Removes the temporary folder on every path out of installArchive.
struct TempFolder {
    fs::path path;
    ~TempFolder()
    {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

}  // namespace

Result<void> installArchive(std::span<const std::uint8_t> archive, const fs::path& installDir, const InstallHooks& hooks)
{
    std::error_code ec;
    const fs::path target = fs::absolute(installDir, ec).lexically_normal();
    if (ec || target.filename().empty()) return fail("invalid install folder: " + installDir.string());
    if (!fs::is_directory(target, ec)) return fail("the install folder does not exist: " + target.string());
    // The whole folder is replaced: never a build folder (running the host from build/host during
    // development would otherwise throw away the build's own files).
    if (fs::exists(target / "CMakeFiles", ec) || fs::exists(target / "CMakeCache.txt", ec)) {
        return fail("refusing to replace a build folder with an update: " + target.string());
    }
    // Both the install folder and its parent are rewritten by the swap. Elevating is left to the
    // user (reinstall with the rights needed); the updater never runs privileged commands.
    if (::access(target.parent_path().c_str(), W_OK) != 0 || ::access(target.c_str(), W_OK) != 0) {
        return fail("app installation needs admin privileges: " + target.string() + " is not writable");
    }

    // Beside the install folder so that both moves are renames on one file system.
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return fail("could not create a temporary folder beside " + target.string());
    TempFolder temp{pattern};
    const fs::path previous = temp.path / "previous";
    fs::create_directory(temp.path / "new", ec);
    if (ec) return fail("could not create a temporary folder: " + ec.message());
    const fs::path fresh = fs::canonical(temp.path / "new", ec);
    if (ec) return fail("could not create a temporary folder: " + ec.message());

    if (auto unpacked = extract(archive, fresh); !unpacked) return unpacked;
    // The new tree takes over the running tree's permissions (an archive root entry may not carry one).
    fs::permissions(fresh, fs::status(target).permissions(), ec);

    auto rename = hooks.rename ? hooks.rename
                               : [](const fs::path& from, const fs::path& to, std::error_code& e) { fs::rename(from, to, e); };
    rename(target, previous, ec);
    if (ec) return fail(std::string(kMoveFailed) + ": " + ec.message());
    rename(fresh, target, ec);
    if (ec) {
        std::error_code back;
        fs::rename(previous, target, back);
        if (back) {
            temp.path.clear();  // keep the previous version on disk for manual recovery
            return fail(std::string(kMoveFailed) + ": " + ec.message() + "; the previous version is left in " +
                        previous.string() + " (" + back.message() + ")");
        }
        return fail(std::string(kMoveFailed) + ": " + ec.message());
    }
    // Installed. A fresh modification time lets desktop caches notice the new version. The old tree
    // is removed with the temporary folder; the running process keeps its open files until it restarts.
    fs::last_write_time(target, fs::file_time_type::clock::now(), ec);
    return {};
}

}  // namespace veltra::updater
