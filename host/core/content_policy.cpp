/*
 * Builds the Content-Security-Policy text from service URLs and inline style hashes. origin_of
 * reduces each URL to a lower-case http or https origin, or to an empty string when it cannot.
 * build removes duplicates, derives a matching ws or wss origin for each, and appends these
 * service sources to fixed directives. inline_styles returns the text of each style element in a
 * page.
 */
#include "content_policy.hpp"

#include <algorithm>
#include <cctype>

namespace veltra::content_policy {
namespace {

std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool is_host_char(char c)
{
    // Covers letters, digits, dot, hyphen, and the brackets and colon of IPv6 literals and ports;
    // any other character, such as an '@' from user info, rejects the URL.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '[' || c == ']' || c == ':';
}

void add_unique(std::vector<std::string>& list, std::string value)
{
    // Skips empty values and keeps the order of first appearance.
    if (!value.empty() && std::find(list.begin(), list.end(), value) == list.end()) list.push_back(std::move(value));
}

}  // namespace

std::string origin_of(std::string_view url)
{
    const auto sep = url.find("://");
    if (sep == std::string_view::npos) return {};
    const std::string scheme = lower(url.substr(0, sep));
    if (scheme != "http" && scheme != "https") return {};
    std::string_view authority = url.substr(sep + 3);
    // Cuts the authority at the first path, query or fragment mark.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (authority.empty() || !std::all_of(authority.begin(), authority.end(), is_host_char)) return {};

    std::string_view host = authority;
    std::string_view port;
    const auto bracket = authority.rfind(']');
    const auto colon = authority.rfind(':');
    // A colon after the last ']' (or with no bracket at all) starts the port: in "[::1]:8080" the
    // colon at index 5 follows the ']' at index 4, giving host "[::1]" and port "8080", while
    // "[::1]" alone has no port.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return {};
        // Capping the port at five digits keeps stoi in range, and this check then rejects values
        // such as 99999.
        if (std::stoi(std::string(port)) > 65535) return {};
    }
    // Brackets must come as a pair, and an unbracketed host may contain no colon.
    if (host.empty() || (host.front() == '[') != (host.back() == ']')) return {};
    if (host.front() != '[' && host.find(':') != std::string_view::npos) return {};

    std::string origin = scheme + "://" + lower(host);
    const bool default_port = (scheme == "http" && port == "80") || (scheme == "https" && port == "443");
    if (!port.empty() && !default_port) origin += ":" + std::string(port);
    return origin;
}

std::vector<std::string_view> inline_styles(std::string_view html)
{
    std::vector<std::string_view> found;
    const std::string text = lower(html);  // tag names are case-insensitive; offsets stay the same
    std::size_t pos = 0;
    while ((pos = text.find("<style", pos)) != std::string::npos) {
        // "<style" must be followed by '>' or whitespace, so a tag such as "<styles" is skipped.
        const char after = pos + 6 < text.size() ? text[pos + 6] : '\0';
        if (after != '>' && !std::isspace(static_cast<unsigned char>(after))) {
            pos += 6;
            continue;
        }
        // Offsets found in the lowered copy are applied to the original html, so the returned
        // views point into the caller's buffer and stay valid only while it does.
        const auto open_end = text.find('>', pos);
        if (open_end == std::string::npos) break;
        const auto close = text.find("</style", open_end + 1);
        if (close == std::string::npos) break;
        found.push_back(html.substr(open_end + 1, close - open_end - 1));
        // The search resumes at the closing tag; an element that is never closed ends the search.
        pos = close;
    }
    return found;
}

std::string build(const Inputs& inputs)
{
    // WebSocket addresses are listed beside the http ones: engines differ on
    // whether an http source also covers ws.
    std::vector<std::string> service;
    for (const auto& url : inputs.service_urls) {
        const std::string origin = origin_of(url);
        if (origin.empty()) continue;
        add_unique(service, origin);
    }
    std::vector<std::string> sockets;
    for (const auto& origin : service)
        add_unique(sockets, (origin.rfind("https", 0) == 0 ? "wss" : "ws") + origin.substr(origin.find("://")));

    auto join = [](std::string head, const std::vector<std::string>& items) {
        for (const auto& item : items) head += " " + item;
        return head;
    };
    std::vector<std::string> style_sources;
    for (const auto& hash : inputs.inline_style_hashes) add_unique(style_sources, "'sha256-" + hash + "'");

    std::vector<std::string> connect = service;
    connect.insert(connect.end(), sockets.begin(), sockets.end());
    const std::vector<std::string> directives = {
        "default-src 'self'",
        "script-src 'self'",
        join("style-src 'self'", style_sources),
        "font-src 'self'",
        join("img-src 'self' data: blob:", service),
        join("connect-src 'self'", connect),
        join("media-src 'self' blob:", service),
        "frame-src *",
        "object-src 'none'",
        "base-uri 'none'",
    };
    std::string policy;
    for (const auto& d : directives) policy += (policy.empty() ? "" : "; ") + d;
    return policy;
}

}  // namespace veltra::content_policy
