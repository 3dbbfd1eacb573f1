#pragma once
// Live channels (WebSocket) as feature code sees them: a connection to send
// text on, and callbacks for what arrives. The network layer owns the socket.
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/request.hpp"

namespace veltra::core {

// Text shared by every connection it goes to: serialised once, never changed.
using SharedText = std::shared_ptr<const std::string>;

// What a connection does when a message arrives while `max_queued` messages
// already wait to be written (the viewer reads more slowly than we send).
enum class Overflow {
    keep_latest,   // drop the waiting messages, queue the new one: each message is a whole state
    close_viewer,  // close the connection; the viewer reconnects and starts from a fresh snapshot
};

struct SendBound {
    std::size_t max_queued = 0;  // 0: no bound
    Overflow overflow = Overflow::close_viewer;
};

class LiveConnection {
public:
    virtual ~LiveConnection() = default;
    // Queues one text message; safe from any thread; messages keep their order.
    virtual void send(std::string text) = 0;
    // The same for text shared with other connections (not copied).
    virtual void send(SharedText text) = 0;
    // Bounds the messages waiting to be written from now on; unbounded until set.
    virtual void bound(SendBound bound) = 0;
    virtual void close() = 0;
    // Closes saying "try again later": the viewer reconnects and starts from a
    // fresh snapshot (what a lost event stream calls for).
    virtual void close_to_rejoin() { close(); }
};

// The messages waiting to be written on one connection, under its bound.
// Not thread-safe: the owner calls it from one place at a time.
class OutboundQueue {
public:
    enum class Push {
        queued,
        dropped_older,  // keep_latest: the waiting messages made room for this one
        overflow,       // close_viewer: nothing queued, the owner closes the connection
    };

    void bound(SendBound bound) { bound_ = bound; }

    Push push(SharedText text)
    {
        auto result = Push::queued;
        if (bound_.max_queued != 0 && waiting_.size() >= bound_.max_queued) {
            if (bound_.overflow == Overflow::close_viewer) return Push::overflow;
            waiting_.clear();
            result = Push::dropped_older;
        }
        waiting_.push_back(std::move(text));
        return result;
    }

    bool empty() const { return waiting_.empty(); }
    std::size_t size() const { return waiting_.size(); }
    SharedText pop()
    {
        auto text = std::move(waiting_.front());
        waiting_.pop_front();
        return text;
    }
    void clear() { waiting_.clear(); }

private:
    SendBound bound_;
    std::deque<SharedText> waiting_;
};

struct LiveCallbacks {
    std::function<void(std::string_view text)> on_message;
    std::function<void()> on_close;
};

// Called once the upgrade is accepted; the request carries the signed-in user.
using LiveHandler = std::function<LiveCallbacks(const Request&, std::shared_ptr<LiveConnection>)>;

}  // namespace veltra::core
