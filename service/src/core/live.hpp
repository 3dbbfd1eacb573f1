#pragma once
// Live channels (WebSocket) as feature code sees them: a connection to send
// text on, and callbacks for what arrives. The network layer owns the socket.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/request.hpp"

namespace veltra::core {

class LiveConnection {
public:
    virtual ~LiveConnection() = default;
    // Queues one text message; safe from any thread; messages keep their order.
    virtual void send(std::string text) = 0;
    virtual void close() = 0;
};

struct LiveCallbacks {
    std::function<void(std::string_view text)> on_message;
    std::function<void()> on_close;
};

// Called once the upgrade is accepted; the request carries the signed-in user.
using LiveHandler = std::function<LiveCallbacks(const Request&, std::shared_ptr<LiveConnection>)>;

}  // namespace veltra::core
