// Semantic versions (major.minor.patch[-pre][+build]) and their total order.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltra::updater {

struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre;    // dot-separated pre-release identifiers
    std::vector<std::string> build;  // dot-separated build identifiers

    // Strict parse; a single leading "v" is tolerated because release tags often carry one.
    static std::optional<Version> parse(std::string_view text);
    std::string toString() const;

    // Major, minor and patch first; then a version with pre-release identifiers sorts before the
    // same version without; then build identifiers (none sorts first) so that a rebuilt release
    // is still an update. Identifiers compare numerically when both are numeric, numeric before
    // alphanumeric, otherwise byte-wise, and a shorter list that is a prefix sorts first.
    friend std::strong_ordering operator<=>(const Version& a, const Version& b);
    friend bool operator==(const Version& a, const Version& b) { return (a <=> b) == 0; }
};

}  // namespace veltra::updater
