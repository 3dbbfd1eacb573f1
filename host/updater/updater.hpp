// Signed application updates for the desktop host, free of any GUI toolkit.
//
// Flow: check() asks the release feed whether a newer release exists; downloadAndInstall()
// downloads its archive (reporting progress), verifies the minisign signature against the
// compiled-in public key and, only when it verifies, swaps the install tree. The host restarts
// afterwards through its process command, starting InstallLocation::executable.
//
// Every call blocks on the network or the disk: run it on a worker thread, never on the GTK main
// loop. The functions are reentrant; UpdaterService (updater_service.hpp) adds the per-page update handles.
//
// Feed format: GET <endpoint> (variables {{current_version}}, {{target}}, {{arch}},
// {{bundle_type}} substituted; Accept: application/json) answers 204 for "no update" or a JSON
// manifest {version, notes?, pub_date?, platforms: {"linux-x86_64": {url, signature}}} or with
// top-level url/signature. `signature` is the Base64 text of the archive's .minisig file. The
// archive is a .tar.gz whose root is the new install tree (the folder holding the executable and
// the install marker, install_tree.hpp). The signature's trusted comment names the release
// (release_comment.hpp); check() and downloadAndInstall() refuse an offer it does not match.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "install.hpp"
#include "result.hpp"

namespace veltra::updater {

enum class LogLevel { Info, Warning, Error };
using Logger = std::function<void(LogLevel, std::string_view)>;

// Writes "[updater] <message>" lines to standard error.
void logToStderr(LogLevel level, std::string_view message);

struct UpdaterConfig {
    std::vector<std::string> endpoints;
    std::string pubkey;                                        // minisign public key, Base64 (key line or whole .pub file)
    std::string target = "linux";                              // {{target}}; with arch forms the manifest key linux-x86_64
    std::string arch = "x86_64";                               // {{arch}}
    std::string bundleType = "tar.gz";                         // {{bundle_type}}: our release archive kind
    std::chrono::milliseconds timeout{30000};                  // feed request; 0 disables
    std::chrono::milliseconds downloadTimeout{0};              // whole download; 0: only the stall guard
    std::vector<std::pair<std::string, std::string>> headers;  // extra request headers
    std::optional<std::string> proxy;                          // unset: the system's proxy settings
    std::uint64_t maxArchiveBytes = 512ull * 1024 * 1024;
    Logger log = logToStderr;

    std::string targetKey() const { return target + "-" + arch; }
};

// The settings fixed at configure time (VELTRA_UPDATER_ENDPOINT, VELTRA_UPDATER_PUBKEY).
// With `allowTestOverrides` (the host passes it only when started with its explicit test flag)
// and a library compiled with the test overrides (kTestOverridesCompiledIn), the environment
// variables VELTRA_UPDATER_ENDPOINT_OVERRIDE and VELTRA_UPDATER_PUBKEY_OVERRIDE replace them;
// each override in effect is logged as a warning.
UpdaterConfig compiledConfig(bool allowTestOverrides);

// True only in the test-only library veltra_updater_test_overrides, or in veltra_updater when
// configured with VELTRA_UPDATER_TEST_OVERRIDES=ON (off by default).
extern const bool kTestOverridesCompiledIn;

struct UpdateInfo {
    std::string currentVersion;
    std::string version;
    std::optional<std::string> date;  // pub_date
    std::optional<std::string> body;  // notes
    std::string downloadUrl;
    std::string signature;
    nlohmann::json rawJson;  // the whole manifest
};

// Returns the offered release when it is newer than `currentVersion`, nullopt when the feed
// answered 204 or offers nothing newer. An offer whose signed trusted comment does not name the
// offered version and this target, or whose signed version is not newer, fails. Failure texts are those the host logs and the
// page sees: "Updater does not have any endpoints set.", "Could not fetch a valid release JSON from the remote", the missing-url
// / missing-signature texts, the missing target entry.
Result<std::optional<UpdateInfo>> check(const UpdaterConfig& config, std::string_view currentVersion);

struct DownloadEvent {
    enum class Kind { Started, Progress, Finished } kind;
    std::optional<std::uint64_t> contentLength;  // Started: total length when announced
    std::size_t chunkLength = 0;                 // Progress: bytes in this chunk
};
using ProgressCallback = std::function<void(const DownloadEvent&)>;

// Downloads the archive into memory. A non-success status fails with
// "Download request failed with status: <status>".
Result<std::vector<std::uint8_t>> download(const UpdaterConfig& config, const UpdateInfo& update,
                                           const ProgressCallback& progress);

// Checks the signed release (as check() does) and the install folder (checkInstallFolder()),
// both before downloading; then download(), signature verification, installArchive() into
// `installDir`. Nothing is unpacked or moved unless the signature verifies.
Result<void> downloadAndInstall(const UpdaterConfig& config, const UpdateInfo& update, const std::filesystem::path& installDir,
                                const ProgressCallback& progress, const InstallHooks& hooks = {});

struct InstallLocation {
    std::filesystem::path executable;  // path the restart must start (the new version lands here)
    std::filesystem::path installDir;  // the folder holding it: the tree an update replaces
};

// Reads /proc/self/exe. Call it once at start-up: after an install the running image lives in a
// moved-aside folder, so the path must be known before.
Result<InstallLocation> locateRunningInstall();

}  // namespace veltra::updater
