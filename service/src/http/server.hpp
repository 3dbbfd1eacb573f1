#pragma once
// The network layer's public face: no Beast or Asio types here.
#include <cstdint>
#include <memory>

namespace veltra {
class App;
}

namespace veltra::http {

class Server {
public:
    explicit Server(App& app);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds the listening socket; returns the bound port (useful with port 0).
    std::uint16_t bind();
    // Serves until stop() or, when handle_signals, SIGTERM or SIGINT. Requests
    // already being handled finish (within the shutdown grace); idle
    // connections are closed.
    void run(bool handle_signals);
    // Thread-safe; starts the graceful stop.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace veltra::http
