/*
 * Drives the updater. check asks the configured endpoints for a feed manifest and turns a newer,
 * signed offer into an UpdateInfo, and download fetches the archive. downloadAndInstall chains the
 * checks, the download and signature verification before passing the bytes to installArchive.
 * Neither the feed's version nor its url is signed, so checkSignedRelease compares the offer with
 * the signature's verified trusted comment, both in check and again in downloadAndInstall. The
 * archive itself is then verified against the same signature. Logging goes through the optional
 * config.log callback, while logToStderr writes tagged lines for callers without one.
 */
#include "updater.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "endpoint.hpp"
#include "http.hpp"
#include "manifest.hpp"
#include "minisign.hpp"
#include "release_comment.hpp"
#include "veltra_updater_config.hpp"
#include "version.hpp"

namespace veltra::updater {
namespace fs = std::filesystem;
namespace {

constexpr std::uint64_t kMaxManifestBytes = 1024 * 1024;  // a manifest is a few hundred bytes

// The user agent carries the built product version, not the currentVersion passed to check.
std::string userAgent() { return std::string("VeltraAcademy-updater/") + build::kProductVersion; }

void log(const UpdaterConfig& config, LogLevel level, std::string_view message)
{
    // config.log is optional; with no callback set, messages are dropped.
    if (config.log) config.log(level, message);
}

// The feed's version is not signed; the signature's trusted comment is. An offer stands only when
// the signed release is the one offered, for this target, and newer than the running version.
Result<void> checkSignedRelease(const UpdaterConfig& config, const UpdateInfo& update)
{
    auto comment = verifiedTrustedComment(update.signature, config.pubkey);
    if (!comment) return comment.error();
    auto release = parseReleaseComment(*comment);
    if (!release) return release.error();
    // Example: with current 1.2.0 and a feed offering 1.3.0, a comment naming 1.3.0 for this
    // target passes, while one naming 1.2.5 fails this test although it is newer. An unparsable
    // offered or current version gives the same mismatch error.
    auto offered = Version::parse(update.version);
    auto current = Version::parse(update.currentVersion);
    if (!offered || !current || release->version != *offered) {
        return fail("the release feed offers version " + update.version + " but its signature is for version " +
                    release->version.toString());
    }
    if (release->targetKey != config.targetKey()) {
        return fail("the offered release is signed for " + release->targetKey + ", not " + config.targetKey());
    }
    // An equal version is refused as well, so the running release cannot be offered to itself
    // again.
    if (!(release->version > *current)) {
        return fail("refusing version " + release->version.toString() + ": it is not newer than the running version " +
                    update.currentVersion);
    }
    return {};
}

}  // namespace

void logToStderr(LogLevel level, std::string_view message)
{
    const char* tag = level == LogLevel::Error ? "error" : level == LogLevel::Warning ? "warning" : "info";
    // %.*s with an explicit length, because a string_view need not be null-terminated.
    std::fprintf(stderr, "[updater] %s: %.*s\n", tag, static_cast<int>(message.size()), message.data());
}

Result<std::optional<UpdateInfo>> check(const UpdaterConfig& config, std::string_view currentVersion)
{
    // Only linux on x86_64 is accepted, and these checks run before any request is made.
    if (config.endpoints.empty()) return fail("Updater does not have any endpoints set.");
    if (config.target != "linux") return fail("Unsupported operating system: " + config.target);
    if (config.arch != "x86_64") return fail("Unsupported architecture: " + config.arch);
    auto current = Version::parse(currentVersion);
    if (!current) return fail("the current version is not a semantic version: " + std::string(currentVersion));

    const EndpointVariables vars{std::string(currentVersion), config.target, config.arch, config.bundleType};
    std::optional<Manifest> manifest;
    // Endpoints are tried in order. A transport error, a non-2xx status or an unparsable body is
    // logged and the next endpoint tried; the first valid manifest ends the loop.
    for (const auto& endpoint : config.endpoints) {
        http::Request request;
        request.url = substituteEndpoint(endpoint, vars);
        request.headers = {{"Accept", "application/json"}};
        request.headers.insert(request.headers.end(), config.headers.begin(), config.headers.end());
        request.timeout = config.timeout;
        request.proxy = config.proxy;
        request.userAgent = userAgent();
        // Caps memory spent on an oversized or broken response.
        request.maxBytes = kMaxManifestBytes;
        auto response = http::get(request);
        if (!response) {
            log(config, LogLevel::Error, "failed to check for updates: " + response.error().message);
            continue;
        }
        // 204 means no update and ends the check at once, without asking the remaining endpoints.
        if (response->status == 204) {
            log(config, LogLevel::Info, "update endpoint returned 204 No Content");
            return std::optional<UpdateInfo>{};
        }
        if (response->status < 200 || response->status >= 300) {
            log(config, LogLevel::Error,
                "update endpoint did not respond with a successful status code (" + std::to_string(response->status) + ")");
            continue;
        }
        auto parsed = parseManifest(response->body);
        if (!parsed) {
            log(config, LogLevel::Error, "failed to deserialize update response: " + parsed.error().message);
            continue;
        }
        manifest = std::move(parsed).value();
        break;
    }
    if (!manifest) return fail("Could not fetch a valid release JSON from the remote");

    // An equal or older manifest version is not an error, just no update; pre-release ordering
    // applies here.
    if (!(manifest->version > *current)) return std::optional<UpdateInfo>{};
    // The target key picks a `platforms` entry; the single-url form ignores it.
    auto entry = selectDownload(*manifest, config.targetKey());
    if (!entry) return entry.error();

    UpdateInfo info;
    info.currentVersion = std::string(currentVersion);
    info.version = manifest->versionText;
    info.date = manifest->pubDate;
    info.body = manifest->notes;
    info.downloadUrl = *entry->url;
    info.signature = *entry->signature;
    info.rawJson = manifest->raw;
    // Checked before returning, so callers are only offered a release whose signed comment
    // matches.
    if (auto signedRelease = checkSignedRelease(config, info); !signedRelease) return signedRelease.error();
    return std::optional<UpdateInfo>{std::move(info)};
}

Result<std::vector<std::uint8_t>> download(const UpdaterConfig& config, const UpdateInfo& update,
                                           const ProgressCallback& progress)
{
    http::Request request;
    request.url = update.downloadUrl;
    request.headers = {{"Accept", "application/octet-stream"}};
    request.headers.insert(request.headers.end(), config.headers.begin(), config.headers.end());
    request.timeout = config.downloadTimeout;
    request.proxy = config.proxy;
    request.userAgent = userAgent();
    request.maxBytes = config.maxArchiveBytes;
    http::Stream stream;
    if (progress) {
        // These lambdas capture the caller's callback by reference, so they must not outlive this
        // call.
        stream.onStart = [&](std::optional<std::uint64_t> length) {
            progress(DownloadEvent{DownloadEvent::Kind::Started, length, 0});
        };
        stream.onChunk = [&](std::size_t n) { progress(DownloadEvent{DownloadEvent::Kind::Progress, std::nullopt, n}); };
    }
    auto response = http::get(request, &stream);
    if (!response) return response.error();
    if (response->status < 200 || response->status >= 300) {
        return fail("Download request failed with status: " + std::to_string(response->status));
    }
    // Finished is sent only after a successful status, so a failed download ends with no Finished
    // event.
    if (progress) progress(DownloadEvent{DownloadEvent::Kind::Finished, std::nullopt, 0});
    const auto* data = reinterpret_cast<const std::uint8_t*>(response->body.data());
    return std::vector<std::uint8_t>(data, data + response->body.size());
}

Result<void> downloadAndInstall(const UpdaterConfig& config, const UpdateInfo& update, const fs::path& installDir,
                                const ProgressCallback& progress, const InstallHooks& hooks)
{
    // Both refusals come before the download: the download changes neither.
    if (auto offer = checkSignedRelease(config, update); !offer) {
        log(config, LogLevel::Error, offer.error().message);
        return offer;
    }
    if (auto folder = checkInstallFolder(installDir); !folder) {
        log(config, LogLevel::Error, folder.error().message);
        return folder.error();
    }
    // The whole archive is held in memory, bounded by config.maxArchiveBytes.
    auto archive = download(config, update, progress);
    if (!archive) {
        log(config, LogLevel::Error, archive.error().message);
        return archive.error();
    }
    // The same signature string as checkSignedRelease used, so the verified comment and the
    // archive belong to one signing.
    if (auto verified = verifySignature(*archive, update.signature, config.pubkey); !verified) {
        log(config, LogLevel::Error, verified.error().message);
        return verified;
    }
    if (auto installed = installArchive(*archive, installDir, hooks); !installed) {
        log(config, LogLevel::Error, installed.error().message);
        return installed;
    }
    log(config, LogLevel::Info, "installed version " + update.version + " into " + installDir.string());
    return {};
}

Result<InstallLocation> locateRunningInstall()
{
    std::error_code ec;
    // /proc/self/exe names the running binary on Linux; the install directory is taken as its
    // parent.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fail("cannot locate the running executable: " + ec.message());
    return InstallLocation{exe, exe.parent_path()};
}

}  // namespace veltra::updater
