// The release manifest served by the feed.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "result.hpp"
#include "version.hpp"

namespace veltra::updater {

struct DownloadEntry {
    std::optional<std::string> url;
    std::optional<std::string> signature;
};

struct Manifest {
    Version version;
    std::string versionText;  // as written in the manifest
    std::optional<std::string> notes;
    std::optional<std::string> pubDate;  // RFC 3339
    // Either a single entry for every target (top-level url/signature) or one per target key.
    std::optional<DownloadEntry> staticEntry;
    nlohmann::json platforms;  // object keyed "<os>-<arch>", or null
    nlohmann::json raw;
};

// Fails (with a reason for the log) when the text is not a usable manifest: not JSON, no valid
// version, a malformed optional field, or neither a top-level url nor a platforms object.
Result<Manifest> parseManifest(std::string_view body);

// The download entry for a target key such as "linux-x86_64": the top-level url/signature when
// the manifest has one, else the platforms member. Fails with the user-facing texts when the
// entry, its url or its signature is missing.
Result<DownloadEntry> selectDownload(const Manifest& manifest, std::string_view targetKey);

bool isRfc3339(std::string_view text);

}  // namespace veltra::updater
