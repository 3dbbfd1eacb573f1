// The install tree: the folder a release archive unpacks into, marked as such by the release.
//
// scripts/release writes kInstallMarker at the archive's root. It lists, one per line after a fixed
// first line, every file and folder the archive brings (paths relative to the root, "/"-separated):
//
//   veltra-install-tree 1
//   share
//   share/notes.txt
//   veltra-academy
//
// Updates install only into a folder holding this file, and remove only what its list names:
// anything else found there (a user's own files) is carried over to the next version.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace veltra::updater {

inline constexpr std::string_view kInstallMarker = ".veltra-install-tree";
inline constexpr std::string_view kInstallMarkerHeader = "veltra-install-tree 1";

struct InstallTree {
    std::vector<std::string> entries;  // as listed: relative, "/"-separated, sorted, no duplicates

    // The listed entries and every folder above them: what the release brought.
    std::set<std::string> brought() const;
};

// A relative "/"-separated path whose every part is a name: no "", ".", ".." parts, no leading
// or trailing "/", no NUL, CR or tab.
bool isCleanRelative(std::string_view path);

// Strict: the header line, then relative paths without ".", ".." or empty parts, no duplicates,
// never the marker itself. A final line break is optional.
Result<InstallTree> parseInstallMarker(std::string_view text);

// The marker's text for `entries` (any order).
std::string formatInstallMarker(std::vector<std::string> entries);

// Reads `dir`'s marker. Without one the folder is not an install tree, and the error names it
// and says how to install so that updates work.
Result<InstallTree> readInstallTree(const std::filesystem::path& dir);

// The outermost entries of `dir` (relative paths) that `tree` did not bring, marker excluded.
std::vector<std::filesystem::path> foreignEntries(const std::filesystem::path& dir, const InstallTree& tree);

// Moves `entries` (relative paths, as foreignEntries() returns) from one tree to the same place in
// the other, creating folders above them as needed. Stops at the first failure; `moved` lists
// what has moved so far, so that a caller can move it back.
Result<void> moveEntries(const std::filesystem::path& from, const std::filesystem::path& to,
                         const std::vector<std::filesystem::path>& entries, std::vector<std::filesystem::path>& moved);

// Removes what `tree` brought from `dir`, deepest first, then the marker, then `dir` itself.
// Folders that still hold anything are left in place. True when `dir` is gone.
bool removeReleaseFiles(const std::filesystem::path& dir, const InstallTree& tree);

}  // namespace veltra::updater
