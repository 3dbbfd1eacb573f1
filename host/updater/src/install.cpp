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

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;

// Why libarchive failed; it may fail without saying (a null message).
std::string reason(archive* a)
{
    const char* text = archive_error_string(a);
    return text ? text : "no reason given";
}

Result<Reader> openArchive(std::span<const std::uint8_t> bytes)
{
    Reader reader(archive_read_new(), archive_read_free);
    if (!reader) return fail("could not start unpacking the update");
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
        return fail(std::string("the update archive cannot be read: ") + reason(reader.get()));
    }
    return reader;
}

// The entry's name relative to the tree's root ("" for the root itself), once it passes the checks.
Result<std::string> checkEntry(archive_entry* entry)
{
    const char* rawName = archive_entry_pathname(entry);
    if (!rawName || !*rawName) return fail("the update archive holds an entry without a name");
    std::string_view name(rawName);
    while (name.substr(0, 2) == "./") name.remove_prefix(2);
    if (name == ".") name = {};
    while (!name.empty() && name.back() == '/') name.remove_suffix(1);
    if (!name.empty() && !isCleanRelative(name)) {
        return fail(std::string("the update archive holds a path that is not a plain name inside its folder: ") + rawName);
    }
    if (archive_entry_hardlink(entry) || archive_entry_filetype(entry) == AE_IFLNK) {
        return fail(std::string("the update archive holds a link: ") + rawName);
    }
    const auto type = archive_entry_filetype(entry);
    if (type != AE_IFREG && type != AE_IFDIR) return fail(std::string("the update archive holds a special file: ") + rawName);
    if (name.empty() && type != AE_IFDIR) return fail(std::string("the update archive's root is not a folder: ") + rawName);
    return std::string(name);
}

Result<int> nextHeader(archive* reader, archive_entry** entry)
{
    const int r = archive_read_next_header(reader, entry);
    if (r != ARCHIVE_OK && r != ARCHIVE_EOF) {
        return fail(std::string("the update archive cannot be read: ") + reason(reader));
    }
    return r;
}

// Reads every entry, each checked by checkEntry; `handle` gets the reader, the
// entry and its clean name, and consumes or skips the entry's data. Returns
// the entries' names, the root ("") left out.
template <typename Handle> Result<std::vector<std::string>> forEachEntry(std::span<const std::uint8_t> bytes, Handle handle)
{
    auto reader = openArchive(bytes);
    if (!reader) return reader.error();
    std::vector<std::string> names;
    archive_entry* entry = nullptr;
    while (true) {
        auto r = nextHeader(reader->get(), &entry);
        if (!r) return r.error();
        if (*r == ARCHIVE_EOF) break;
        auto name = checkEntry(entry);
        if (!name) return name.error();
        if (auto handled = handle(reader->get(), entry, *name); !handled) return handled.error();
        if (!name->empty()) names.push_back(std::move(*name));
    }
    return names;
}

// Unpacks into `destination` (a folder without links on its path); returns the entries' names.
Result<std::vector<std::string>> extract(std::span<const std::uint8_t> bytes, const fs::path& destination)
{
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_disk_new(), archive_write_free);
    if (!writer) return fail("could not start unpacking the update");
    // libarchive's own guards back up checkEntry. No owner or set-id bits are restored.
    archive_write_disk_set_options(writer.get(),
                                   ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    auto names = forEachEntry(bytes, [&](archive* reader, archive_entry* entry, const std::string& name) -> Result<void> {
        archive_entry_set_pathname(entry, (destination / name).c_str());
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
            return fail(std::string("unpacking the update failed: ") + reason(writer.get()));
        }
        const void* block;
        size_t size;
        la_int64_t offset;
        int status;
        while ((status = archive_read_data_block(reader, &block, &size, &offset)) == ARCHIVE_OK) {
            if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK) {
                return fail(std::string("unpacking the update failed: ") + reason(writer.get()));
            }
        }
        if (status != ARCHIVE_EOF) {
            return fail(std::string("the update archive cannot be read: ") + reason(reader));
        }
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
            return fail(std::string("unpacking the update failed: ") + reason(writer.get()));
        }
        return {};
    });
    if (!names) return names.error();
    if (archive_write_close(writer.get()) != ARCHIVE_OK) {
        return fail(std::string("unpacking the update failed: ") + reason(writer.get()));
    }
    if (names->empty()) return fail("the update archive is empty");
    return names;
}

// The unpacked tree must carry its marker, and the marker must list exactly what was unpacked:
// the list decides what a later update may remove.
Result<InstallTree> checkUnpackedTree(const fs::path& fresh, const std::vector<std::string>& names)
{
    auto tree = readInstallTree(fresh);
    if (!tree) return fail("the update archive is not a release install tree: " + tree.error().message);
    const auto brought = tree->brought();
    for (const auto& name : names) {
        if (name != kInstallMarker && !brought.count(name)) {
            return fail("the update archive holds " + name + ", which its " + std::string(kInstallMarker) + " does not list");
        }
    }
    const auto unpacked = InstallTree{names}.brought();  // folders made for a file count too
    for (const auto& entry : tree->entries) {
        if (!unpacked.count(entry)) {
            return fail("the update archive lacks " + entry + ", which its " + std::string(kInstallMarker) + " lists");
        }
    }
    return tree;
}

