#pragma once
// The Content-Security-Policy sent with every document the host serves:
// scripts, styles and fonts from the embedded bundle only, connections and
// images to the platform service, no plugins. Frames are left to the
// navigation rules and the bridge's own origin check.
#include <string>
#include <string_view>
#include <vector>

namespace veltra::content_policy {

// "scheme://host[:port]" of an http or https URL, lower-cased, with the
// scheme's default port left out; empty for anything else (other schemes,
// no host, user information, a malformed port).
std::string origin_of(std::string_view url);

// The text of each inline <style> element of an HTML document, exactly as a
// browser hashes it for a 'sha256-…' source.
std::vector<std::string_view> inline_styles(std::string_view html);

struct Inputs {
    std::vector<std::string> service_urls;         // the service's addresses; those that are not http(s) are left out
    std::vector<std::string> inline_style_hashes;  // base64 SHA-256 of each inline style the bundle's pages carry
};

// The policy's header value.
std::string build(const Inputs& inputs);

}  // namespace veltra::content_policy
