#include "origin.hpp"

#include "app_config.hpp"

namespace veltra::origin {

bool is_host_content(std::string_view uri)
{
    // WebKit hands out normalised URIs (lower-case scheme and host), so an
    // exact prefix is enough; what follows must end the authority part.
    const std::string_view origin = config::kOrigin;
    if (uri.substr(0, origin.size()) != origin) return false;
    if (uri.size() == origin.size()) return true;
    const char next = uri[origin.size()];
    return next == '/' || next == '?' || next == '#';
}

}  // namespace veltra::origin
