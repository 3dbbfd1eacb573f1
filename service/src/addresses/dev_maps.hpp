#pragma once
// A local stand-in for the maps provider's web search, for development and the
// end-to-end tests: GET /api/dev/maps/search/?api=1&query=… answers a plain page
// showing the searched address and logs the query. Declared only when the
// dev-maps setting is on (make run points maps-search-url at it).
#include <string>
#include <string_view>

#include "core/router.hpp"

namespace veltra::addresses {

inline constexpr const char* kDevMapsPath = "/api/dev/maps/search";

void register_dev_maps_route(core::Router& router);

// The page for a searched text, every character of it escaped for HTML.
std::string dev_maps_page(std::string_view query);

// The searched text as one log line: control characters written as \xNN.
std::string loggable_query(std::string_view query);

}  // namespace veltra::addresses
