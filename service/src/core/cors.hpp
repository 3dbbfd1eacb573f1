#pragma once
// Cross-origin rules: credentials are allowed for listed origins only; any
// other origin gets no CORS headers at all (never "*").
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltra::core {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

class CorsPolicy {
public:
    explicit CorsPolicy(std::vector<std::string> allowed_origins) : allowed_(std::move(allowed_origins)) {}

    bool allows(std::string_view origin) const;
    // Headers for an ordinary answer to a request from origin.
    HeaderList response_headers(std::string_view origin) const;
    // Headers for a preflight (OPTIONS with Access-Control-Request-Method).
    HeaderList preflight_headers(std::string_view origin) const;

private:
    std::vector<std::string> allowed_;
};

}  // namespace veltra::core
