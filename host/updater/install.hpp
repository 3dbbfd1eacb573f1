// Replacing the install tree with the contents of a verified release archive.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <system_error>

#include "result.hpp"

namespace veltra::updater {

struct InstallHooks {
    // The rename used to swap the trees; replaceable so tests can make a move fail.
    std::function<void(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code&)> rename;
};

// Unpacks `archive` (a gzip-compressed tar whose root is the new install tree) into a temporary
// folder beside `installDir`, then moves `installDir` aside and the new tree into its place.
// If the second move fails the old tree is moved back and the error reads "Failed to move the new
// app into place". Entries that would land outside the tree (absolute paths, "..", links whose
// target leaves the tree) and special files make the whole install fail before anything moves.
// A build folder (holding CMakeFiles) is never replaced.
Result<void> installArchive(std::span<const std::uint8_t> archive, const std::filesystem::path& installDir,
                            const InstallHooks& hooks = {});

}  // namespace veltra::updater
