/*
 * Reads and writes the trusted comment that names a signed release: kProduct, a space, a version,
 * a space and a target key. parseReleaseComment refuses any other shape, and formatReleaseComment
 * builds that same shape from a Version and a key.
 */
#include "release_comment.hpp"

#include <algorithm>

namespace veltra::updater {
namespace {

constexpr std::string_view kProduct = "VeltraAcademy";

bool isTargetKey(std::string_view key)
{
    const auto dash = key.find('-');
    // A target key needs a dash with text on both sides and only lowercase letters, digits, '_'
    // and '-'. "linux-x86_64" passes, while "-x86" and "linux" fail.
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == key.size()) return false;
    return std::all_of(key.begin(), key.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'; });
}

}  // namespace

Result<SignedRelease> parseReleaseComment(std::string_view comment)
{
    const auto invalid = [&] { return fail("the release signature does not name a release: \"" + std::string(comment) + "\""); };
    if (comment.substr(0, kProduct.size() + 1) != std::string(kProduct) + " ") return invalid();
    comment.remove_prefix(kProduct.size() + 1);
    const auto space = comment.find(' ');
    if (space == std::string_view::npos) return invalid();
    const std::string_view versionText = comment.substr(0, space);
    const std::string_view targetKey = comment.substr(space + 1);
    // A leading digit is required, so the 'v' prefix that Version::parse would strip is refused
    // here.
    if (versionText.empty() || versionText.front() < '0' || versionText.front() > '9') return invalid();
    auto version = Version::parse(versionText);
    // The target key is everything after the first space; isTargetKey rejects spaces, so a comment
    // with extra fields fails.
    if (!version || !isTargetKey(targetKey)) return invalid();
    return SignedRelease{std::move(*version), std::string(targetKey)};
}

std::string formatReleaseComment(const Version& version, std::string_view targetKey)
{
    return std::string(kProduct) + " " + version.toString() + " " + std::string(targetKey);
}

}  // namespace veltra::updater