// Removes the temporary folder on every path out of installArchive, unless told to keep it.
struct TempFolder {
    fs::path path;
    ~TempFolder()
    {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// Files carried from the old tree into the new one go back on every path that does not complete
// the install, so that nothing of the user's is removed with the temporary folder.
struct CarriedFiles {
    fs::path home;   // where they came from
    fs::path guest;  // where they are now
    std::vector<fs::path> moved;
    TempFolder* temp = nullptr;
    bool committed = false;
    ~CarriedFiles()
    {
        if (committed || moved.empty()) return;
        std::vector<fs::path> back;
        if (!moveEntries(guest, home, moved, back) && temp) temp->path.clear();  // keep what could not go back
    }
};

// A rename of a whole tree through the hook; a throwing hook counts as a failed move. Returns
// why it failed, or nothing.
std::string moveTree(const InstallHooks& hooks, const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    try {
        if (hooks.rename) {
            hooks.rename(from, to, ec);
        } else {
            fs::rename(from, to, ec);
        }
    } catch (const std::exception& e) {
        return e.what();
    }
    return ec ? ec.message() : std::string();
}

}  // namespace

fs::path previousVersionFolder(const fs::path& installDir)
{
    const fs::path dir = installDir.lexically_normal();
    return dir.parent_path() / ("." + dir.filename().string() + ".previous");
}

Result<InstallTree> checkInstallFolder(const fs::path& installDir)
{
    std::error_code ec;
    const fs::path target = fs::absolute(installDir, ec).lexically_normal();
    if (ec || target.filename().empty()) return fail("invalid install folder: " + installDir.string());
    if (!fs::is_directory(target, ec)) return fail("the install folder does not exist: " + target.string());
    auto tree = readInstallTree(target);
    if (!tree) return tree.error();
    if (fs::exists(fs::symlink_status(previousVersionFolder(target) / "tree", ec))) {
        return fail("an update is already installed in " + target.string() +
                    " and has not started yet: restart Veltra Academy before installing another");
    }
    // Both the install folder and its parent are rewritten by the swap. Elevating is left to the
    // user (reinstall with the rights needed); the updater never runs privileged commands.
    if (::access(target.parent_path().c_str(), W_OK) != 0 || ::access(target.c_str(), W_OK) != 0) {
        return fail("app installation needs admin privileges: " + target.string() + " is not writable");
    }
    return tree;
}

Result<std::vector<std::string>> checkArchiveEntries(std::span<const std::uint8_t> bytes)
{
    return forEachEntry(bytes, [](archive* reader, archive_entry*, const std::string&) -> Result<void> {
        if (archive_read_data_skip(reader) != ARCHIVE_OK) {
            return fail(std::string("the update archive cannot be read: ") + reason(reader));
        }
        return {};
    });
}

Result<void> installArchive(std::span<const std::uint8_t> archive, const fs::path& installDir, const InstallHooks& hooks)
{
    auto oldTree = checkInstallFolder(installDir);
    if (!oldTree) return oldTree.error();
    const fs::path target = fs::absolute(installDir).lexically_normal();
    const fs::path previous = previousVersionFolder(target);

    // Beside the install folder so that every move is a rename on one file system.
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return fail("could not create a temporary folder beside " + target.string());
    TempFolder temp{pattern};
    std::error_code ec;
    fs::create_directory(temp.path / "new", ec);
    if (ec) return fail("could not create a temporary folder: " + ec.message());
    const fs::path fresh = fs::canonical(temp.path / "new", ec);
    if (ec) return fail("could not create a temporary folder: " + ec.message());

    auto names = extract(archive, fresh);
    if (!names) return names.error();
    if (auto newTree = checkUnpackedTree(fresh, *names); !newTree) return newTree.error();
    // The new tree takes over the running tree's permissions (an archive root entry may not carry one).
    fs::permissions(fresh, fs::status(target).permissions(), ec);

    // What the user keeps in the install folder moves on with it. A name the new release uses
    // itself is refused before anything moves.
    const auto foreign = foreignEntries(target, *oldTree);
    for (const auto& entry : foreign) {
        if (fs::exists(fs::symlink_status(fresh / entry, ec))) {
            return fail("the new version brings " + entry.generic_string() + ", which " + target.string() +
                        " already holds as a file of its own; move it elsewhere and update again");
        }
    }
    CarriedFiles carried{target, fresh, {}, &temp};
    if (auto moved = moveEntries(target, fresh, foreign, carried.moved); !moved) return moved;

    fs::create_directory(previous, ec);
    if (ec) return fail("could not create " + previous.string() + ": " + ec.message());
    if (auto why = moveTree(hooks, target, previous / "tree"); !why.empty()) {
        fs::remove(previous, ec);
        return fail(std::string(kMoveFailed) + ": " + why);
    }
    if (auto why = moveTree(hooks, fresh, target); !why.empty()) {
        std::error_code back;
        fs::rename(previous / "tree", target, back);
        if (back) {
            carried.committed = true;  // the user's files stay in the new tree, kept on disk
            temp.path.clear();
            return fail(std::string(kMoveFailed) + ": " + why + "; the previous version is left in " +
                        (previous / "tree").string() + " (" + back.message() + ")");
        }
        fs::remove(previous, back);
        return fail(std::string(kMoveFailed) + ": " + why);
    }
    carried.committed = true;
    // Installed. A fresh modification time lets desktop caches notice the new version. The old
    // tree stays in `previous` until the new version has started (rollback.hpp).
    fs::last_write_time(target, fs::file_time_type::clock::now(), ec);
    return {};
}

}  // namespace veltra::updater
