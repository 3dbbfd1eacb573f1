// Release-feed address handling: variable substitution and the transport rule.
#pragma once

#include <string>
#include <string_view>

#include "result.hpp"

namespace veltra::updater {

struct EndpointVariables {
    std::string currentVersion;
    std::string target;      // operating system: "linux"
    std::string arch;        // "x86_64"
    std::string bundleType;  // kind of release archive: "tar.gz"
};

// Replaces {{current_version}}, {{target}}, {{arch}} and {{bundle_type}}, also written
// URL-encoded as %7B%7B...%7D%7D. Values are percent-encoded (RFC 3986 unreserved characters
// pass through) so that a build identifier such as "+1" cannot change the URL's meaning.
std::string substituteEndpoint(std::string_view url, const EndpointVariables& vars);

// Feeds and archives are fetched over HTTPS; plain HTTP is accepted only for a loopback host
// (the local release-feed stand-in used during development and tests).
Result<void> checkTransport(std::string_view url);

bool isLoopbackHttp(std::string_view url);

}  // namespace veltra::updater
