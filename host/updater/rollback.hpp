// Keeping the previous version until the new one has shown that it starts.
//
// installArchive() leaves the old tree in previousVersionFolder()/tree. The new version's first
// start calls beginStartup(), which writes the first-start mark ("started"); once the host has
// come up it calls confirmStartup(), which removes the previous tree. When a start that wrote the
// mark never confirmed (the new version crashed or hung before coming up), the next start finds
// the mark still there and beginStartup() puts the previous tree back; the host then starts the
// restored executable in its place.
#pragma once

#include <filesystem>
#include <string>

#include "result.hpp"

namespace veltra::updater {

enum class StartupOutcome {
    Settled,     // no update waits for confirmation
    FirstStart,  // an update's first start: confirm it once the host is up
    RolledBack,  // the update never confirmed; the previous version is back in place
};

Result<StartupOutcome> beginStartup(const std::filesystem::path& installDir);

// Removes the previous version's files (only those its release brought). Does nothing unless
// beginStartup() wrote the first-start mark.
Result<void> confirmStartup(const std::filesystem::path& installDir);

// For the host's main(), first thing: beginStartup() for the running install; after a rollback
// it replaces the process with the restored executable (same arguments) and does not return.
// Problems are logged, never fatal: the host starts as it is.
void resumeUpdateAtStartup(char** argv);

// For the host, once it has come up: confirmStartup() for the running install, problems logged.
void confirmUpdateAtStartup();

}  // namespace veltra::updater
