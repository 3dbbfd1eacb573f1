// The release feed's answer through the updater's manifest parser and the
// choice of a download, and the versions it offers (and the signed release
// comment that names one) through their parsers and the versions' order.
#include <cstdint>
#include <string_view>

#include "check.hpp"
#include "manifest.hpp"
#include "release_comment.hpp"
#include "version.hpp"

namespace {

using namespace veltra;
using fuzz::require;

// What any version read from a feed must satisfy: it prints as text that reads
// back as the same version, and it orders consistently against another one.
void check_version(const updater::Version& v)
{
    const auto again = updater::Version::parse(v.toString());
    require(again.has_value(), "a version's text parses");
    require(*again == v, "a version reads back as itself");
    static const auto running = *updater::Version::parse("1.0.850");
    const auto forward = v <=> running;
    const auto backward = running <=> v;
    require((forward < 0) == (backward > 0) && (forward == 0) == (backward == 0), "the order is antisymmetric");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);

    // The same bytes as a bare version, as a tag or a comment may carry it.
    if (size <= 256) {
        if (auto v = updater::Version::parse(body)) check_version(*v);
        updater::isRfc3339(body);
        // The signed comment that names the release, "VeltraAcademy <version> <target>".
        if (auto release = updater::parseReleaseComment(body)) {
            check_version(release->version);
            require(updater::formatReleaseComment(release->version, release->targetKey) == body,
                    "a release comment reads back as written");
        }
    }

    auto manifest = updater::parseManifest(body);
    if (!manifest) return 0;
    require(manifest->raw.is_object(), "a manifest is an object");
    check_version(manifest->version);
    require(updater::Version::parse(manifest->versionText).has_value(), "the version text is a version");
    if (manifest->pubDate) require(updater::isRfc3339(*manifest->pubDate), "the publication date is RFC 3339");
    require(manifest->staticEntry.has_value() || manifest->platforms.is_object(), "a manifest names its downloads");

    for (const char* target : {"linux-x86_64", "linux-aarch64", ""}) {
        auto entry = updater::selectDownload(*manifest, target);
        if (entry) require(entry->url.has_value() && entry->signature.has_value(), "a chosen download is complete");
    }
    return 0;
}
