// Minimal HTTP GET over libcurl for the updater. Kept out of the public header so callers never
// see curl.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "result.hpp"

namespace veltra::updater::http {

struct Request {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::milliseconds timeout{0};  // 0: no overall limit
    std::optional<std::string> proxy;      // unset: the system's proxy settings (environment)
    std::string userAgent;
    std::uint64_t maxBytes = 0;  // 0: no limit
};

struct Response {
    long status = 0;
    std::string body;
};

struct Stream {
    // Called once a successful response's headers arrived, with the length when announced.
    std::function<void(std::optional<std::uint64_t>)> onStart;
    std::function<void(std::size_t)> onChunk;
};

// Transport failures are errors; any HTTP status (including 4xx/5xx) is a response. Bodies of
// unsuccessful answers are not kept.
Result<Response> get(const Request& request, const Stream* stream = nullptr);

}  // namespace veltra::updater::http
