/*
 * Keeps an installed update from leaving the program unusable. After an install, the earlier
 * version waits in the folder from previousVersionFolder. beginStartup runs early in each launch:
 * on the new version's first start it writes a "started" mark there, and a later launch that still
 * finds the mark restores the earlier version. confirmStartup removes the earlier version's
 * release files and the mark, so it must run after a successful start and before the next launch.
 * resumeUpdateAtStartup and confirmUpdateAtStartup apply both to the running executable and only
 * log failures.
 */
#include "rollback.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "install.hpp"
#include "install_tree.hpp"
#include "updater.hpp"

namespace veltra::updater {
namespace fs = std::filesystem;
namespace {

bool present(const fs::path& path)
{
    std::error_code ec;
    // symlink_status makes a dangling symlink count as present, and an error reading the status
    // counts as absent.
    return fs::exists(fs::symlink_status(path, ec));
}

// Moves the failed tree out and the previous one back. The user's own files in the failed tree
// go back with the previous version; what the failed release brought is removed.
Result<void> restorePrevious(const fs::path& installDir, const fs::path& previous)
{
    auto failedTree = readInstallTree(installDir);
    if (!failedTree) return failedTree.error();
    std::vector<fs::path> carry;
    for (const auto& entry : foreignEntries(installDir, *failedTree)) {
        // Entries the failed release did not bring are the user's. Only those the earlier tree
        // lacks are carried over, so nothing in it is overwritten.
        if (!present(previous / "tree" / entry)) carry.push_back(entry);  // a clash stays with the failed tree
    }
    std::vector<fs::path> moved;
    // If carrying fails part way, the entries already moved go back, leaving the failed tree as it
    // was.
    if (auto carried = moveEntries(installDir, previous / "tree", carry, moved); !carried) {
        std::vector<fs::path> back;
        (void)moveEntries(previous / "tree", installDir, moved, back);
        return carried;
    }
    const fs::path failed = previous / "failed";
    std::error_code ec;
    // The failed tree must leave installDir before the earlier tree can be renamed onto that path.
    fs::rename(installDir, failed, ec);
    if (ec) {
        std::vector<fs::path> back;
        (void)moveEntries(previous / "tree", installDir, moved, back);
        return fail("could not move the failed version aside: " + ec.message());
    }
    fs::rename(previous / "tree", installDir, ec);
    if (ec) {
        std::error_code again;
        // Puts the failed tree back so that installDir is not left missing.
        fs::rename(failed, installDir, again);
        return fail("could not put the previous version back: " + ec.message());
    }
    // Only files the failed release installed, per its install tree, are removed; anything else
    // keeps the failed folder, and with it the previous folder, non-empty.
    removeReleaseFiles(failed, *failedTree);
    fs::remove(previous / "started", ec);
    fs::remove(previous, ec);  // stays while the failed tree still holds a clashing file of the user's
    return {};
}

}  // namespace

Result<StartupOutcome> beginStartup(const fs::path& installDir)
{
    const fs::path previous = previousVersionFolder(installDir);
    // Nothing is pending unless an earlier version is kept and installDir carries the install
    // marker.
    if (!present(previous / "tree") || !present(installDir / kInstallMarker)) return StartupOutcome::Settled;
    if (!present(previous / "started")) {
        std::ofstream mark(previous / "started");
        // The mark holds the process id, but only its presence is ever checked.
        mark << ::getpid() << '\n';
        mark.close();
        // Testing the stream after close also catches errors raised by the final flush.
        if (!mark) return fail("could not write the first-start mark in " + previous.string());
        return StartupOutcome::FirstStart;
    }
    if (auto restored = restorePrevious(installDir, previous); !restored) return restored.error();
    return StartupOutcome::RolledBack;
}

Result<void> confirmStartup(const fs::path& installDir)
{
    const fs::path previous = previousVersionFolder(installDir);
    if (!present(previous / "started") || !present(previous / "tree")) return {};
    // Only what the previous release brought goes; anything else is left where it is.
    auto tree = readInstallTree(previous / "tree");
    if (!tree) return tree.error();
    if (!removeReleaseFiles(previous / "tree", *tree)) {
        return fail("the previous version's folder " + (previous / "tree").string() + " still holds files of its own");
    }
    std::error_code ec;
    // fs::remove deletes a directory only when it is empty, so the previous folder stays if
    // anything else is left in it; errors are ignored.
    fs::remove(previous / "started", ec);
    fs::remove(previous, ec);
    return {};
}

void resumeUpdateAtStartup(char** argv)
{
    auto location = locateRunningInstall();
    if (!location) return;
    auto outcome = beginStartup(location->installDir);
    if (!outcome) {
        logToStderr(LogLevel::Warning, "checking the last update failed: " + outcome.error().message);
        return;
    }
    if (*outcome == StartupOutcome::FirstStart) logToStderr(LogLevel::Info, "first start of an installed update");
    // Settled and FirstStart both let the current start continue.
    if (*outcome != StartupOutcome::RolledBack) return;
    logToStderr(LogLevel::Warning, "the installed update never finished starting; the previous version is back in place");
    ::execv(location->executable.c_str(), argv);
    logToStderr(LogLevel::Error, "could not start the previous version: " + std::string(std::strerror(errno)));
}

void confirmUpdateAtStartup()
{
    auto location = locateRunningInstall();
    if (!location) return;
    if (auto confirmed = confirmStartup(location->installDir); !confirmed) {
        logToStderr(LogLevel::Warning, "could not remove the previous version: " + confirmed.error().message);
    }
}

}  // namespace veltra::updater
