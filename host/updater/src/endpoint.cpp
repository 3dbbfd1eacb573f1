#include "endpoint.hpp"

#include <array>
#include <cctype>
#include <utility>

namespace veltra::updater {
namespace {

// Letters, digits and "-._~" pass through unchanged. Every other byte becomes %XX in upper-case
// hex, so a space (0x20) becomes "%20" and "/" becomes "%2F".
std::string percentEncode(std::string_view value)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

void replaceAll(std::string& s, std::string_view from, std::string_view to)
{
    // pos moves past the inserted text, so a value that itself contains the placeholder is not
    // replaced again.
    for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) {
        s.replace(pos, from.size(), to);
    }
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Splits "scheme://host[:port]/..." into lower-cased scheme and host (brackets kept for IPv6).
std::pair<std::string, std::string> schemeAndHost(std::string_view url)
{
    auto sep = url.find("://");
    // Without "://" both parts are empty, and checkTransport reports that as an invalid URL.
    if (sep == std::string_view::npos) return {};
    std::string scheme = lower(url.substr(0, sep));
    std::string_view rest = url.substr(sep + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    std::string_view host = rest;
    if (!rest.empty() && rest.front() == '[') {
        // "[::1]:8080" keeps everything up to and including ']', giving "[::1]". With no ']', npos
        // + 1 wraps to 0, the host comes out empty, and the URL is refused.
        host = rest.substr(0, rest.find(']') + 1);
    } else if (auto colon = rest.find(':'); colon != std::string_view::npos) {
        host = rest.substr(0, colon);
    }
    return {scheme, lower(host)};
}

}  // namespace

std::string substituteEndpoint(std::string_view url, const EndpointVariables& vars)
{
    std::string out(url);
    const std::array<std::pair<std::string_view, std::string>, 4> names = {{
        {"current_version", percentEncode(vars.currentVersion)},
        {"target", percentEncode(vars.target)},
        {"arch", percentEncode(vars.arch)},
        {"bundle_type", percentEncode(vars.bundleType)},
    }};
    for (const auto& [name, value] : names) {
        replaceAll(out, "{{" + std::string(name) + "}}", value);
        // Placeholders that were already percent-encoded are matched with both upper- and
        // lower-case hex.
        replaceAll(out, "%7B%7B" + std::string(name) + "%7D%7D", value);
        replaceAll(out, "%7b%7b" + std::string(name) + "%7d%7d", value);
    }
    return out;
}

bool isLoopbackHttp(std::string_view url)
{
    auto [scheme, host] = schemeAndHost(url);
    return scheme == "http" && (host == "127.0.0.1" || host == "localhost" || host == "[::1]");
}

Result<void> checkTransport(std::string_view url)
{
    auto [scheme, host] = schemeAndHost(url);
    if (host.empty()) return fail("invalid updater URL: " + std::string(url));
    if (scheme == "https" || isLoopbackHttp(url)) return {};
    return fail("the updater only accepts https:// URLs (plain http:// only on loopback): " + std::string(url));
}

}  // namespace veltra::updater
