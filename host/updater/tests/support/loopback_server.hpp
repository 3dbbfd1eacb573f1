// A tiny HTTP/1.1 server on 127.0.0.1 for the updater tests: fixed routes, one request per
// connection, every request recorded.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace veltra::updater::testing {

struct Route {
    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";
    std::optional<std::string> location;  // redirect target
};

struct RecordedRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // names lower-cased
};

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void set(const std::string& path, Route route);
    std::string url(const std::string& path) const;
    std::vector<RecordedRequest> requests() const;

private:
    void serve();
    void handle(int client);

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::vector<RecordedRequest> requests_;
    std::thread thread_;
};

}  // namespace veltra::updater::testing
