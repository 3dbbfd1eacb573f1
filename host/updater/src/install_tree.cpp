/*
 * Reads, writes and applies the install marker, the file in an install folder that lists the paths
 * its release brought. parseInstallMarker and formatInstallMarker convert between InstallTree and
 * the marker text: a header line followed by one clean relative path per line. readInstallTree
 * loads the marker from a folder, with a size cap. brought() adds every parent folder to the
 * listed entries. foreignEntries uses that set to find the user's files, and removeReleaseFiles
 * uses it to decide what may be deleted. moveEntries carries entries between folders and records
 * each one moved, so a caller can move them back.
 */
#include "install_tree.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace veltra::updater {
namespace fs = std::filesystem;
namespace {

// A marker above 1 MiB is refused rather than read into memory.
constexpr std::size_t kMaxMarkerBytes = 1024 * 1024;

}  // namespace

bool isCleanRelative(std::string_view path)
{
    // Absolute paths, trailing slashes, and NUL, CR or tab anywhere are rejected. The explicit
    // length of 3 keeps the NUL in the set. Each part is then checked: "a//b", "a/./b" and "../x"
    // fail, while "lib/x.so" passes.
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    if (path.find_first_of(std::string_view("\0\r\t", 3)) != std::string_view::npos) return false;
    std::size_t start = 0;
    while (true) {
        const auto slash = path.find('/', start);
        const auto part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

std::set<std::string> InstallTree::brought() const
{
    std::set<std::string> out;
    for (const auto& entry : entries) {
        // For "lib/x/y.so" this inserts "lib" and "lib/x", and then the entry itself.
        for (auto slash = entry.find('/'); slash != std::string::npos; slash = entry.find('/', slash + 1)) {
            out.insert(entry.substr(0, slash));
        }
        out.insert(entry);
    }
    return out;
}

Result<InstallTree> parseInstallMarker(std::string_view text)
{
    const auto invalid = [](const std::string& why) { return fail("invalid " + std::string(kInstallMarker) + ": " + why); };
    // One trailing newline is allowed, as formatInstallMarker ends every line with one. A second
    // trailing newline leaves an empty last line, which isCleanRelative rejects.
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    const auto firstBreak = text.find('\n');
    if (text.substr(0, firstBreak) != kInstallMarkerHeader) return invalid("unknown first line");
    InstallTree tree;
    // A marker holding only the header line is a valid, empty tree.
    if (firstBreak == std::string_view::npos) return tree;
    text.remove_prefix(firstBreak + 1);
    while (true) {
        const auto nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        if (!isCleanRelative(line)) return invalid("not a relative path: \"" + std::string(line) + "\"");
        if (line == kInstallMarker) return invalid("lists itself");
        tree.entries.emplace_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    // Sorting puts duplicates next to each other for adjacent_find and keeps entries in a fixed
    // order.
    std::sort(tree.entries.begin(), tree.entries.end());
    if (std::adjacent_find(tree.entries.begin(), tree.entries.end()) != tree.entries.end()) return invalid("duplicate entry");
    return tree;
}

std::string formatInstallMarker(std::vector<std::string> entries)
{
    std::sort(entries.begin(), entries.end());
    std::string out(kInstallMarkerHeader);
    out += '\n';
    for (const auto& entry : entries) out += entry + '\n';
    return out;
}

Result<InstallTree> readInstallTree(const fs::path& dir)
{
    const fs::path marker = dir / kInstallMarker;
    std::error_code ec;
    // symlink_status makes a symlink named like the marker count as a missing marker.
    if (!fs::is_regular_file(fs::symlink_status(marker, ec))) {
        return fail(dir.string() + " is not a Veltra Academy install folder (it holds no " + std::string(kInstallMarker) +
                    "), so no update is installed there and nothing in it is changed. To receive updates, unpack a release "
                    "archive (VeltraAcademy_<version>_linux-x86_64.tar.gz) into a new, empty folder and start "
                    "veltra-academy from that folder.");
    }
    // On error, file_size returns the largest uintmax_t, which also exceeds the cap. ec is checked
    // as well.
    if (fs::file_size(marker, ec) > kMaxMarkerBytes || ec) return fail("cannot read " + marker.string());
    std::ifstream in(marker, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) return fail("cannot read " + marker.string());
    auto tree = parseInstallMarker(text.str());
    if (!tree) return fail(dir.string() + " is not a usable install folder: " + tree.error().message);
    return tree;
}

std::vector<fs::path> foreignEntries(const fs::path& dir, const InstallTree& tree)
{
    const auto brought = tree.brought();
    std::vector<fs::path> out;
    std::error_code ec;
    // An iteration error ends the walk quietly, and the entries found up to that point are
    // returned.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path relative = it->path().lexically_relative(dir);
        if (relative == kInstallMarker) continue;
        // If the tree lists "bin/app", then "bin" and "bin/app" are skipped, while "bin/notes.txt"
        // or a "config" folder is foreign.
        if (brought.count(relative.generic_string())) continue;
        out.push_back(relative);
        // A foreign folder moves as a whole.
        if (it->is_directory(ec) && !it->is_symlink(ec)) it.disable_recursion_pending();
    }
    return out;
}

Result<void> moveEntries(const fs::path& from, const fs::path& to, const std::vector<fs::path>& entries,
                         std::vector<fs::path>& moved)
{
    for (const auto& entry : entries) {
        std::error_code ec;
        // Stops at the first entry it cannot move. `moved` then holds only the entries that
        // already went, which CarriedFiles in install.cpp moves back.
        if (fs::exists(fs::symlink_status(to / entry, ec))) {
            return fail((from / entry).string() + " is in the way of a file of the new version");
        }
        // Parent folders are created because a foreign entry may sit inside a release folder that
        // does not yet exist in `to`.
        fs::create_directories((to / entry).parent_path(), ec);
        if (!ec) fs::rename(from / entry, to / entry, ec);
        if (ec) return fail("could not move " + (from / entry).string() + ": " + ec.message());
        moved.push_back(entry);
    }
    return {};
}

bool removeReleaseFiles(const fs::path& dir, const InstallTree& tree)
{
    const auto brought = tree.brought();
    std::error_code ec;
    // Reverse order puts "a/b" before "a": contents before their folder.
    for (auto it = brought.rbegin(); it != brought.rend(); ++it) {
        fs::remove(dir / *it, ec);  // a folder fails, and so stays, while anything else is inside
    }
    // The marker and the folder go last. The result is true only when dir itself is gone, which
    // means nothing foreign was left inside it.
    fs::remove(dir / kInstallMarker, ec);
    fs::remove(dir, ec);
    return !fs::exists(fs::symlink_status(dir, ec));
}

}  // namespace veltra::updater
