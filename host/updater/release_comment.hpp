// The release a signature speaks for, carried in its minisign trusted comment. The feed's own
// "version" is not signed; this comment is, so it is what decides whether an offer is acceptable.
//
// Form (written by scripts/release with `minisign -t`), exactly one space between the fields:
//   VeltraAcademy <version> <target key>        e.g. "VeltraAcademy 1.0.851 linux-x86_64"
#pragma once

#include <string>
#include <string_view>

#include "result.hpp"
#include "version.hpp"

namespace veltra::updater {

struct SignedRelease {
    Version version;
    std::string targetKey;
};

// Strict: the product word, a semantic version without a "v" prefix, a target key of the form
// "<os>-<arch>", nothing else (no extra fields, spaces or line breaks).
Result<SignedRelease> parseReleaseComment(std::string_view comment);

std::string formatReleaseComment(const Version& version, std::string_view targetKey);

}  // namespace veltra::updater
