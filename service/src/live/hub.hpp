#pragma once
// The live hub: publish/subscribe for WebSocket topics such as
// "class:42:attendance" or "competition:7:fights".
//
// A viewer who joins a topic first gets its snapshot, then every event
// committed after it, with no gap and no repeat between the two. Each message
// is one JSON object {"event": name, "seq": n, "data": ...}; `seq` counts the
// topic's events, and a snapshot carries the number of the last event it
// reflects. Numbers are meaningful within one connection: a viewer who
// reconnects starts again from a snapshot.
//
// Publishers call publish() inside their write transaction; the event goes
// out only once it commits, in commit order, and never when it rolls back.
#include <boost/json/value.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/live.hpp"
#include "core/router.hpp"
#include "live/fanout.hpp"

namespace veltra::storage {
class Connection;
class Database;
}  // namespace veltra::storage

namespace veltra::live {

struct LiveMessage {
    std::string event;  // "qr_scan_count_updated", "fight_updated", ...
    boost::json::value data;
};

// Reads a topic's current state. It runs inside a write transaction, which
// lines it up with the events: those committed before are in it, the later
// ones follow it.
using SnapshotReader = std::function<LiveMessage(storage::Connection& tx, const std::string& topic)>;

// How a family of topics treats a viewer who falls behind: at most
// `max_queued` messages wait for him, then `overflow` applies. keep_latest
// suits topics whose every event is a whole state (a check-in count);
// close_viewer suits ordered events that must not be skipped (a fight).
struct TopicPolicy {
    core::Overflow overflow = core::Overflow::close_viewer;
    std::size_t max_queued = 256;
};

// A live route serving one topic per connection.
struct LiveRoute {
    std::string pattern;  // "/api/classes/{classId}/attendance/ws"
    core::Access access;
    std::function<std::string(const core::Request&)> topic_of;
    SnapshotReader snapshot;
    TopicPolicy policy;
    // Optional: what the viewer sends (commands); runs one at a time.
    std::function<void(const core::Request&, core::LiveConnection&, std::string_view text)> on_message;
};

// One connection following one topic; returned by join(), given to leave().
struct Subscription;

class LiveHub {
public:
    LiveHub(storage::Database& db, std::unique_ptr<LiveFanout> fanout);
    ~LiveHub();  // stops the fan-out first: it may be delivering from its own thread
    LiveHub(const LiveHub&) = delete;
    LiveHub& operator=(const LiveHub&) = delete;

    // Inside a write transaction: queues the message for the topic's viewers
    // once tx commits. The data is serialised here, once for all viewers.
    void publish(storage::Connection& tx, const std::string& topic, const LiveMessage& message);

    // Sends the topic's snapshot to the connection, then the topic's later
    // events, under the policy. Opens its own transaction: call it outside one.
    // A reader that throws leaves the connection unjoined and the error
    // propagates.
    std::shared_ptr<Subscription> join(std::shared_ptr<core::LiveConnection> connection, const std::string& topic,
                                       const SnapshotReader& snapshot, TopicPolicy policy);
    // Stops sending to the subscription; call it when its connection closes.
    // Calling it again does nothing.
    void leave(const std::shared_ptr<Subscription>& subscription);

    // Declares the route: each connection joins the route's topic when it
    // opens and leaves it when it closes.
    void serve(core::Router& router, LiveRoute route);

    // The connections following the topic now.
    std::size_t viewers(const std::string& topic) const;

private:
    struct Topic {
        std::uint64_t seq = 0;  // the last event sent
        std::vector<std::shared_ptr<Subscription>> viewers;
    };

    void deliver(const FanoutEvent& event);
    void drop_viewers();
    void attach(const std::shared_ptr<Subscription>& subscription, const std::string& event, const std::string& data_json);

    storage::Database& db_;
    std::unique_ptr<LiveFanout> fanout_;
    mutable std::mutex mutex_;
    // Only topics someone follows: an event for any other is dropped unsent.
    std::unordered_map<std::string, Topic> topics_;
};

}  // namespace veltra::live
