#pragma once
// A service answering real HTTP and WebSocket on a loopback port the system
// picks, run on a thread of its own for as long as this object lives. Declare
// it after the App it serves, so it stops before the App goes.
#include <cstdint>
#include <thread>

#include "app.hpp"
#include "http/server.hpp"

namespace veltra::test_support {

class RunningServer {
public:
    explicit RunningServer(App& app) : server_(app), port_(server_.bind()), runner_([this] { server_.run(false); }) {}
    ~RunningServer()
    {
        server_.stop();
        runner_.join();
    }
    RunningServer(const RunningServer&) = delete;
    RunningServer& operator=(const RunningServer&) = delete;

    std::uint16_t port() const { return port_; }

private:
    http::Server server_;
    std::uint16_t port_;
    std::thread runner_;
};

}  // namespace veltra::test_support
