// Replacing the install tree with the contents of a verified release archive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "install_tree.hpp"
#include "result.hpp"

namespace veltra::updater {

struct InstallHooks {
    // The rename used to swap the trees; replaceable so tests can make a move fail.
    std::function<void(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code&)> rename;
};

// Where the previous version waits, beside the install folder, until the new one has started:
// <parent>/.<name>.previous, holding the old tree as "tree" and, once the new version has begun
// its first start, the file "started" (see rollback.hpp).
std::filesystem::path previousVersionFolder(const std::filesystem::path& installDir);

// What an install needs of the folder, checked before anything is downloaded: it is an install
// tree (its marker lists what the release brought), no installed update is still waiting for its
// first start, and the folder and its parent are writable.
Result<InstallTree> checkInstallFolder(const std::filesystem::path& installDir);

// The names of the archive's entries (without a leading "./" or trailing "/"; the root itself is
// left out) once every entry has passed the path checks: clean relative names only; regular
// files and folders only. Links of any kind and special files are refused: a release tree holds
// none, and a link would let a later entry land outside the tree.
Result<std::vector<std::string>> checkArchiveEntries(std::span<const std::uint8_t> archive);

// Unpacks `archive` (a gzip-compressed tar whose root is the new install tree, with its marker)
// beside `installDir`, carries over whatever `installDir` holds that the old release did not
// bring, moves the old tree to previousVersionFolder() and the new tree into its place. Any
// failure before the new tree is in place leaves `installDir` as it was; a failed second move
// reads "Failed to move the new app into place". Nothing is ever removed from `installDir`.
Result<void> installArchive(std::span<const std::uint8_t> archive, const std::filesystem::path& installDir,
                            const InstallHooks& hooks = {});

}  // namespace veltra::updater
