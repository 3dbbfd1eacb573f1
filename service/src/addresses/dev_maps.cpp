#include "addresses/dev_maps.hpp"

#include <cstdio>

#include "core/log.hpp"

namespace veltra::addresses {

namespace {

std::string html_escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

std::string loggable_query(std::string_view query)
{
    std::string out;
    out.reserve(query.size());
    for (const char c : query) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '\\') {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::string dev_maps_page(std::string_view query)
{
    const auto shown = html_escaped(query);
    return "<!doctype html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>Maps search: " + shown +
           "</title></head>\n<body>\n<h1>Maps search (local stand-in)</h1>\n<p id=\"query\">" + shown +
           "</p>\n</body>\n</html>\n";
}

void register_dev_maps_route(core::Router& router)
{
    router.add(core::Method::get, kDevMapsPath, core::Access::open(), [](core::Request& r) {
        const auto query = r.query_value("query").value_or("");
        core::log::info("dev-maps: search for \"" + loggable_query(query) + "\"");
        // The page runs nothing and loads nothing, whatever the query holds.
        return core::Response::raw(dev_maps_page(query), "text/html; charset=utf-8")
            .header("Content-Security-Policy", "default-src 'none'");
    });
}

}  // namespace veltra::addresses
