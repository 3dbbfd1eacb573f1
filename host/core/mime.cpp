/*
 * Chooses the MIME type a served file gets. A known extension of the last path segment wins.
 * Otherwise sniff checks fixed leading byte signatures, then treats anything with an early NUL or
 * invalid UTF-8 as binary, and finally classifies text by its first non-blank characters.
 */
#include "mime.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

#include "url_path.hpp"

namespace veltra::mime {
namespace {

// The table is searched linearly and is not sorted, so the declared count of 30 must match the
// number of pairs. Extensions are lower-case to match lower().
constexpr std::array<std::pair<std::string_view, std::string_view>, 30> kByExtension{{
    {"avif", "image/avif"},       {"css", "text/css"},         {"gif", "image/gif"},
    {"htm", "text/html"},         {"html", "text/html"},       {"ico", "image/vnd.microsoft.icon"},
    {"jpeg", "image/jpeg"},       {"jpg", "image/jpeg"},       {"js", "text/javascript"},
    {"json", "application/json"}, {"map", "application/json"}, {"mjs", "text/javascript"},
    {"mp3", "audio/mpeg"},        {"mp4", "video/mp4"},        {"otf", "font/otf"},
    {"pdf", "application/pdf"},   {"png", "image/png"},        {"svg", "image/svg+xml"},
    {"ttf", "font/ttf"},          {"txt", "text/plain"},       {"wasm", "application/wasm"},
    {"wav", "audio/wav"},         {"webm", "video/webm"},      {"webmanifest", "application/manifest+json"},
    {"webp", "image/webp"},       {"woff", "font/woff"},       {"woff2", "font/woff2"},
    {"xml", "application/xml"},   {"csv", "text/csv"},         {"icns", "image/icns"},
}};

bool starts_with(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    // The cast to unsigned char keeps bytes of 0x80 and above out of tolower's undefined negative
    // range.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

std::string_view from_extension(std::string_view path)
{
    const auto slash = path.rfind('/');
    // Only the last segment is considered, so a dot in a directory does not count: "/v1.2/readme"
    // has no extension.
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    // A name ending in '.' also has no extension.
    if (dot == std::string_view::npos || dot + 1 == name.size()) return {};
    const std::string ext = lower(name.substr(dot + 1));
    for (const auto& [e, type] : kByExtension) {
        if (e == ext) return type;
    }
    return {};
}

std::string_view sniff(std::string_view body)
{
    if (starts_with(body, "\x89PNG\r\n\x1a\n")) return "image/png";
    if (starts_with(body, "\xFF\xD8\xFF")) return "image/jpeg";
    if (starts_with(body, "GIF87a") || starts_with(body, "GIF89a")) return "image/gif";
    // The size guard keeps substr(8, 4) from being cut short on a short body.
    if (body.size() >= 12 && starts_with(body, "RIFF") && body.substr(8, 4) == "WEBP") return "image/webp";
    // The explicit length is needed because the literal contains NUL bytes, and a plain literal
    // would end at the first one.
    if (starts_with(body, std::string_view("\x00\x00\x01\x00", 4))) return "image/vnd.microsoft.icon";
    if (starts_with(body, "wOFF")) return "font/woff";
    if (starts_with(body, "wOF2")) return "font/woff2";
    if (starts_with(body, std::string_view("\x00\x01\x00\x00", 4))) return "font/ttf";
    if (starts_with(body, "OTTO")) return "font/otf";
    if (starts_with(body, "%PDF-")) return "application/pdf";
    if (starts_with(body, std::string_view("\0asm", 4))) return "application/wasm";

    const std::string_view head = body.substr(0, 512);
    // The NUL test looks only at the first 512 bytes, but the UTF-8 test covers the whole body.
    if (head.find('\0') != std::string_view::npos || !url::is_valid_utf8(body)) {
        return "application/octet-stream";
    }
    const auto first = body.find_first_not_of(" \t\r\n");
    // An empty or all-whitespace body is plain text.
    if (first == std::string_view::npos) return "text/plain";
    // Lower-casing up to 64 characters lets "<!DOCTYPE HTML>" match.
    const std::string start = lower(body.substr(first, 64));
    if (starts_with(start, "<!doctype html") || starts_with(start, "<html")) return "text/html";
    // An XML declaration counts as SVG only when "<svg" appears within the first 512 bytes.
    if (starts_with(start, "<svg") || (starts_with(start, "<?xml") && lower(head).find("<svg") != std::string::npos)) {
        return "image/svg+xml";
    }
    if (starts_with(start, "<?xml")) return "application/xml";
    // start cannot be empty here, because first found a non-blank character. Only that character
    // is checked, and the body is not parsed as JSON.
    if (start[0] == '{' || start[0] == '[') return "application/json";
    return "text/plain";
}

std::string_view for_file(std::string_view path, std::string_view body)
{
    const std::string_view by_ext = from_extension(path);
    // A known extension wins even when the body looks different.
    return by_ext.empty() ? sniff(body) : by_ext;
}

}  // namespace veltra::mime
