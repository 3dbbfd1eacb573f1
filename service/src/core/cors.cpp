#include "core/cors.hpp"

#include <algorithm>

namespace veltra::core {

bool CorsPolicy::allows(std::string_view origin) const
{
    return !origin.empty() && std::find(allowed_.begin(), allowed_.end(), origin) != allowed_.end();
}

HeaderList CorsPolicy::response_headers(std::string_view origin) const
{
    HeaderList h;
    // Answers differ by origin, so caches must key on it even when refusing.
    h.emplace_back("Vary", "Origin");
    if (!allows(origin)) return h;
    h.emplace_back("Access-Control-Allow-Origin", std::string(origin));
    h.emplace_back("Access-Control-Allow-Credentials", "true");
    // The page reads the service's clock (check-in countdowns) and list totals from these.
    h.emplace_back("Access-Control-Expose-Headers", "Date, X-Total-Count");
    return h;
}

HeaderList CorsPolicy::preflight_headers(std::string_view origin) const
{
    HeaderList h = response_headers(origin);
    if (!allows(origin)) return h;
    h.emplace_back("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
    h.emplace_back("Access-Control-Allow-Headers", "Authorization, Content-Type, Accept, Accept-Language");
    h.emplace_back("Access-Control-Max-Age", "600");
    return h;
}

}  // namespace veltra::core
