#pragma once
#include <string_view>

namespace veltra::origin {

// True when a URI belongs to the host's own content: veltra://localhost,
// followed by nothing, a path, a query or a fragment. Anything else (another
// host, a port, user information, another scheme) is foreign.
bool is_host_content(std::string_view uri);

}  // namespace veltra::origin
